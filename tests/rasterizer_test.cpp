#include "render/rasterizer.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "render/screen_offset.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

class FrameTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        computeMeshNormals();
    }

    std::vector<PlotPoint> pointsOf(int triangle) const {
        return {frame_.points.begin() + frame_.triangleBegin(triangle),
                frame_.points.begin() + frame_.triangleEnd[triangle]};
    }

    FramePlot frame_;
};

std::vector<int> columnsOnRow(const std::vector<PlotPoint>& points, int windowRow) {
    std::vector<int> columns;
    for (const PlotPoint& p : points) {
        if (p.y == windowRow) {
            columns.push_back(p.x);
        }
    }
    return columns;
}

TEST_F(FrameTest, StartUpRowsMatchTheirEdgeCrossings) {
    computeFrame(frame_);
    // Triangle 0, row 1: xLong -0.36 and xShort 2.63, not reversed.
    EXPECT_EQ(columnsOnRow(pointsOf(0), 401), (std::vector<int>{511, 512, 513, 514}));
    // Triangle 1, row 1: reversed, from 54.61 to the long edge's 55.84 truncated to 55.
    const std::vector<PlotPoint> t1 = pointsOf(1);
    ASSERT_FALSE(t1.empty());
    EXPECT_EQ(t1.front().x, 566);
    EXPECT_EQ(t1.front().y, 261);
    EXPECT_EQ(columnsOnRow(t1, 261), (std::vector<int>{566}));
    // Row 0 lies on the apex, where both edges meet at a whole x: nothing plotted there.
    EXPECT_TRUE(columnsOnRow(pointsOf(0), 400).empty());
    EXPECT_TRUE(columnsOnRow(t1, 260).empty());
}

TEST_F(FrameTest, PointsComeRowByRowLeftToRight) {
    computeFrame(frame_);
    for (int t = 0; t < kTriangleCount; ++t) {
        const std::vector<PlotPoint> points = pointsOf(t);
        ASSERT_FALSE(points.empty()) << "triangle " << t;
        for (size_t i = 1; i < points.size(); ++i) {
            const PlotPoint &a = points[i - 1], &b = points[i];
            ASSERT_TRUE(b.y > a.y || (b.y == a.y && b.x == a.x + 1))
                << "triangle " << t << " point " << i;
        }
    }
}

TEST_F(FrameTest, OutlinesUseTheTrianglesOwnVertexOrder) {
    g_settings.wireframe = true;
    computeFrame(frame_);
    // Triangle 0 is apex, (255, 97), (-82, 226): not sorted by y.
    const TriangleOutline& o = frame_.outlines[0];
    EXPECT_EQ((std::vector<int>{o.x[0], o.y[0], o.x[1], o.y[1], o.x[2], o.y[2]}),
              (std::vector<int>{512, 400, 767, 497, 430, 626}));
    for (int t = 0; t < kTriangleCount; ++t) {
        EXPECT_TRUE(frame_.outlined[t]);
    }
    g_settings.wireframe = false;
    computeFrame(frame_);
    EXPECT_FALSE(frame_.outlined[3]);
}

TEST_F(FrameTest, ShaderNameFollowsTheShaderThatPlotted) {
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        g_settings.activeShader = shader;
        computeFrame(frame_);
        EXPECT_EQ(g_settings.shaderName, kShaderNames[shader]);
    }
}

TEST_F(FrameTest, ShaderOutOfRangePlotsNothingAndKeepsTheName) {
    g_settings.wireframe = true;
    for (int32_t shader : {6, -1}) {
        g_settings.activeShader = kFlatShader;
        computeFrame(frame_);
        g_settings.activeShader = shader;
        computeFrame(frame_);
        EXPECT_TRUE(frame_.points.empty()) << shader;
        EXPECT_EQ(g_settings.shaderName, kShaderNames[kFlatShader]) << shader;
        EXPECT_TRUE(frame_.outlined[0]) << shader;
    }
}

TEST_F(FrameTest, LaterFramesReuseTheirStorage) {
    computeFrame(frame_);
    const PlotPoint* data = frame_.points.data();
    const size_t count = frame_.points.size();
    computeFrame(frame_);
    EXPECT_EQ(frame_.points.data(), data);
    EXPECT_EQ(frame_.points.size(), count);
}

