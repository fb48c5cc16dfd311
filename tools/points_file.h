// The text form of what one frame plots, for tests and for comparing renderers.
#pragma once

#include <string>

#include "render/frame_plot.h"

// In plotting order: "X Y r g b" per point (9 significant digits, enough to give back
// every float), and after each outlined triangle T "outline T x0 y0 x1 y1 x2 y2".
std::string pointsText(const FramePlot& frame);
