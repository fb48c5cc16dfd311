#include "compare/picture_diagnosis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "app/share_link.h"
#include "render/shader_quantities.h"
#include "scene/settings.h"
#include "scene/window_geometry.h"

namespace {

// A cause must match this share of the domain more than before; the search stops once this
// much is matched.
constexpr double kLeastGain = 0.005;
constexpr double kEnough = 0.999;
constexpr int kMostCauses = 3;

// The byte rule: almost all channels equal under one rounding, "many" this share more
// than under the other; one side is alone where the other has at most this part of it.
constexpr double kAlmostAll = 0.95;
constexpr double kManyOff = 0.05;
constexpr double kOtherSide = 0.05;
// The edge rule: of the pixels it can change, theirs keep the nearer write on this share,
// the later on at most the other.
constexpr double kEdgeNearer = 0.8;
constexpr double kEdgeLater = 0.2;
constexpr int64_t kFewestEdgePixels = 20;

// The fewest pixels for a term fit, and a scale this near 1 is ours.
constexpr int64_t kFewestFitted = 100;

// Their picture, fixed while variants are scored against it.
struct Theirs {
    const RgbImage& picture;
    Rgb8 background;
    std::vector<uint8_t> covered;
    std::vector<uint32_t> domain;  // covered in theirs or ours
};

// The pixels of the domain that the variant matches within 1.
int64_t matched(const Theirs& t, const VariantImage& v) {
    int64_t n = 0;
    for (const uint32_t i : t.domain) {
        n += colourDifference(shownColour(v, i, t.background), t.picture.pixels[i]) <=
             kMatchTolerance;
    }
    return n;
}

// Whether the variant shows any pixel otherwise than ours: one that keeps pixels in place
// can change only those drawn.
bool changesAPixel(const FrameWrites& frame, const Variant& v, const std::vector<Rgb8>& stored,
                   const std::vector<uint32_t>& drawn, const VariantImage& ours) {
    const auto differs = [&](size_t i) {
        const ShownPixel p = shownPixel(frame, v, stored, i);
        return p.covered != static_cast<bool>(ours.covered[i]) ||
               (p.covered && !(p.colour == ours.picture.pixels[i]));
    };
    if (movesPixels(v)) {
        for (size_t i = 0; i < ours.covered.size(); ++i) {
            if (differs(i)) {
                return true;
            }
        }
        return false;
    }
    return std::any_of(drawn.begin(), drawn.end(), differs);
}

int64_t differingPixels(const VariantImage& a, const VariantImage& b) {
    int64_t n = 0;
    for (size_t i = 0; i < a.covered.size(); ++i) {
        n += a.covered[i] != b.covered[i] ||
             colourDifference(a.picture.pixels[i], b.picture.pixels[i]) > kMatchTolerance;
    }
    return n;
}

// Their background: the four corners' colour where they agree, else ours.
Rgb8 theirBackground(const RgbImage& theirs, bool& agreed) {
    const size_t w = static_cast<size_t>(theirs.width), last = theirs.pixels.size() - 1;
    const Rgb8 corners[4] = {theirs.pixels[0], theirs.pixels[w - 1], theirs.pixels[last - w + 1],
                             theirs.pixels[last]};
    agreed = std::all_of(std::begin(corners), std::end(corners),
                         [&](Rgb8 c) { return c == corners[0]; });
    return agreed ? corners[0] : storedBackground();
}

PixelCounts countPixels(const Theirs& t, const VariantImage& ours) {
    PixelCounts c = {};
    for (size_t i = 0; i < ours.covered.size(); ++i) {
        c.ours += ours.covered[i];
        c.theirs += t.covered[i];
        c.both += ours.covered[i] && t.covered[i];
    }
    c.onlyOurs = c.ours - c.both;
    c.onlyTheirs = c.theirs - c.both;
    c.domain = static_cast<int64_t>(t.domain.size());
    c.worst = -1;
    for (const uint32_t i : t.domain) {
        const int d = colourDifference(shownColour(ours, i, t.background), t.picture.pixels[i]);
        c.differing += d > kMatchTolerance;
        c.offByOne += d == 1;
        if (d > c.worst) {
            c.worst = d;
            c.worstAt = {static_cast<int32_t>(i % kWindowWidth),
                         static_cast<int32_t>(i / kWindowWidth)};
        }
    }
    c.worst = std::max(c.worst, 0);
    return c;
}

// diagnosed, and the same with truncated bytes, against theirs on the pixels that match
// within 1.
ByteRule byteRule(const Theirs& t, const VariantImage& diagnosed, const VariantImage& truncated) {
    ByteRule r = {};
    for (const uint32_t i : t.domain) {
        if (!diagnosed.covered[i] || !t.covered[i]) {
            continue;
        }
        const Rgb8 a = diagnosed.picture.pixels[i], b = t.picture.pixels[i];
        if (colourDifference(a, b) > kMatchTolerance) {
            continue;
        }
        for (const auto channel : {&Rgb8::r, &Rgb8::g, &Rgb8::b}) {
            const int d = int{b.*channel} - int{a.*channel};
            r.below += d < 0;
            r.above += d > 0;
            r.truncated += b.*channel == truncated.picture.pixels[i].*channel;
        }
        r.channels += 3;
    }
    const double n = static_cast<double>(r.channels), below = static_cast<double>(r.below),
                 above = static_cast<double>(r.above);
    const double same = n - below - above, cut = static_cast<double>(r.truncated);
    if (r.channels == 0) {
        r.verdict = ByteVerdict::kNothingToTell;
    } else if (cut >= kAlmostAll * n && cut - same >= kManyOff * n) {
        r.verdict = ByteVerdict::kTruncated;
    } else if (same >= kAlmostAll * n) {
        r.verdict = ByteVerdict::kSame;
    } else if (above >= kManyOff * n && below <= kOtherSide * above) {
        r.verdict = ByteVerdict::kRoundedUp;
    } else {
        r.verdict = ByteVerdict::kTwoSided;
    }
    return r;
}

// before, and before with the depth test, against theirs where the two differ.
EdgeRule edgeRule(const Theirs& t, const VariantImage& before, const VariantImage& nearer) {
    EdgeRule r = {};
    for (const uint32_t i : t.domain) {
        const Rgb8 a = before.picture.pixels[i], b = nearer.picture.pixels[i];
        if (colourDifference(a, b) <= kMatchTolerance) {
            continue;
        }
        ++r.pixels;
        r.nearer += colourDifference(b, t.picture.pixels[i]) <= kMatchTolerance;
        r.later += colourDifference(a, t.picture.pixels[i]) <= kMatchTolerance;
    }
    return r;
}

const Colour& termOf(const WrittenPoint& p, ColourTermKind k) {
    switch (k) {
        case ColourTermKind::kAmbient:
            return p.ambient;
        case ColourTermKind::kDiffuse:
            return p.diffuse;
        case ColourTermKind::kSpecular:
            break;
    }
    return p.specular;
}

bool inside(const Colour& c) {
    return c.r > 0.0f && c.r < 1.0f && c.g > 0.0f && c.g < 1.0f && c.b > 0.0f && c.b < 1.0f;
}

// Solves a x = b for a small square system by elimination with pivoting; false where it
// is singular.
bool solve(std::vector<std::vector<double>> a, std::vector<double> b, std::vector<double>& x) {
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r) {
            pivot = std::fabs(a[r][c]) > std::fabs(a[pivot][c]) ? r : pivot;
        }
        if (std::fabs(a[pivot][c]) < 1e-12) {
            return false;
        }
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (size_t r = 0; r < n; ++r) {
            if (r != c) {
                const double f = a[r][c] / a[c][c];
                for (size_t k = c; k < n; ++k) {
                    a[r][k] -= f * a[c][k];
                }
                b[r] -= f * b[c];
            }
        }
    }
    x.resize(n);
    for (size_t c = 0; c < n; ++c) {
        x[c] = b[c] / a[c][c];
    }
    return true;
}

