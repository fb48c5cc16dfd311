// The window's geometry in window pixels. The test scripts read these numbers from this
// file (tests/e2e/geometry.py), so each stays one plain constant expression of literals
// and the names above it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kWindowWidth = 1024;
inline constexpr int32_t kWindowHeight = 800;

// The renderer's centred units have their origin at the window centre.
inline constexpr int32_t kScreenOffsetX = kWindowWidth / 2;
inline constexpr int32_t kScreenOffsetY = kWindowHeight / 2;

// A left-button press at (x, y), counted from the top left, puts the light at
// x - kClickOriginX, kClickOriginY - y: a press at the window centre puts it at the camera
// target's x and y, as app/input_gl.cpp asserts.
inline constexpr int32_t kClickOriginX = 312;
inline constexpr int32_t kClickOriginY = 600;

// Window rows count from the bottom, picture rows (as a picture file and an image viewer
// count them) from the top: each is the other's flip, in a picture as high as the window
// unless another height is given.
inline constexpr int32_t flippedRow(int32_t y, int32_t height = kWindowHeight) {
    return height - 1 - y;
}

// Where window pixel (x, y) lies among a window-sized picture's pixels, rows top first.
inline constexpr size_t pictureIndex(int32_t x, int32_t y) {
    return static_cast<size_t>(flippedRow(y)) * kWindowWidth + static_cast<size_t>(x);
}
