// One scan line's span, shaded in vector lanes: the rasteriser walks the rows, the
// lanes interpolate and shade the pixels between the edges.
#pragma once

#include <cstdint>
#include <vector>

#include "render/frame_plot.h"
#include "render/lighting.h"
#include "render/point_shading.h"
#include "render/triangle_vertices.h"

// Interpolation parameters are formed as percentages, rounded, then scaled back.
inline constexpr double kPercentScale = 100.0;

// What a span needs to interpolate its pixels: count of them from firstColumn on, at
// u = 0 on the long edge and u = 1 on the short one.
struct Span {
    int32_t firstColumn;
    uint32_t count;
    float y;     // the scan line
    float left;  // as the span ends gave it, not floored
    bool reversed;
    double width;  // right minus left
    Vec4 longPosition;
    Vec4 longNormal;          // normalised
    double positionDelta[3];  // short minus long
    double normalDelta[3];
};

// Appends the span's points under the shader, 0..5. Plain and Flat plot every pixel with
// uniform, the triangle's colour from triangleColour.
void fillSpan(const Span& span, const Lighting& lighting, int32_t shader, const Colour& uniform,
              PlotPoints& points);

// The colour that Plain and Flat give every pixel of the triangle, as it is plotted.
Colour triangleColour(const Lighting& lighting, int32_t shader, const TriangleVertices& tri);

// The pixel of the span at column (firstColumn <= column < firstColumn + count) under the
// shader, 0..5, through the very lanes that fillSpan and triangleColour shade with; tri is
// the span's triangle, which Flat reads.
PointShading shadePoint(const Span& span, int32_t column, const Lighting& lighting, int32_t shader,
                        const TriangleVertices& tri);