// Least squares of their channels against our terms, on pixels that neither picture clips
// and where our point is the one that stays.
TermFit termFit(const FrameWrites& frame, const Theirs& t) {
    TermFit fit = {};
    if (!isShader(frame.shader)) {
        return fit;
    }
    const auto kinds = shaderUse(frame.shader).colourTerms;
    fit.terms.assign(kinds.begin(), kinds.end());
    const size_t n = fit.terms.size();
    if (n == 0) {
        return fit;
    }
    std::vector<std::vector<double>> a(n, std::vector<double>(n));
    std::vector<double> b(n);
    double yy = 0.0;
    for (const uint32_t i : t.domain) {
        const int32_t kept = frame.last[i];
        if (kept < 0 || !t.covered[i]) {
            continue;
        }
        const WrittenPoint& p = frame.points[kept];
        const Rgb8 theirs = t.picture.pixels[i];
        if (!inside(p.colour) || theirs.r == 0 || theirs.g == 0 || theirs.b == 0 ||
            theirs.r == 255 || theirs.g == 255 || theirs.b == 255) {
            continue;
        }
        ++fit.pixels;
        const double their[3] = {theirs.r / 255.0, theirs.g / 255.0, theirs.b / 255.0};
        for (int c = 0; c < 3; ++c) {
            double x[3];
            for (size_t k = 0; k < n; ++k) {
                const Colour& term = termOf(p, fit.terms[k]);
                x[k] = c == 0 ? term.r : c == 1 ? term.g : term.b;
            }
            for (size_t r = 0; r < n; ++r) {
                for (size_t k = 0; k < n; ++k) {
                    a[r][k] += x[r] * x[k];
                }
                b[r] += x[r] * their[c];
            }
            yy += their[c] * their[c];
        }
    }
    fit.fitted = fit.pixels >= kFewestFitted && solve(a, b, fit.scales);
    if (fit.fitted) {
        // The sum of squares of y - x s is yy - 2 s b + s A s.
        const auto rms = [&](const std::vector<double>& scales) {
            double sum = yy;
            for (size_t r = 0; r < n; ++r) {
                sum -= 2.0 * scales[r] * b[r];
                for (size_t k = 0; k < n; ++k) {
                    sum += scales[r] * a[r][k] * scales[k];
                }
            }
            return std::sqrt(std::max(sum, 0.0) / (3.0 * static_cast<double>(fit.pixels))) * 255.0;
        };
        fit.rmsOurs = rms(std::vector<double>(n, 1.0));
        fit.rmsFitted = rms(fit.scales);
    }
    return fit;
}

