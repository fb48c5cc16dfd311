// The row of buttons above the canvas, one per key binding, for screens without those
// keys: a press goes to the window's own input handlers, as the key's would. The page's
// calls for a button, a click and a key are listed in web/page.h.
#pragma once

// Puts the buttons on the page in the order of the overlay's key help, Escape last.
void addKeyButtons();
