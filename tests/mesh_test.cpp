/*
 * Checks the normals that computeMeshNormals writes into two global arrays, and the faceNormal
 * function on small triangles. Tests that read the arrays call computeMeshNormals first.
 */
#include "scene/mesh.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

void expectNear(const Vec4& v, float x, float y, float z) {
    // Matches the five decimals to which the expected normals are written.
    constexpr float kTolerance = 1e-5f;
    EXPECT_NEAR(v.x, x, kTolerance);
    EXPECT_NEAR(v.y, y, kTolerance);
    EXPECT_NEAR(v.z, z, kTolerance);
    EXPECT_EQ(v.w, 1.0f);
}

TEST(Mesh, FaceNormals) {
    computeMeshNormals();
    expectNear(g_faceNormals[0], 0.26457f, 0.69116f, 0.67254f);
    expectNear(g_faceNormals[1], 0.63737f, -0.53786f, 0.55178f);
    expectNear(g_faceNormals[2], -0.30453f, -0.81764f, 0.48860f);
    expectNear(g_faceNormals[3], -0.83131f, 0.16740f, 0.53000f);
}

// Unit face normals are added and the sum scaled to length 1, with no weight for area. For vertex
// 0, faces 0 and 1 add up to (0.90194, 0.15330, 1.22432), of length 1.52838, which gives the
// values below.
TEST(Mesh, VertexNormalsWeighEveryAdjacentFaceAlike) {
    computeMeshNormals();
    expectNear(g_vertexNormals[0], 0.59013f, 0.10030f, 0.80106f);
    expectNear(g_vertexNormals[1], -0.35813f, 0.54252f, 0.75988f);
    expectNear(g_vertexNormals[2], -0.68488f, -0.39207f, 0.61418f);
    expectNear(g_vertexNormals[3], 0.19119f, -0.77864f, 0.59763f);
    expectNear(g_vertexNormals[4], -0.10129f, -0.21520f, 0.97130f);
}

// Catches vertex sums that pile up on the previous result.
TEST(Mesh, SecondComputationChangesNothing) {
    computeMeshNormals();
    Vec4 faces[kTriangleCount];
    Vec4 vertices[kVertexCount];
    std::memcpy(faces, g_faceNormals, sizeof faces);
    std::memcpy(vertices, g_vertexNormals, sizeof vertices);
    computeMeshNormals();
    EXPECT_EQ(std::memcmp(faces, g_faceNormals, sizeof faces), 0);
    EXPECT_EQ(std::memcmp(vertices, g_vertexNormals, sizeof vertices), 0);
}

TEST(FaceNormal, WindingDecidesTheSide) {
    const Vec4 a = {0, 0, 0, 1}, b = {1, 0, 0, 1}, c = {1, 1, 0, 1};
    expectNear(faceNormal(a, b, c), 0, 0, 1);
    // Swapping two corners reverses the cross product.
    expectNear(faceNormal(a, c, b), 0, 0, -1);
}

// The cross product has length zero here, and dividing by it would give NaN.
TEST(FaceNormal, DegenerateTrianglesGiveZeroNotNan) {
    const Vec4 a = {0, 0, 0, 1}, b = {1, 1, 1, 1}, c = {2, 2, 2, 1};
    expectNear(faceNormal(a, b, c), 0, 0, 0);
    expectNear(faceNormal(a, a, b), 0, 0, 0);
}

}  // namespace
