// Every vector target this processor runs against the baseline target, which has no SIMD
// instructions (SCALAR, one lane, under GCC; EMU128, portable 128-bit lanes, under
// clang): the same points in the same places, every colour bit for bit, but Phong's
// within 3e-7 per channel: the polynomials of its power may round differently on targets
// that fuse multiply-adds. Each test prints the targets it compares.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/rasterizer.h"
#include "render/span.h"
#include "render/vector_target.h"
#include "scene/materials.h"
#include "scene/mesh.h"
#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

constexpr float kPhongBound = 3e-7f;

// Each test runs on every target but the baseline, which it compares against.
class VectorTargets : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        useVectorTarget(0);
        targets_ = supportedVectorTargets();
        std::erase(targets_, baselineVectorTarget());
        std::string names;
        for (int64_t target : targets_) {
            names += (names.empty() ? "" : ", ") + std::string(vectorTargetName(target));
        }
        std::cout << "vector targets: " << (names.empty() ? "none" : names) << " against "
                  << vectorTargetName(baselineVectorTarget()) << std::endl;
        if (targets_.empty()) {
            GTEST_SKIP() << "this processor runs the baseline target only";
        }
    }
    void TearDown() override {
        useVectorTarget(0);
        SettingsTest::TearDown();
    }

    std::vector<int64_t> targets_;
};

// One channel of a point on a target against the baseline's.
::testing::AssertionResult sameChannel(float actual, float expected, float bound) {
    const bool same = bound == 0.0f
                          ? std::bit_cast<uint32_t>(actual) == std::bit_cast<uint32_t>(expected)
                          : std::fabs(actual - expected) <= bound;
    if (same && std::isfinite(actual)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " against " << expected;
}

// Points of the same frame or span under one shader computed on two targets.
void expectSamePoints(const PlotPoints& actual, const PlotPoints& expected, int32_t shader,
                      const std::string& what) {
    const float bound = shader == kPhongShader ? kPhongBound : 0.0f;
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        const PlotPoint &a = actual[i], &e = expected[i];
        ASSERT_EQ(a.x, e.x) << what << ", point " << i;
        ASSERT_EQ(a.y, e.y) << what << ", point " << i;
        ASSERT_TRUE(sameChannel(a.r, e.r, bound)) << what << ", point " << i << ", red";
        ASSERT_TRUE(sameChannel(a.g, e.g, bound)) << what << ", point " << i << ", green";
        ASSERT_TRUE(sameChannel(a.b, e.b, bound)) << what << ", point " << i << ", blue";
    }
}
// A span from the long edge of one face to the short edge of another, with the light
// close by, so that every lane sees its own direction, normal and highlight.
Span spanOf(int32_t firstColumn, uint32_t count, bool reversed) {
    const float left = static_cast<float>(firstColumn) + 0.37f;
    const double width = count + 0.25;
    return {firstColumn,
            count,
            -12.5f,
            left,
            reversed,
            width,
            {10.0f, 4.0f, -3.0f, 1.0f},
            {0.6f, 0.0f, 0.8f, 1.0f},
            {-25.0, 7.5, 12.25},
            {-0.9, 0.7, -0.5}};
}

TEST_F(VectorTargets, SpansOfEveryLengthFromEveryStartColumn) {
    std::vector<uint32_t> lengths;
    for (uint32_t n = 0; n <= 40; ++n) {
        lengths.push_back(n);
    }
    for (uint32_t n : {63u, 64u, 65u, 129u}) {  // across the batches of interpolated pixels
        lengths.push_back(n);
    }
    g_settings.light.position = {4.0f, 10.0f, 2.0f, 1.0f};
    const Lighting lighting = currentLighting();
    const TriangleVertices tri = {{{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 5, 1}},
                                  {{0, 0, 1, 1}, {0.6f, 0, 0.8f, 1}, {0, 0.8f, 0.6f, 1}}};
    // Points already in the frame stay as they are; a span only appends its own.
    const PlotPoint before = {7, 8, 0.1f, 0.2f, 0.3f};
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        for (uint32_t count : lengths) {
            for (int32_t column = 0; column < 16; ++column) {
                const Span span = spanOf(column, count, (count + column) % 2 == 1);
                auto fill = [&](int64_t target) {
                    useVectorTarget(target);
                    PlotPoints points = {before};
                    fillSpan(span, lighting, shader, triangleColour(lighting, shader, tri), points);
                    return points;
                };
                const PlotPoints expected = fill(baselineVectorTarget());
                ASSERT_EQ(expected.size(), count + 1u);
                EXPECT_EQ(expected[0].x, before.x);
                EXPECT_EQ(expected[0].r, before.r);
                for (uint32_t i = 0; i < count; ++i) {
                    ASSERT_EQ(expected[i + 1].x, column + static_cast<int32_t>(i) + 512);
                    ASSERT_EQ(expected[i + 1].y, 387);
                }
                for (int64_t target : targets_) {
                    expectSamePoints(fill(target), expected, shader,
                                     std::string(vectorTargetName(target)) + ", " +
                                         kShaderNames[shader] + ", " + std::to_string(count) +
                                         " pixels from column " + std::to_string(column));
                }
            }
        }
    }
}

TEST_F(VectorTargets, StartUpFrameUnderEveryShaderAndMaterial) {
    computeMeshNormals();
    g_settings.wireframe = true;
    FramePlot expected, actual;
    for (uint32_t m = 0; m < kMaterialCount; ++m) {
        for (int32_t s = 0; s < kShaderCount; ++s) {
            g_settings.materialIndex = m;
            g_settings.activeShader = s;
            useVectorTarget(baselineVectorTarget());
            computeFrame(expected);
            ASSERT_GT(expected.points.size(), 80000u);
            for (int64_t target : targets_) {
                useVectorTarget(target);
                ASSERT_EQ(activeVectorTarget(), target);
                computeFrame(actual);
                const std::string what = std::string(vectorTargetName(target)) + ", " +
                                         g_materials[m].name + ", " + kShaderNames[s];
                expectSamePoints(actual.points, expected.points, s, what);
                for (int t = 0; t < kTriangleCount; ++t) {
                    ASSERT_EQ(actual.triangleEnd[t], expected.triangleEnd[t]) << what;
                    ASSERT_TRUE(actual.outlined[t]) << what;
                }
            }
        }
    }
}

}  // namespace