// The states that may tell tied entries apart: the light elsewhere, another material, the
// maps.
struct CannedState {
    void (*apply)(SceneSettings&);
};

constexpr CannedState kCannedStates[] = {
    {[](SceneSettings& s) {
        s.light.position = {-500.0f, 300.0f, 1500.0f, 1.0f};
    }},
    {[](SceneSettings& s) {
        s.light.position = {500.0f, -300.0f, 1500.0f, 1.0f};
    }},
    {[](SceneSettings& s) {
        s.light.position = {500.0f, 300.0f, -1500.0f, 1.0f};
    }},
    {[](SceneSettings& s) {
        s.light.position = {0.0f, 150.0f, 400.0f, 1.0f};
    }},
    {[](SceneSettings& s) { s.materialIndex = 3; }},  // Chrome
    {[](SceneSettings& s) { s.activeShader = kPhongShader; }},
    {[](SceneSettings& s) { s.activeShader = kNormalMapShader; }},
    {[](SceneSettings& s) { s.activeShader = kLightDirectionShader; }},
};

// Of the canned states, the one where the tied variants (each over the causes before
// them) differ most from one another: in the most pixels for the closest pair.
std::optional<NextState> separatingState(const Variant& before,
                                         const std::vector<MistakeForm>& tied,
                                         const std::string& theirsName) {
    const SceneSettings kept = g_settings;
    std::optional<NextState> best;
    for (const CannedState& state : kCannedStates) {
        g_settings = kept;
        state.apply(g_settings);
        if (g_settings == kept) {
            continue;  // the state compared already
        }
        const FrameWrites frame = walkFrameWrites();
        std::vector<VariantImage> pictures;
        for (const MistakeForm& f : tied) {
            pictures.push_back(variantImage(frame, before.with(f.mistake, f.form)));
        }
        int64_t fewest = INT64_MAX;
        for (size_t i = 0; i < pictures.size(); ++i) {
            for (size_t j = i + 1; j < pictures.size(); ++j) {
                fewest = std::min(fewest, differingPixels(pictures[i], pictures[j]));
            }
        }
        if (!best || fewest > best->pixels) {
            best = NextState{shareQuery(std::nullopt), compareCommand(theirsName), tied, fewest};
        }
    }
    g_settings = kept;
    return best;
}

// A variant against theirs: the pixels it matches, and of those it changes from the
// current picture, the ones that come to match.
struct Score {
    int64_t matched;
    int64_t fixed;
    int64_t changed;
};

// The points' colours under each shading part of a variant met so far: many variants share
// one, and shading is most of what a variant costs.
struct ColourCache {
    const FrameWrites& frame;
    std::map<std::array<int8_t, kMistakeCount>, std::vector<Colour>> colours;

    const std::vector<Colour>& of(const Variant& v) {
        const Variant shading = shadingOf(v);
        auto it = colours.find(shading.forms);
        if (it == colours.end()) {
            it = colours.emplace(shading.forms, shadedColours(frame, shading)).first;
        }
        return it->second;
    }
};

