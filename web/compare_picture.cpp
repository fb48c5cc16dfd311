#include "web/compare_picture.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "compare/comparison_map.h"
#include "compare/comparison_report.h"
#include "compare/learner_picture.h"
#include "scene/settings.h"
#include "scene/window_geometry.h"
#include "web/page.h"

namespace {

// Frames the settings must rest, once changed, before their picture is compared again: a
// comparison takes a good part of a second, which a held key should not pay at every step.
constexpr int kRestFrames = 15;

struct Compared {
    std::string name;
    RgbImage theirs;
    SceneSettings state;  // the state compared
    RgbImage diagnosed;   // ours with the diagnosis applied
    int restFrames = 0;   // since the settings last changed
};

std::optional<Compared> s_compared;
std::string s_pendingName;  // of a PNG the browser is decoding

// The map's legend for the page: its title, the bar's two ends and colours, and the keys.
std::string legend() {
    using Json = nlohmann::ordered_json;
    const auto rgb = [](Rgb8 c) { return Json::array({c.r, c.g, c.b}); };
    Json bar = Json::array(), keys = Json::array();
    for (int d = kLeastShownDifference; d <= kMostShownDifference; d += 2) {
        bar.push_back(rgb(differenceColour(d)));
    }
    for (const MapKey& key : kComparisonMapKeys) {
        keys.push_back({{"colour", rgb(key.colour)}, {"meaning", key.meaning}});
    }
    return Json{{"title", kComparisonMapTitle},
                {"low", std::to_string(kLeastShownDifference)},
                {"high", std::to_string(kMostShownDifference) + " or more"},
                {"bar", bar},
                {"keys", keys}}
        .dump();
}

void compareShown() {
    Compared& c = *s_compared;
    c.state = g_settings;
    c.restFrames = 0;
    const FrameWrites frame = walkFrameWrites();
    const Diagnosis d = diagnose(frame, c.theirs, c.name);
    const std::vector<WorstPixel> worst = worstPixels(frame, d, c.theirs, kWorstPixels);
    c.diagnosed = variantImage(frame, d.applied).picture;
    const RgbImage map = comparisonMap(frame, d, c.theirs);
    prismadel_showComparison(comparisonText(d, worst, c.name).c_str(),
                             reinterpret_cast<const uint8_t*>(map.pixels.data()), legend().c_str());
    prismadel_say(diagnosisHeadline(d).c_str());
}

void refuse(const std::string& name, const std::string& fault) {
    prismadel_showCompareFault((name + ": " + fault).c_str());
}

void compareWith(std::string name, RgbImage theirs) {
    s_compared = Compared{std::move(name), std::move(theirs), g_settings, {}, 0};
    compareShown();
}

}  // namespace

void watchCompare() {
    prismadel_watchCompare();
}

void compareAgainIfChanged() {
    if (!s_compared || g_settings == s_compared->state) {
        return;
    }
    if (++s_compared->restFrames >= kRestFrames) {
        compareShown();
    }
}

std::optional<std::array<Rgb8, 2>> comparedAt(int x, int y) {
    if (!s_compared || x < 0 || x >= kWindowWidth || y < 0 || y >= kWindowHeight) {
        return std::nullopt;
    }
    const size_t i = pictureIndex(x, y);
    return std::array<Rgb8, 2>{s_compared->theirs.pixels[i], s_compared->diagnosed.pixels[i]};
}

extern "C" {

// Before a file is read: 1 where it may be a picture, else 0 with the reason shown, in the
// words the tool uses.
EMSCRIPTEN_KEEPALIVE int prismadel_mayReadPicture(const char* name, double size, int folder) {
    const std::string fault = fileFault(folder != 0, static_cast<uint64_t>(size));
    if (!fault.empty()) {
        refuse(name, fault);
    }
    return fault.empty() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void prismadel_refuseFile(const char* name, const char* reason) {
    refuse(name, reason);
}

EMSCRIPTEN_KEEPALIVE int prismadel_readPicture(const char* name, const uint8_t* bytes, int length) {
    const std::string_view file(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    RgbImage theirs;
    std::string fault;
    switch (decodeLearnerPicture(file, theirs, fault)) {
        case Decoded::kPicture:
            compareWith(name, std::move(theirs));
            return 0;
        case Decoded::kPngPixelsToDecode:
            s_pendingName = name;
            return 1;  // the browser decodes it
        case Decoded::kRefused:
            break;
    }
    refuse(name, fault);
    return 0;
}

EMSCRIPTEN_KEEPALIVE void prismadel_comparePixels(const uint8_t* rgba, int width, int height) {
    if (const std::string fault = sizeFault(width, height); !fault.empty()) {
        refuse(s_pendingName, fault);
        return;
    }
    RgbImage theirs = makeImage(width, height, {0, 0, 0});
    for (size_t i = 0; i < theirs.pixels.size(); ++i) {
        theirs.pixels[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]};  // alpha ignored
    }
    compareWith(s_pendingName, std::move(theirs));
}
}
