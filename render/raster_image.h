// An 8-bit RGB picture of the window, and the two things drawn into it: points and lines
// at window coordinates (origin bottom left, y upwards).
#pragma once

#include <cstdint>
#include <vector>

#include "render/stored_colour.h"

// Rows stored top first, as in the PNG file: row 0 is the window's top, y = height - 1.
struct RgbImage {
    int32_t width;
    int32_t height;
    std::vector<Rgb8> pixels;
};

RgbImage makeImage(int32_t width, int32_t height, Rgb8 fill);

// The pixel at column x, row y counted from the bottom; outside the picture: discarded.
void plotWindowPixel(RgbImage& image, int32_t x, int32_t y, Rgb8 colour);

// A one-pixel line between two vertices at integer window coordinates, lit as
// render/window_line.h says.
void drawWindowLine(RgbImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb8 colour);

// The pixel at column x, row y counted from the bottom; the picture must contain it.
Rgb8 windowPixel(const RgbImage& image, int32_t x, int32_t y);

// The first pixel of row y counted from the bottom, which the picture must have.
Rgb8* windowRow(RgbImage& image, int32_t y);
