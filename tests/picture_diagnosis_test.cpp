// The comparison against pictures that an independent renderer (tests/learner_renderer.h)
// draws with known mistakes planted: each is found, alone and in a pair, and the byte rule,
// the ties and the term fit say what the planted picture holds.
#include "compare/picture_diagnosis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/share_link.h"
#include "compare/comparison_report.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "tests/learner_renderer.h"

namespace {

class PictureDiagnosisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kept_ = g_settings;
        computeMeshNormals();
    }
    void TearDown() override { g_settings = kept_; }

    // g_settings from a share link's query; "" the load settings.
    static void setState(const std::string& query) {
        g_settings = kLoadSettings;
        std::string error;
        const std::optional<SharedState> state =
            query.empty() ? SharedState{kLoadSettings, std::nullopt} : readShareQuery(query, error);
        ASSERT_TRUE(state) << error;
        g_settings = state->settings;
    }

    static RgbImage image(const LearnerPicture& p) {
        RgbImage out = {p.width, p.height, std::vector<Rgb8>(p.rgb.size() / 3)};
        for (size_t i = 0; i < out.pixels.size(); ++i) {
            out.pixels[i] = {p.rgb[3 * i], p.rgb[3 * i + 1], p.rgb[3 * i + 2]};
        }
        return out;
    }

    static Diagnosis diagnosed(const Planted& planted, double lightIntensity = -1.0) {
        return diagnose(walkFrameWrites(), image(renderLearner(planted, lightIntensity)),
                        "theirs.png");
    }

    static std::string codes(const Diagnosis& d) {
        std::string text;
        for (const Cause& c : d.causes) {
            text += std::string(text.empty() ? "" : " ") +
                    std::string(mistakeEntry(c.found.mistake).code) + "/" +
                    std::to_string(c.found.form);
        }
        return text;
    }

    // Whether the code is a cause, or ties with the first cause.
    static bool found(const Diagnosis& d, const std::string& code, int form) {
        for (const Cause& c : d.causes) {
            if (mistakeEntry(c.found.mistake).code == code && c.found.form == form) {
                return true;
            }
        }
        for (const MistakeForm& f : d.ties) {
            if (mistakeEntry(f.mistake).code == code && f.form == form) {
                return true;
            }
        }
        return false;
    }

  private:
    SceneSettings kept_;
};

// A state in which each form shows: the load settings, or a light behind the pyramid where a
// face must turn from it.
constexpr const char* kLightBehind =
    "shader=3&material=1&ambient=0.2&light-intensity=0.7&light=320,-170,-320&outlines=off";

// An entry, a state in which it shows, and a partner to find with it: by default a picture
// one column off, which alone changes little but the silhouette.
struct PlantCase {
    const char* code;
    int form;
    const char* state;
    const char* partner = "column-shift";
    int partnerForm = 1;
};

const PlantCase kPlants[] = {
    {"unnormalised-normal", 0, ""},
    {"reversed-light", 0, kLightBehind},
    {"reflection-formula", 0, ""},
    {"reflection-formula", 1, ""},
    {"wrapped-bytes", 0, ""},
    {"truncated-bytes", 0, ""},
    {"gamma", 0, ""},
    {"shininess-scale", 0, ""},
    {"shininess-scale", 1, ""},
    {"eye-at-infinity", 0, ""},
    {"eye-at-origin", 0, ""},
    {"vertex-lighting", 0, ""},
    {"no-ambient", 0, ""},
    {"intensity-twice", 0, ""},
    {"intensity-twice", 1, ""},
    {"specular-by-diffuse-colour", 0, ""},
    {"blinn-half-vector", 0, ""},
    {"flipped-normals", 0, ""},
    {"flipped-y", 0, "", "no-ambient", 0},
    {"bgr", 0, ""},
    {"column-shift", 0, "", "no-ambient", 0},
    {"column-shift", 1, "", "no-ambient", 0},
    {"row-shift", 0, "", "no-ambient", 0},
    {"row-shift", 1, "", "no-ambient", 0},
    {"clamped-diffuse", 0, kLightBehind},
    {"gated-specular", 0,
     "shader=3&material=6&ambient=0.2&light-intensity=0.7&light=-500,-1500,-1500&outlines=off",
     "bgr", 0},
    {"perspective-correct", 0, ""},
    {"first-write-wins", 0,
     "shader=1&material=5&ambient=0.2&light-intensity=0.7&light=500,300,1500&outlines=off"},
};

TEST_F(PictureDiagnosisTest, EachPlantedEntryIsFoundAlone) {
    for (const PlantCase& c : kPlants) {
        setState(c.state);
        const Diagnosis d = diagnosed({{c.code, c.form}});
        EXPECT_TRUE(found(d, c.code, c.form))
            << c.code << "/" << c.form << " found as [" << codes(d) << "], matched before "
            << d.matchedBefore;
    }
}

