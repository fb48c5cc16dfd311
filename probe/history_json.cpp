/*
 * Builds a pixel's history as one JSON text. historyJson goes through the writes in order, gives
 * each its kind, triangle and notes, and merges in the fields from pointJson or outlineJson.
 * FloatJson holds floats, so the double u takes another way: spanJson leaves a null in its place,
 * historyJson collects the doubles in the same order, and dumpWithUs puts them into the finished
 * text.
 */
#include "probe/history_json.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "probe/pixel_notes.h"
#include "render/shader_quantities.h"
#include "scene/shader_kind.h"

namespace {

using Json = FloatJson;

constexpr std::string_view kUPlaceholder = "\"u\":null";

}  // namespace

std::string dumpWithUs(const FloatJson& j, const std::vector<double>& us) {
    std::string text = j.dump();
    size_t at = 0;
    for (const double u : us) {
        // dump() without arguments writes no blanks, so the placeholder matches as spelled; a
        // quote inside a string value gets a backslash and cannot match. The text must hold one
        // placeholder for each of us.
        at = text.find(kUPlaceholder, at);
        const std::string value = "\"u\":" + nlohmann::json(u).dump();
        text.replace(at, kUPlaceholder.size(), value);
        // The search goes on behind the new value: a u that is not finite is written as null again
        // and would otherwise be found twice.
        at += value.size();
    }
    return text;
}

Json valuesJson(std::span<const float> v) {
    // Any length but 1 is read as three floats.
    return v.size() == 1 ? Json(v[0]) : Json::array({v[0], v[1], v[2]});
}

Json vectorJson(const Vec4& v) {
    return Json::array({v.x, v.y, v.z});
}

Json colourJson(const Colour& c) {
    return Json::array({c.r, c.g, c.b});
}

Json storedJson(const Rgb8& c) {
    return Json::array({c.r, c.g, c.b});
}

Json spanJson(const PointWrite& p) {
    const RowScan& r = p.scan;
    return {{"row", r.row},
            {"y", r.span.y},
            {"xLong", r.xLong},
            {"xShort", r.xShort},
            {"left", r.span.left},
            {"right", r.right},
            {"reversed", r.span.reversed},
            {"column", p.column},
            {"t", p.shading.t},
            {"u", nullptr}};
}

namespace {

Json pointJson(const PointWrite& p, int32_t shader) {
    const PointShading& s = p.shading;
    Json j = spanJson(p);
    j["position"] = vectorJson(s.position);
    j["normal"] = vectorJson(s.normal);
    // ordered_map keeps its entries in a vector, so a key added to j can move this object: terms
    // is filled before the next key is set.
    Json& terms = j["terms"] = Json::object();
    for (const Quantity q : shaderUse(shader).quantities) {
        terms[quantityName(q).name] = valuesJson(quantityValue(s, q));
    }
    for (const ColourTerm& t : s.colourTerms) {
        j[colourTermName(t.kind)] = colourJson(t.value);
    }
    j["colour"] = colourJson(s.colour);
    j["plotted"] = colourJson(s.plotted);
    return j;
}

Json outlineJson(const OutlineWrite& o) {
    // A pair of numbers becomes an array; nlohmann makes an object only of pairs that start with a
    // string.
    return {{"line", o.line}, {"from", {o.x0, o.y0}}, {"to", {o.x1, o.y1}}};
}

Json notesJson(const PixelHistory& h, size_t write) {
    Json notes = Json::array();
    for (const WriteNote& n : writeNotes(h, write)) {
        notes.push_back({{"code", n.code}, {"text", n.text}});
    }
    return notes;
}

}  // namespace

std::string historyJson(const PixelHistory& h) {
    Json j = {{"picture", {h.pixel.x, flippedRow(h.pixel.y)}},
              {"window", {h.pixel.x, h.pixel.y}},
              {"shader", isShader(h.shader) ? Json(kShaderNames[h.shader]) : Json()},
              {"material", h.lighting.material->name},
              {"stored", storedJson(h.stored)},
              {"verdict", pixelVerdict(h)}};
    Json& writes = j["writes"] = Json::array();
    std::vector<double> us;
    for (size_t i = 0; i < h.writes.size(); ++i) {
        const PixelWrite& w = h.writes[i];
        if (w.kind == WriteKind::kPoint) {
            // One entry for each point write, matching the one null that spanJson leaves.
            us.push_back(w.point.shading.u);
        }
        Json write = {{"kind", w.kind == WriteKind::kPoint ? "point" : "outline"},
                      {"triangle", w.triangle},
                      {"notes", notesJson(h, i)}};
        write.update(w.kind == WriteKind::kPoint ? pointJson(w.point, h.shader)
                                                 : outlineJson(w.outline));
        write["stored"] = storedJson(w.stored);
        writes.push_back(std::move(write));
    }
    return dumpWithUs(j, us);
}
