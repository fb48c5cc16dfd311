// The row of buttons above the canvas, one per key binding, for screens without those
// keys: a press goes to the window's own input handlers, as the key's would.
#pragma once

// Puts the buttons on the page in the order of the overlay's key help, Escape last.
void addKeyButtons();

// The page's call when button index is pressed.
extern "C" void prismadel_pressKeyButton(int index);

// The page's call for Enter at the keyboard's cursor, at (x, y) of the canvas counted from
// the top left: a left click there, through the window's own mouse callback.
extern "C" void prismadel_clickAt(int x, int y);
