/*
 * Checks that a pixel's recorded history agrees with the frame the rasteriser draws. For whole
 * frames, computeFrame() gives the plotted points, plottedPixels() groups them by window pixel,
 * and pixelHistories() is asked about the same pixels, so that counts and final colours can be
 * compared. The other tests look at single pixels and pin the numbers of scan rows, spans, Phong
 * shading and outlines. Frame and histories both follow the globals g_settings and g_camera, so a
 * test sets these before it asks for either.
 */
#include "probe/pixel_history.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/rasterizer.h"
#include "scene/camera.h"
#include "scene/materials.h"
#include "scene/mesh.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"
#include "settings_fixture.h"

namespace {

class PixelHistoryTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        computeMeshNormals();
    }
};

// Returned by value, since the vector that holds it is gone after the return. front() needs one
// history per pixel asked for, even where nothing was written.
PixelHistory historyOf(WindowPixel p) {
    return pixelHistories({p}).front();
}

// The pointers lead into h.writes and keep its order, so h must outlive the result: a temporary
// history would leave them dangling.
std::vector<const PixelWrite*> pointWrites(const PixelHistory& h) {
    std::vector<const PixelWrite*> points;
    for (const PixelWrite& w : h.writes) {
        if (w.kind == WriteKind::kPoint) {
            points.push_back(&w);
        }
    }
    return points;
}

// Stricter than == on zeros, as it tells 0 from -0, and usable on NaN, which equals itself here
// when the bits agree.
bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// What the frame plotted at a pixel of the window: how often, and the last point.
struct Plotted {
    int count = 0;
    PlotPoint last = {};
};

// Row by row from the bottom, as window coordinates count.
std::vector<Plotted> plottedPixels(const FramePlot& frame) {
    std::vector<Plotted> plotted(static_cast<size_t>(kWindowWidth) * kWindowHeight);
    for (const PlotPoint& p : frame.points) {
        // Points beyond the window are skipped; x = -1 would otherwise land on the last pixel of
        // the row below.
        if (p.x >= 0 && p.x < kWindowWidth && p.y >= 0 && p.y < kWindowHeight) {
            Plotted& at = plotted[static_cast<size_t>(p.y) * kWindowWidth + p.x];
            ++at.count;
            at.last = p;
        }
    }
    return plotted;
}

// For every pixel the frame plots in the window, its history has as many point writes,
// and the last one is the frame's last point there, bit for bit. Returns the histories.
std::vector<PixelHistory> expectHistoriesMatchTheFrame(const std::string& what) {
    FramePlot frame;
    computeFrame(frame);
    const std::vector<Plotted> plotted = plottedPixels(frame);
    std::vector<WindowPixel> pixels;
    // Runs parallel to pixels, and to histories further down, so index i means the same pixel in
    // all three. Its pointers lead into plotted, which no longer changes.
    std::vector<const Plotted*> expected;
    for (const Plotted& at : plotted) {
        if (at.count > 0) {
            pixels.push_back({at.last.x, at.last.y});
            expected.push_back(&at);
        }
    }
    std::vector<PixelHistory> histories = pixelHistories(pixels);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Plotted& at = *expected[i];
        const std::string where =
            what + " at " + std::to_string(at.last.x) + "," + std::to_string(at.last.y);
        const std::vector<const PixelWrite*> points = pointWrites(histories[i]);
        EXPECT_EQ(points.size(), static_cast<size_t>(at.count)) << where;
        // EXPECT has already noted the difference; stopping here keeps back() off an empty list
        // and avoids a message for each further pixel.
        if (points.size() != static_cast<size_t>(at.count)) {
            break;
        }
        const Colour& c = points.back()->point.shading.plotted;
        if (!sameBits(c.r, at.last.r) || !sameBits(c.g, at.last.g) || !sameBits(c.b, at.last.b)) {
            ADD_FAILURE() << where << ": " << c.r << " " << c.g << " " << c.b << " against "
                          << at.last.r << " " << at.last.g << " " << at.last.b;
            break;
        }
    }
    return histories;
}

TEST_F(PixelHistoryTest, EveryPlottedPixelOfTheStartUpFrameUnderEveryShaderAndMaterial) {
    for (uint32_t m = 0; m < kMaterialCount; ++m) {
        for (int32_t s = 0; s < kShaderCount; ++s) {
            g_settings.materialIndex = m;
            g_settings.activeShader = s;
            const std::vector<PixelHistory> histories = expectHistoriesMatchTheFrame(
                std::string(g_materials[m].name) + ", " + kShaderNames[s]);
            // The helper compares nothing if the frame is empty, so a minimum of pixels is asked
            // for. Its failures do not end the test by themselves, hence the HasFailure() check
            // for each material and shader.
            ASSERT_GT(histories.size(), 80000u);
            ASSERT_FALSE(HasFailure());
        }
    }
}

