// The whole window, drawn by the program's own functions with OpenGL on the current X
// display and read back.
#pragma once

#include <string>

#include "tools/raster_image.h"

// Whether the X display named by DISPLAY can be opened; if not, reason says why. Asked
// first, because the toolkit ends the process when it cannot open one.
bool displayAvailable(std::string& reason);

// Opens the program's window and draws two frames into it: what it shows from the second
// frame on, when the clear colour is the blue and the overlay names the shader of the
// frame before, which drew with the same settings.
RgbImage drawWindowPicture(const char* programName);
