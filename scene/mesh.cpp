/*
 * Holds the pyramid's fixed tables and derives its unit normals from them. Face normals are
 * computed first, because each vertex normal is summed from the faces that use the vertex. Until
 * computeMeshNormals runs, every stored normal is +z.
 */
#include "scene/mesh.h"

constinit const Vec4 g_vertices[kVertexCount] = {
    {455.0f, 297.0f, 0.0f, 1.0f}, {118.0f, 426.0f, 0.0f, 1.0f},   {59.0f, 133.0f, 0.0f, 1.0f},
    {255.0f, 60.0f, 0.0f, 1.0f},  {200.0f, 200.0f, 200.0f, 1.0f},
};

constinit const Triangle g_triangles[kTriangleCount] = {
    {4, 0, 1, {1.0f, 0.0f, 0.0f}},
    {4, 3, 0, {1.0f, 0.0f, 0.0f}},
    {4, 2, 3, {1.0f, 0.0f, 0.0f}},
    {4, 1, 2, {1.0f, 0.0f, 0.0f}},
};

constinit Vec4 g_faceNormals[kTriangleCount] = {
    {0.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
};

constinit Vec4 g_vertexNormals[kVertexCount] = {
    {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
};

Vec4 faceNormal(const Vec4& p0, const Vec4& p1, const Vec4& p2) {
    const Vec4 e1 = difference(p1, p0);
    const Vec4 e2 = difference(p2, p1);  // starts at p1, not p0
    // e2 = (p2 - p0) - e1 and e1 x e1 = 0, so this equals the product of the two edges from p0.
    // For triangle 0, (255, 97, -200) x (-337, 129, 0) = (25800, 67400, 65584), which faces +z.
    Vec4 n = cross3(e1, e2);
    normalize(n);
    return n;
}

namespace {

bool usesVertex(const Triangle& t, int v) {
    return t.i0 == v || t.i1 == v || t.i2 == v;
}

}  // namespace

void computeMeshNormals() {
    for (int t = 0; t < kTriangleCount; ++t) {
        const Triangle& tri = g_triangles[t];
        g_faceNormals[t] = faceNormal(g_vertices[tri.i0], g_vertices[tri.i1], g_vertices[tri.i2]);
    }
    for (int v = 0; v < kVertexCount; ++v) {
        // A base vertex gathers two faces and the apex, index 4, all four; normalize then divides
        // the count out.
        Vec4 sum = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int t = 0; t < kTriangleCount; ++t) {
            if (usesVertex(g_triangles[t], v)) {
                sum.x += g_faceNormals[t].x;
                sum.y += g_faceNormals[t].y;
                sum.z += g_faceNormals[t].z;
            }
        }
        normalize(sum);
        g_vertexNormals[v] = sum;
    }
}