TEST_F(PixelHistoryTest, TwoRowsOfOneTriangleOnOneWindowRow) {
    // The view moved down by 400.5: row y + 400 = -0.5 and the next, at 0.5, both
    // truncate to window row 0.
    const Camera saved = g_camera;
    // Row 1 gives y and row 3 the w it is divided by, so taking off 400.5 times row 3 lowers y by
    // 400.5 whatever the depth: y = 100 becomes -300.5.
    for (int c = 0; c < 4; ++c) {
        g_camera.viewProjection.m[1][c] -= 400.5f * g_camera.viewProjection.m[3][c];
    }
    const std::vector<PixelHistory> histories = expectHistoriesMatchTheFrame("moved down");
    // g_camera is a global, so it is put back as soon as the histories are made.
    g_camera = saved;
    int twice = 0;
    for (const PixelHistory& h : histories) {
        const std::vector<const PixelWrite*> points = pointWrites(h);
        for (size_t i = 1; i < points.size(); ++i) {
            const PixelWrite &a = *points[i - 1], &b = *points[i];
            twice += a.triangle == b.triangle && a.point.scan.row + 1 == b.point.scan.row;
        }
    }
    EXPECT_GT(twice, 100);
}

TEST_F(PixelHistoryTest, StartUpRowsAndSpansAsWorkedOutByHand) {
    // Triangle 0, row 1: xLong -0.3628, xShort 2.6289; columns -1 to 2 at u -0.213, 0.121,
    // 0.456 and 0.790.
    const double u[4] = {-0.213, 0.121, 0.456, 0.790};
    for (int i = 0; i < 4; ++i) {
        const PixelHistory h = historyOf({511 + i, 401});
        ASSERT_FALSE(h.writes.empty()) << i;
        const PointWrite& p = h.writes[0].point;
        EXPECT_EQ(h.writes[0].triangle, 0);
        EXPECT_EQ(p.scan.row, 1u);
        EXPECT_EQ(p.scan.span.y, 1.0f);
        EXPECT_NEAR(p.scan.xLong, -0.3628f, 1e-4f);
        EXPECT_NEAR(p.scan.xShort, 2.6289f, 1e-4f);
        EXPECT_FALSE(p.scan.span.reversed);
        EXPECT_EQ(p.column, i - 1);
        EXPECT_NEAR(p.shading.u, u[i], 1e-3) << i;
        EXPECT_FLOAT_EQ(p.shading.t, static_cast<float>(p.shading.u * 100.0));
    }
    // Its pixel at x = 0 shows the world point (200, 201, 198.97).
    const Vec4 at = historyOf({512, 401}).writes[0].point.shading.position;
    EXPECT_NEAR(at.x, 200.0f, 0.01f);
    EXPECT_NEAR(at.y, 201.0f, 0.01f);
    EXPECT_NEAR(at.z, 198.97f, 0.01f);

    // Triangle 1, row 1: reversed, from 54.6071 to the long edge's 55.8439 cut to 55; its
    // one pixel lies 0.61 left of a span 0.39 wide.
    const PixelHistory h = historyOf({566, 261});
    ASSERT_EQ(h.writes.size(), 1u);
    const PointWrite& p = h.writes[0].point;
    EXPECT_EQ(h.writes[0].triangle, 1);
    EXPECT_EQ(p.scan.row, 1u);
    EXPECT_TRUE(p.scan.span.reversed);
    EXPECT_NEAR(p.scan.xShort, 54.6071f, 1e-4f);
    EXPECT_NEAR(p.scan.xLong, 55.8439f, 1e-4f);
    EXPECT_EQ(p.scan.span.left, p.scan.xShort);
    EXPECT_EQ(p.scan.right, 55.0f);
    EXPECT_EQ(p.column, 54);
    // A reversed row counts from its right end: 1 - (54 - 54.6071) / (55 - 54.6071) = 1 + 1.545 =
    // 2.545.
    EXPECT_NEAR(p.shading.u, 2.55, 0.01);
}

