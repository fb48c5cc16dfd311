// Draws the pyramid, pixel by pixel, with the active shader. presentFrame has two
// implementations: the desktop's (app/present_frame_freeglut.cpp) and the page's
// (web/present_frame_page.cpp).
#pragma once

#include "render/frame_plot.h"

// Computes the mesh layer of this frame and presents it.
void drawMesh();

// Hands a computed frame to OpenGL: each triangle's points as point primitives from client
// vertex arrays, then its outline when it has one. Leaves the arrays disabled. The desktop
// hands over the colours as floats and the outlines as OpenGL's lines; the page hands over
// the bytes the core stores and the outlines as the points of the core's line rule, so that
// the canvas is the snapshot's picture to the bit.
void presentFrame(const FramePlot& frame);
