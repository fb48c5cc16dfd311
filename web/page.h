// Every call between the page's C++ and its script: first what the C++ asks of the page
// (web/page_*.js, one file a concern), then what the page calls in the C++. Coordinates of
// the canvas count from the top left, as the mouse callback counts them.
#pragma once

extern "C" {

// --- web/page_common.js: the live region, Emscripten's internals, the stop.

// Checks that every Emscripten internal the page reaches into is there; names any that is
// missing on the page and on the console, and returns false, when one is.
bool prismadel_checkInternals();

// Has the page's polite live region say the sentence.
void prismadel_say(const char* sentence);

// Gives the canvas its accessible name, and, unless sentence is empty, has the page's live
// region say it.
void prismadel_describePicture(const char* name, const char* sentence);

// Shows that the program has stopped and how to start it again, has the live region say so,
// moves the focus to the button that starts again and disables the others.
void prismadel_showStopped();

// --- web/page_overlay.js: the overlay as the page's text.

// From now on the overlay shows on the picture while its text, scaled with the canvas, reads
// at 10 CSS pixels or more; narrower, as a list under the picture, and a caption with the
// picture names its shader and material.
void prismadel_watchOverlay();

// Line index of the overlay gets text, its baseline starting at (x, y) of the drawing
// space, origin bottom left; the page's plain-text copy of the lines gets the text too.
void prismadel_showHudLine(int index, const char* text, float x, float y);

// The caption with the picture, in the overlay's words.
void prismadel_showPictureCaption(const char* text);

// --- web/page_keys.js: the keys, the keyboard's cursor, the key buttons, each frame.

// Adds button index to the row above the canvas: data-key name, label what the key does.
// A press calls prismadel_pressKeyButton(index).
void prismadel_addKeyButton(int index, const char* name, const char* label);

// The keys reach the toolkit only while the canvas has the focus, Shift+Tab excepted, which
// moves the focus back out; a click on the canvas, and the page's load, give it the focus.
// Before a key reaches the toolkit, prismadel_noteKeyAtLimit hears it. The arrows move the
// keyboard's cursor (calling prismadel_probePixel unless a pixel is pinned), Enter acts at
// it (prismadel_pinPixel in probe mode, else prismadel_clickAt), P calls prismadel_togglePin
// there; the keys that scroll reach the browser.
void prismadel_giveKeysToThePicture();

// Takes the toolkit's touch handling off: a tap reaches the page's press handling as the
// browser's own mouse events.
void prismadel_leaveTouchesToTheBrowser();

// Calls callback after each frame, in the task that drew it; then, once the keyboard's
// cursor has rested some frames, the live region says where it is.
void prismadel_afterEachFrame(void (*callback)());

// --- web/page_probe.js: the pointer and the probe panel.

// From now on the pointer over the canvas calls prismadel_probePixel with the canvas pixel
// under it, and its leaving calls prismadel_endProbe. A left press calls prismadel_clickAt
// there, or, while the probe-mode button is pressed (a press toggles it), the press's end
// calls prismadel_pinPixel. The Unpin button calls prismadel_unpin. One rule finds the
// canvas pixel under a pointer for all of these.
void prismadel_watchProbe();

// Shows the account of window pixel (x, y) in the panel, whether it is the pinned one: a
// JSON object with "history" (the probe's JSON), "text" (the history as --probe prints it),
// "shaders" (the pixel under each shader: "shader", "current", "stored", "colour", "codes"),
// "svg" (the vectors' drawing) and "terms" (each point's terms and colour: "write",
// "name", "stored", "values"); while a picture is compared, "compared": "theirs" and
// "diagnosed", ours with the diagnosis, each [R, G, B].
void prismadel_showProbe(int x, int y, bool pinned, const char* account);

// Keeps the history shown, saying that it no longer follows the frames.
void prismadel_showProbeEnded();

// --- web/page_marks.js: the marks over the picture.

// Marks the pinned pixel; x < 0: none is pinned.
void prismadel_showPin(int x, int y);

// Puts the light's marker at (x, y) of the canvas, labelled z.
void prismadel_showLight(double x, double y, const char* z);

// --- web/page_share.js: the saved picture, the link, starting again.

// A press of the page's save button calls prismadel_askToSavePicture().
void prismadel_watchSaveButton();

// Downloads the canvas as it is now, a PNG under the file name given, with a tEXt chunk
// for each "keyword=text" line of texts.
void prismadel_savePicture(const char* fileName, const char* texts);

// Shows the link to the page with query, and the snapshot command beside it.
void prismadel_showShare(const char* query, const char* command);

// The query of the page's address, without its "?", in memory the caller frees.
char* prismadel_pageQuery();

// Says on the page that the link's settings cannot be read, and why.
void prismadel_showLinkFault(const char* reason);

// From now on the copy button copies the link; after Escape, one button loads the page
// afresh, from its load values, and the other the link of the state shown.
void prismadel_watchShareAndRestart();

// --- web/page_context.js: the drawing context.

// Whether the canvas's drawing context is live: while the browser has taken it away, a frame
// draws nothing.
bool prismadel_contextIsLive();

// Shows or hides the notice that the browser has taken the drawing context away.
void prismadel_showContextLost(bool shown);

// Calls lost when the browser takes the canvas's drawing context away, having told it that
// the page can take the context back, and restored when it gives it back.
void prismadel_watchContext(void (*lost)(), void (*restored)());

// Makes the module's WebGL context anew in the canvas's context, given back after a loss,
// as the window's creation made it first.
void prismadel_renewContext();

// --- web/page_compare.js: "Compare your picture".

// From now on a picture dropped on the section, or chosen with its button, is first put to
// prismadel_mayReadPicture (a folder, a file too long), then read and handed to
// prismadel_readPicture with its file name; where that asks for it, the browser decodes the
// PNG, its colours as stored (no colour-space conversion, no premultiplied alpha), and hands
// its RGBA pixels to prismadel_comparePixels. A read or a decode that fails goes to
// prismadel_refuseFile with the browser's reason. Only the file chosen last gets that far:
// what an earlier one's read or decode brings later is dropped.
void prismadel_watchCompare();

// Shows the comparison's report, and lays its map of differences (RGB, the canvas's size,
// rows from the top) over the canvas, never into it, with its legend: a JSON object with
// "title", "low" and "high" (the bar's ends), "bar" (its colours) and "keys" ("colour",
// "meaning").
void prismadel_showComparison(const char* report, const uint8_t* map, const char* legend);

// Says on the page why the picture was not compared.
void prismadel_showCompareFault(const char* reason);

// --- What the page calls in the C++.

// The pointer or the cursor over pixel (x, y): its history previewed (a pixel outside the
// canvas ends the preview); the preview's end (the panel goes back to the pin, or keeps the
// last history); a pin; the pin let go; P at the cursor: a pin there, or the pin let go if
// it is there. After Escape, when no frame comes, each shows its history at once
// (web/pixel_probe.cpp).
void prismadel_probePixel(int x, int y);
void prismadel_endProbe();
void prismadel_pinPixel(int x, int y);
void prismadel_unpin();
void prismadel_togglePin(int x, int y);

// Key button index pressed; a left click at (x, y), through the window's own mouse callback
// (web/key_buttons.cpp).
void prismadel_pressKeyButton(int index);
void prismadel_clickAt(int x, int y);

// A key about to reach the window's keyboard callback, as its upper-case character: if it
// would change nothing, its setting at its bound, the live region says so (web/key_buttons.cpp).
void prismadel_noteKeyAtLimit(int key);

// The save button pressed (web/save_picture.cpp).
void prismadel_askToSavePicture();

// Whether a file of size bytes, or a folder, may be a picture: 1, or 0 with the reason
// shown (web/compare_picture.cpp).
int prismadel_mayReadPicture(const char* name, double size, int folder);
// A learner's picture, the whole file: compared at once where it is a PPM or TGA (0), or
// refused (0) with the reason shown, or handed back to the browser to decode a PNG (1)
// whose header is one the comparison takes. Then its pixels, RGBA; or the reason the
// browser could not read the file or decode it (web/compare_picture.cpp).
int prismadel_readPicture(const char* name, const uint8_t* bytes, int length);
void prismadel_comparePixels(const uint8_t* rgba, int width, int height);
void prismadel_refuseFile(const char* name, const char* reason);
}
