/*
 * Checks the notes that explain each write to a pixel, and the short verdict on the pixel as a
 * whole. The settings must be in place before pixelHistories() records the writes; the history
 * then goes to writeNotes() or pixelVerdict(). A table ties notes to hand-worked cases, by their
 * codes, their phrases and the numbers behind them. A sweep over three settings checks limits that
 * hold at every pixel it visits, and the last test covers NaN, an untouched pixel and whole
 * verdicts.
 */
#include "probe/pixel_notes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/rasterizer.h"
#include "scene/mesh.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"
#include "settings_fixture.h"

namespace {

class PixelNotesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        computeMeshNormals();
    }
};

// The settings a case starts from, over the load values.
struct Given {
    // The defaults repeat the load values, and apply() writes all of them, so a changed load value
    // must be changed here too.
    int32_t shader = kPhongShader;
    uint32_t material = 1;
    float ambient = 0.2f;
    float lightIntensity = 0.7f;
    Vec4 light = {500.0f, 300.0f, 1500.0f, 1.0f};
    bool wireframe = false;
};

// Sets these six settings and leaves the others, such as shaderName, as they are; callers that run
// several cases first assign kLoadSettings.
void apply(const Given& s) {
    g_settings.activeShader = s.shader;
    g_settings.materialIndex = s.material;
    g_settings.ambientIntensity = s.ambient;
    g_settings.light.intensity = s.lightIntensity;
    g_settings.light.position = s.light;
    g_settings.wireframe = s.wireframe;
}

const Vec4 kBehind = {320.0f, -170.0f, -320.0f, 1.0f};  // the guide's light from behind

// A write of one pixel, the codes of its notes in order, words its notes must hold, and the
// numbers of the history that make them true.
struct NoteCase {
    const char* what;
    Given given;
    int x, y;  // the picture pixel, from the top left
    // Counted from 0, while the texts count from 1: write 0 of three can be covered by what the
    // text calls write 3.
    size_t write;
    // Compared in full, so a missing note, an extra one or another order fails, whereas words need
    // only occur somewhere in the joined texts.
    std::vector<const char*> codes;
    std::vector<const char*> words;
    std::function<void(const PixelHistory&, const PixelWrite&)> numbers;
};

// The reference leads into w, which must outlive it. It is meant for writes of kind kPoint; the
// outline cases check the history instead.
const PointShading& shadingOf(const PixelWrite& w) {
    return w.point.shading;
}

