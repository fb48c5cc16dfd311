// The page's pixel probe: the history of a canvas pixel, worked out by the core after each
// frame with the settings that drew it, and shown in the panel beside the picture. The pixel
// under the pointer (or the keyboard's cursor) is previewed; a pinned pixel is shown
// whenever none is previewed, through any key, button or click, until it is let go or
// another is pinned. Nothing is worked out while no pixel is previewed or pinned.
#pragma once

#include <optional>

#include "app/share_link.h"

// From now on the pointer over the canvas previews the pixel there, and a click or a tap
// in probe mode pins it.
void watchProbe();

// After a frame: hands the shown pixel's history to the panel, when it differs from what
// the panel shows.
void showProbe();

// The pinned pixel, if any, and pinning one (a link's pin, at load).
std::optional<PicturePixel> pinnedPixel();
void pinPixel(const std::optional<PicturePixel>& pixel);

// The page's calls into the probe are listed in web/page.h.
