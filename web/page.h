// What the C++ side of the page asks of the page itself (page.js).
#pragma once

extern "C" {

// Checks that every Emscripten internal the page reaches into is there; names any that is
// missing on the page and on the console, and returns false, when one is.
bool prismadel_checkInternals();

// Line index of the overlay gets text, its baseline starting at (x, y) of the drawing
// space, origin bottom left; the page's plain-text copy of the lines gets the text too.
void prismadel_showHudLine(int index, const char* text, float x, float y);

// Shows that the program has stopped and how to start it again, has the live region say so,
// moves the focus to the button that starts again and disables the others.
void prismadel_showStopped();

// Adds button index to the row above the canvas: data-key name, label what the key does.
// A press calls prismadel_pressKeyButton(index) (web/key_buttons.h).
void prismadel_addKeyButton(int index, const char* name, const char* label);

// The keys reach the toolkit only while the canvas has the focus, Shift+Tab excepted, which
// moves the focus back out; a click on the canvas, and the page's load, give it the focus.
// The arrows move the keyboard's cursor (calling prismadel_probePixel) and Enter acts at it
// (prismadel_pinPixel in probe mode, else prismadel_clickAt); the keys that scroll reach
// the browser.
void prismadel_giveKeysToThePicture();

// Takes the toolkit's touch handling off: a tap reaches the window's mouse callback as the
// browser's own mouse events.
void prismadel_leaveTouchesToTheBrowser();

// Calls callback after each frame, in the task that drew it; then, once the keyboard's
// cursor has rested some frames, the live region says where it is.
void prismadel_afterEachFrame(void (*callback)());

// Gives the canvas its accessible name, and, unless sentence is empty, has the page's live
// region say it.
void prismadel_describePicture(const char* name, const char* sentence);

// A press of the page's save button calls prismadel_askToSavePicture() (web/save_picture.h).
void prismadel_watchSaveButton();

// Downloads the canvas as it is now, a PNG under the file name given, with a tEXt chunk
// for each "keyword=text" line of texts.
void prismadel_savePicture(const char* fileName, const char* texts);

// From now on the pointer over the canvas calls prismadel_probePixel with the canvas pixel
// under it, as Emscripten maps a click, and its leaving calls prismadel_endProbe
// (web/pixel_probe.h). While the probe-mode button is pressed (a press toggles it), a click
// or a tap calls prismadel_pinPixel instead of reaching the mouse callback. The Unpin
// button calls prismadel_unpin.
void prismadel_watchProbe();

// Shows the history of window pixel (x, y) in the panel, whether it is the pinned one, and
// its first lines: the pixel, its stored colour "(R, G, B)" and the verdict.
void prismadel_showProbe(int x, int y, bool pinned, const char* pixel, const char* stored,
                         const char* verdict, const char* text);

// Keeps the history shown, saying that it no longer follows the frames.
void prismadel_showProbeEnded();

// Marks the pinned pixel, counted from the top left; x < 0: none is pinned.
void prismadel_showPin(int x, int y);

// Puts the light's marker at (x, y) of the canvas, counted from the top left, labelled z.
void prismadel_showLight(double x, double y, const char* z);

// Shows the link to the page with query, and the snapshot command beside it.
void prismadel_showShare(const char* query, const char* command);

// The query of the page's address, without its "?", in memory the caller frees.
char* prismadel_pageQuery();

// Says on the page that the link's settings cannot be read, and why.
void prismadel_showLinkFault(const char* reason);

// From now on the copy button copies the link, and the button shown after Escape loads the
// page afresh, from its load values.
void prismadel_watchShareAndRestart();

// Whether the canvas's drawing context is live: while the browser has taken it away, a frame
// draws nothing.
bool prismadel_contextIsLive();

// Has the page's polite live region say the sentence.
void prismadel_say(const char* sentence);

// Shows or hides the notice that the browser has taken the drawing context away.
void prismadel_showContextLost(bool shown);

// Calls lost when the browser takes the canvas's drawing context away, having told it that
// the page can take the context back, and restored when it gives it back.
void prismadel_watchContext(void (*lost)(), void (*restored)());

// Makes the module's WebGL context anew in the canvas's context, given back after a loss,
// as the window's creation made it first.
void prismadel_renewContext();
}