TEST_F(PictureDiagnosisTest, EachPlantedEntryIsFoundInAPair) {
    for (const PlantCase& c : kPlants) {
        setState(c.state);
        const Diagnosis d = diagnosed({{c.code, c.form}, {c.partner, c.partnerForm}});
        EXPECT_TRUE(found(d, c.code, c.form) && found(d, c.partner, c.partnerForm))
            << c.code << "/" << c.form << " with " << c.partner << " found as [" << codes(d)
            << "], matched before " << d.matchedBefore;
    }
}

// A worst pixel's line speaks of the first cause alone, not of the pair: with gamma and bgr
// planted, what one of them does there is the other's swap of red and blue undone.
TEST_F(PictureDiagnosisTest, WorstPixelsSpeakOfTheFirstCauseAlone) {
    setState("");
    const RgbImage theirs = image(renderLearner({{"gamma", 0}, {"bgr", 0}}));
    const FrameWrites frame = walkFrameWrites();
    const Diagnosis d = diagnose(frame, theirs, "theirs.ppm");
    ASSERT_EQ(d.causes.size(), 2u) << codes(d);
    const bool gammaFirst = mistakeEntry(d.causes[0].found.mistake).code == "gamma";
    const auto text = [](Rgb8 c) {
        std::string t("(");
        t += std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b);
        return t + ")";
    };
    const std::vector<WorstPixel> worst = worstPixels(frame, d, theirs, 3);
    ASSERT_EQ(worst.size(), 3u);
    for (const WorstPixel& w : worst) {
        const Rgb8 swapped = gammaFirst ? w.diagnosed : w.ours;
        const Rgb8 alone = {swapped.b, swapped.g, swapped.r};
        EXPECT_NE(w.changed.find("with it " + text(alone)), std::string::npos) << w.changed;
    }
}

// Backgrounds are compared as one, so a worst pixel says which side shows its background:
// upside down, the worst pixels lie where one picture is drawn and the other is not.
TEST_F(PictureDiagnosisTest, WorstPixelsSayWhichSideIsBackground) {
    setState("");
    const RgbImage theirs = image(renderLearner({{"flipped-y", 0}}));
    const FrameWrites frame = walkFrameWrites();
    const Diagnosis d = diagnose(frame, theirs, "theirs.png");
    const std::vector<WorstPixel> worst = worstPixels(frame, d, theirs, 4);
    const std::string text = comparisonText(d, worst, "theirs.png");
    int oursBare = 0, theirsBare = 0;
    for (const WorstPixel& w : worst) {
        const bool ours = !w.history.writes.empty(), theirsDrawn = w.theirs != Rgb8{0, 0, 0};
        oursBare += !ours;
        theirsBare += !theirsDrawn;
        const std::string line = "Pixel " + std::to_string(w.at.x) + "," + std::to_string(w.at.y) +
                                 ": ours " + (ours ? "(" : "the background (");
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        const std::string rest = text.substr(at, text.find('\n', at) - at);
        EXPECT_EQ(rest.find("theirs the background") != std::string::npos, !theirsDrawn) << rest;
    }
    EXPECT_GT(oursBare, 0);
    EXPECT_GT(theirsBare, 0);
}

// Our own picture: nothing differs, nothing is a cause, the bytes are ours and the terms fit
// at 1.
TEST_F(PictureDiagnosisTest, OurOwnPictureHasNoDifferenceAndNoCause) {
    for (const char* state : {"", kLightBehind}) {
        setState(state);
        const FrameWrites frame = walkFrameWrites();
        const Diagnosis d = diagnose(frame, frame.ours, "ours.png");
        EXPECT_EQ(d.counts.differing, 0);
        EXPECT_EQ(d.counts.offByOne, 0);
        EXPECT_EQ(d.counts.onlyOurs + d.counts.onlyTheirs, 0);
        EXPECT_TRUE(d.causes.empty()) << codes(d);
        EXPECT_EQ(d.bytes.verdict, ByteVerdict::kSame);
        EXPECT_TRUE(termsAreOurs(d.fit)) << d.fit.rmsOurs;
        EXPECT_EQ(diagnosisHeadline(d), "0 pixels differ: the pictures match within 1.");
    }
}

// Without a mistake the variants' scalar shading is the frame's own, bit for bit, under every
// shader and material, so that an entry changes exactly the pixels it should.
TEST_F(PictureDiagnosisTest, UnplantedVariantShadesAsTheFrame) {
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        for (uint32_t material = 0; material < kMaterialCount; ++material) {
            for (const Vec4& light : {Vec4{500, 300, 1500, 1}, Vec4{320, -170, -320, 1}}) {
                g_settings = kLoadSettings;
                g_settings.activeShader = shader;
                g_settings.materialIndex = material;
                g_settings.light.position = light;
                const FrameWrites frame = walkFrameWrites();
                size_t unequal = 0;
                for (const WrittenPoint& p : frame.points) {
                    const Colour c = shadeVariantPoint(frame, p, Variant()).colour;
                    unequal += std::memcmp(&c, &p.colour, sizeof c) != 0;
                }
                EXPECT_EQ(unequal, 0u) << "shader " << shader << ", material " << material;
            }
        }
    }
}

