// Draws the pyramid, pixel by pixel, with the active shader.
#pragma once

void drawMesh();
