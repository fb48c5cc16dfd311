// A drawing of the vectors that a shader works with at one point, as SVG: N and L, and V
// and R for Phong, drawn in the plane of N and L so that the angle between N and L (and
// between N and R, R lying in that plane) is shown true. V seldom lies in the plane: it is
// drawn as its shadow there, and its true angle to R is written in its label. The snapshot
// tool's --probe-svg writes it and the page's panel shows it.
#pragma once

#include <string>

#include "probe/pixel_history.h"

// The drawing for the last point written to the pixel, when its shader is Gouraud, Phong
// or Light Direction Map. Each arrow is a <line data-vector="N"> (and "L", "V", "R")
// running from the point along its vector; each angle's label gives it in degrees. For
// any other pixel, a drawing that says why it has no vectors.
std::string vectorDiagramSvg(const PixelHistory& history);
