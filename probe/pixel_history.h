// A pixel's history: every write one frame makes to a window pixel, in drawing order, with
// all that the rasteriser and the shader worked out for it. The walk is the frame's own
// (render/rasterizer.h) and each point is shaded by the frame's own lanes (shadePoint), so
// the history tells exactly what the frame did. (The soak test's prismadel-probe,
// tests/e2e/frame_probe.cpp, is another thing: it reports whole frames of the window.)
#pragma once

#include <cstdint>
#include <vector>

#include "render/lighting.h"
#include "render/point_shading.h"
#include "render/rasterizer.h"
#include "render/stored_colour.h"
#include "scene/window_geometry.h"

// Window coordinates: x from the left, y from the bottom.
struct WindowPixel {
    int32_t x;
    int32_t y;

    bool operator==(const WindowPixel&) const = default;
};

// A point plotted at the pixel: the row and span it lies on, its column, its shading.
struct PointWrite {
    RowScan scan;
    int32_t column;
    PointShading shading;
};

// An outline's line that lights the pixel.
using OutlineWrite = OutlineLine;

enum class WriteKind { kPoint, kOutline };

struct PixelWrite {
    WriteKind kind;
    int triangle;
    PointWrite point;      // for kPoint
    OutlineWrite outline;  // for kOutline
    Rgb8 stored;           // what the pixel holds once written
};

struct PixelHistory {
    WindowPixel pixel;
    int32_t shader;     // g_settings.activeShader
    Lighting lighting;  // what the shaders read
    std::vector<PixelWrite> writes;
    Rgb8 stored;  // after the frame: the last write's, or the background
};

// The histories of the pixels, each inside the window, in their order, as one frame
// under g_settings, g_camera and the mesh tables draws them, but with the shader given (or
// g_settings's own). One walk serves them all.
std::vector<PixelHistory> pixelHistories(const std::vector<WindowPixel>& pixels, int32_t shader);
std::vector<PixelHistory> pixelHistories(const std::vector<WindowPixel>& pixels);

// The last point written to the pixel, or null where none is.
const PixelWrite* lastPoint(const PixelHistory& history);
