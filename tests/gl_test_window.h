// The real freeglut window and OpenGL context that the GL tests draw into.
#pragma once

// Makes a 1024 x 800 double-buffered RGB window current, set up like the program's: the
// logical drawing space 0..1024 by 0..800 on the model-view matrix. Initialises the
// toolkit again if a test has ended its main loop (which tears the toolkit down).
void ensureGlWindow();
