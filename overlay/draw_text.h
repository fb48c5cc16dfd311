// One line of black bitmap text on the current OpenGL context.
#pragma once

// x, y: start of the baseline in the logical drawing space. A null or empty text draws
// nothing and touches no graphics state; otherwise GL_BLEND is left as it was found.
void drawText(const char* text, float x, float y);
