#include "render/lighting.h"

#include <vector>

#include <gtest/gtest.h>

#include "render/rasterizer.h"
#include "scene/shader_kind.h"

namespace {

// Round numbers, so that every expected colour below can be worked out by hand.
constexpr Material kTestMaterial = {
    "Test", {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, 2.0f};

struct TestFragment {
    Vec4 position;
    Vec4 normal;
};

// A fragment at the origin facing +z, with Ia = 0.25 and Il = 0.5.
constexpr TestFragment kFragment = {{0, 0, 0, 1}, {0, 0, 1, 1}};

Lighting lightingAt(Vec4 light, Vec4 eye = {0, 0, 10, 1}) {
    return {&kTestMaterial, 0.25f, 0.5f, light, eye};
}

// The shaders run on whole spans: a small triangle whose vertices all carry the
// fragment's position and normal shows that very fragment at every pixel. Flat reads
// the triangle instead, so it takes its own.
Colour shadeTriangle(int32_t shader, const Lighting& l, const TriangleVertices& tri) {
    const Vec4 projected[3] = {{0, 0, 0, 1}, {10, 5, 0, 1}, {-3, 10, 0, 1}};
    PlotPoints points;
    fillTriangle(projected, tri, l, shader, points);
    EXPECT_GT(points.size(), 20u) << kShaderNames[shader];
    for (const PlotPoint& p : points) {
        EXPECT_EQ(p.r, points[0].r) << kShaderNames[shader] << " at " << p.x << "," << p.y;
        EXPECT_EQ(p.g, points[0].g) << kShaderNames[shader] << " at " << p.x << "," << p.y;
        EXPECT_EQ(p.b, points[0].b) << kShaderNames[shader] << " at " << p.x << "," << p.y;
    }
    return points.empty() ? Colour{} : Colour{points[0].r, points[0].g, points[0].b};
}

Colour shadeFragment(int32_t shader, const Lighting& l, const TestFragment& f) {
    return shadeTriangle(shader, l,
                         {{f.position, f.position, f.position}, {f.normal, f.normal, f.normal}});
}

void expectColour(const Colour& c, float r, float g, float b) {
    constexpr float kTolerance = 1e-6f;
    EXPECT_NEAR(c.r, r, kTolerance);
    EXPECT_NEAR(c.g, g, kTolerance);
    EXPECT_NEAR(c.b, b, kTolerance);
}

TEST(Shaders, PlainIsTheAmbientTermAlone) {
    expectColour(shadeFragment(kPlainShader, lightingAt({0, 0, 10, 1}), kFragment), 0.025f, 0.05f,
                 0.075f);
    // Black Plastic's ambient is black: no ambient intensity lightens it.
    const Lighting blackPlastic = {&g_materials[0], 1.0f, 1.0f, {0, 0, 10, 1}, {0, 0, 10, 1}};
    expectColour(shadeFragment(kPlainShader, blackPlastic, kFragment), 0.0f, 0.0f, 0.0f);
}

TEST(Shaders, GouraudIsDiffusePlusAmbient) {
    // L = (0, 0, 1), d = 1: 0.5 x diffuse + 0.25 x ambient.
    expectColour(shadeFragment(kGouraudShader, lightingAt({0, 0, 10, 1}), kFragment), 0.225f, 0.3f,
                 0.375f);
    // From behind, L = (0.6, 0, -0.8) and d = -0.8 lowers every channel, unclamped.
    expectColour(shadeFragment(kGouraudShader, lightingAt({3, 0, -4, 1}), kFragment), -0.135f,
                 -0.15f, -0.165f);
}

TEST(Shaders, PhongHighlightsAFaceTurnedFromTheLight) {
    // L = (0.6, 0, -0.8), d = -0.8, I = (-0.6, 0, 0.8), k = -1.6, R = (-0.6, 0, -0.8).
    // Eye behind: V = (0, 0, -1), s = 0.8, p = 0.64. Colour = diffuse + ambient + specular.
    expectColour(shadeFragment(kPhongShader, lightingAt({3, 0, -4, 1}, {0, 0, -5, 1}), kFragment),
                 0.089f, 0.106f, 0.123f);
    // Eye in front: s = -0.8, so no highlight at all.
    expectColour(shadeFragment(kPhongShader, lightingAt({3, 0, -4, 1}, {0, 0, 5, 1}), kFragment),
                 -0.135f, -0.15f, -0.165f);
}

TEST(Shaders, LightAtTheShadedPointLeavesAmbientAndBlack) {
    const Lighting l = lightingAt(kFragment.position);
    expectColour(shadeFragment(kGouraudShader, l, kFragment), 0.025f, 0.05f, 0.075f);
    expectColour(shadeFragment(kPhongShader, l, kFragment), 0.025f, 0.05f, 0.075f);
    expectColour(shadeFragment(kLightDirectionShader, l, kFragment), 0.0f, 0.0f, 0.0f);
}

TEST(Shaders, FlatAveragesTheVertexDiffuseFactors) {
    // Light (0, 0, 10): d = 1 at the origin and 1/sqrt(2) at the other two corners,
    // so t = (1 + sqrt(2)) / 3 = 0.8047379.
    const TriangleVertices tri = {{{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}},
                                  {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}};
    expectColour(shadeTriangle(kFlatShader, lightingAt({0, 0, 10, 1}), tri), 0.1859476f, 0.2511845f,
                 0.3164214f);
}

TEST(Shaders, MapsPassNegativeComponentsOn) {
    const TestFragment f = {{0, 0, 0, 1}, {0.6f, -0.8f, 0.0f, 1.0f}};
    expectColour(shadeFragment(kNormalMapShader, lightingAt({3, 0, -4, 1}), f), 0.6f, -0.8f, 0.0f);
    expectColour(shadeFragment(kLightDirectionShader, lightingAt({3, 0, -4, 1}), f), 0.6f, 0.0f,
                 -0.8f);
}

}  // namespace
