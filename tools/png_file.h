// A picture as the bytes of an 8-bit RGB PNG file (libpng).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "render/raster_image.h"

// The whole file, made in memory, so that writing it reports its own cause of failure;
// false with libpng's reason in error when the picture cannot be encoded.
bool encodePng(const RgbImage& image, std::string& bytes, std::string& error);

// Adds a tEXt chunk per (keyword, text) right after the header of the PNG file in bytes.
// Keywords are 1 to 79 printable Latin-1 characters; neither holds a NUL.
void addPngTexts(std::string& bytes, const std::vector<std::array<std::string, 2>>& texts);

// The pixels of an 8-bit RGB or RGBA PNG file, as they are stored: no gamma is applied and
// alpha is dropped. False with libpng's reason in error where the file does not decode.
bool decodePng(std::string_view bytes, RgbImage& image, std::string& error);
