// What a screen reader is told of the picture.
#pragma once

// After a frame: gives the canvas the name of what it shows, and has the page say once, as
// a short sentence, each setting that changed since the frame before.
void describePicture();
