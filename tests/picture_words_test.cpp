/*
 * Checks the words made from g_settings: the picture's name, its file name, the list of spoken
 * settings and the sentence on what changed. Two tests compare whole strings at fixed settings.
 * The parameterised one takes spokenSettings() before and after a small change to g_settings and
 * hands both lists to changeSentence(), so that a row of the table needs just a lambda and the
 * words expected.
 */
#include "overlay/picture_words.h"

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

// The tests of this file that change g_settings, each from the load values.
using PictureWordsTest = SettingsTest;

TEST_F(PictureWordsTest, WordsAtTheLoadValues) {
    EXPECT_EQ(pictureName(), "Phong shading of the Brass pyramid, light at (500, 300, 1500)");
    EXPECT_EQ(pictureFileName(), "prismadel-phong-brass.png");
    const SpokenSettings expected = {"Pixel shader: Phong",
                                     "Material name: Brass",
                                     "Ambient Intensity: 0.2",
                                     "Light Intensity: 0.7",
                                     "Light Position: (500, 300, 1500)",
                                     "Wireframe: off"};
    EXPECT_EQ(spokenSettings(), expected);
}

TEST_F(PictureWordsTest, WordsFollowTheSettings) {
    // Setting shaderName is enough: the words come from it, and activeShader stays at its load
    // value here.
    g_settings.shaderName = kShaderNames[kLightDirectionShader];
    g_settings.materialIndex = 8;
    // The fraction of -0.5 must show, while whole floats such as -312 read without a decimal
    // point.
    g_settings.light.position = {-312.0f, 600.0f, -0.5f, 1.0f};
    g_settings.wireframe = true;
    EXPECT_EQ(pictureName(),
              "Light Direction Map shading of the Polished Silver pyramid, light at (-312, 600, "
              "-0.5), triangles outlined");
    EXPECT_EQ(pictureFileName(), "prismadel-light-direction-map-polished-silver.png");
}

// What a listener is told after a change made between two frames.
struct Change {
    const char* name;
    void (*change)();
    const char* sentence;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as
// raw bytes.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

using ChangeSentence = SettingsTestWithParam<Change>;

TEST_P(ChangeSentence, NamesWhatReadsDifferently) {
    const SpokenSettings before = spokenSettings();
    GetParam().change();
    EXPECT_EQ(changeSentence(before, spokenSettings()), GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChangeSentence,
    ::testing::Values(
        Change{"Nothing", [] {}, ""},
        // SPACE alone changes no word: the shader is named once it has drawn.
        Change{"Space", [] { g_settings.activeShader = kNormalMapShader; }, ""},
        Change{"ShaderDrew", [] { g_settings.shaderName = kShaderNames[kFlatShader]; },
               "Pixel shader: Flat."},
        Change{"Tab", [] { g_settings.materialIndex = 2; }, "Material name: Bronze."},
        Change{"F2", [] { g_settings.wireframe = true; }, "Wireframe: on."},
        Change{"Click",
               [] {
                   g_settings.light.position.x = -312.0f;
                   g_settings.light.position.y = 600.0f;
               },
               "Light Position: (-312, 600, 1500)."},
        Change{"TwoAtOnce",
               [] {
                   // Set in the reverse of the order told: the sentence follows the list of
                   // spokenSettings(), where ambient comes before light.
                   g_settings.light.intensity = 0.8f;
                   g_settings.ambientIntensity = 0.3f;
               },
               "Ambient Intensity: 0.3. Light Intensity: 0.8."},
        // A change too small for the overlay's six digits: nothing to tell.
        Change{"UnseenStep", [] { g_settings.ambientIntensity = std::nextafter(0.2f, 1.0f); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
