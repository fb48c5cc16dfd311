// Which pixels a one-pixel line lights: one rule for the snapshot's pictures and for a
// pixel's history. The vertices are integer window coordinates, which are pixel corners:
// each pixel whose centre lies between the ends along the longer axis gets the pixel the
// line crosses at that centre; a crossing exactly on a pixel border goes to the lower or
// left pixel. Direction makes no difference. A line may still differ from OpenGL's by a
// pixel.
#pragma once

#include <cstdint>

struct WindowLine {
    bool xMajor;      // x is the longer axis
    int64_t start;    // the first vertex along the longer axis
    int64_t across0;  // and across it
    int64_t along;    // the extent along the longer axis, made positive
    int64_t across;   // the matching extent across it
    int64_t lo, hi;   // the pixels lit along the longer axis: lo <= a < hi
};

WindowLine windowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The pixel lit at a along the longer axis, lo <= a < hi, as window x and y; false where
// it lies outside the int32 range.
bool linePixel(const WindowLine& line, int64_t a, int32_t& x, int32_t& y);

// Whether the line lights the pixel at (x, y).
bool lineCovers(const WindowLine& line, int32_t x, int32_t y);

// Hands lit(x, y) each pixel the line lights in a picture of width x height, in order along
// its longer axis; only the part inside the picture is walked.
template <typename Lit>
void forEachLinePixel(const WindowLine& line, int32_t width, int32_t height, Lit&& lit) {
    const int64_t extent = line.xMajor ? width : height;
    for (int64_t a = line.lo < 0 ? 0 : line.lo; a < line.hi && a < extent; ++a) {
        int32_t x = 0, y = 0;
        if (linePixel(line, a, x, y) && x >= 0 && x < width && y >= 0 && y < height) {
            lit(x, y);
        }
    }
}