// The variant looked at on the domain alone, a pixel at a time.
Score scored(ColourCache& cache, const Theirs& t, const VariantImage& current,
             const Variant& variant) {
    const FrameWrites& frame = cache.frame;
    const std::vector<Rgb8> stored = storedPoints(cache.of(variant), variant);
    Score s = {};
    for (const uint32_t i : t.domain) {
        const ShownPixel v = shownPixel(frame, variant, stored, i);
        const Rgb8 theirs = t.picture.pixels[i];
        const bool is =
            colourDifference(v.covered ? v.colour : t.background, theirs) <= kMatchTolerance;
        const bool was =
            colourDifference(shownColour(current, i, t.background), theirs) <= kMatchTolerance;
        s.matched += is;
        s.fixed += is && !was;
        s.changed += v.covered != static_cast<bool>(current.covered[i]) ||
                     colourDifference(v.colour, current.picture.pixels[i]) > kMatchTolerance;
    }
    return s;
}

struct Scored {
    MistakeForm form;
    Score score;
};

// The entries that may hide another when alone: they move or reorder every pixel, so
// that no shading mistake matches until they are undone, nor they until it is.
constexpr Mistake kPairFirst[] = {Mistake::kFlippedY, Mistake::kBgr, Mistake::kColumnShift,
                                  Mistake::kRowShift, Mistake::kGamma};

template <typename Explaining>
bool pairedCauses(ColourCache& cache, const Theirs& t, const VariantImage& current,
                  std::vector<Scored>& scores, Variant& applied, Explaining&& explaining,
                  Diagnosis& out) {
    std::optional<std::pair<Scored, MistakeForm>> best;
    for (const Scored& first : scores) {
        if (std::find(std::begin(kPairFirst), std::end(kPairFirst), first.form.mistake) ==
            std::end(kPairFirst)) {
            continue;
        }
        const Variant with = applied.with(first.form.mistake, first.form.form);
        for (const Scored& second : scores) {
            if (second.form.mistake == first.form.mistake) {
                continue;
            }
            const Score s =
                scored(cache, t, current, with.with(second.form.mistake, second.form.form));
            if (explaining(s) && (!best || s.matched > best->first.score.matched)) {
                best = {{first.form, s}, second.form};
            }
        }
    }
    if (!best) {
        return false;
    }
    const double domain = static_cast<double>(t.domain.size());
    const double explains = static_cast<double>(best->first.score.matched) / domain;
    for (const MistakeForm f : {best->first.form, best->second}) {
        applied = applied.with(f.mistake, f.form);
        out.causes.push_back({f, explains, FoundBy::kPair});
        std::erase_if(scores, [&](const Scored& c) { return c.form.mistake == f.mistake; });
    }
    return true;
}

}  // namespace

bool termsAreOurs(const TermFit& fit) {
    return fit.fitted && fit.rmsOurs <= kMatchTolerance;
}

bool picturesMatch(const PixelCounts& counts) {
    return static_cast<double>(counts.differing) <=
           kMatchShare * static_cast<double>(counts.domain);
}

Rgb8 shownColour(const VariantImage& v, size_t i, Rgb8 theirBackground) {
    return v.covered[i] ? v.picture.pixels[i] : theirBackground;
}

int colourDifference(Rgb8 a, Rgb8 b) {
    return std::max({std::abs(int{a.r} - int{b.r}), std::abs(int{a.g} - int{b.g}),
                     std::abs(int{a.b} - int{b.b})});
}

