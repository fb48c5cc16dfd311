// "Compare your picture": a learner's picture, dropped on the page or chosen with its
// button, compared with the state shown, as the snapshot tool's --compare compares it, the
// same report shown, the map of differences laid over the canvas; compared again once the
// settings shown change.
#pragma once

#include <array>
#include <optional>

#include "render/stored_colour.h"

void watchCompare();

// After a frame: compares again once the settings have changed and then rested a while.
void compareAgainIfChanged();

// At window pixel (x, y), while a picture is compared: theirs, and ours with the diagnosis.
std::optional<std::array<Rgb8, 2>> comparedAt(int x, int y);
