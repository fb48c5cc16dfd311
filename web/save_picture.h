// The page's "Save the picture" button: the next frame drawn that shows the picture is saved as
// a PNG named after its settings (overlay/picture_words.h), carrying the command that draws it
// again, read in the frame's own task, so that the browser need not keep the drawing buffer and
// no frame costs more. A frame drawn while the drawing context is lost, or the black first frame
// of a context made anew, shows no picture: the save waits for the next that does.
#pragma once

// From now on a press of the button asks for a save.
void watchSaveButton();

// After a frame: saves it if a save was asked for and the frame shows the picture.
void savePictureIfAsked();

// The page's call when the button is pressed is listed in web/page.h.
