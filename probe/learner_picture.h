// A learner's picture of the scene, to compare with ours: read from the forms their own
// renderers write. PPM and TGA are read here; a PNG's pixels come from libpng in the tool
// and from the browser on the page, after its header has been checked here, so that both
// refuse the same pictures.
#pragma once

#include <string>
#include <string_view>

#include "render/raster_image.h"

enum class PictureForm { kPng, kPpm, kTga, kUnknown };

// The form, by the file's first bytes; TGA has no signature, so it is what is left once
// the others are ruled out and its header reads as one.
PictureForm pictureForm(std::string_view bytes);

// Why bytes of PictureForm::kUnknown are no picture: an empty file, or another form.
std::string unknownFormFault(std::string_view bytes);

// Empty where the PNG's header is one of an 8-bit RGB or RGBA picture of the window's
// size; else what is wrong with it, as "16 bits per channel; takes 8".
std::string pngHeaderFault(std::string_view bytes);

// Binary (P6) or plain (P3) PPM with a maxval of 255.
bool decodePpm(std::string_view bytes, RgbImage& image, std::string& error);

// Uncompressed (type 2) or run-length (type 10) true-colour TGA of 24 or 32 bits; the
// origin bits say which row and column come first. Alpha is ignored.
bool decodeTga(std::string_view bytes, RgbImage& image, std::string& error);

// Empty where the picture is the window's size; else what it is.
std::string sizeFault(int64_t width, int64_t height);
