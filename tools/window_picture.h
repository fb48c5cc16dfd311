// The whole window, drawn by the program's own functions with OpenGL on the current X
// display and read back.
#pragma once

#include <string>

#include "render/raster_image.h"

// Told why the window cannot be drawn; must not return, as the toolkit cannot go on.
using DisplayFault = void (*)(const std::string& reason);

// Whether DISPLAY names an X display; if not, reason says so.
bool displayNamed(std::string& reason);

// Opens the program's window and draws two frames into it: what it shows from the second
// frame on, when the clear colour is the blue and the overlay names the shader of the
// frame before, which drew with the same settings. If the toolkit cannot use the display,
// fault hears why, the display named.
RgbImage drawWindowPicture(const char* programName, DisplayFault fault);
