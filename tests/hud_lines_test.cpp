/*
 * Compares what buildHudLines() returns with the text and positions expected of the overlay,
 * without drawing anything. The function reads the global g_settings, so a test first puts the
 * settings in place, then builds the lines, then looks at them. One test checks the whole table at
 * the load values; the parameterised ones change a setting and check just the lines that depend on
 * it. Texts are compared whole, so number formatting and runs of blanks count too.
 */
#include "overlay/hud_lines.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

// The tests of this file that change g_settings, each from the load values.
using HudLinesTest = SettingsTest;

// A key-help text with its run of blanks between the key name and the "=" spelled out.
std::string help(const char* key, int blanks, const char* rest) {
    // help("F2", 9, ...) gives F2, nine blanks, then the rest. The counts do not line the "=" up
    // by character: A and its blanks take 11 places, SPACE and its blanks 7.
    return std::string(key).append(blanks, ' ').append(rest);
}

// Holds no x, since the lines share one left edge, which the loop checks against 10.
struct ExpectedLine {
    std::string text;
    float y;
};

// Heights fall down the list: 20 between groups of status lines, 15 within a group (760, 745,
// 730), and 20 between the key-help lines at the bottom.
TEST_F(HudLinesTest, HudLinesAtTheLoadValues) {
    const ExpectedLine expected[kHudLineCount] = {
        {"Ambient Intensity: 0.2", 780},
        {"Light Colour: (255, 255, 255)", 760},
        {"Light Intensity: 0.7", 745},
        {"Light Position: (500, 300, 1500)", 730},
        {"Material name: Brass", 710},
        {"Material ambient: (0.329412, 0.223529, 0.027451)", 695},
        {"Material diffuse: (0.780392, 0.568627, 0.113725)", 680},
        {"Material specular: (0.992157, 0.941176, 0.807843)", 665},
        {"Specular exponent: 27.8974", 650},
        {"Pixel shader: Phong", 630},
        {help("A", 10, "= Increase Ambient Light Intensity: "), 200},
        {help("Z", 10, "= Decrease Ambient Light Intensity: "), 180},
        {help("O", 10, "= Increase Point Light Intensity: "), 160},
        {help("L", 10, "= Decrease Point Light Intensity: "), 140},
        {help("W", 10, "= Move Light Forwards: "), 120},
        {help("S", 11, "= Move Light Backwards: "), 100},
        {help("SPACE", 2, "= Toggle Active Shader: "), 80},
        {help("TAB", 7, "= Toggle Active Material: "), 60},
        {help("MOUSE", 2, "= Move Light Around X-Y Plane: "), 40},
        {help("F2", 9, "= Toggle Wireframe: "), 20},
    };
    const HudLines lines = buildHudLines();
    for (int i = 0; i < kHudLineCount; ++i) {
        // Counts from 1, as AfterChange::line does, so a failure names the line by the same
        // number.
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].x, 10.0f);
        EXPECT_EQ(lines[i].y, expected[i].y);
    }
}

struct MaterialLines {
    unsigned index;
    const char* lines[5];  // lines 5 to 9
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter;
// without it a failure would show the struct's raw bytes.
void PrintTo(const MaterialLines& m, std::ostream* os) {
    *os << "row " << m.index;
}

using HudMaterial = SettingsTestWithParam<MaterialLines>;

// Sets the index directly instead of pressing TAB, so a row's result does not depend on the key
// handling.
TEST_P(HudMaterial, ShowsTheCurrentRow) {
    g_settings.materialIndex = GetParam().index;
    const HudLines lines = buildHudLines();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[4 + i].text, GetParam().lines[i]);
    }
}

// None of these is the row set at load, so a builder that ignored materialIndex would fail on
// each.
INSTANTIATE_TEST_SUITE_P(
    Rows, HudMaterial,
    ::testing::Values(
        MaterialLines{0,
                      {"Material name: Black Plastic", "Material ambient: (0, 0, 0)",
                       "Material diffuse: (0.01, 0.01, 0.01)", "Material specular: (0.5, 0.5, 0.5)",
                       "Specular exponent: 32"}},
        MaterialLines{
            6,
            {"Material name: Pewter", "Material ambient: (0.10588, 0.058824, 0.113725)",
             "Material diffuse: (0.427451, 0.470588, 0.541176)",
             "Material specular: (0.333333, 0.333333, 0.521569)", "Specular exponent: 9.84615"}},
        MaterialLines{
            8,
            {"Material name: Polished Silver", "Material ambient: (0.23125, 0.23125, 0.23125)",
             "Material diffuse: (0.2775, 0.2775, 0.2775)",
             "Material specular: (0.773911, 0.773911, 0.773911)", "Specular exponent: 89.6"}}),
    [](const auto& info) { return "row_" + std::to_string(info.param.index); });

// What one status line reads after the settings change (the input tests show the keys
// and clicks that make these changes).
struct AfterChange {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. It runs inside the
    // test body, after the fixture has set the load values.
    void (*change)();
    int line;  // 1-based
    const char* text;
};

void PrintTo(const AfterChange& c, std::ostream* os) {
    *os << c.name;
}

using HudAfterChange = SettingsTestWithParam<AfterChange>;

TEST_P(HudAfterChange, StatusLineReads) {
    // The change has to come before the build, which reads the settings as they are at the call.
    GetParam().change();
    EXPECT_EQ(buildHudLines()[GetParam().line - 1].text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HudAfterChange,
    ::testing::Values(
        AfterChange{"ClickAtTopLeft",
                    [] {
                        // The place a left click at window position (0, 0) gives the light, as the
                        // input tests show.
                        g_settings.light.position.x = -312.0f;
                        g_settings.light.position.y = 600.0f;
                    },
                    4, "Light Position: (-312, 600, 1500)"},
        // Stored just above 1, shown rounded to 6 digits.
        AfterChange{"EightA", [] { g_settings.ambientIntensity = kAmbientJustAboveOne; }, 1,
                    "Ambient Intensity: 1"},
        AfterChange{"SevenL", [] { g_settings.light.intensity = kLightIntensityJustBelowZero; }, 3,
                    "Light Intensity: -1.49012e-08"},
        // Only a shader that draws changes the name.
        AfterChange{"Space", [] { g_settings.activeShader = kNormalMapShader; }, 10,
                    "Pixel shader: Phong"},
        AfterChange{"ShaderDrew",
                    [] { g_settings.shaderName = kShaderNames[kLightDirectionShader]; }, 10,
                    "Pixel shader: Light Direction Map"},
        // 999999.5 rounds to 1e+06 and so takes the exponent form; 1e-4 still does not.
        AfterChange{"ExponentBounds",
                    [] {
                        // 0.00001 lies below 1e-4 and so takes the exponent form, while 123456.7
                        // rounds to six whole digits. The fourth component, 1, does not appear in
                        // the text.
                        g_settings.light.position = {999999.5f, 0.00001f, 123456.7f, 1.0f};
                    },
                    4, "Light Position: (1e+06, 1e-05, 123457)"},
        AfterChange{"NegativeTenThousandth", [] { g_settings.ambientIntensity = -0.0001f; }, 1,
                    "Ambient Intensity: -0.0001"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
