// The real freeglut window and OpenGL context that the GL tests draw into.
#pragma once

// Makes a double-buffered RGB window of the program's size current, set up like the
// program's: one logical unit per pixel on the model-view matrix. Initialises the
// toolkit again if a test has ended its main loop (which tears the toolkit down).
void ensureGlWindow();
