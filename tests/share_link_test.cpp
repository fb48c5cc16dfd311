#include "app/share_link.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "overlay/number_text.h"
#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

// The tests of this file that change g_settings, each from the load values.
using ShareLinkTest = SettingsTest;

// The load settings in the order shareQuery writes them. It is also the good link that
// withSetting() edits, so a change to the load values must be made here too or the bad links would
// differ from a good one in more than one place.
constexpr const char* kLoadQuery =
    "shader=3&material=1&ambient=0.2&light-intensity=0.7&light=500,300,1500&outlines=off";

TEST_F(ShareLinkTest, LoadValuesAsALinkAndACommand) {
    EXPECT_EQ(shareQuery(std::nullopt), kLoadQuery);
    EXPECT_EQ(shareQuery(PicturePixel{511, 399}), std::string(kLoadQuery) + "&pin=511,399");
    EXPECT_EQ(snapshotCommand(std::nullopt, false),
              "build/release/prismadel-snapshot --shader Phong --material Brass --ambient 0.2 "
              "--light-intensity 0.7 --light 500,300,1500 -o build/prismadel-phong-brass.png");
}

TEST_F(ShareLinkTest, CommandQuotesNamesWithBlanksAndTakesTheOutlinesAndTheProbe) {
    g_settings.activeShader = kNormalMapShader;
    g_settings.shaderName = kShaderNames[kNormalMapShader];
    g_settings.materialIndex = 0;
    g_settings.wireframe = true;
    g_settings.light.position.x = -312.0f;
    EXPECT_EQ(snapshotCommand(PicturePixel{0, 799}, false),
              "build/release/prismadel-snapshot --shader 'Normal Map' --material 'Black "
              "Plastic' --ambient 0.2 --light-intensity 0.7 --light -312,300,1500 --wireframe "
              "-o build/prismadel-normal-map-black-plastic.png --probe 0,799");
    // The whole window's picture takes no probe.
    EXPECT_EQ(snapshotCommand(PicturePixel{0, 799}, true),
              "build/release/prismadel-snapshot --window --shader 'Normal Map' --material "
              "'Black Plastic' --ambient 0.2 --light-intensity 0.7 --light -312,300,1500 "
              "--wireframe -o build/prismadel-normal-map-black-plastic.png");
}

// Values that a careless conversion changes: tenths with no exact binary form, both ends of the
// range, a negative zero, and 16777217, which is one past 2 to the 24th and so is already rounded
// to 16777216 as a float. 1e20 brings in an exponent.
const float kAwkwardFloats[] = {0.1f,
                                0.2f,
                                kAmbientJustAboveOne,
                                kLightIntensityJustBelowZero,
                                1e-45f,  // the smallest subnormal
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                16777217.0f,
                                1495.0f,
                                0.0f,
                                -0.0f,
                                1e20f};

// The text must read back as the same float and must also be, character for character, what the
// standard library's shortest form gives.
TEST(ShortestFloat, AsToCharsWritesIt) {
    for (const float value : kAwkwardFloats) {
        const std::string text = shortestFloat(value);
        char digits[32];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
        // to_chars writes no terminating null, so the string is cut at r.ptr, the end it reports.
        const std::string reference(digits, r.ptr);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        // 0.0f and -0.0f compare equal, so the comparison above would accept a lost minus sign;
        // the sign bit is compared on its own.
        EXPECT_EQ(std::signbit(std::strtof(text.c_str(), nullptr)), std::signbit(value)) << text;
        EXPECT_EQ(text, reference);
    }
}

TEST_F(ShareLinkTest, EverySettingAndThePinComeBackBitForBit) {
    for (const float value : kAwkwardFloats) {
        g_settings.activeShader = kLightDirectionShader;
        g_settings.shaderName = kShaderNames[kLightDirectionShader];
        g_settings.materialIndex = 8;
        g_settings.ambientIntensity = value;
        g_settings.light.intensity = -value;
        g_settings.light.position = {value, 600.0f, -value, 1.0f};
        g_settings.wireframe = true;
        const SceneSettings shown = g_settings;
        const std::string query = shareQuery(PicturePixel{1023, 0});
        EXPECT_EQ(query.find('+'), std::string::npos) << query;

        g_settings = kLoadSettings;
        std::string error;
        const std::optional<SharedState> read = readShareQuery(query, error);
        ASSERT_TRUE(read) << query << ": " << error;
        expectSettingsEqual(read->settings, shown);
        EXPECT_EQ(std::signbit(read->settings.ambientIntensity), std::signbit(value)) << query;
        EXPECT_EQ(read->pin, (PicturePixel{1023, 0}));
    }
}

