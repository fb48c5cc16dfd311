// The renderer works in centred projected units, one per pixel, y upwards; the window's
// drawing space has its origin at the bottom left.
#pragma once

#include <cstdint>

#include "scene/window_geometry.h"

// The sums are formed in double precision: y = -1e-8 must land on row 399, where a
// single-precision sum would give exactly 400.
inline int32_t windowX(float x) {
    return static_cast<int32_t>(static_cast<double>(x) + kScreenOffsetX);
}
inline int32_t windowY(float y) {
    return static_cast<int32_t>(static_cast<double>(y) + kScreenOffsetY);
}

// The span column that windowX puts at window column x: within the window every column is
// a float of its own, so the sum is exact and the difference undoes it.
inline int64_t spanColumn(int32_t x) {
    return int64_t{x} - kScreenOffsetX;
}
