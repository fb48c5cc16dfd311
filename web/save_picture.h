// The page's "Save the picture" button: the next frame drawn is saved as a PNG named after
// its settings (overlay/picture_words.h), carrying the command that draws it again, read in the
// frame's own task, so that the browser need not keep the drawing buffer and no frame costs more.
#pragma once

// From now on a press of the button asks for a save.
void watchSaveButton();

// After a frame: saves it if a save was asked for since the frame before.
void savePictureIfAsked();

// The page's call when the button is pressed.
extern "C" void prismadel_askToSavePicture();
