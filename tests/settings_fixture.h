// A fixture for tests that change g_settings: each test starts from the load values and
// leaves them behind, so no test depends on the order the tests run in.
#pragma once

#include <gtest/gtest.h>

#include "scene/settings.h"

// Where the intensity keys lead from the load values just before they set a bound: eight
// raises of the ambient and seven lowerings of the light intensity overshoot by a little.
inline constexpr float kAmbientJustAboveOne = 0x1.000002p+0f;
inline constexpr float kLightIntensityJustBelowZero = -0x1p-26f;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { g_settings = kLoadSettings; }
    void TearDown() override { g_settings = kLoadSettings; }
};

template <typename Param>
class SettingsTestWithParam : public SettingsTest, public ::testing::WithParamInterface<Param> {};

// Field by field, so a failure names the field that differs.
inline void expectSettingsEqual(const SceneSettings& actual, const SceneSettings& expected) {
    EXPECT_EQ(actual.materialIndex, expected.materialIndex);
    EXPECT_EQ(actual.ambientIntensity, expected.ambientIntensity);
    EXPECT_EQ(actual.activeShader, expected.activeShader);
    EXPECT_EQ(actual.shaderName, expected.shaderName);
    EXPECT_EQ(actual.wireframe, expected.wireframe);
    EXPECT_EQ(actual.light.position.x, expected.light.position.x);
    EXPECT_EQ(actual.light.position.y, expected.light.position.y);
    EXPECT_EQ(actual.light.position.z, expected.light.position.z);
    EXPECT_EQ(actual.light.position.w, expected.light.position.w);
    EXPECT_EQ(actual.light.intensity, expected.light.intensity);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actual.light.colour[i], expected.light.colour[i]) << "colour " << i;
    }
}