Diagnosis diagnose(const FrameWrites& frame, const RgbImage& theirs,
                   const std::string& theirsName) {
    Diagnosis out = {};
    out.shader = frame.shader;
    out.material = frame.lighting.material->name;
    out.lighting = frame.lighting;
    Theirs t = {theirs, theirBackground(theirs, out.theirBackgroundAgreed), {}, {}};
    out.theirBackground = t.background;
    const VariantImage ours = variantImage(frame, Variant());
    ColourCache cache{frame, {}};
    std::vector<uint32_t> drawn;
    for (size_t i = 0; i < frame.last.size(); ++i) {
        if (frame.last[i] != kNoWrite) {
            drawn.push_back(static_cast<uint32_t>(i));
        }
    }
    t.covered.resize(theirs.pixels.size());
    for (size_t i = 0; i < theirs.pixels.size(); ++i) {
        t.covered[i] = theirs.pixels[i] != t.background;
        if (t.covered[i] || ours.covered[i]) {
            t.domain.push_back(static_cast<uint32_t>(i));
        }
    }
    out.counts = countPixels(t, ours);
    const double domain = static_cast<double>(t.domain.size());
    const auto share = [&](int64_t n) {
        return domain > 0.0 ? static_cast<double>(n) / domain : 1.0;
    };

    // Each form alone: whether it changes a pixel here, and how well it matches.
    std::vector<Scored> scores;
    for (int m = 0; m < kMistakeCount; ++m) {
        const Mistake mistake = static_cast<Mistake>(m);
        bool changes = false;
        for (int f = 0; f < formCount(mistake); ++f) {
            const Variant alone = Variant().with(mistake, f);
            if (changesAPixel(frame, alone, storedPoints(cache.of(alone), alone), drawn, ours)) {
                changes = true;
                scores.push_back({{mistake, f}, scored(cache, t, ours, alone)});
            }
        }
        if (!changes) {
            out.untestable.push_back(mistake);
        }
    }

    VariantImage current = ours;
    int64_t now = matched(t, ours);
    out.matchedBefore = share(now);
    Variant applied;
    // A cause gains enough, and half the pixels it changes come to match: one that changes
    // everything and matches a few pixels by chance explains nothing.
    const auto explaining = [&](const Score& s) {
        return share(s.matched) - share(now) >= kLeastGain && 2 * s.fixed >= s.changed;
    };
    for (int round = 0; round < kMostCauses && share(now) < kEnough; ++round) {
        if (round > 0) {
            for (Scored& c : scores) {
                c.score = scored(cache, t, current, applied.with(c.form.mistake, c.form.form));
            }
        }
        const Scored* best = nullptr;
        for (const Scored& c : scores) {
            if (explaining(c.score) && (!best || c.score.matched > best->score.matched)) {
                best = &c;
            }
        }
        if (!best) {
            // Two that only together explain it: a picture moved or reordered, and another.
            if (round + 1 < kMostCauses &&
                pairedCauses(cache, t, current, scores, applied, explaining, out)) {
                current = variantImage(frame, applied);
                now = matched(t, current);
                ++round;
                continue;
            }
            break;
        }
        const Scored chosen = *best;
        std::vector<MistakeForm> tied = {chosen.form};
        for (const Scored& c : scores) {
            if (!(c.form == chosen.form) && explaining(c.score) &&
                share(chosen.score.matched) - share(c.score.matched) <= kTieShare) {
                tied.push_back(c.form);
                out.ties.push_back(c.form);
            }
        }
        if (tied.size() > 1 && !out.next) {
            out.next = separatingState(applied, tied, theirsName);
        }
        applied = applied.with(chosen.form.mistake, chosen.form.form);
        out.causes.push_back({chosen.form, share(chosen.score.matched), FoundBy::kScore});
        now = chosen.score.matched;
        current = variantImage(frame, applied);
        std::erase_if(scores,
                      [&](const Scored& c) { return c.form.mistake == chosen.form.mistake; });
    }

    // The rules for what changes too few pixels, or too little, for a score to find.
    const VariantImage diagnosed = variantImage(frame, applied);
    const bool scored = !out.causes.empty();
    out.edges =
        edgeRule(t, diagnosed, variantImage(frame, applied.with(Mistake::kFirstWriteWins, 0)));
    const double edges = static_cast<double>(out.edges.pixels);
    if (!applied.has(Mistake::kFirstWriteWins) && out.edges.pixels >= kFewestEdgePixels &&
        static_cast<double>(out.edges.nearer) >= kEdgeNearer * edges &&
        static_cast<double>(out.edges.later) <= kEdgeLater * edges) {
        applied = applied.with(Mistake::kFirstWriteWins, 0);
        out.causes.push_back({{Mistake::kFirstWriteWins, 0},
                              share(matched(t, variantImage(frame, applied))),
                              FoundBy::kEdgeRule});
    }
    out.bytes =
        byteRule(t, diagnosed, variantImage(frame, applied.with(Mistake::kTruncatedBytes, 0)));
    out.bytes.withCauses = scored;
    if (out.bytes.verdict == ByteVerdict::kTruncated && !applied.has(Mistake::kTruncatedBytes)) {
        applied = applied.with(Mistake::kTruncatedBytes, 0);
        out.causes.push_back({{Mistake::kTruncatedBytes, 0},
                              share(matched(t, variantImage(frame, applied))),
                              FoundBy::kByteRule});
    }
    out.fit = termFit(frame, t);
    out.applied = applied;
    return out;
}
