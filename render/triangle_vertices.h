// The whole current triangle, as the rasteriser hands it to the shaders; a span's pixels
// travel in lanes instead (render/span.h).
#pragma once

#include "scene/vector_math.h"

struct TriangleVertices {
    Vec4 positions[3];  // world positions in the triangle's own index order
    Vec4 normals[3];    // the matching vertex normals
};
