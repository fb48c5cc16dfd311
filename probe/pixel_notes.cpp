/*
 * Turns a write's shading numbers into weighted notes, and a pixel's last write into a one-line
 * verdict. For a point, writeNotes runs a series of checks over the same shading; each adds to a
 * shared list, or returns silently where its case does not hold. An outline has no shading to
 * explain and gets a note of its own instead. The list is then sorted by weight and the weights
 * are dropped. pixelVerdict takes the sorted notes of the last write and joins their short phrases
 * until the next would pass the length limit, so the weights also settle what the verdict leaves
 * out.
 */
#include "probe/pixel_notes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "overlay/number_text.h"
#include "probe/colour_text.h"
#include "probe/word_list.h"
#include "render/shader_quantities.h"
#include "scene/shader_kind.h"

namespace {

// A number for the verdict: four significant digits at most.
std::string brief(double v) {
    // -0.123456 gives -0.1235, 12345.6 gives 1.235e+04, and 0.5 stays 0.5, as this format drops
    // trailing zeros.
    return fmt::format("{:.4g}", v);
}

std::string writeName(const PixelWrite& w) {
    return (w.kind == WriteKind::kPoint ? "a point of triangle " : "the outline of triangle ") +
           std::to_string(w.triangle);
}

// The notes as they are found, each with its weight: the weightiest lead.
struct Weighed {
    int weight;
    WriteNote note;
};
using Notes = std::vector<Weighed>;

void add(Notes& notes, int weight, const char* code, std::string text, std::string phrase) {
    notes.push_back({weight, {code, std::move(text), std::move(phrase)}});
}

// The notes' weights, the deciding ones highest: a dark pixel lit from behind is turned
// away before it is clipped.
enum Weight {
    kCharacterWeight = 10,
    kExtrapolatedWeight = 20,
    kNoHighlightWeight = 30,
    kShareWeight = 40,
    kOutlineWeight = 50,
    kDarkWeight = 55,
    kClippedWeight = 60,
    kHighlightWeight = 70,
    kTurnedAwayWeight = 80,
    kNoDirectionWeight = 85,
    kNotANumberWeight = 90,
    kCoveredWeight = 100,
};

// The sign of a term over its channels: -1 where it takes colour away, 0 where it is zero,
// 1 where it adds. A term has one sign in every channel that is not zero.
int signOf(const Colour& c) {
    int sign = 0;
    for (const float Colour::*channel : kChannels) {
        // The last channel that is not zero decides, so (0, -0.2, -0.1) gives -1. A channel that
        // is not a number fails both comparisons and leaves the sign as it was.
        sign = c.*channel > 0.0f ? 1 : c.*channel < 0.0f ? -1 : sign;
    }
    return sign;
}

float largestSize(const Colour& c) {
    return std::max({std::fabs(c.r), std::fabs(c.g), std::fabs(c.b)});
}

// Null where the shader's colour has no term of this kind, so callers test the result before they
// read its value.
const ColourTerm* termOf(const PointShading& s, ColourTermKind kind) {
    for (const ColourTerm& t : s.colourTerms) {
        if (t.kind == kind) {
            return &t;
        }
    }
    return nullptr;
}

// The term of the colour's sum that is largest in size in one channel, or null for the
// two maps, whose colour is a vector itself.
const ColourTerm* largestTerm(const PointShading& s, int channel) {
    const ColourTerm* largest = nullptr;
    for (const ColourTerm& t : s.colourTerms) {
        // The comparison is strict, so of two terms equal in size the earlier in colourTerms is
        // kept. Sizes are absolute: -0.8 outweighs 0.5.
        if (largest == nullptr || std::fabs(t.value.*kChannels[channel]) >
                                      std::fabs(largest->value.*kChannels[channel])) {
            largest = &t;
        }
    }
    return largest;
}

// Call this only for a channel above 1 or below 0: whatever is not above 1 is worded as below 0.
std::string clippedChannel(const PointShading& s, int shader, int c, const Rgb8& stored) {
    const float v = s.colour.*kChannels[c];
    std::string text = std::string(kChannelNames[c]) + " " + numberText(v) +
                       (v > 1.0f ? " > 1" : " < 0") + " is stored as " +
                       std::to_string(storedChannel(stored, c));
    if (const ColourTerm* t = largestTerm(s, c)) {
        text += " (its largest term " + std::string(colourTermName(t->kind)) + ", " +
                numberText(t->value.*kChannels[c]) + ")";
    } else {
        // Without terms the colour is a vector, and channel c is its axis c: a third channel of
        // -0.4 is reported as that vector's z. The shader's colourQuantity must be set here, as it
        // is dereferenced unchecked.
        const char* axes[3] = {"x", "y", "z"};
        text += std::string(" (") + quantityName(*shaderUse(shader).colourQuantity).name + "'s " +
                axes[c] + ")";
    }
    return text;
}

void addClipped(const PointShading& s, int shader, const Rgb8& stored, Notes& notes) {
    std::string clipped;
    std::vector<std::string> undefined, high, low;
    for (int c = 0; c < 3; ++c) {
        const float v = s.colour.*kChannels[c];
        // This test comes first because a value that is not a number fails both comparisons below
        // and would pass for one in range. Infinities do compare, and go on to the clipped branch.
        if (std::isnan(v)) {
            undefined.emplace_back(kChannelNames[c]);
        } else if (v > 1.0f || v < 0.0f) {
            clipped += (clipped.empty() ? "" : "; ") + clippedChannel(s, shader, c, stored);
            (v > 1.0f ? high : low).emplace_back(kChannelNames[c]);
        }
    }
    if (!clipped.empty()) {
        // The word "clipped" appears once in the phrase. One channel high and another low read "X
        // clipped to 255, Y to 0", while a low one alone reads "Y clipped to 0".
        const std::string phrase =
            (high.empty() ? "" : joined(high) + " clipped to 255") +
            (high.empty() || low.empty() ? "" : ", ") +
            (low.empty() ? "" : joined(low) + (high.empty() ? " clipped to 0" : " to 0"));
        add(notes, kClippedWeight, "clipped", "clipped, " + clipped, phrase);
    }
    if (!undefined.empty()) {
        add(notes, kNotANumberWeight, "not-a-number",
            joined(undefined) +
                " not a number (infinite terms that cancel), handed to OpenGL and stored as 0",
            joined(undefined) + " not a number, stored as 0");
    }
}

// Leaves w out on purpose: towardsLight sets it to 1, so a test of all four would never find its
// vector zero.
bool isZero(const Vec4& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Lp - P as the shader forms it, in single precision.
Vec4 towardsLight(const PointShading& s, const Lighting& l) {
    const Vec4& P = s.position;
    const Vec4& Lp = l.lightPosition;
    return {Lp.x - P.x, Lp.y - P.y, Lp.z - P.z, 1.0f};
}

// L = (0, 0, 0): the light on the point, or too far for its squared length to be a float.
void addNoDirection(const PointShading& s, int shader, const Lighting& l, Notes& notes) {
    if (!computes(shader, Quantity::kL) || !isZero(s.values.L)) {
        return;
    }
    const std::string andD = computes(shader, Quantity::kD) ? " and d = 0" : "";
    // A zero L has two causes here, and the difference before normalising tells them apart:
    // exactly zero means the two points coincide. For the other, a light 2e19 away along one axis
    // has a squared length of 4e38, past the float limit of about 3.4e38.
    const Vec4 toLight = towardsLight(s, l);
    if (isZero(toLight)) {
        add(notes, kNoDirectionWeight, "light-at-point",
            "the light sits on the point, Lp - P = (0, 0, 0): L stays (0, 0, 0)" + andD,
            "the light sits on the point, so L = 0" + andD);
        return;
    }
    add(notes, kNoDirectionWeight, "light-too-far",
        "no direction to the light: Lp - P = " + vectorText(toLight) +
            " is so long that its squared length overflows a float, so normalising it gives "
            "L = (0, 0, 0)" +
            andD,
        "the light too far away for a float, so L = 0" + andD);
}

// How the diffuse term, scaled by a factor below 0, goes into the colour: as the verdict
// says it, or in full.
std::string diffuseEffect(const PointShading& s, const Lighting& l, bool forVerdict) {
    // The sign is read from the term itself and not deduced from the factor, because a negative Il
    // turns it round: a factor of -0.5 darkens with Il = 2 but brightens with Il = -2.
    const ColourTerm* diffuse = termOf(s, ColourTermKind::kDiffuse);
    const int sign = diffuse != nullptr ? signOf(diffuse->value) : 0;
    if (sign < 0) {
        return forVerdict ? ", so darker" : ", so the diffuse term darkens the colour";
    }
    if (sign > 0) {
        return forVerdict ? ", but Il < 0 brightens it"
                          : ", but with Il = " + numberText(l.lightIntensity) +
                                " < 0 the diffuse term brightens the colour";
    }
    if (l.lightIntensity == 0.0f) {
        return forVerdict ? ", but Il = 0: no diffuse term"
                          : ", but with Il = 0 the diffuse term is zero";
    }
    // Reached where Il is not zero and the term still has no channel above or below zero, or where
    // there is no diffuse term.
    return ", but the diffuse term is zero";
}

void addTurnedAway(const PointShading& s, int shader, const Lighting& l, Notes& notes) {
    // The factor is the quantity this shader scales its diffuse term by: the triangle's mean for
    // Flat, otherwise worded as d. A shader without one cannot be turned away in this sense and
    // gets no note.
    const std::optional<Quantity> factor = shaderUse(shader).diffuseFactor;
    if (!factor) {
        return;
    }
    const float d = quantityValue(s, *factor)[0];
    // Written as a negation so that a factor that is not a number also leaves without a note.
    // Zero, light that just grazes the surface, is not turned away either.
    if (!(d < 0.0f)) {
        return;
    }
    if (*factor == Quantity::kMean) {
        add(notes, kTurnedAwayWeight, "turned-away",
            "turned away from the light, Flat's mean t = " + numberText(d) +
                " < 0: the light lies behind the triangle on average" + diffuseEffect(s, l, false),
            "turned away from the light (t = " + brief(d) + ")" + diffuseEffect(s, l, true));
        return;
    }
    add(notes, kTurnedAwayWeight, "turned-away",
        "turned away from the light, d = N · L = " + numberText(d) +
            " < 0: the light is behind the surface here" + diffuseEffect(s, l, false),
        "turned away from the light (d = " + brief(d) + ")" + diffuseEffect(s, l, true));
}

// A highlight where d < 0: nothing is clamped, so the specular term does not depend on d.
void addHighlightTurnedAway(const PointShading& s, int shader, const Lighting& l, Notes& notes) {
    const ShaderValues& v = s.values;
    const ColourTerm* specular = termOf(s, ColourTermKind::kSpecular);
    // All of these must hold, and whether the shader computes p is asked before v.p is used. The
    // negated comparisons also send away a d or p that is not a number.
    if (!computes(shader, Quantity::kP) || specular == nullptr || !(v.d < 0.0f) || !(v.p > 0.0f)) {
        return;
    }
    const std::string p = numberText(v.p);
    const float size = largestSize(specular->value);
    // Il = 0 is tested before the size: the term is then zero and would otherwise be put down as
    // merely too faint.
    if (l.lightIntensity == 0.0f) {
        // Five below the full highlight gives 65, which still ranks above a clipped channel at 60.
        add(notes, kHighlightWeight - 5, "faint-highlight",
            "a highlight that cannot show, d < 0 and p = " + p +
                " > 0, but with Il = 0 the specular term is zero",
            "no highlight shows: Il = 0");
    } else if (!(size >= kHalfStep)) {
        // The limit is about 0.00196, so a largest channel of 0.0015 is faint and one of 0.003
        // shows. The size is absolute, so a term that takes colour away is measured alike, and its
        // sign is looked at only afterwards.
        add(notes, kHighlightWeight - 5, "faint-highlight",
            "a highlight too faint to show, d < 0 and p = " + p +
                " > 0, but the specular term, at most " + numberText(size) +
                " in a channel, is below half a step of a stored byte (1/510): too small to "
                "change a byte",
            "a highlight too faint to show (p = " + brief(v.p) + ")");
    } else if (signOf(specular->value) > 0) {
        add(notes, kHighlightWeight, "highlight-turned-away",
            "a highlight though turned from the light, d < 0 but p = " + p +
                " > 0: nothing is clamped, so the specular term still adds",
            "a highlight though turned away (p = " + brief(v.p) + ")");
    } else {
        add(notes, kHighlightWeight, "highlight-turned-away",
            "a highlight though turned from the light, d < 0 but p = " + p +
                " > 0: nothing is clamped, and with Il = " + numberText(l.lightIntensity) +
                " < 0 the specular term takes colour away",
            "a highlight though turned away (p = " + brief(v.p) + "), darkening with Il < 0");
    }
}

void addNoHighlight(const PointShading& s, int shader, Notes& notes) {
    const ShaderValues& v = s.values;
    // Only a positive s returns here. Zero, negative and not-a-number all go on, and the branches
    // below tell them apart.
    if (!computes(shader, Quantity::kS) || v.s > 0.0f) {
        return;
    }
    // A zero R is looked for before s is judged: s is then 0 too, and the last branch would
    // wrongly blame the direction of the eye.
    if (isZero(v.R)) {
        add(notes, kNoHighlightWeight, "no-highlight",
            "no highlight, R = (0, 0, 0): with no direction to the light there is nothing to "
            "reflect, so s = 0 and p = 0",
            "no highlight: nothing to reflect");
    } else if (std::isnan(v.s)) {
        add(notes, kNoHighlightWeight, "no-highlight",
            "no highlight, s = R · V is not a number, so p = 0", "no highlight (s not a number)");
    } else {
        add(notes, kNoHighlightWeight, "no-highlight",
            "no highlight, s = R · V = " + numberText(v.s) +
                " is not above 0: the light is reflected away from the eye, so p = 0",
            "no highlight (s = " + brief(v.s) + " <= 0)");
    }
}

void addExtrapolated(const PointWrite& w, int shader, Notes& notes) {
    const double u = w.shading.u;
    // Both ends belong to the span, so u = 0 and u = 1 get no note, while -0.01 and 1.01 do.
    if (!(u < 0.0 || u > 1.0)) {
        return;
    }
    std::string text = "extrapolated, u = " + numberText(u) + (u < 0.0 ? " < 0" : " > 1") +
                       ": column " + std::to_string(w.column) + " lies beyond the span's " +
                       (u < 0.0 ? "long-edge" : "short-edge") + " end, so the blend runs past it";
    const ShaderUse& use = shaderUse(shader);
    // The addition tells the reader how little the overrun touches this colour: a shader that does
    // not use P takes at most N from the blend.
    if (!use.position) {
        text += std::string(" (") + kShaderNames[shader] +
                (use.normal ? " uses N only)" : " uses neither P nor N)");
    }
    add(notes, kExtrapolatedWeight, "extrapolated", text,
        "extrapolated past the span's end (u = " + brief(u) + ")");
}

// How much of the colour each term is, by the sizes of its three channels: "most" is more
// than half. A term below 0 takes colour away, however large.
void addShare(const PointShading& s, Notes& notes) {
    if (s.colourTerms.empty()) {
        return;
    }
    std::vector<double> sizes;
    double total = 0.0, largest = 0.0;
    for (const ColourTerm& t : s.colourTerms) {
        // Each channel is widened before the sum, so large finite floats cannot overflow it. A
        // total that is not finite therefore means that some term already held an infinity or a
        // value that is not a number.
        const double size = std::fabs(double{t.value.r}) + std::fabs(double{t.value.g}) +
                            std::fabs(double{t.value.b});
        sizes.push_back(size);
        total += size;
        largest = std::max(largest, size);
    }
    if (!std::isfinite(total)) {
        return;  // clipped, or not a number, says what happened
    }
    // This stands before the division by total, which would be 0 / 0. It also stands before the
    // test for a single term, so that a lone ambient term of zero is still reported as dark.
    if (total == 0.0) {
        add(notes, kDarkWeight, "dark",
            "dark: every term of the colour is zero here, so every channel is 0",
            "every term zero, so black");
        return;
    }
    if (sizes.size() == 1) {
        return;  // a term alone is the whole colour: the shader's own note says so
    }
    std::vector<std::string> names;
    bool takesAway = false;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Exact equality is right here, as largest is a copy of one of these sizes. Terms that tie
        // are all named.
        if (sizes[i] == largest) {
            names.push_back(colourTermName(s.colourTerms[i].kind));
            takesAway = takesAway || signOf(s.colourTerms[i].value) < 0;
        }
    }
    // Sizes 3, 1 and 1 give 0.6, so the first term is dominant at 60 %. Sizes 2, 1 and 1 give
    // exactly 0.5, which is not more than half and falls to the largest-term note.
    const double share = largest / total;
    long percent = std::lround(100.0 * share);
    const std::string what =
        names.size() == 1 ? "the " + names[0] + " term" : "the " + joined(names) + " terms";
    const std::string away =
        takesAway ? (names.size() == 1 ? ", which takes colour away," : ", which take colour away,")
                  : "";
    // Two terms cannot both hold more than half, so there is one name here and names[0] is enough
    // for the phrase.
    if (share > 0.5) {
        // A share of 0.503 rounds to 50, which would contradict "most of the colour", hence the
        // other wording.
        const std::string shown = percent == 50 ? "just over 50" : std::to_string(percent);
        add(notes, kShareWeight, "dominant",
            what + away + " makes up most of the colour, " + shown +
                " % of its terms' channels by size",
            (takesAway ? "mostly the " + names[0] + " term, taking colour away"
                       : "mostly the " + names[0] + " term") +
                " (" + shown + " %)");
        return;
    }
    add(notes, kShareWeight, "largest-term",
        what + away + (names.size() == 1 ? " is the largest" : " are the largest, equal,") +
            " of the colour's terms, " + std::to_string(percent) + " %" +
            (names.size() == 1 ? "" : " each") + " of their channels by size",
        what + (names.size() == 1 ? " the largest (" : " the largest (") + std::to_string(percent) +
            " %)");
}

void addCharacter(const PixelWrite& w, int shader, Notes& notes) {
    // These notes follow from the shader alone and not from the numbers, so they weigh least. They
    // give a plain write something to say when no other check speaks. A shader without a case adds
    // nothing and relies on those other checks.
    switch (shader) {
        case kPlainShader:
            add(notes, kCharacterWeight, "ambient-only",
                "Plain gives the ambient term alone, Ia × ambient: the same at every pixel, "
                "whatever the light",
                "Plain: the ambient term alone");
            break;
        case kFlatShader:
            add(notes, kCharacterWeight, "one-colour",
                "Flat gives all of triangle " + std::to_string(w.triangle) +
                    " one colour, from its three vertices",
                "Flat: one colour for the triangle");
            break;
        case kGouraudShader:
            add(notes, kCharacterWeight, "per-pixel-diffuse",
                "Gouraud here works per pixel: the diffuse and ambient terms at this pixel's own "
                "P and N, with no specular term",
                "Gouraud: diffuse per pixel, no specular");
            break;
        case kNormalMapShader:
            add(notes, kCharacterWeight, "normal-as-colour",
                "the colour is the normal N itself: x, y, z as red, green, blue",
                "the colour is N itself");
            break;
        case kLightDirectionShader:
            add(notes, kCharacterWeight, "light-as-colour",
                "the colour is the light vector L itself: x, y, z as red, green, blue",
                "the colour is L itself");
            break;
        default:
            break;
    }
}

// What an outline's green is drawn over: the background, or the write before it.
std::string underOutline(const PixelHistory& h, size_t write) {
    if (write == 0) {
        return "the background";
    }
    // Only the write just before matters, since it has covered what came earlier. It can belong to
    // the same triangle, where two lines of its outline meet in this pixel.
    const PixelWrite& before = h.writes[write - 1];
    return (before.kind == WriteKind::kPoint ? "the fill of triangle "
                                             : "the outline of triangle ") +
           std::to_string(before.triangle);
}

}  // namespace