// Each case was worked out by hand from its history's printed numbers (--probe X,Y with the
// settings): the codes that its numbers call for, and the phrases true of them.
TEST_F(PixelNotesTest, EachNoteWhereItsNumbersHoldIt) {
    // A case with {} runs at the load values, and a named field replaces just that one. Named
    // fields must come in the order in which Given declares them, as C++ requires of designated
    // initialisers.
    const std::vector<NoteCase> cases = {
        {"the highlight's centre",
         {},
         569,
         339,
         0,
         {"clipped", "dominant"},
         {"red 1.3021371 > 1 is stored as 255 (its largest term specular, 0.69446254)",
          "the specular term makes up most of the colour, 63 %"},
         [](const PixelHistory&, const PixelWrite& w) {
             // Clipping goes channel by channel: red at 1.30 is cut to 255 while blue stays in
             // range.
             EXPECT_GT(shadingOf(w).colour.r, 1.0f);
             EXPECT_LE(shadingOf(w).colour.b, 1.0f);
         }},
        {"the apex's neighbour, covered",
         {},
         511,
         399,
         0,
         {"covered", "dominant", "extrapolated"},
         {"write 3 (a point of triangle 3) is what the pixel keeps: with no depth test, what "
          "is drawn later wins",
          "u = 1.0057803344726564 > 1"},
         [](const PixelHistory& h, const PixelWrite& w) {
             EXPECT_EQ(h.writes.size(), 3u);
             // A u above 1 lies outside the span, however slightly, and that is what calls for the
             // extrapolated note.
             EXPECT_GT(shadingOf(w).u, 1.0);
         }},
        {"the light far beyond a float's squares",
         {.light = {1e20f, 300.0f, 1500.0f, 1.0f}},
         600,
         400,
         0,
         {"light-too-far", "dominant", "no-highlight"},
         {"Lp - P = (1e+20, 101, 1402.8013) is so long that its squared length overflows",
          "R = (0, 0, 0): with no direction to the light there is nothing to reflect"},
         [](const PixelHistory& h, const PixelWrite& w) {
             const ShaderValues& v = shadingOf(w).values;
             EXPECT_EQ(v.L.x, 0.0f);
             EXPECT_EQ(v.L.z, 0.0f);
             EXPECT_EQ(v.R.x, 0.0f);
             const float dx = h.lighting.lightPosition.x - shadingOf(w).position.x;
             // dx itself is finite, about 1e20, but its square, 1e40, is beyond the largest float,
             // about 3.4e38. With an infinite length no direction is left, and L and R are zero.
             EXPECT_TRUE(std::isinf(dx * dx));
         }},
        {"the light on the point",
         {.material = 8, .light = {200.0f, 200.0f, 200.0f, 1.0f}},
         512,
         399,
         0,
         {"light-at-point", "dominant", "no-highlight"},
         {"Lp - P = (0, 0, 0): L stays (0, 0, 0) and d = 0"},
         [](const PixelHistory&, const PixelWrite& w) {
             // Exact equality matters: the light's z is 200 too, so the difference is exactly zero
             // and there is no length to divide by.
             EXPECT_EQ(shadingOf(w).position.z, 200.0f);
         }},
        {"turned away with no light",
         {.shader = kGouraudShader, .lightIntensity = 0.0f, .light = {200.0f, 200.0f, 50.0f, 1.0f}},
         600,
         400,
         0,
         {"turned-away", "dominant", "per-pixel-diffuse"},
         {"d = N · L = -0.6305436 < 0", "but with Il = 0 the diffuse term is zero"},
         [](const PixelHistory&, const PixelWrite& w) {
             EXPECT_LT(shadingOf(w).values.d, 0.0f);
             EXPECT_EQ(std::fabs(shadingOf(w).colourTerms[0].value.r), 0.0f);
         }},
        {"turned away under a negative light",
         {.material = 7, .lightIntensity = -1.0f, .light = kBehind},
         600,
         400,
         0,
         {"turned-away", "dominant", "no-highlight"},
         {"but with Il = -1 < 0 the diffuse term brightens the colour",
          "s = R · V = -0.17828602 is not above 0: the light is reflected away from the eye"},
         [](const PixelHistory&, const PixelWrite& w) {
             EXPECT_LT(shadingOf(w).values.d, 0.0f);
             // Two minus signs cancel: d < 0 times Il = -1 is positive, so a surface turned away
             // gets brighter.
             EXPECT_GT(shadingOf(w).colourTerms[0].value.r, 0.0f);
         }},
        {"turned away and darker",
         {.light = {200.0f, 200.0f, 50.0f, 1.0f}},
         600,
         400,
         0,
         {"turned-away", "clipped", "dominant", "no-highlight"},
         {"so the diffuse term darkens the colour", "red -0.2785674 < 0 is stored as 0",
          "the diffuse term, which takes colour away, makes up most of the colour, 85 %"},
         [](const PixelHistory&, const PixelWrite& w) {
             // Here d < 0 meets the positive load intensity 0.7, so the diffuse term is negative
             // and pulls red below 0.
             EXPECT_LT(shadingOf(w).colourTerms[0].value.r, 0.0f);
         }},
        {"a highlight turned away, no light",
         {.lightIntensity = 0.0f, .light = kBehind},
         564,
         538,
         0,
         {"turned-away", "faint-highlight", "dominant", "extrapolated"},
         {"a highlight that cannot show, d < 0 and p = 0.025983516 > 0, but with Il = 0"},
         [](const PixelHistory&, const PixelWrite& w) {
             // p comes out above 0 although d < 0, because it is a power of R · V and not of d;
             // with Il = 0 the term it feeds is zero.
             EXPECT_GT(shadingOf(w).values.p, 0.0f);
             EXPECT_LT(shadingOf(w).values.d, 0.0f);
         }},
        {"a highlight too faint for a byte",
         {.light = kBehind},
         376,
         452,
         0,
         {"turned-away", "faint-highlight", "clipped", "dominant"},
         {"p = 3.216e-40 > 0, but the specular term, at most 2.23354e-40 in a channel, is "
          "below half a step of a stored byte (1/510)"},
         [](const PixelHistory&, const PixelWrite& w) {
             // p = 3.216e-40 lies below the smallest normal float, about 1.18e-38, so this case
             // needs subnormal numbers kept: flushed to zero, p would no longer be above 0.
             EXPECT_LT(shadingOf(w).colourTerms[2].value.r, kHalfStep);
         }},
        {"a highlight turned away",
         {.light = kBehind},
         540,
         528,
         0,
         {"turned-away", "highlight-turned-away", "dominant"},
         {"d < 0 but p = 0.0036137528 > 0: nothing is clamped, so the specular term still adds"},
         [](const PixelHistory&, const PixelWrite& w) {
             // In the case before, the term is about 0.6945 × p. Here that is 0.6945 ×
             // 0.0036137528 = 0.00251, over the half step 1/510 = 0.00196, so the highlight counts
             // as showing.
             EXPECT_GE(shadingOf(w).colourTerms[2].value.r, kHalfStep);
         }},
        {"a highlight turned away that darkens",
         {.lightIntensity = -1.0f, .light = kBehind},
         540,
         528,
         0,
         {"turned-away", "highlight-turned-away", "dominant"},
         {"and with Il = -1 < 0 the specular term takes colour away"},
         [](const PixelHistory&, const PixelWrite& w) {
             // The bound is on the size: at Il = -1 the term is about -0.0036, further from 0 than
             // half a step.
             EXPECT_LT(shadingOf(w).colourTerms[2].value.r, -kHalfStep);
         }},
        {"no term at all",
         {.shader = kGouraudShader, .ambient = 0.0f, .lightIntensity = 0.0f},
         600,
         400,
         0,
         {"dark", "per-pixel-diffuse"},
         {"every term of the colour is zero here"},
         [](const PixelHistory& h, const PixelWrite&) {
             // With a sum of zero there are no shares to compare, so dark stands in the list and
             // dominant does not.
             EXPECT_EQ(h.stored, (Rgb8{0, 0, 0}));
         }},
        {"no term above half",
         {.material = 8, .ambient = 1.0f, .lightIntensity = 1.0f},
         550,
         341,
         0,
         {"largest-term"},
         {"the diffuse term is the largest of the colour's terms, 35 %"},
         [](const PixelHistory&, const PixelWrite& w) {
             // In red the diffuse term is smaller than the other two together, under half of the
             // sum, so the note says largest and not most.
             EXPECT_LT(shadingOf(w).colourTerms[0].value.r,
                       shadingOf(w).colourTerms[1].value.r + shadingOf(w).colourTerms[2].value.r);
         }},
        {"an outline on the background",
         {.wireframe = true},
         378,
         469,
         0,
         {"outline"},
         {"the outline of triangle 2 is drawn in plain green over the background"},
         [](const PixelHistory& h, const PixelWrite&) { EXPECT_EQ(h.writes.size(), 1u); }},
        {"an outline over a fill",
         {.wireframe = true},
         404,
         flippedRow(500),
         1,
         {"outline"},
         {"drawn in plain green over the fill of triangle 3"},
         [](const PixelHistory& h, const PixelWrite&) {
             // Write 0 is the fill and write 1 the outline over it; the note must name what was
             // there before.
             EXPECT_EQ(h.writes[0].kind, WriteKind::kPoint);
         }},
        {"Flat lit from behind",
         {.shader = kFlatShader, .lightIntensity = 4.0f, .light = kBehind},
         600,
         400,
         0,
         {"turned-away", "clipped", "dominant", "one-colour"},
         {"Flat's mean t = ", " < 0: the light lies behind the triangle on average"},
         [](const PixelHistory&, const PixelWrite& w) {
             // Flat judges by the mean over the three corners, so the turned-away note rests here
             // on values.mean and not on values.d.
             EXPECT_LT(shadingOf(w).values.mean, 0.0f);
         }},
        {"Plain",
         {.shader = kPlainShader},
         511,
         399,
         0,
         {"covered", "extrapolated", "ambient-only"},
         {"(Plain uses neither P nor N)"},
         [](const PixelHistory&, const PixelWrite& w) { EXPECT_GT(shadingOf(w).u, 1.0); }},
        {"Normal Map",
         {.shader = kNormalMapShader},
         569,
         339,
         0,
         {"clipped", "normal-as-colour"},
         {"green -0.018640827 < 0 is stored as 0 (N's y)"},
         [](const PixelHistory&, const PixelWrite& w) { EXPECT_LT(shadingOf(w).normal.y, 0.0f); }},
        {"Light Direction Map",
         {.shader = kLightDirectionShader},
         569,
         339,
         0,
         {"light-as-colour"},
         {"the colour is the light vector L itself"},
         [](const PixelHistory&, const PixelWrite&) {}},
    };
    for (const NoteCase& c : cases) {
        // Clears what the case before left in the fields that apply() does not write.
        g_settings = kLoadSettings;
        apply(c.given);
        const PixelHistory h = pixelHistories({{c.x, flippedRow(c.y)}}).front();
        ASSERT_GT(h.writes.size(), c.write) << c.what;
        const std::vector<WriteNote> notes = writeNotes(h, c.write);
        std::vector<std::string> codes, wanted(c.codes.begin(), c.codes.end());
        std::string texts;
        for (const WriteNote& n : notes) {
            codes.emplace_back(n.code);
            // The line break keeps a phrase from matching across the end of one note and the start
            // of the next.
            texts += n.text + "\n";
        }
        EXPECT_EQ(codes, wanted) << c.what;
        for (const char* words : c.words) {
            EXPECT_NE(texts.find(words), std::string::npos) << c.what << ": " << words << " in\n"
                                                            << texts;
        }
        c.numbers(h, h.writes[c.write]);
    }
}

