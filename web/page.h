// What the C++ side of the page asks of the page itself (page.js).
#pragma once

extern "C" {

// Line index of the overlay gets text, its baseline starting at (x, y) of the drawing
// space, origin bottom left; the page's plain-text copy of the lines gets the text too.
void prismadel_showHudLine(int index, const char* text, float x, float y);

// Shows that the program has stopped and how to start it again, and disables the buttons.
void prismadel_showStopped();

// Adds button index to the row above the canvas: data-key name, label what the key does.
// A press calls prismadel_pressKeyButton(index) (web/key_buttons.h).
void prismadel_addKeyButton(int index, const char* name, const char* label);

// The keys reach the toolkit only while the canvas has the focus, Shift+Tab excepted, which
// moves the focus back out; a click on the canvas, and the page's load, give it the focus.
void prismadel_giveKeysToThePicture();

// Takes the toolkit's touch handling off: a tap reaches the window's mouse callback as the
// browser's own mouse events.
void prismadel_leaveTouchesToTheBrowser();

// Calls callback after each frame, in the task that drew it.
void prismadel_afterEachFrame(void (*callback)());

// Gives the canvas its accessible name, and, unless sentence is empty, has the page's live
// region say it.
void prismadel_describePicture(const char* name, const char* sentence);

// A press of the page's save button calls prismadel_askToSavePicture() (web/save_picture.h).
void prismadel_watchSaveButton();

// Downloads the canvas as it is now, a PNG under the file name given.
void prismadel_savePicture(const char* fileName);

// From now on the pointer over the canvas calls prismadel_probePixel with the canvas pixel
// under it, as Emscripten maps a click, and its leaving calls prismadel_endProbe
// (web/pixel_probe.h). While the probe-mode button is pressed, a tap calls
// prismadel_probePixel instead of reaching the mouse callback; a press of the button toggles
// it, and its release calls prismadel_endProbe.
void prismadel_watchProbe();

// Shows text as the history of the probed pixel, at window coordinates (x, y).
void prismadel_showProbe(int x, int y, const char* text);

// Keeps the history shown, saying that it no longer follows the frames.
void prismadel_showProbeEnded();

// Shows or hides the notice that the browser has taken the drawing context away.
void prismadel_showContextLost(bool shown);

// Calls lost when the browser takes the canvas's drawing context away, having told it that
// the page can take the context back, and restored when it gives it back.
void prismadel_watchContext(void (*lost)(), void (*restored)());

// Makes the module's WebGL context anew in the canvas's context, given back after a loss,
// as the window's creation made it first.
void prismadel_renewContext();
}