// Under Gouraud a reversed light and flipped normals give the same picture: a tie, with a
// state that tells them apart; rendered there, the planted one alone is found.
TEST_F(PictureDiagnosisTest, TiesNameTheStateThatSeparatesThem) {
    setState("shader=2&material=1&ambient=0.2&light-intensity=0.7&light=500,300,1500&outlines=off");
    const Diagnosis d = diagnosed({{"flipped-normals", 0}});
    ASSERT_TRUE(found(d, "flipped-normals", 0) && found(d, "reversed-light", 0)) << codes(d);
    ASSERT_TRUE(d.next.has_value());
    EXPECT_GT(d.next->pixels, 0);
    EXPECT_NE(d.next->command.find("--state '" + d.next->query + "' --compare theirs.png"),
              std::string::npos)
        << d.next->command;
    setState(d.next->query);
    const Diagnosis there = diagnosed({{"flipped-normals", 0}});
    EXPECT_TRUE(found(there, "flipped-normals", 0)) << codes(there);
    EXPECT_FALSE(found(there, "reversed-light", 0)) << codes(there);
}

// Truncated bytes are one-sided; rounded ones are ours; a picture off by one both ways, as a
// GPU's may be, cannot be told.
TEST_F(PictureDiagnosisTest, ByteRuleTellsTruncationFromRounding) {
    setState("");
    EXPECT_EQ(diagnosed({}).bytes.verdict, ByteVerdict::kSame);
    const Diagnosis truncated = diagnosed({{"truncated-bytes", 0}});
    EXPECT_EQ(truncated.bytes.verdict, ByteVerdict::kTruncated);
    EXPECT_TRUE(found(truncated, "truncated-bytes", 0)) << codes(truncated);
    EXPECT_GT(truncated.bytes.below, 10 * truncated.bytes.above);
    EXPECT_FALSE(truncated.bytes.withCauses);
    // Behind a scored cause the rule counts on ours with it applied, and says so.
    const Diagnosis behind = diagnosed({{"no-ambient", 0}, {"truncated-bytes", 0}});
    EXPECT_EQ(codes(behind), "no-ambient/0 truncated-bytes/0");
    EXPECT_TRUE(behind.bytes.withCauses);
    EXPECT_NE(comparisonText(behind, {}, "theirs.png")
                  .find("of pixels that match within 1 once the scored causes are applied: "
                        "one-sided"),
              std::string::npos);

    const FrameWrites frame = walkFrameWrites();
    RgbImage gpu = frame.ours;
    for (size_t i = 0; i < gpu.pixels.size(); ++i) {
        if (frame.last[i] >= 0 && i % 5 < 2) {
            const int step = i % 5 == 0 ? 1 : -1;
            gpu.pixels[i].g = static_cast<uint8_t>(std::clamp(gpu.pixels[i].g + step, 0, 255));
        }
    }
    const Diagnosis d = diagnose(frame, gpu, "gpu.png");
    EXPECT_EQ(d.bytes.verdict, ByteVerdict::kTwoSided);
    EXPECT_TRUE(d.causes.empty()) << codes(d);
}

// Il typed as 0.8 for 0.7: no entry explains it, and the fit finds the diffuse and the
// specular term 8/7 of ours.
TEST_F(PictureDiagnosisTest, TermFitFindsAMistypedConstant) {
    setState("");
    const Diagnosis d = diagnosed({}, 0.8);
    EXPECT_TRUE(d.causes.empty()) << codes(d);
    ASSERT_TRUE(d.fit.fitted);
    EXPECT_FALSE(termsAreOurs(d.fit));
    for (size_t k = 0; k < d.fit.terms.size(); ++k) {
        const double expected = d.fit.terms[k] == ColourTermKind::kAmbient ? 1.0 : 0.8 / 0.7;
        EXPECT_NEAR(d.fit.scales[k], expected, 0.003) << colourTermName(d.fit.terms[k]);
    }
    EXPECT_NE(comparisonText(d, {}, "theirs.png").find("as if Il were 0.8 and not 0.7"),
              std::string::npos);
}

// Every entry has its place in the guide, where the report sends the reader.
TEST(MistakeCatalogue, EveryEntryHasItsAnchorInTheGuide) {
    std::ifstream in(std::string(PRISMADEL_SOURCE_DIR) + "/docs/how-it-works.md");
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(guide.empty());
    for (const MistakeEntry& e : mistakeEntries()) {
        const Mistake m = *mistakeNamed(e.code);
        EXPECT_NE(
            guide.find("<a id=\"" + mistakeAnchor(m) + "\"></a>**" + std::string(e.code) + "**"),
            std::string::npos)
            << e.code;
        EXPECT_EQ(mistakeGuide(m), "docs/how-it-works.md#" + mistakeAnchor(m));
    }
}

}  // namespace