// The index counts from 0 and must be below h.writes.size(): it is used unchecked, so a history
// without writes must not come here.
std::vector<WriteNote> writeNotes(const PixelHistory& h, size_t write) {
    Notes notes;
    const PixelWrite& w = h.writes[write];
    // The text counts writes from 1: of three writes, the first two are both covered by write 3. A
    // covered write still gets all its other notes below.
    if (write + 1 < h.writes.size()) {
        const PixelWrite& last = h.writes.back();
        add(notes, kCoveredWeight, "covered",
            "covered, write " + std::to_string(h.writes.size()) + " (" + writeName(last) +
                ") is what the pixel keeps: with no depth test, what is drawn later wins",
            "covered by write " + std::to_string(h.writes.size()) + ", drawn later");
    }
    if (w.kind == WriteKind::kOutline) {
        add(notes, kOutlineWeight, "outline",
            "the outline of triangle " + std::to_string(w.triangle) +
                " is drawn in plain green over " + underOutline(h, write),
            "plain green over " + underOutline(h, write));
    } else {
        const PointShading& s = w.point.shading;
        addClipped(s, h.shader, w.stored, notes);
        addNoDirection(s, h.shader, h.lighting, notes);
        addTurnedAway(s, h.shader, h.lighting, notes);
        addHighlightTurnedAway(s, h.shader, h.lighting, notes);
        addNoHighlight(s, h.shader, notes);
        addExtrapolated(w.point, h.shader, notes);
        addShare(s, notes);
        addCharacter(w, h.shader, notes);
    }
    // Until here the notes stand in the order of the checks; now the weight decides. Were two
    // weights ever equal, the order of the checks would stand.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Weighed& a, const Weighed& b) { return a.weight > b.weight; });
    std::vector<WriteNote> sorted;
    for (Weighed& n : notes) {
        sorted.push_back(std::move(n.note));
    }
    return sorted;
}

std::string pixelVerdict(const PixelHistory& h) {
    // Must return before the index below is formed: with no writes, size() - 1 would wrap round to
    // a huge number.
    if (h.writes.empty()) {
        return "Nothing is drawn here: the pixel keeps the background.";
    }
    const size_t last = h.writes.size() - 1;
    std::string text = h.writes.size() == 1 ? "One write, " + writeName(h.writes[last])
                                            : "Write " + std::to_string(last + 1) + " of " +
                                                  std::to_string(h.writes.size()) + ", " +
                                                  writeName(h.writes[last]) + ", stays";
    // Both separators are two characters long, which the length test below counts on.
    const char* separator = ": ";
    for (const WriteNote& n : writeNotes(h, last)) {
        // The 2 is the separator and the 1 the closing full stop: a text of 150 characters has
        // room for a phrase of up to 47.
        if (text.size() + 2 + n.brief.size() + 1 > kVerdictLength) {
            // Stops at the first phrase that does not fit, without trying shorter ones after it,
            // so a lighter note never appears while a weightier one is missing.
            break;
        }
        text.append(separator).append(n.brief);
        separator = "; ";
    }
    return text + ".";
}