TEST_F(PixelHistoryTest, ApexNeighbourIsWrittenThreeTimesInDrawingOrder) {
    const PixelHistory h = historyOf({511, 400});
    ASSERT_EQ(h.writes.size(), 3u);
    for (size_t i = 1; i < h.writes.size(); ++i) {
        // Equal numbers are allowed, as one triangle can write a pixel twice when two of its rows
        // fall on one window row.
        EXPECT_LE(h.writes[i - 1].triangle, h.writes[i].triangle);
    }
    EXPECT_EQ(h.stored, h.writes.back().stored);
}

TEST_F(PixelHistoryTest, PhongQuantitiesAtTheHighlightCentre) {
    // flippedRow turns a picture row, counted from the top, into a window row: 339 becomes 460.
    const PixelHistory h = historyOf({569, flippedRow(339)});
    EXPECT_EQ(h.pixel, (WindowPixel{569, 460}));
    ASSERT_EQ(h.writes.size(), 1u);
    const PointShading& p = h.writes[0].point.shading;
    const ShaderValues& v = p.values;
    const Vec4 &L = v.L, &I = v.I, &N = p.normal, &R = v.R, &V = v.V;
    EXPECT_EQ(I.x, -L.x);
    EXPECT_EQ(I.y, -L.y);
    EXPECT_EQ(I.z, -L.z);
    EXPECT_FLOAT_EQ(v.k, -2.0f * (I.x * N.x + I.y * N.y + I.z * N.z));
    EXPECT_FLOAT_EQ(v.s, R.x * V.x + R.y * V.y + R.z * V.z);
    EXPECT_GT(v.s, 0.999f);  // R points at the eye
    EXPECT_FLOAT_EQ(v.p, std::pow(v.s, g_materials[1].shininess));
    // The colour is (diffuse + ambient) + specular, summed in that order.
    ASSERT_EQ(p.colourTerms.size(), 3u);
    const Colour &d = p.colourTerms[0].value, &a = p.colourTerms[1].value,
                 &sp = p.colourTerms[2].value;
    // Exact equality needs the same grouping, since float addition is not associative.
    EXPECT_EQ(p.colour.r, (d.r + a.r) + sp.r);
    EXPECT_EQ(p.colour.g, (d.g + a.g) + sp.g);
    EXPECT_EQ(p.colour.b, (d.b + a.b) + sp.b);
    EXPECT_NEAR(p.colour.r, 1.30f, 0.005f);
    EXPECT_NEAR(p.colour.g, 1.10f, 0.005f);
    EXPECT_NEAR(p.colour.b, 0.65f, 0.005f);
    // Red 1.30 and green 1.10 are above 1 and stored as 255; blue 0.65 gives about 0.65 × 255 =
    // 165.75, stored as 166.
    EXPECT_EQ(h.stored, (Rgb8{255, 255, 166}));
}

TEST_F(PixelHistoryTest, OutlinesComeRightAfterTheirTriangle) {
    // Triangle 3's line from vertex 1 (430, 626) to vertex 2 (371, 333) crosses y = 500.5
    // at x = 404.73, so it lights (404, 500).
    const WindowPixel onLine = {404, 500};
    const PixelHistory plain = historyOf(onLine);
    for (const PixelWrite& w : plain.writes) {
        EXPECT_EQ(w.kind, WriteKind::kPoint);
    }
    g_settings.wireframe = true;
    const PixelHistory outlined = historyOf(onLine);
    ASSERT_FALSE(outlined.writes.empty());
    const PixelWrite& last = outlined.writes.back();
    EXPECT_EQ(last.kind, WriteKind::kOutline);
    EXPECT_EQ(last.triangle, 3);
    EXPECT_EQ(last.outline.line, 1);
    EXPECT_EQ(last.outline.x0, 430);
    EXPECT_EQ(last.outline.y1, 333);
    EXPECT_EQ(outlined.stored, (Rgb8{0, 255, 0}));
    // The outline adds a write after the fill rather than replacing one, so the count grows by
    // exactly one.
    EXPECT_EQ(outlined.writes.size(), plain.writes.size() + 1);

    // A shader out of range plots no point; the outline is still drawn.
    g_settings.activeShader = 6;
    const std::vector<PixelHistory> h = pixelHistories({onLine, {560, 450}});
    ASSERT_EQ(h[0].writes.size(), 1u);
    EXPECT_EQ(h[0].writes[0].kind, WriteKind::kOutline);
    EXPECT_TRUE(h[1].writes.empty());
    EXPECT_EQ(h[1].stored, storedBackground());
}

}  // namespace
