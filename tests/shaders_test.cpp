#include "render/shaders.h"

#include <gtest/gtest.h>

namespace {

// Round numbers, so that every expected colour below can be worked out by hand.
constexpr Material kTestMaterial = {
    "Test", {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, 2.0f};

// A fragment at the origin facing +z, with Ia = 0.25 and Il = 0.5.
constexpr Fragment kFragment = {0.0f, 0.0f, {0, 0, 0, 1}, {0, 0, 1, 1}};

Lighting lightingAt(Vec4 light, Vec4 eye = {0, 0, 10, 1}) {
    return {&kTestMaterial, 0.25f, 0.5f, light, eye};
}

void expectColour(const Colour& c, float r, float g, float b) {
    constexpr float kTolerance = 1e-6f;
    EXPECT_NEAR(c.r, r, kTolerance);
    EXPECT_NEAR(c.g, g, kTolerance);
    EXPECT_NEAR(c.b, b, kTolerance);
}

TEST(Shaders, PlainIsTheAmbientTermAlone) {
    expectColour(shadePlain(lightingAt({0, 0, 10, 1})), 0.025f, 0.05f, 0.075f);
    // Black Plastic's ambient is black: no ambient intensity lightens it.
    const Lighting blackPlastic = {&g_materials[0], 1.0f, 1.0f, {0, 0, 10, 1}, {0, 0, 10, 1}};
    expectColour(shadePlain(blackPlastic), 0.0f, 0.0f, 0.0f);
}

TEST(Shaders, GouraudIsDiffusePlusAmbient) {
    // L = (0, 0, 1), d = 1: 0.5 x diffuse + 0.25 x ambient.
    expectColour(shadeGouraud(lightingAt({0, 0, 10, 1}), kFragment), 0.225f, 0.3f, 0.375f);
    // From behind, L = (0.6, 0, -0.8) and d = -0.8 lowers every channel, unclamped.
    expectColour(shadeGouraud(lightingAt({3, 0, -4, 1}), kFragment), -0.135f, -0.15f, -0.165f);
}

TEST(Shaders, PhongHighlightsAFaceTurnedFromTheLight) {
    // L = (0.6, 0, -0.8), d = -0.8, I = (-0.6, 0, 0.8), k = -1.6, R = (-0.6, 0, -0.8).
    // Eye behind: V = (0, 0, -1), s = 0.8, p = 0.64. Colour = diffuse + ambient + specular.
    expectColour(shadePhong(lightingAt({3, 0, -4, 1}, {0, 0, -5, 1}), kFragment), 0.089f, 0.106f,
                 0.123f);
    // Eye in front: s = -0.8, so no highlight at all.
    expectColour(shadePhong(lightingAt({3, 0, -4, 1}, {0, 0, 5, 1}), kFragment), -0.135f, -0.15f,
                 -0.165f);
}

TEST(Shaders, LightAtTheShadedPointLeavesAmbientAndBlack) {
    const Lighting l = lightingAt(kFragment.position);
    expectColour(shadeGouraud(l, kFragment), 0.025f, 0.05f, 0.075f);
    expectColour(shadePhong(l, kFragment), 0.025f, 0.05f, 0.075f);
    expectColour(shadeLightDirection(l, kFragment), 0.0f, 0.0f, 0.0f);
}

TEST(Shaders, FlatAveragesTheVertexDiffuseFactors) {
    // Light (0, 0, 10): d = 1 at the origin and 1/sqrt(2) at the other two corners,
    // so t = (1 + sqrt(2)) / 3 = 0.8047379.
    const TriangleVertices tri = {{{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}},
                                  {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}};
    expectColour(shadeFlat(lightingAt({0, 0, 10, 1}), tri), 0.1859476f, 0.2511845f, 0.3164214f);
}

TEST(Shaders, MapsPassNegativeComponentsOn) {
    const Fragment f = {0.0f, 0.0f, {0, 0, 0, 1}, {0.6f, -0.8f, 0.0f, 1.0f}};
    expectColour(shadeNormalMap(f), 0.6f, -0.8f, 0.0f);
    expectColour(shadeLightDirection(lightingAt({3, 0, -4, 1}), f), 0.6f, 0.0f, -0.8f);
}

}  // namespace
