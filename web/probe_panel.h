// What the probe panel shows of a pixel, all of it the core's, worked out for the history
// the panel shows: the probe's JSON as the snapshot tool prints it and its text; with the
// details, the pixel under all six shaders side by side (the current one marked), the
// vectors' drawing, and each point's terms and colour with the bytes a buffer keeps of them;
// while a learner's picture is compared, theirs and ours with the diagnosis at the pixel.
// web/page.h says its form.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "probe/pixel_history.h"

std::string probeAccount(const PixelHistory& history, bool details,
                         const std::optional<std::array<Rgb8, 2>>& compared);