// The most significant digits of a number in the text: those after its leading zeros.
size_t mostDigits(const std::string& text) {
    size_t most = 0;
    for (size_t at = text.find_first_of("0123456789"); at != std::string::npos;
         at = text.find_first_of("0123456789", at)) {
        const size_t end = std::min(text.find_first_not_of("0123456789.", at), text.size());
        std::string digits = text.substr(at, end - at);
        at = end;
        // "-0.5156" comes here as "0.5156", turns into "05156" and then "5156", so 4. "3.216e-40"
        // is read as two numbers, 3.216 and 40. A zero leaves no digits and counts 0.
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        most = std::max(most, digits.size());
    }
    return most;
}

// Over whole frames: every write has a note, and the verdict is short, leads with the first
// note of the write that stays, and rounds its numbers to four significant digits.
TEST_F(PixelNotesTest, EveryWriteHasANoteAndEveryVerdictIsShort) {
    for (const Given& s :
         {Given{},
          Given{.shader = kGouraudShader,
          .lightIntensity = 4.0f,
          .light = kBehind,
          .wireframe = true},
          Given{.shader = kGouraudShader, .ambient = 0.0f, .lightIntensity = 0.0f}}) {
        g_settings = kLoadSettings;
        apply(s);
        std::vector<WindowPixel> pixels;
        for (int32_t y = 120; y < 700; y += 3) {
            for (int32_t x = 330; x < 800; x += 3) {
                pixels.push_back({x, y});
            }
        }
        for (const PixelHistory& h : pixelHistories(pixels)) {
            for (size_t i = 0; i < h.writes.size(); ++i) {
                ASSERT_FALSE(writeNotes(h, i).empty()) << h.pixel.x << "," << h.pixel.y;
            }
            const std::string verdict = pixelVerdict(h);
            // size() counts bytes, so a character outside ASCII uses up more than one of the
            // limit.
            ASSERT_LE(verdict.size(), kVerdictLength) << verdict;
            EXPECT_LE(mostDigits(verdict), 4u) << verdict;
            if (!h.writes.empty()) {
                // The last write is the one that stays. The ": " before its first note's brief
                // shows that the brief comes right after the verdict's opening words.
                const std::string first = writeNotes(h, h.writes.size() - 1).front().brief;
                EXPECT_NE(verdict.find(": " + first), std::string::npos) << verdict;
            }
        }
    }
}

