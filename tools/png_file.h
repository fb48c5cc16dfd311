// A picture as the bytes of an 8-bit RGB PNG file (libpng).
#pragma once

#include <string>

#include "render/raster_image.h"

// The whole file, made in memory, so that writing it reports its own cause of failure;
// false with libpng's reason in error when the picture cannot be encoded.
bool encodePng(const RgbImage& image, std::string& bytes, std::string& error);
