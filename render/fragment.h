// What the rasteriser hands a shader: one pixel, and the whole current triangle.
#pragma once

#include "scene/vector_math.h"

struct Fragment {
    float x;        // projected, centred; a whole number
    float y;        // the scan line's projected y, not rounded
    Vec4 position;  // world position, w = 1
    Vec4 normal;    // interpolated and normalised again, w = 1
};

struct TriangleVertices {
    Vec4 positions[3];  // world positions in the triangle's own index order
    Vec4 normals[3];    // the matching vertex normals
};
