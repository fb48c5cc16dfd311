#include "probe/pixel_notes.h"

#include <cmath>

#include "overlay/number_text.h"
#include "probe/colour_text.h"
#include "render/shader_kind.h"
#include "render/shader_quantities.h"

namespace {

std::string writeName(const PixelWrite& w) {
    return (w.kind == WriteKind::kPoint ? "a point of triangle " : "the outline of triangle ") +
           std::to_string(w.triangle);
}

// The term of the colour's sum that is largest in size in one channel, or null for the
// two maps, whose colour is a vector itself.
const ColourTerm* largestTerm(const PointShading& s, int channel) {
    const ColourTerm* largest = nullptr;
    for (const ColourTerm& t : s.colourTerms) {
        if (largest == nullptr || std::fabs(t.value.*kChannels[channel]) >
                                      std::fabs(largest->value.*kChannels[channel])) {
            largest = &t;
        }
    }
    return largest;
}

std::string clippedChannel(const PointShading& s, int shader, int c, const Rgb8& stored) {
    const float v = s.colour.*kChannels[c];
    std::string text = std::string(kChannelNames[c]) + " " + numberText(v) +
                       (v > 1.0f ? " > 1" : " < 0") + " is stored as " +
                       std::to_string(storedChannel(stored, c));
    if (const ColourTerm* t = largestTerm(s, c)) {
        text += " (its largest term " + std::string(colourTermName(t->kind)) + ", " +
                numberText(t->value.*kChannels[c]) + ")";
    } else {
        const char* axes[3] = {"x", "y", "z"};
        text += std::string(" (") + quantityName(*shaderUse(shader).colourQuantity).name + "'s " +
                axes[c] + ")";
    }
    return text;
}

void addClipped(const PointShading& s, int shader, const Rgb8& stored,
                std::vector<WriteNote>& notes) {
    std::string clipped, undefined;
    for (int c = 0; c < 3; ++c) {
        const float v = s.colour.*kChannels[c];
        if (std::isnan(v)) {
            undefined += std::string(undefined.empty() ? "" : " and ") + kChannelNames[c];
        } else if (v > 1.0f || v < 0.0f) {
            clipped += (clipped.empty() ? "" : "; ") + clippedChannel(s, shader, c, stored);
        }
    }
    if (!clipped.empty()) {
        notes.push_back({"clipped", "clipped, " + clipped});
    }
    if (!undefined.empty()) {
        notes.push_back({"not-a-number", undefined + " not a number (infinite terms that cancel), "
                                                     "handed to OpenGL and stored as 0"});
    }
}

bool isZero(const Vec4& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

void addLighting(const PointShading& s, int shader, std::vector<WriteNote>& notes) {
    const ShaderValues& v = s.values;
    if (shader == kFlatShader) {
        if (v.mean < 0.0f) {
            notes.push_back({"turned-away",
                             "turned away from the light, Flat's mean t = " + numberText(v.mean) +
                                 " < 0: the light lies behind the triangle on "
                                 "average, so the diffuse term darkens the colour"});
        }
        return;
    }
    const bool hasD = computes(shader, Quantity::kD);
    if (hasD && v.d < 0.0f) {
        notes.push_back(
            {"turned-away", "turned away from the light, d = N · L = " + numberText(v.d) +
                                " < 0: the light is behind the surface here, so "
                                "the diffuse term darkens the colour"});
        if (computes(shader, Quantity::kP) && v.p > 0.0f) {
            notes.push_back(
                {"highlight-turned-away",
                 "a highlight though turned from the light, d < 0 but p = " + numberText(v.p) +
                     " > 0: nothing is clamped, so the specular term still adds"});
        }
    }
    if (computes(shader, Quantity::kS) && !(v.s > 0.0f)) {
        notes.push_back({"no-highlight", "no highlight, s = R · V = " + numberText(v.s) +
                                             " is not above 0: the light is reflected away "
                                             "from the eye, so p = 0"});
    }
    if (computes(shader, Quantity::kL) && isZero(v.L)) {
        notes.push_back({"light-at-point",
                         "the light sits on the point, Lp - P = (0, 0, 0): L stays (0, 0, 0)" +
                             std::string(hasD ? " and d = 0" : "")});
    }
}

void addExtrapolated(const PointWrite& w, int shader, std::vector<WriteNote>& notes) {
    const double u = w.shading.u;
    if (!(u < 0.0 || u > 1.0)) {
        return;
    }
    std::string text = "extrapolated, u = " + numberText(u) + (u < 0.0 ? " < 0" : " > 1") +
                       ": column " + std::to_string(w.column) + " lies beyond the span's " +
                       (u < 0.0 ? "long-edge" : "short-edge") + " end, so the blend runs past it";
    const ShaderUse& use = shaderUse(shader);
    if (!use.position) {
        text += std::string(" (") + kShaderNames[shader] +
                (use.normal ? " uses N only)" : " uses neither P nor N)");
    }
    notes.push_back({"extrapolated", text});
}

// The term that makes up most of the colour, by the sizes of its three channels.
void addDominant(const PointShading& s, std::vector<WriteNote>& notes) {
    double total = 0.0, largest = -1.0;
    const ColourTerm* dominant = nullptr;
    for (const ColourTerm& t : s.colourTerms) {
        const double size = std::fabs(double{t.value.r}) + std::fabs(double{t.value.g}) +
                            std::fabs(double{t.value.b});
        total += size;
        if (size > largest) {
            largest = size;
            dominant = &t;
        }
    }
    if (dominant == nullptr || !(total > 0.0) || !std::isfinite(total)) {
        return;
    }
    const long percent = std::lround(100.0 * largest / total);
    notes.push_back({"dominant", "the " + std::string(colourTermName(dominant->kind)) +
                                     " term makes up most of the colour, " +
                                     std::to_string(percent) +
                                     " % of its terms' channels by size"});
}

void addCharacter(const PixelWrite& w, int shader, std::vector<WriteNote>& notes) {
    switch (shader) {
        case kPlainShader:
            notes.push_back({"ambient-only",
                             "Plain gives the ambient term alone, Ia × ambient: the same at "
                             "every pixel, whatever the light"});
            break;
        case kFlatShader:
            notes.push_back({"one-colour", "Flat gives all of triangle " +
                                               std::to_string(w.triangle) +
                                               " one colour, from its three vertices"});
            addDominant(w.point.shading, notes);
            break;
        case kNormalMapShader:
            notes.push_back({"normal-as-colour",
                             "the colour is the normal N itself: x, y, z as red, green, blue"});
            break;
        case kLightDirectionShader:
            notes.push_back(
                {"light-as-colour",
                 "the colour is the light vector L itself: x, y, z as red, green, blue"});
            break;
        default:
            addDominant(w.point.shading, notes);
            break;
    }
}

}  // namespace

std::vector<WriteNote> writeNotes(const PixelHistory& h, size_t write) {
    std::vector<WriteNote> notes;
    const PixelWrite& w = h.writes[write];
    if (write + 1 < h.writes.size()) {
        const PixelWrite& last = h.writes.back();
        notes.push_back({"covered", "covered, write " + std::to_string(h.writes.size()) + " (" +
                                        writeName(last) + ") is what the pixel keeps"});
    }
    if (w.kind == WriteKind::kOutline) {
        notes.push_back({"outline", "the outline of triangle " + std::to_string(w.triangle) +
                                        " is drawn over the fill in plain green"});
        return notes;
    }
    const PointShading& s = w.point.shading;
    addClipped(s, h.shader, w.stored, notes);
    addLighting(s, h.shader, notes);
    addExtrapolated(w.point, h.shader, notes);
    addCharacter(w, h.shader, notes);
    return notes;
}

std::string pixelVerdict(const PixelHistory& h) {
    if (h.writes.empty()) {
        return "Nothing is drawn here: the pixel keeps the background.";
    }
    const size_t last = h.writes.size() - 1;
    std::string text = h.writes.size() == 1 ? "One write, " + writeName(h.writes[last])
                                            : "Write " + std::to_string(last + 1) + " of " +
                                                  std::to_string(h.writes.size()) + ", " +
                                                  writeName(h.writes[last]) + ", stays";
    const char* separator = ": ";
    for (const WriteNote& n : writeNotes(h, last)) {
        text.append(separator).append(n.text);
        separator = "; ";
    }
    return text + ".";
}
