#include "probe/pixel_notes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/rasterizer.h"
#include "render/shader_kind.h"
#include "scene/mesh.h"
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

// Every pixel of the window that the frame can write: those within the box of its points
// and outlines, a pixel of margin around it.
std::vector<PixelHistory> everyPixel() {
    FramePlot frame;
    computeFrame(frame);
    int32_t x0 = kWindowWidth, y0 = kWindowHeight, x1 = 0, y1 = 0;
    const auto extend = [&](int32_t x, int32_t y) {
        x0 = std::min(x0, x - 1), y0 = std::min(y0, y - 1);
        x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    };
    for (const PlotPoint& p : frame.points) {
        extend(p.x, p.y);
    }
    for (const TriangleOutline& o : frame.outlines) {
        for (int k = 0; k < 3; ++k) {
            extend(o.x[k], o.y[k]);
        }
    }
    std::vector<WindowPixel> pixels;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, kWindowHeight - 1); ++y) {
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, kWindowWidth - 1); ++x) {
            pixels.push_back({x, y});
        }
    }
    return pixelHistories(pixels);
}

float termValue(const PointShading& s, const char* name) {
    const std::string n = name;
    return n == "t" ? s.values.mean : n == "d" ? s.values.d : n == "p" ? s.values.p : s.values.s;
}

// The codes that the write's own numbers call for, each condition as the notes promise it.
std::set<std::string> expectedCodes(const PixelHistory& h, size_t i) {
    std::set<std::string> codes;
    const PixelWrite& w = h.writes[i];
    if (i + 1 < h.writes.size()) {
        codes.insert("covered");
    }
    if (w.kind != WriteKind::kPoint) {
        return codes;
    }
    const PointShading& s = w.point.shading;
    for (float c : {s.colour.r, s.colour.g, s.colour.b}) {
        if (c > 1.0f || c < 0.0f) {
            codes.insert("clipped");
        }
        if (std::isnan(c)) {
            codes.insert("not-a-number");
        }
    }
    const float d = h.shader == kFlatShader ? termValue(s, "t") : termValue(s, "d");
    if (d < 0.0f) {
        codes.insert("turned-away");
        if (termValue(s, "p") > 0.0f) {
            codes.insert("highlight-turned-away");
        }
    }
    if (h.shader == kPhongShader && !(termValue(s, "s") > 0.0f)) {
        codes.insert("no-highlight");
    }
    if (s.u < 0.0 || s.u > 1.0) {
        codes.insert("extrapolated");
    }
    return codes;
}

// The codes with a condition of their own; the others describe the shader.
const std::set<std::string> kConditional = {
    "covered",      "clipped",     "not-a-number", "turned-away", "highlight-turned-away",
    "no-highlight", "extrapolated"};

// Over every pixel of the frame: each write's conditional codes are exactly those its
// numbers call for, every point write has a note, and the verdict repeats the notes of
// the write that stays. Returns how often each code came up.
std::map<std::string, int> expectNotesFollowTheNumbers(const std::string& what) {
    std::map<std::string, int> seen;
    for (const PixelHistory& h : everyPixel()) {
        const std::string where =
            what + " at window " + std::to_string(h.pixel.x) + "," + std::to_string(h.pixel.y);
        for (size_t i = 0; i < h.writes.size(); ++i) {
            const std::vector<WriteNote> notes = writeNotes(h, i);
            std::set<std::string> codes;
            for (const WriteNote& n : notes) {
                EXPECT_FALSE(n.text.empty()) << where;
                ++seen[n.code];
                if (kConditional.count(n.code) > 0) {
                    codes.insert(n.code);
                }
            }
            const std::set<std::string> expected = expectedCodes(h, i);
            if (codes != expected || notes.empty()) {
                ADD_FAILURE() << where << ", write " << i + 1 << ": " << notes.size() << " notes, "
                              << codes.size() << " conditional against " << expected.size();
                return seen;
            }
        }
        const std::string verdict = pixelVerdict(h);
        if (!h.writes.empty()) {
            for (const WriteNote& n : writeNotes(h, h.writes.size() - 1)) {
                EXPECT_NE(verdict.find(n.text), std::string::npos) << where << ": " << verdict;
            }
        }
    }
    return seen;
}

struct NotesCase {
    const char* name;
    int32_t shader;
    float lightIntensity;
    Vec4 light;
    bool wireframe;
    std::vector<const char*> mustSee;  // codes that the frame shows somewhere
};

