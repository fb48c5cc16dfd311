#include "tools/raster_image.h"

#include <cmath>
#include <cstdint>

RgbImage makeImage(int32_t width, int32_t height, Rgb8 fill) {
    return {width, height, std::vector<Rgb8>(static_cast<size_t>(width) * height, fill)};
}

uint8_t channelToByte(float c) {
    if (!(c > 0.0f)) {
        return 0;
    }
    if (c >= 1.0f) {
        return 255;
    }
    return static_cast<uint8_t>(std::lround(static_cast<double>(c) * 255.0));
}

Rgb8 colourToRgb8(float r, float g, float b) {
    return {channelToByte(r), channelToByte(g), channelToByte(b)};
}

void plotWindowPixel(RgbImage& image, int32_t x, int32_t y, Rgb8 colour) {
    if (x < 0 || x >= image.width || y < 0 || y >= image.height) {
        return;
    }
    const size_t row = static_cast<size_t>(image.height - 1 - y);
    image.pixels[row * image.width + x] = colour;
}

namespace {

// Exact for any two int32 vertices: the products below need more than 64 bits.
__extension__ typedef __int128 Wide;

// ceil(n / d) for d > 0.
Wide ceilDiv(Wide n, Wide d) {
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

}  // namespace

void drawWindowLine(RgbImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb8 colour) {
    const Wide dx = Wide{x1} - x0, dy = Wide{y1} - y0;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const Wide start = xMajor ? x0 : y0, across0 = xMajor ? y0 : x0;
    Wide along = xMajor ? dx : dy, across = xMajor ? dy : dx;
    if (along == 0) {
        return;  // a line of no length lights nothing
    }
    const Wide lo = along > 0 ? start : start + along, hi = along > 0 ? start + along : start;
    if (along < 0) {  // the same slope with a positive denominator
        along = -along;
        across = -across;
    }
    // Only the part inside the picture is walked.
    const Wide extent = xMajor ? image.width : image.height;
    for (Wide a = lo < 0 ? 0 : lo; a < hi && a < extent; ++a) {
        // The line at the pixel centre a + 1/2 along; a crossing exactly on a pixel border
        // goes to the lower or left pixel.
        const Wide b = across0 + ceilDiv((2 * (a - start) + 1) * across, 2 * along) - 1;
        if (b < INT32_MIN || b > INT32_MAX) {
            continue;
        }
        const int32_t ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
        plotWindowPixel(image, xMajor ? ia : ib, xMajor ? ib : ia, colour);
    }
}

Rgb8 windowPixel(const RgbImage& image, int32_t x, int32_t y) {
    const size_t row = static_cast<size_t>(image.height - 1 - y);
    return image.pixels[row * image.width + x];
}
