// A learner's picture of the scene, to compare with ours: read from the forms their own
// renderers write. PPM and TGA are read here; a PNG's pixels come from libpng in the tool
// and from the browser on the page, after its header has been checked here, so that both
// refuse the same pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/raster_image.h"

enum class PictureForm { kPng, kPpm, kTga, kUnknown };

// No picture file the comparison takes is longer: a P3 spaced as widely as its writers
// space one (12 bytes a pixel) is 9.4 MiB, a PNG of stored, uncompressed blocks 3.1 MiB.
// A longer file or stream is refused once it passes this, before it is read whole.
constexpr size_t kLargestPictureFile = 16u << 20;

// Why what a name leads to is no picture to read, by what is known before reading it: a
// folder, or a file longer than kLargestPictureFile; empty where it may be one.
std::string fileFault(bool folder, uint64_t size);

// What a read needs before it can tell the form: the PNG signature or a TGA's header.
constexpr size_t kFormPrefix = 18;

// The form, by the file's first bytes; TGA has no signature, so it is what is left once
// the others are ruled out and its header reads as one.
PictureForm pictureForm(std::string_view bytes);

// Why bytes of PictureForm::kUnknown are no picture: an empty file, or another form.
std::string unknownFormFault(std::string_view bytes);

// Empty where the PNG's header is one of an 8-bit RGB or RGBA picture of the window's
// size; else what is wrong with it, as "16 bits per channel; takes 8".
std::string pngHeaderFault(std::string_view bytes);

// Binary (P6) or plain (P3) PPM with a maxval of 255; a P6 is exactly its header, one
// blank and its pixels.
bool decodePpm(std::string_view bytes, RgbImage& image, std::string& error);

// Uncompressed (type 2) or run-length (type 10) true-colour TGA of 24 or 32 bits; the
// origin bits say which row and column come first. Alpha is ignored. Nothing may follow
// the pixels but a TGA 2.0 extension area and footer.
bool decodeTga(std::string_view bytes, RgbImage& image, std::string& error);

// A learner's picture from its file's bytes, in any form the comparison takes: a PPM or TGA
// decoded here; a PNG's header checked here and its pixels left to the front end (libpng in
// the tool, the browser on the page), so that both refuse the same pictures.
enum class Decoded { kPicture, kPngPixelsToDecode, kRefused };
Decoded decodeLearnerPicture(std::string_view bytes, RgbImage& image, std::string& error);

// Empty where the picture is the window's size; else what it is.
std::string sizeFault(int64_t width, int64_t height);
