/*
 * Calls the keyboard, special-key and mouse callbacks directly, as the toolkit would, and checks
 * what they leave in g_settings. Most tests copy kLoadSettings, make the one expected change to
 * the copy and compare the two structs, so a side effect on another compared field fails as well.
 * Tests with several presses let the state build up from one call to the next, so the order of
 * their tables matters. Escape is the exception: it leaves the settings alone and is checked
 * through the process-wide quit request.
 */
#include "app/input.h"

#include <GL/freeglut.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/quit_request.h"
#include "settings_fixture.h"

namespace {

// The tests of this file that change g_settings, each from the load values.
using InputTest = SettingsTest;

// The overlay's rendering of a value: a default stream, 6 significant digits.
std::string shown(float value) {
    // Six digits hide the rounding error that repeated steps of 0.1 leave in the last bits, so the
    // tables can say 0.3. Where those bits matter, the exact float is compared as well.
    std::ostringstream out;
    out << value;
    return out.str();
}

// One press from the load values changes exactly one field.
struct SinglePress {
    unsigned char key;
    // Makes the expected change on a copy of the load settings, not on g_settings.
    void (*apply)(SceneSettings&);
};

// Prints the code as a number because TAB and SPACE would be invisible in a failure message.
void PrintTo(const SinglePress& p, std::ostream* os) {
    *os << "code " << int{p.key};
}

using KeyPress = SettingsTestWithParam<SinglePress>;

TEST_P(KeyPress, ChangesOnlyItsField) {
    SceneSettings expected = kLoadSettings;
    GetParam().apply(expected);
    // The last two arguments are the mouse position. They are not zero, so a handler that took
    // them for a click would move the light and fail the comparison.
    onKeyboard(GetParam().key, 17, 23);
    expectSettingsEqual(g_settings, expected);
}

// The step is the float nearest 0.1 and the sum is rounded to float.
void ambientUp(SceneSettings& s) {
    s.ambientIntensity = 0.2f + 0.1f;
}
void ambientDown(SceneSettings& s) {
    s.ambientIntensity = 0.2f - 0.1f;
}
void lightUp(SceneSettings& s) {
    s.light.intensity = 0.7f + 0.1f;
}
void lightDown(SceneSettings& s) {
    // Not the same as 0.6f: the difference rounds to the float just below it, about 0.59999996.
    // Writing the subtraction out gives the value that one press stores.
    s.light.intensity = 0.7f - 0.1f;
}
void forwards(SceneSettings& s) {
    // One step of 5 from the load value of 1500; forwards is towards smaller z.
    s.light.position.z = 1495.0f;
}
void backwards(SceneSettings& s) {
    s.light.position.z = 1505.0f;
}
void nextMaterial(SceneSettings& s) {
    // The load row is 1, so one press gives 2.
    s.materialIndex = 2;
}
void nextShader(SceneSettings& s) {
    s.activeShader = 4;  // shaderName stays until a shader draws
}

// Letters appear in both cases because Shift or Caps Lock changes the code that arrives. The test
// names use the code, since GoogleTest names may hold just letters, digits and underscores, which
// rules out TAB and SPACE.
INSTANTIATE_TEST_SUITE_P(BothLetterCases, KeyPress,
                         ::testing::Values(SinglePress{'a', ambientUp}, SinglePress{'A', ambientUp},
                                           SinglePress{'z', ambientDown},
                                           SinglePress{'Z', ambientDown}, SinglePress{'o', lightUp},
                                           SinglePress{'O', lightUp}, SinglePress{'l', lightDown},
                                           SinglePress{'L', lightDown}, SinglePress{'w', forwards},
                                           SinglePress{'W', forwards}, SinglePress{'s', backwards},
                                           SinglePress{'S', backwards},
                                           SinglePress{'\t', nextMaterial},
                                           SinglePress{' ', nextShader}),
                         [](const auto& info) { return "code_" + std::to_string(info.param.key); });

// Repeated presses of one intensity key: what the overlay shows after each press and,
// where the bound is reached, the exact stored value.
struct Press {
    const char* shown;
    // Empty where the shown text is enough.
    std::optional<float> exact;
};

struct SteppingCase {
    const char* name;
    unsigned char key;
    // Picks the intensity that the key steps, so one test body serves both settings.
    float& (*field)(SceneSettings&);
    std::vector<Press> presses;
};

float& ambient(SceneSettings& s) {
    return s.ambientIntensity;
}
float& light(SceneSettings& s) {
    return s.light.intensity;
}

void PrintTo(const SteppingCase& c, std::ostream* os) {
    *os << c.name;
}

using IntensityStepping = SettingsTestWithParam<SteppingCase>;

TEST_P(IntensityStepping, OvershootsByLessThanAStepThenSetsTheBound) {
    const SteppingCase& c = GetParam();
    for (size_t i = 0; i < c.presses.size(); ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        // The settings are not reset between presses: row i describes the state after i + 1
        // presses.
        onKeyboard(c.key, 0, 0);
        const float value = c.field(g_settings);
        EXPECT_EQ(shown(value), c.presses[i].shown);
        if (c.presses[i].exact) {
            // Needed because the text cannot tell the bound from a near miss: presses 8 and 9 of A
            // both read "1", but the eighth stores kAmbientJustAboveOne and the ninth exactly 1.
            EXPECT_EQ(value, *c.presses[i].exact);
        }
    }
}

// Rounding decides how each key arrives at its bound. A and L land a hair past it and need one
// more press to be set exactly, while O reaches 1 on its third press. Z gets to 0 on its second
// because 0.2f is exactly twice 0.1f. The repeated last rows show that further presses stay at the
// bound.
INSTANTIATE_TEST_SUITE_P(
    FromLoadValues, IntensityStepping,
    ::testing::Values(SteppingCase{"A",
                                   'A',
                                   ambient,
                                   {{"0.3", {}},
                                    {"0.4", {}},
                                    {"0.5", {}},
                                    {"0.6", {}},
                                    {"0.7", {}},
                                    {"0.8", {}},
                                    {"0.9", {}},
                                    {"1", kAmbientJustAboveOne},
                                    {"1", 1.0f},
                                    {"1", 1.0f}}},
                      SteppingCase{"Z", 'Z', ambient, {{"0.1", {}}, {"0", 0.0f}, {"0", 0.0f}}},
                      SteppingCase{
                          "O", 'O', light, {{"0.8", {}}, {"0.9", {}}, {"1", 1.0f}, {"1", 1.0f}}},
                      SteppingCase{"L",
                                   'L',
                                   light,
                                   {{"0.6", {}},
                                    {"0.5", {}},
                                    {"0.4", {}},
                                    {"0.3", {}},
                                    {"0.2", {}},
                                    {"0.1", {}},
                                    {"-1.49012e-08", kLightIntensityJustBelowZero},
                                    {"0", 0.0f},
                                    {"0", 0.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 300 steps of 5 take z from 1500 to 0. Each value on the way is a whole number that a float holds
// exactly, so comparing with == is sound. The extra press shows that z, unlike the intensities,
// does not stop at 0.
TEST_F(InputTest, WThreeHundredTimesBringsTheLightExactlyToZeroAndBeyond) {
    for (int i = 0; i < 300; ++i) {
        onKeyboard('W', 0, 0);
    }
    EXPECT_EQ(g_settings.light.position.z, 0.0f);
    onKeyboard('w', 0, 0);
    EXPECT_EQ(g_settings.light.position.z, -5.0f);
}

// The keys and clicks that take the light to the places the frame tests stress.
struct LightReach {
    const char* name;
    // Performs the input; light is the full position expected after it.
    void (*reach)();
    Vec4 light;
};

void PrintTo(const LightReach& r, std::ostream* os) {
    *os << r.name;
}

void press(unsigned char key, int times) {
    for (int i = 0; i < times; ++i) {
        onKeyboard(key, 0, 0);
    }
}

// Holds a z key down until single precision stops the light moving.
void holdUntilStill(unsigned char key) {
    float z;
    do {
        z = g_settings.light.position.z;
        onKeyboard(key, 0, 0);
    } while (g_settings.light.position.z != z);
}

// Sends the press without a release, as the press alone places the light.
void clickAt(int x, int y) {
    onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
}

using LightExtreme = SettingsTestWithParam<LightReach>;

TEST_P(LightExtreme, InputPutsTheLightThere) {
    SceneSettings expected = kLoadSettings;
    expected.light.position = GetParam().light;
    GetParam().reach();
    // Compares the other settings as well, so a long run of key presses must not disturb them.
    expectSettingsEqual(g_settings, expected);
}

// A click at (x, y) puts the light at (x - 312, 600 - y). So (767, 303) gives (455, 297), and 300
// presses bring z from 1500 to 0. Likewise (512, 400) gives (200, 200), and 260 presses take 1300
// off z, leaving 200.
INSTANTIATE_TEST_SUITE_P(
    Keys, LightExtreme,
    ::testing::Values(
        LightReach{"ForwardsUntilItStops", [] { holdUntilStill('w'); }, {500, 300, -134217728, 1}},
        LightReach{"BackwardsUntilItStops", [] { holdUntilStill('s'); }, {500, 300, 134217728, 1}},
        LightReach{"AtABaseVertex",
                   [] {
                       clickAt(767, 303);
                       press('w', 300);
                   },
                   {455, 297, 0, 1}},
        LightReach{"AtTheApex",
                   [] {
                       clickAt(512, 400);
                       press('W', 260);
                   },
                   {200, 200, 200, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CyclingCase {
    const char* name;
    unsigned char key;
    // Returns long long so that fields of different integer types fit one table.
    long long (*field)(const SceneSettings&);
    std::vector<long long> sequence;
};

void PrintTo(const CyclingCase& c, std::ostream* os) {
    *os << c.name;
}

using Cycling = SettingsTestWithParam<CyclingCase>;

// Presses build on each other, and each sequence runs one full turn back to the load value, so a
// row skipped or visited twice shows up.
TEST_P(Cycling, WrapsToZeroAfterTheLastRow) {
    const CyclingCase& c = GetParam();
    for (size_t i = 0; i < c.sequence.size(); ++i) {
        onKeyboard(c.key, 0, 0);
        EXPECT_EQ(c.field(g_settings), c.sequence[i]) << "press " << i + 1;
    }
}

// TAB starts from row 1 and needs nine presses to return to it; SPACE starts from 3 and needs six.
// Adding a material or a shader lengthens the turn, and these sequences with it.
INSTANTIATE_TEST_SUITE_P(FromLoadValues, Cycling,
                         ::testing::Values(CyclingCase{"TAB",
                                                       '\t',
                                                       [](const SceneSettings& s) -> long long {
                                                           return s.materialIndex;
                                                       },
                                                       {2, 3, 4, 5, 6, 7, 8, 0, 1}},
                                           CyclingCase{"SPACE",
                                                       ' ',
                                                       [](const SceneSettings& s) -> long long {
                                                           return s.activeShader;
                                                       },
                                                       {4, 5, 0, 1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press that changes nothing, its setting at its bound, has a sentence of its own: at the
// bound itself only, not past it, where the press sets the bound exactly.
TEST_F(InputTest, APressAtItsLimitIsToldIt) {
    const struct {
        unsigned char key;
        float ambient, light;
        const char* said;  // null: the press changes its setting
    } cases[] = {
        {'A', 1.0f, 0.7f, "Ambient intensity is already at its highest."},
        {'a', 1.0f, 0.7f, "Ambient intensity is already at its highest."},
        {'A', kAmbientJustAboveOne, 0.7f, nullptr},
        {'Z', 0.0f, 0.7f, "Ambient intensity is already at its lowest."},
        {'O', 0.2f, 1.0f, "Light intensity is already at its highest."},
        {'L', 0.2f, 0.0f, "Light intensity is already at its lowest."},
        {'L', 0.2f, kLightIntensityJustBelowZero, nullptr},
        {'O', 0.2f, 0.7f, nullptr},
        {'W', 1.0f, 1.0f, nullptr},
    };
    for (const auto& c : cases) {
        // Both intensities are set for each row, so nothing carries over from the press before.
        // The light's z is not reset, which is why the row is judged against a copy taken just
        // before its press.
        g_settings.ambientIntensity = c.ambient;
        g_settings.light.intensity = c.light;
        const SceneSettings before = g_settings;
        // Has to be asked before the press. From kAmbientJustAboveOne the press sets exactly 1,
        // and asking afterwards would find the setting at its bound.
        const char* said = unchangedAtLimit(c.key);
        // A null pointer cannot be made into a std::string, so null is turned into an empty text
        // on both sides first.
        EXPECT_EQ(said == nullptr ? "" : said, c.said == nullptr ? "" : std::string(c.said))
            << c.key;
        onKeyboard(c.key, 0, 0);
        // These are the fields that the keys in the table can change.
        const bool unchanged = g_settings.ambientIntensity == before.ambientIntensity &&
                               g_settings.light.intensity == before.light.intensity &&
                               g_settings.light.position.z == before.light.position.z;
        // Ties the sentence to the behaviour: it is given exactly when the press leaves the
        // settings as they were.
        EXPECT_EQ(unchanged, c.said != nullptr) << c.key;
    }
}

// Many codes sit right beside a binding: 8 and 10 around TAB, 64 and 91 around A to Z, 96 and 123
// around a to z. 0x89 and 0x9B are TAB and Escape with the high bit set. Escape itself, 27, is
// left out because it records a quit.
TEST_F(InputTest, UnboundKeysChangeNothing) {
    // ')' and ';' are TAB and Escape with the case bit set, 0xC1 and 0xE1 are A and a with
    // the high bit set, 2 is F2's special-key code: none of them is a binding.
    const unsigned char codes[] = {0,   1,   2,   8,   10,  13,  41,   59,   64,   91,   96,
                                   123, 127, 'b', 'B', 'q', '1', 0x89, 0x9B, 0xC1, 0xE1, 0xFF};
    for (unsigned char code : codes) {
        SCOPED_TRACE("code " + std::to_string(code));
        onKeyboard(code, 0, 0);
        // Checked after each code, so a failure names the code that caused it.
        expectSettingsEqual(g_settings, kLoadSettings);
    }
}

// This program never starts the toolkit, as the snapshot tool's replay does not: Escape
// must then only record the request, where the toolkit would end the process.
TEST_F(InputTest, EscapeWithoutTheToolkitRecordsTheQuitRequestAndChangesNoSetting) {
    // Zero means glutInit has not run. The assertion stops the test here otherwise, before Escape
    // could reach the toolkit and end the test process.
    ASSERT_EQ(glutGet(GLUT_INIT_STATE), 0);
    // The request belongs to the process, not to the fixture, so this makes sure that the key
    // press below is what sets it.
    ASSERT_FALSE(quitRequested());
    onKeyboard(27, 0, 0);
    EXPECT_TRUE(quitRequested());
    EXPECT_EQ(quitExitCode(), 0);
    expectSettingsEqual(g_settings, kLoadSettings);
}

// Two presses are needed to tell a toggle from a key that just switches the outline on.
TEST_F(InputTest, F2TogglesTheOutlineAndTwicePutsItBack) {
    SceneSettings expected = kLoadSettings;
    onSpecialKey(GLUT_KEY_F2, 0, 0);
    expected.wireframe = true;
    expectSettingsEqual(g_settings, expected);
    onSpecialKey(GLUT_KEY_F2, 0, 0);
    expectSettingsEqual(g_settings, kLoadSettings);
}

// Special keys and characters come through separate callbacks whose codes overlap, so a number
// bound in one must mean nothing in the other.
TEST_F(InputTest, OtherSpecialKeysChangeNothing) {
    // 9 and 32 are TAB and SPACE as characters, not as special keys.
    const int keys[] = {
        GLUT_KEY_F1, GLUT_KEY_F3, GLUT_KEY_F12, GLUT_KEY_LEFT, GLUT_KEY_UP, GLUT_KEY_HOME, 9,
        27,          32,          'A'};
    for (int key : keys) {
        SCOPED_TRACE("special key " + std::to_string(key));
        onSpecialKey(key, 0, 0);
        expectSettingsEqual(g_settings, kLoadSettings);
    }
}

struct Click {
    const char* name;
    int button;
    int state;
    int x;
    int y;
    // For input that must be ignored these are the load values, 500 and 300.
    float lightX;  // expected afterwards
    float lightY;
};

void PrintTo(const Click& c, std::ostream* os) {
    *os << c.name;
}

using MouseClick = SettingsTestWithParam<Click>;

TEST_P(MouseClick, OnlyALeftPressPlacesTheLight) {
    const Click& c = GetParam();
    SceneSettings expected = kLoadSettings;
    expected.light.position.x = c.lightX;
    expected.light.position.y = c.lightY;
    // The whole struct is compared afterwards, so a click must also leave the light's z alone.
    onMouse(c.button, c.state, c.x, c.y);
    expectSettingsEqual(g_settings, expected);
}

// The corners trace the mapping: x = 1023 gives 1023 - 312 = 711 and y = 799 gives 600 - 799 =
// -199, with y turned over because window rows count downwards. The ignored events are sent at (0,
// 0), so a handler that overlooked the button or the state would move the light to (-312, 600).
// Buttons 3 and 4 are how freeglut reports the wheel.
INSTANTIATE_TEST_SUITE_P(
    Window, MouseClick,
    ::testing::Values(Click{"TopLeft", GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0, -312.0f, 600.0f},
                      Click{"BottomRight", GLUT_LEFT_BUTTON, GLUT_DOWN, 1023, 799, 711.0f, -199.0f},
                      Click{"TopRight", GLUT_LEFT_BUTTON, GLUT_DOWN, 1023, 0, 711.0f, 600.0f},
                      Click{"BottomLeft", GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 799, -312.0f, -199.0f},
                      Click{"Centre", GLUT_LEFT_BUTTON, GLUT_DOWN, 512, 400, 200.0f, 200.0f},
                      Click{"LeftRelease", GLUT_LEFT_BUTTON, GLUT_UP, 0, 0, 500.0f, 300.0f},
                      Click{"Middle", GLUT_MIDDLE_BUTTON, GLUT_DOWN, 0, 0, 500.0f, 300.0f},
                      Click{"Right", GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0, 500.0f, 300.0f},
                      Click{"WheelUp", 3, GLUT_DOWN, 0, 0, 500.0f, 300.0f},
                      Click{"WheelDown", 4, GLUT_DOWN, 0, 0, 500.0f, 300.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
