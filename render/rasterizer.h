// Scan conversion of one projected triangle into shaded points.
#pragma once

#include <cstdint>
#include <vector>

#include "render/frame_plot.h"
#include "render/lighting.h"
#include "render/triangle_vertices.h"

// The vertex roles by projected y. Ties go to the earlier entry.
struct YOrder {
    int lowest;
    int middle;
    int highest;
};

YOrder orderByY(const float y[3]);

// Appends to points what the triangle plots with the given shader, in plotting order.
// projected holds the vertices after the perspective divide, in the triangle's own order;
// tri holds the matching world positions and vertex normals. A shader outside 0..5
// plots nothing.
void fillTriangle(const Vec4 projected[3], const TriangleVertices& tri, const Lighting& lighting,
                  int32_t activeShader, PlotPoints& points);
