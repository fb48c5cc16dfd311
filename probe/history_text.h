// A pixel's history as text for people: both coordinates, what the shaders read, and for
// each write the row, the span and every formula with its numbers filled in. The snapshot
// tool prints it, and the page shows the very same text.
#pragma once

#include <string>

#include "probe/pixel_history.h"

std::string historyText(const PixelHistory& history);