TEST_F(PixelNotesTest, NotesFollowTheHistorysOwnNumbersOverWholeFrames) {
    const Vec4 startUp = kLoadSettings.light.position;
    const Vec4 behind = {320.0f, -170.0f, -320.0f, 1.0f};  // the guide's light from behind
    const std::vector<NotesCase> cases = {
        {"start-up Phong",
         kPhongShader,
         0.7f,
         startUp,
         false,
         {"clipped", "extrapolated", "covered", "no-highlight", "dominant"}},
        {"Phong lit from behind",
         kPhongShader,
         4.0f,
         behind,
         false,
         {"turned-away", "highlight-turned-away", "clipped"}},
        {"Gouraud, outlines",
         kGouraudShader,
         4.0f,
         behind,
         true,
         {"turned-away", "covered", "outline", "clipped"}},
        {"Flat lit from behind", kFlatShader, 4.0f, behind, false, {"turned-away", "one-colour"}},
        {"Plain", kPlainShader, 0.7f, startUp, false, {"ambient-only", "extrapolated"}},
        {"Normal Map", kNormalMapShader, 0.7f, startUp, false, {"normal-as-colour", "clipped"}},
        {"Light Direction Map", kLightDirectionShader, 0.7f, startUp, false, {"light-as-colour"}},
    };
    for (const NotesCase& c : cases) {
        g_settings.activeShader = c.shader;
        g_settings.light.intensity = c.lightIntensity;
        g_settings.light.position = c.light;
        g_settings.wireframe = c.wireframe;
        const std::map<std::string, int> seen = expectNotesFollowTheNumbers(c.name);
        ASSERT_FALSE(HasFailure()) << c.name;
        for (const char* code : c.mustSee) {
            EXPECT_GT(seen.count(code), 0u) << c.name << " shows no " << code;
        }
    }
}

TEST_F(PixelNotesTest, ClippedNamesTheChannelsAndTheirLargestTerms) {
    // The highlight's centre at start-up: red and green above 1, the specular term the
    // largest of both.
    const PixelHistory h = pixelHistories({{569, flippedRow(339)}}).front();
    ASSERT_EQ(h.writes.size(), 1u);
    const std::vector<WriteNote> notes = writeNotes(h, 0);
    ASSERT_FALSE(notes.empty());
    EXPECT_STREQ(notes[0].code, "clipped");
    const std::string& text = notes[0].text;
    EXPECT_NE(text.find("red 1.3021"), std::string::npos) << text;
    EXPECT_NE(text.find("green 1.0982"), std::string::npos) << text;
    EXPECT_EQ(text.find("blue"), std::string::npos) << text;
    EXPECT_NE(text.find("stored as 255 (its largest term specular, 0.69446"), std::string::npos)
        << text;
}

TEST_F(PixelNotesTest, ALightOnThePointAndInfiniteTermsThatCancel) {
    // The light moved onto the apex's neighbour: L is zero there.
    const PixelHistory first = pixelHistories({{511, flippedRow(399)}}).front();
    ASSERT_FALSE(first.writes.empty());
    const Vec4 P = first.writes.back().point.shading.position;
    g_settings.light.position = P;
    const PixelHistory lit = pixelHistories({{511, flippedRow(399)}}).front();
    std::set<std::string> codes;
    for (const WriteNote& n : writeNotes(lit, lit.writes.size() - 1)) {
        codes.insert(n.code);
    }
    EXPECT_EQ(codes.count("light-at-point"), 1u);
    EXPECT_EQ(codes.count("no-highlight"), 1u);

    // An infinite ambient and an infinite light of the other sign: the channels cancel
    // into NaN, stored as 0.
    g_settings = kLoadSettings;
    g_settings.ambientIntensity = INFINITY;
    g_settings.light.intensity = -INFINITY;
    const PixelHistory nan = pixelHistories({{569, flippedRow(339)}}).front();
    ASSERT_EQ(nan.writes.size(), 1u);
    codes.clear();
    for (const WriteNote& n : writeNotes(nan, 0)) {
        codes.insert(n.code);
    }
    EXPECT_EQ(codes.count("not-a-number"), 1u);
    EXPECT_EQ(nan.stored, (Rgb8{0, 0, 0}));
}

TEST_F(PixelNotesTest, TheVerdictOfAnEmptyPixelAndOfACoveredOne) {
    EXPECT_EQ(pixelVerdict(pixelHistories({{0, 0}}).front()),
              "Nothing is drawn here: the pixel keeps the background.");
    const std::string covered = pixelVerdict(pixelHistories({{511, flippedRow(399)}}).front());
    EXPECT_EQ(covered.rfind("Write 3 of 3, a point of triangle 3, stays: ", 0), 0u) << covered;
}

}  // namespace