TEST_F(ShareLinkTest, ALinkMayListItsSettingsInAnyOrderAndLeaveThePinOut) {
    std::string error;
    const std::optional<SharedState> read = readShareQuery(
        "outlines=on&light=1,2,3&light-intensity=1&ambient=0&material=0&shader=0", error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->settings.activeShader, kPlainShader);
    EXPECT_EQ(read->settings.shaderName, kShaderNames[kPlainShader]);
    EXPECT_TRUE(read->settings.wireframe);
    EXPECT_EQ(read->settings.light.position.z, 3.0f);
    EXPECT_EQ(read->pin, std::nullopt);
}

// A link that names some settings only: the others take their load values, whatever the
// settings were before.
// Two states are equal where they draw the same picture: any field but the shader's name
// tells them apart.
TEST_F(ShareLinkTest, StatesAreEqualWhereTheyDrawTheSamePicture) {
    const std::pair<const char*, void (*)(SceneSettings&)> changes[] = {
        {"material", [](SceneSettings& s) { s.materialIndex = 2; }},
        {"ambient", [](SceneSettings& s) { s.ambientIntensity = 0.3f; }},
        {"shader", [](SceneSettings& s) { s.activeShader = kFlatShader; }},
        {"outlines", [](SceneSettings& s) { s.wireframe = true; }},
        {"light x", [](SceneSettings& s) { s.light.position.x = 501.0f; }},
        {"light z", [](SceneSettings& s) { s.light.position.z = 1495.0f; }},
        {"intensity", [](SceneSettings& s) { s.light.intensity = 0.8f; }},
        {"colour", [](SceneSettings& s) { s.light.colour[1] = 0.0f; }},
    };
    for (const auto& [what, change] : changes) {
        SceneSettings other = kLoadSettings;
        change(other);
        EXPECT_FALSE(other == kLoadSettings) << what;
    }
    SceneSettings named = kLoadSettings;
    named.shaderName = kShaderNames[kFlatShader];
    EXPECT_TRUE(named == kLoadSettings);
}

TEST_F(ShareLinkTest, ALinkMayNameSomeSettingsTheRestTakeTheirLoadValues) {
    for (const char* query : {"light-intensity=4", "pin=3,4&shader=5"}) {
        g_settings.materialIndex = 7;
        g_settings.wireframe = true;
        const SceneSettings before = g_settings;
        std::string error;
        const std::optional<SharedState> read = readShareQuery(query, error);
        ASSERT_TRUE(read) << query << ": " << error;
        SceneSettings expected = kLoadSettings;
        if (std::string(query) == "light-intensity=4") {
            expected.light.intensity = 4.0f;
            EXPECT_EQ(read->pin, std::nullopt);
        } else {
            expected.activeShader = kLightDirectionShader;
            expected.shaderName = kShaderNames[kLightDirectionShader];
            EXPECT_EQ(read->pin, (PicturePixel{3, 4}));
        }
        expectSettingsEqual(read->settings, expected);
        expectSettingsEqual(g_settings, before);  // read, never written
    }
}

struct BadLink {
    std::string query;
    std::string error;
};

// Replaces the text from NAME= up to the next & or the end: withSetting("light", "1,2") turns
// light=500,300,1500 into light=1,2. Looking for the name with its equals sign keeps light from
// matching light-intensity. The name must occur in kLoadQuery, because replace() throws when the
// search found nothing.
std::string withSetting(const std::string& name, const std::string& value) {
    std::string query = kLoadQuery;
    const size_t at = query.find(name + "=");
    const size_t end = query.find('&', at);
    return query.replace(at, end == std::string::npos ? std::string::npos : end - at,
                         name + "=" + value);
}

