// Draws the pyramid, pixel by pixel, with the active shader.
#pragma once

#include "render/frame_plot.h"

// Computes the mesh layer of this frame and presents it.
void drawMesh();

// Hands a computed frame to OpenGL: each triangle's points as one batch of point
// primitives, then its outline when it has one.
void presentFrame(const FramePlot& frame);
