/*
 * Keeps a picture with its top row first while callers count y from the bottom; pixelIndex makes
 * the turn for reads, writes and row pointers alike.
 */
#include "render/raster_image.h"

#include <cstddef>
#include <cstdint>

#include "render/window_line.h"
#include "scene/window_geometry.h"

namespace {

size_t pixelIndex(const RgbImage& image, int32_t x, int32_t y) {
    // Widened before multiplying, so a large picture cannot overflow 32 bits. At 10 by 4, x = 2, y
    // = 0 gives row 3, index 32.
    return static_cast<size_t>(flippedRow(y, image.height)) * image.width + x;
}

}  // namespace

RgbImage makeImage(int32_t width, int32_t height, Rgb8 fill) {
    return {width, height, std::vector<Rgb8>(static_cast<size_t>(width) * height, fill)};
}

void plotWindowPixel(RgbImage& image, int32_t x, int32_t y, Rgb8 colour) {
    if (x < 0 || x >= image.width || y < 0 || y >= image.height) {
        return;
    }
    image.pixels[pixelIndex(image, x, y)] = colour;
}

void drawWindowLine(RgbImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb8 colour) {
    forEachLinePixel(windowLine(x0, y0, x1, y1), image.width, image.height,
                     [&](int32_t x, int32_t y) { plotWindowPixel(image, x, y, colour); });
}

Rgb8 windowPixel(const RgbImage& image, int32_t x, int32_t y) {
    return image.pixels[pixelIndex(image, x, y)];
}

Rgb8* windowRow(RgbImage& image, int32_t y) {
    // Columns follow in memory, so adding x reaches column x.
    return &image.pixels[pixelIndex(image, 0, y)];
}