TEST_F(PixelNotesTest, ChannelsThatCancelAreNotANumberAndTheVerdictOfAnEmptyPixel) {
    // An infinite ambient and an infinite light of the other sign: the channels cancel into
    // NaN, stored as 0; the cause leads the verdict.
    g_settings.ambientIntensity = INFINITY;
    g_settings.light.intensity = -INFINITY;
    const PixelHistory nan = pixelHistories({{569, flippedRow(339)}}).front();
    ASSERT_EQ(nan.writes.size(), 1u);
    EXPECT_STREQ(writeNotes(nan, 0).front().code, "not-a-number");
    EXPECT_EQ(nan.stored, (Rgb8{0, 0, 0}));
    // rfind with start 0 can match at the beginning alone, so this asks what the verdict starts
    // with.
    EXPECT_EQ(pixelVerdict(nan).rfind("One write, a point of triangle 0: red", 0), 0u)
        << pixelVerdict(nan);

    g_settings = kLoadSettings;
    EXPECT_EQ(pixelVerdict(pixelHistories({{0, 0}}).front()),
              "Nothing is drawn here: the pixel keeps the background.");
    EXPECT_EQ(pixelVerdict(pixelHistories({{511, flippedRow(399)}}).front()),
              "Write 3 of 3, a point of triangle 3, stays: mostly the diffuse term (89 %).");
    // A pixel lit from behind leads with being turned away, before it is clipped.
    g_settings.light.position = kBehind;
    EXPECT_EQ(pixelVerdict(pixelHistories({{376, flippedRow(452)}}).front()),
              "One write, a point of triangle 3: turned away from the light (d = -0.5156), so "
              "darker; a highlight too faint to show (p = 3.216e-40); red, green and blue "
              "clipped to 0.");
}

}  // namespace
