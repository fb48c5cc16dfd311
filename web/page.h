// What the C++ side of the page asks of the page itself (page.js).
#pragma once

extern "C" {

// Line index of the overlay gets text, its baseline starting at (x, y) of the drawing
// space, origin bottom left.
void prismadel_showHudLine(int index, const char* text, float x, float y);

// Shows that the program has stopped and how to start it again.
void prismadel_showStopped();
}
