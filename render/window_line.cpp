#include "render/window_line.h"

#include <climits>

namespace {

// Exact for any two int32 vertices: the products below can need more than 64 bits, though
// within a window's reach 64 do, and run faster (on the page, far faster).
__extension__ typedef __int128 Wide;

// ceil(n / d) for d > 0.
template <typename T>
T ceilDiv(T n, T d) {
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// The line's across coordinate at the pixel centre a + 1/2 along.
template <typename T>
T acrossAt(const WindowLine& line, int64_t a) {
    return line.across0 +
           ceilDiv<T>((2 * (T{a} - line.start) + 1) * line.across, 2 * T{line.along}) - 1;
}

int64_t magnitude(int64_t v) {
    return v < 0 ? -v : v;
}

}  // namespace

WindowLine windowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const bool xMajor = magnitude(dx) >= magnitude(dy);
    const int64_t start = xMajor ? x0 : y0;
    const int64_t along = xMajor ? dx : dy, across = xMajor ? dy : dx;
    // The same slope with a positive denominator; a line of no length lights nothing.
    const bool forward = along >= 0;
    return {.xMajor = xMajor,
            .start = start,
            .across0 = xMajor ? y0 : x0,
            .along = forward ? along : -along,
            .across = forward ? across : -across,
            .lo = forward ? start : start + along,
            .hi = forward ? start + along : start};
}

bool linePixel(const WindowLine& line, int64_t a, int32_t& x, int32_t& y) {
    constexpr int64_t kNarrow = int64_t{1} << 30;  // (2 kNarrow + 1) kNarrow fits 64 bits
    const int64_t from = a - line.start;
    const bool narrow = from > -kNarrow && from < kNarrow && line.across > -kNarrow &&
                        line.across < kNarrow && line.along < kNarrow;
    const Wide b = narrow ? Wide{acrossAt<int64_t>(line, a)} : acrossAt<Wide>(line, a);
    if (b < INT32_MIN || b > INT32_MAX) {
        return false;
    }
    const int32_t ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
    x = line.xMajor ? ia : ib;
    y = line.xMajor ? ib : ia;
    return true;
}

bool lineCovers(const WindowLine& line, int32_t x, int32_t y) {
    const int64_t a = line.xMajor ? x : y;
    int32_t lx = 0, ly = 0;
    return a >= line.lo && a < line.hi && linePixel(line, a, lx, ly) && lx == x && ly == y;
}