TEST_F(ShareLinkTest, ABadLinkIsRefusedWithItsReasonAndChangesNothing) {
    const std::string load = kLoadQuery;
    const BadLink cases[] = {
        {"", "a part of it is not NAME=VALUE"},
        {load + "&", "a part of it is not NAME=VALUE"},
        {load + "&shader=1", "shader is given twice"},
        {load + "&<script>alert(1)</script>=1",
         "it holds a setting the page does not know, \"<script>alert(1)</script>\""},
        {load + "&Shader=1",
         "it holds a setting the page does not know, \"Shader\"; did you mean \"shader\"?"},
        {"shader=2&pixel=569,339",
         "it holds a setting the page does not know, \"pixel\"; did you mean \"pin\"?"},
        {"probe=1,2",
         "it holds a setting the page does not know, \"probe\"; did you mean \"pin\"?"},
        {"wireframe=on",
         "it holds a setting the page does not know, \"wireframe\"; did you mean \"outlines\"?"},
        {"light_intensity=1",
         "it holds a setting the page does not know, \"light_intensity\"; "
         "did you mean \"light-intensity\"?"},
        {"intensity=1",
         "it holds a setting the page does not know, \"intensity\"; did you mean "
         "\"light-intensity\"?"},
        {"\x1b[2J\n=1", "it holds a setting the page does not know, \"\\x1b[2J\\n\""},
        {std::string(40, 'x') + "\xc3\xa9=1",
         "it holds a setting the page does not know, \"" + std::string(32, 'x') + "\u2026\""},
        {std::string(31, 'x') + "\xc3\xa9yy=1",
         "it holds a setting the page does not know, \"" + std::string(31, 'x') + "\u2026\""},
        {withSetting("shader", "6"), "shader is not a number from 0 to 5"},
        {withSetting("shader", "-1"), "shader is not a number from 0 to 5"},
        {withSetting("shader", "Phong"), "shader is not a number from 0 to 5"},
        {withSetting("material", "9"), "material is not a number from 0 to 8"},
        {withSetting("material", "99999999999"), "material is not a number from 0 to 8"},
        {withSetting("ambient", "inf"), "ambient is not a finite decimal number"},
        {withSetting("ambient", "nan"), "ambient is not a finite decimal number"},
        {withSetting("ambient", "0x1p-3"), "ambient is not a finite decimal number"},
        {withSetting("ambient", "1e39"), "ambient is not a finite decimal number"},
        {withSetting("ambient", "%200.2"), "ambient is not a finite decimal number"},
        {withSetting("ambient", " 0.2"), "ambient is not a finite decimal number"},
        {withSetting("ambient", "0.2 "), "ambient is not a finite decimal number"},
        {withSetting("ambient", "."), "ambient is not a finite decimal number"},
        {withSetting("ambient", "1e"), "ambient is not a finite decimal number"},
        {withSetting("ambient", ""), "ambient is not a finite decimal number"},
        {withSetting("light-intensity", "--1"), "light-intensity is not a finite decimal number"},
        {withSetting("light", "1,2"), "light is not three finite decimal numbers x,y,z"},
        {withSetting("light", "1,2,3,4"), "light is not three finite decimal numbers x,y,z"},
        {withSetting("light", "1,,3"), "light is not three finite decimal numbers x,y,z"},
        {withSetting("outlines", "1"), "outlines is neither on nor off"},
        {load + "&pin=1024,0",
         "pin is not a pixel x,y of the picture, 0 <= x < 1024, 0 <= y < 800"},
        {load + "&pin=0,800", "pin is not a pixel x,y of the picture, 0 <= x < 1024, 0 <= y < 800"},
        {load + "&pin=-1,0", "pin is not a pixel x,y of the picture, 0 <= x < 1024, 0 <= y < 800"},
        {load + "&pin=1,2,3", "pin is not a pixel x,y of the picture, 0 <= x < 1024, 0 <= y < 800"},
    };
    for (const BadLink& bad : cases) {
        g_settings.wireframe = true;  // something other than the link's values
        const SceneSettings before = g_settings;
        std::string error;
        EXPECT_FALSE(readShareQuery(bad.query, error)) << bad.query;
        EXPECT_EQ(error, bad.error) << bad.query;
        expectSettingsEqual(g_settings, before);
    }
}

}  // namespace
