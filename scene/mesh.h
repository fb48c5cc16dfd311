// The pyramid: constant vertex and triangle tables, and the normals computed from them.
#pragma once

#include <cstdint>

#include "scene/vector_math.h"

struct Triangle {
    int32_t i0;
    int32_t i1;
    int32_t i2;
    float colour[3];  // carried in every row, used by nothing
};

inline constexpr int kVertexCount = 5;
inline constexpr int kTriangleCount = 4;

extern const Vec4 g_vertices[kVertexCount];
extern const Triangle g_triangles[kTriangleCount];
extern Vec4 g_faceNormals[kTriangleCount];
extern Vec4 g_vertexNormals[kVertexCount];

// The mesh row of the triangle's vertex k (0, 1, 2 in the triangle's own order).
inline int32_t meshVertex(int triangle, int k) {
    const Triangle& t = g_triangles[triangle];
    return k == 0 ? t.i0 : k == 1 ? t.i1 : t.i2;
}

// Unit normal of the triangle p0, p1, p2 (counter-clockwise gives +z); (0, 0, 0, 1) when
// degenerate.
Vec4 faceNormal(const Vec4& p0, const Vec4& p1, const Vec4& p2);

// Fills g_faceNormals, then g_vertexNormals as the equal-weight sum of adjacent faces.
void computeMeshNormals();
