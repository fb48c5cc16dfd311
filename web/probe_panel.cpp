/*
 * Builds the panel's account of a pixel as one JSON object in a string. The history and its text
 * go in each time; the costlier details and the compared colours are appended only when asked for.
 * Nothing is kept between calls, so the caller decides when an account is needed.
 */
#include "web/probe_panel.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "probe/colour_text.h"
#include "probe/history_json.h"
#include "probe/history_text.h"
#include "probe/pixel_notes.h"
#include "probe/shader_comparison.h"
#include "probe/vector_diagram.h"
#include "render/shader_quantities.h"
#include "render/stored_colour.h"
#include "scene/shader_kind.h"

namespace {

using Json = nlohmann::ordered_json;

Json bytes(const Rgb8& c) {
    return Json::array({c.r, c.g, c.b});
}

Json shadersJson(const PixelHistory& h) {
    std::vector<int32_t> all;
    for (int32_t s = 0; s < kShaderCount; ++s) {
        all.push_back(s);
    }
    // Made an array at the start, since a default Json is null: with no rows it still prints as
    // [].
    Json rows = Json::array();
    for (const PixelHistory& under : historiesUnderShaders({h.pixel}, all)) {
        const ShaderRow r = shaderRow(under);
        Json codes = Json::array();
        for (const char* code : r.codes) {
            codes.push_back(code);
        }
        // A braced list whose items are all pairs led by a string becomes an object, so this adds
        // one object per shader, its keys in the order written.
        rows.push_back({{"shader", kShaderNames[r.shader]},
                        {"current", r.shader == h.shader},
                        {"stored", bytes(r.stored)},
                        {"colour", shaderRowColour(r)},
                        {"codes", codes}});
    }
    return rows;
}

// Each point's terms and colour, each as its values and the bytes a buffer would keep.
Json termsJson(const PixelHistory& h) {
    Json terms = Json::array();
    for (size_t i = 0; i < h.writes.size(); ++i) {
        const PixelWrite& w = h.writes[i];
        // Outline writes give no terms, yet the index runs on, so "write" matches the history's
        // count: an outline first and a point second give terms under 2.
        if (w.kind != WriteKind::kPoint) {
            continue;
        }
        const PointShading& s = w.point.shading;
        for (const ColourTerm& t : s.colourTerms) {
            terms.push_back({{"write", i + 1},
                             {"name", std::string(colourTermName(t.kind)) + " term"},
                             {"stored", bytes(colourToRgb8(t.value.r, t.value.g, t.value.b))},
                             {"values", colourText(t.value)}});
        }
        terms.push_back({{"write", i + 1},
                         {"name", "colour"},
                         {"stored", bytes(w.stored)},
                         {"values", colourText(s.colour)}});
    }
    return terms;
}

}  // namespace

// Every optional part begins with its own comma and the closing brace comes last, so any mix of
// parts stays valid JSON. A part left out has no key at all, rather than a null.
std::string probeAccount(const PixelHistory& h, bool details,
                         const std::optional<std::array<Rgb8, 2>>& compared) {
    // The history's JSON keeps its own digits: it goes in as the tool prints it.
    std::string account =
        "{\"history\":" + historyJson(h) + ",\"text\":" + Json(historyText(h)).dump();
    if (details) {
        // The pieces are dumped one by one and joined as text; wrapping the SVG in Json first
        // quotes it and escapes its quotes and line breaks.
        account += ",\"shaders\":" + shadersJson(h).dump() +
                   ",\"svg\":" + Json(vectorDiagramSvg(h)).dump() +
                   ",\"terms\":" + termsJson(h).dump();
    }
    if (compared) {
        // The pair's order matters: the first colour is theirs, the second the diagnosed one.
        account +=
            ",\"compared\":" +
            Json{{"theirs", bytes((*compared)[0])}, {"diagnosed", bytes((*compared)[1])}}.dump();
    }
    return account + "}";
}
