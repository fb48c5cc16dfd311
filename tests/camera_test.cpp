/*
 * Checks the view and view-projection matrices against literal values, for the start-up camera and
 * for turned and degenerate ones. The tests share g_camera: viewProjectionOf overwrites it, and
 * TearDown puts the start-up values back, so no test depends on which ran before it.
 */
#include "scene/camera.h"

#include <gtest/gtest.h>

#include "scene/mesh.h"

namespace {

void expectMatrix(const Mat4& actual, const Mat4& expected) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(actual.m[r][c], expected.m[r][c]) << "m[" << r << "][" << c << "]";
        }
    }
}

// Restores the start-up camera after a test changes it.
class CameraTest : public ::testing::Test {
  protected:
    void TearDown() override { initCamera(); }

    static Mat4 viewProjectionOf(Vec4 eye, Vec4 target, Vec4 up) {
        g_camera.eye = eye;
        g_camera.target = target;
        g_camera.up = up;
        updateCamera();
        return g_camera.viewProjection;
    }
};

TEST_F(CameraTest, StartUpMatricesAreSetBeforeMain) {
    expectMatrix(buildViewMatrix(g_camera.eye, g_camera.target, g_camera.up),
                 {{{1, 0, 0, -200}, {0, 1, 0, -200}, {0, 0, 1, -1000}, {0, 0, 0, 1}}});
    // The bottom row is -0.001 times the view's z row: -0.001 x -1000 = 1 in the last column,
    // hence w = 1 - 0.001 z.
    expectMatrix(g_camera.viewProjection,
                 {{{1, 0, 0, -200}, {0, 1, 0, -200}, {0, 0, 1, -1000}, {0, 0, -0.001f, 1}}});
    EXPECT_EQ(g_camera.viewProjection.m[3][3], 1.0f);
}

TEST_F(CameraTest, ProjectsThePyramidVertices) {
    struct Row {
        Vec4 transformed;
        float screenX, screenY;
    };
    // Base vertices lie at z = 0, so w = 1 and 455 - 200 = 255 is already the screen x. The apex
    // at z = 200 gets w = 1 - 0.2 = 0.8.
    const Row expected[kVertexCount] = {
        {{255, 97, -1000, 1}, 255, 97},     {{-82, 226, -1000, 1}, -82, 226},
        {{-141, -67, -1000, 1}, -141, -67}, {{55, -140, -1000, 1}, 55, -140},
        {{0, 0, -800, 0.8f}, 0, 0},
    };
    for (int v = 0; v < kVertexCount; ++v) {
        Vec4 p = g_vertices[v];
        transformPoint(g_camera.viewProjection, p);
        EXPECT_FLOAT_EQ(p.x, expected[v].transformed.x) << "vertex " << v;
        EXPECT_FLOAT_EQ(p.y, expected[v].transformed.y) << "vertex " << v;
        EXPECT_FLOAT_EQ(p.z, expected[v].transformed.z) << "vertex " << v;
        EXPECT_FLOAT_EQ(p.w, expected[v].transformed.w) << "vertex " << v;
        EXPECT_FLOAT_EQ(p.x / p.w, expected[v].screenX) << "vertex " << v;
        EXPECT_FLOAT_EQ(p.y / p.w, expected[v].screenY) << "vertex " << v;
    }
}

TEST_F(CameraTest, EyeAtTargetGivesTheZeroMatrix) {
    const Vec4 p = {5, 6, 7, 1};
    // Even m[3][3] is 0: kProjection takes its bottom row from the view's z row alone, so a 1 in
    // the view's own bottom row never gets through.
    expectMatrix(viewProjectionOf(p, p, {0, 1, 0, 1}), {});
}

TEST_F(CameraTest, UpAlongTheViewGivesZeroRowsNotNan) {
    // The line of sight is vertical, so its cross product with up vanishes, and the x and y rows
    // with it. The z row survives as y - 10, and w = -0.001 (y - 10) puts 0.01 in the last column.
    expectMatrix(viewProjectionOf({0, 10, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}),
                 {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, -10}, {0, -0.001f, 0, 0.01f}}});
}

TEST_F(CameraTest, OnlyThePerpendicularDirectionOfUpCountsAndWIsIgnored) {
    const Mat4 startUp = g_camera.viewProjection;
    // The camera looks along z, so the 7 in up drops out and the 2 changes only a length.
    expectMatrix(viewProjectionOf({200, 200, 1000, 9}, {200, 200, 200, -3}, {0, 2, 7, 0}), startUp);
}

TEST_F(CameraTest, LookingAlongXTurnsTheAxes) {
    // The z row points from the target back to the eye, here -x; up x (-x) = +z then gives the x
    // row.
    expectMatrix(buildViewMatrix({0, 0, 0, 1}, {10, 0, 0, 1}, {0, 1, 0, 1}),
                 {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}});
    const Mat4 vp = viewProjectionOf({0, 0, 0, 1}, {10, 0, 0, 1}, {0, 1, 0, 1});
    EXPECT_FLOAT_EQ(vp.m[3][0], 0.001f);
    EXPECT_FLOAT_EQ(vp.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(vp.m[3][2], 0.0f);
    EXPECT_FLOAT_EQ(vp.m[3][3], 0.0f);
}

}  // namespace