TEST(OrderByY, TiesGoToTheEarlierEntry) {
    struct Case {
        float y[3];
        int lowest, middle, highest;
    };
    const Case cases[] = {
        {{5, 5, 9}, 0, 1, 2}, {{9, 5, 5}, 1, 2, 0}, {{5, 9, 5}, 0, 2, 1},
        {{1, 2, 3}, 0, 1, 2}, {{3, 2, 1}, 2, 1, 0}, {{2, 3, 1}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        const YOrder o = orderByY(c.y);
        EXPECT_EQ(o.lowest, c.lowest) << c.y[0] << "," << c.y[1] << "," << c.y[2];
        EXPECT_EQ(o.middle, c.middle) << c.y[0] << "," << c.y[1] << "," << c.y[2];
        EXPECT_EQ(o.highest, c.highest) << c.y[0] << "," << c.y[1] << "," << c.y[2];
    }
}

TEST(WindowCoordinates, SumsAreDoubleAndTruncateTowardZero) {
    EXPECT_EQ(windowY(-1e-8f), 399);  // a single-precision sum would give 400
    EXPECT_EQ(windowX(-512.5f), 0);   // -0.5 truncates to 0, not -1
    EXPECT_EQ(windowY(-400.75f), 0);
    EXPECT_EQ(windowX(-513.0f), -1);
    EXPECT_EQ(windowX(10.7f), 522);
}

// Synthetic triangles, already projected; the Normal Map shader shows the normal.
constexpr TriangleVertices kFacingViewer = {{{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}},
                                            {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}};

TriangleVertices withNormals(Vec4 n0, Vec4 n1, Vec4 n2) {
    TriangleVertices tri = kFacingViewer;
    tri.normals[0] = n0;
    tri.normals[1] = n1;
    tri.normals[2] = n2;
    return tri;
}

std::vector<PlotPoint> fill(const Vec4 (&projected)[3], int32_t shader = kNormalMapShader,
                            const TriangleVertices& tri = kFacingViewer) {
    const Lighting lighting = currentLighting();
    PlotPoints points;
    fillTriangle(projected, tri, lighting, shader, points);
    return {points.begin(), points.end()};
}

TEST(FillTriangle, SpanEndsFollowTheReversedRule) {
    // Row 1 (window row 401) of triangles whose long edge runs from (0, 0) to the highest
    // vertex at y = 2 and whose lower short edge ends at the middle vertex at y = 1.
    struct Case {
        const char* what;
        Vec4 projected[3];
        int firstColumn, lastColumn;
    };
    const Case cases[] = {
        // Long edge at 10.7, short at -5.5: reversed, right = 10, so the last pixel is 9.
        {"reversed, long +10.7", {{0, 0, 0, 1}, {21.4f, 2, 0, 1}, {-5.5f, 1, 0, 1}}, -6, 9},
        // Long edge at -10.7, short at -15.5: reversed, right = -10, last pixel -11.
        {"reversed, long -10.7", {{0, 0, 0, 1}, {-21.4f, 2, 0, 1}, {-15.5f, 1, 0, 1}}, -16, -11},
        // Long edge at -5.5, short at 10.7: ordinary, the short edge is not truncated.
        {"ordinary, short 10.7", {{0, 0, 0, 1}, {-11, 2, 0, 1}, {10.7f, 1, 0, 1}}, -6, 10},
    };
    for (const Case& c : cases) {
        std::vector<int> expected;
        for (int x = c.firstColumn; x <= c.lastColumn; ++x) {
            expected.push_back(x + 512);
        }
        EXPECT_EQ(columnsOnRow(fill(c.projected), 401), expected) << c.what;
    }
}

TEST(FillTriangle, SharedLowestYUsesTheUpperEdgeFromRowOne) {
    // (0, 0) and (10, 0) share the lowest y: row 0 meets a horizontal edge and plots
    // nothing; row r then spans r/2 to 10 - r/2.
    const Vec4 projected[3] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {5, 10, 0, 1}};
    const std::vector<PlotPoint> points = fill(projected);
    EXPECT_TRUE(columnsOnRow(points, 400).empty());
    EXPECT_EQ(columnsOnRow(points, 401),
              (std::vector<int>{512, 513, 514, 515, 516, 517, 518, 519, 520, 521}));
    EXPECT_EQ(columnsOnRow(points, 409), (std::vector<int>{516, 517}));
}

TEST(FillTriangle, SharedHighestYUsesTheLowerEdgeThroughout) {
    // Middle and highest share y = 4: row r runs from -r up to r, the last row included.
    const Vec4 projected[3] = {{0, 0, 0, 1}, {-4, 4, 0, 1}, {4, 4, 0, 1}};
    const std::vector<PlotPoint> points = fill(projected);
    EXPECT_EQ(columnsOnRow(points, 402), (std::vector<int>{510, 511, 512, 513}));
    EXPECT_EQ(columnsOnRow(points, 404),
              (std::vector<int>{508, 509, 510, 511, 512, 513, 514, 515}));
}

TEST(FillTriangle, DegenerateTrianglesPlotNothing) {
    const Vec4 flat[3] = {{0, 3, 0, 1}, {5, 3, 0, 1}, {9, 3, 0, 1}};
    EXPECT_TRUE(fill(flat).empty());
    // A vertical long edge has no crossing to start a span from.
    const Vec4 verticalLongEdge[3] = {{0, 0, 0, 1}, {0, 10, 0, 1}, {5, 5, 0, 1}};
    EXPECT_TRUE(fill(verticalLongEdge).empty());
}

TEST(FillTriangle, ShortTriangleStillGetsRowZero) {
    // Height 0.5 gives H = 0; the lowest vertex at x = 0.5 and y = -1e-8 makes row 0 a
    // span of width 0 at column 0, which takes the long edge's values, and lands on
    // window row 399.
    const Vec4 projected[3] = {{0.5f, -1e-8f, 0, 1}, {3, 0.5f, 0, 1}, {-2, 0.25f, 0, 1}};
    const TriangleVertices tri = withNormals({0.6f, -0.8f, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1});
    const std::vector<PlotPoint> points = fill(projected, kNormalMapShader, tri);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 512);
    EXPECT_EQ(points[0].y, 399);
    EXPECT_FLOAT_EQ(points[0].r, 0.6f);
    EXPECT_FLOAT_EQ(points[0].g, -0.8f);
    EXPECT_FLOAT_EQ(points[0].b, 0.0f);
}

TEST(FillTriangle, NoShaderHandsOnAnUndefinedChannel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TriangleVertices broken = withNormals({nan, 0, 1, 1}, {nan, 0, 1, 1}, {nan, 0, 1, 1});
    const Vec4 projected[3] = {{0, 0, 0, 1}, {10, 5, 0, 1}, {-3, 10, 0, 1}};
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        const std::vector<PlotPoint> points = fill(projected, shader, broken);
        ASSERT_FALSE(points.empty()) << kShaderNames[shader];
        for (const PlotPoint& p : points) {
            ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b))
                << kShaderNames[shader] << " at " << p.x << "," << p.y;
        }
    }
}

}  // namespace
