// Writing a picture as an 8-bit RGB PNG (libpng).
#pragma once

#include <cstdio>
#include <string>

#include "tools/raster_image.h"

// Writes the whole PNG to file; on failure error holds libpng's reason.
bool writePng(std::FILE* file, const RgbImage& image, std::string& error);
