// Draws the pyramid, pixel by pixel, with the active shader.
#pragma once

#include "render/frame_plot.h"

// Computes the mesh layer of this frame and presents it.
void drawMesh();

// Hands a computed frame to OpenGL: each triangle's points as one draw of point
// primitives from client vertex arrays, then its outline when it has one. Leaves the
// arrays disabled.
void presentFrame(const FramePlot& frame);
