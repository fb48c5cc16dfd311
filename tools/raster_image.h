// An 8-bit RGB picture of the window, and the two things drawn into it: points and lines
// at window coordinates (origin bottom left, y upwards).
#pragma once

#include <cstdint>
#include <vector>

struct Rgb8 {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    bool operator==(const Rgb8&) const = default;
};

// Rows stored top first, as in the PNG file: row 0 is the window's top, y = height - 1.
struct RgbImage {
    int32_t width;
    int32_t height;
    std::vector<Rgb8> pixels;
};

RgbImage makeImage(int32_t width, int32_t height, Rgb8 fill);

// A colour channel as OpenGL stores it in an 8-bit buffer: clamped to 0..1, then the
// nearest of c x 255. Not a number is stored as 0.
uint8_t channelToByte(float c);
Rgb8 colourToRgb8(float r, float g, float b);

// The pixel at column x, row y counted from the bottom; outside the picture: discarded.
void plotWindowPixel(RgbImage& image, int32_t x, int32_t y, Rgb8 colour);

// A one-pixel line between two vertices at integer window coordinates, which are pixel
// corners: each pixel whose centre lies between the ends along the longer axis gets the
// pixel the line crosses at that centre. Direction makes no difference. A line may still
// differ from OpenGL's by a pixel.
void drawWindowLine(RgbImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb8 colour);

// The pixel at column x, row y counted from the bottom; the picture must contain it.
Rgb8 windowPixel(const RgbImage& image, int32_t x, int32_t y);
