/*
 * Turns the frame as the global camera and settings stand into reference numbers, as JSON or CSV
 * text, for a small set of instructive pixels. The frame's writes are walked once to choose the
 * pixels and give each a reason, then the full history of each chosen pixel is fetched. The chosen
 * pixels and their histories run parallel by index, and both writers depend on that. Triangle data
 * is recomputed from the camera while the text is built, so the global state must not change
 * between choosing and writing.
 */
#include "compare/test_vectors.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "app/share_link.h"
#include "compare/variant_frame.h"
#include "overlay/number_text.h"
#include "probe/history_json.h"
#include "render/screen_offset.h"
#include "render/shader_quantities.h"
#include "scene/camera.h"
#include "scene/settings.h"
#include "scene/window_geometry.h"

namespace {

// The pixel is in window coordinates, and its row is flipped only on output. The reason is copied
// into the text as it stands.
struct TellingPixel {
    WindowPixel pixel;
    std::string why;
};

// Reads r, g and b as three adjacent floats, so they must stay next to each other in that order.
// Exactly 0 and exactly 1 do not count as clipped.
bool clipped(const Colour& c) {
    return std::any_of(&c.r, &c.r + 3, [](float v) { return v < 0.0f || v > 1.0f; });
}

// The telling pixels in the order the header gives, each once, then every k-th pixel that
// a point stays at, until there are n.
std::vector<TellingPixel> tellingPixels(const FrameWrites& f, size_t n) {
    std::vector<TellingPixel> found;
    // A null point is ignored, so a search that finds nothing can be passed straight in. A pixel
    // already chosen keeps its first reason, which makes the order of the calls below matter.
    const auto add = [&](const WrittenPoint* p, std::string why) {
        if (p && std::none_of(found.begin(), found.end(), [&](const TellingPixel& t) {
                return t.pixel == WindowPixel{p->x, p->y};
            })) {
            found.push_back({{p->x, p->y}, std::move(why)});
        }
    };
    // Only a point that stays tells what the pixel shows.
    std::vector<const WrittenPoint*> kept;
    // Counts every point written at a pixel, overwritten ones too, while kept holds just the one
    // that stays. A count above 1 marks a doubly written edge.
    std::vector<int> writes(f.last.size());
    for (const WrittenPoint& p : f.points) {
        ++writes[pictureIndex(p.x, p.y)];
    }
    for (const int32_t last : f.last) {
        if (last >= 0) {
            kept.push_back(&f.points[static_cast<size_t>(last)]);
        }
    }
    // The first match of each search below depends on this order: lowest triangle, then lowest
    // row. Being stable, the sort leaves points of the same row in the order of f.last.
    std::stable_sort(kept.begin(), kept.end(), [](const WrittenPoint* a, const WrittenPoint* b) {
        return a->triangle != b->triangle ? a->triangle < b->triangle : a->row < b->row;
    });
    const auto first = [&](auto&& wanted) -> const WrittenPoint* {
        const auto it = std::find_if(kept.begin(), kept.end(), wanted);
        return it == kept.end() ? nullptr : *it;
    };
    if (computes(f.shader, Quantity::kP)) {
        const auto brightest = std::max_element(
            kept.begin(), kept.end(),
            [](const WrittenPoint* a, const WrittenPoint* b) { return a->p < b->p; });
        // The end check covers a frame with no kept points. A greatest p of zero means no
        // highlight shows, so no pixel is named its centre.
        if (brightest != kept.end() && (*brightest)->p > 0.0f) {
            add(*brightest, "the highlight's centre");
        }
    }
    // A triangle that keeps no pixel, say one wholly overdrawn, adds nothing.
    for (int t = 0; t < kTriangleCount; ++t) {
        add(first([&](const WrittenPoint* p) { return p->triangle == t; }),
            "the first row of triangle " + std::to_string(t));
    }
    add(first([&](const WrittenPoint* p) { return f.rows[p->row].reversed; }), "a reversed row");
    add(first([](const WrittenPoint* p) { return p->u < 0.0 || p->u > 1.0; }), "an extrapolated u");
    if (computes(f.shader, Quantity::kD) || computes(f.shader, Quantity::kMean)) {
        add(first([](const WrittenPoint* p) { return p->d < 0.0f; }),
            "a side turned from the light");
    }
    add(first([](const WrittenPoint* p) { return clipped(p->colour); }), "a clipped channel");
    add(first([&](const WrittenPoint* p) { return writes[pictureIndex(p->x, p->y)] > 1; }),
        "a doubly written edge");
    // Cuts from the back, so with n = 5 and eight found, the first five reasons win.
    found.resize(std::min(found.size(), n));
    if (found.size() < n && !kept.empty()) {
        // Spreads the missing pixels evenly, starting half a step in. With 1000 kept, 10 found and
        // n = 20, the step is 1000 / 11 = 90 and the indices run 45, 135, 225 and on. The minimum
        // of 1 keeps the loop moving when few points are kept. Pixels already chosen are skipped,
        // so fewer than n may come back.
        const size_t step = std::max<size_t>(1, kept.size() / (n - found.size() + 1));
        for (size_t i = step / 2; i < kept.size() && found.size() < n; i += step) {
            add(kept[i], "a pixel of the frame");
        }
    }
    return found;
}

FloatJson inputsJson(const PixelWrite& w) {
    const MeshTriangle m = meshTriangle(g_camera.viewProjection, w.triangle);
    FloatJson world = FloatJson::array(), normals = FloatJson::array(),
              projected = FloatJson::array();
    for (int k = 0; k < 3; ++k) {
        world.push_back(vectorJson(m.tri.positions[k]));
        normals.push_back(vectorJson(m.tri.normals[k]));
        projected.push_back(FloatJson::array({m.projected[k].x, m.projected[k].y}));
    }
    FloatJson j = {
        {"triangle", w.triangle},
        {"vertices", {{"positions", world}, {"normals", normals}, {"projected", projected}}}};
    j.update(spanJson(w.point));
    return j;
}

// Holds just the stages this shader uses, so the keys differ between shaders, whereas the CSV
// leaves cells empty instead.
FloatJson stagesJson(const PixelWrite& w, int32_t shader) {
    const PointShading& s = w.point.shading;
    const ShaderUse& use = shaderUse(shader);
    FloatJson j = FloatJson::object();
    if (use.position) {
        j["P"] = vectorJson(s.position);
    }
    if (use.normal) {
        j["N before normalising"] = vectorJson(s.blendedNormal);
        j["N"] = vectorJson(s.normal);
    }
    for (const Quantity q : use.quantities) {
        // N is already written above with the normal, beside its value before normalising.
        if (q != Quantity::kN) {
            j[quantityName(q).name] = valuesJson(quantityValue(s, q));
        }
    }
    for (const ColourTerm& t : s.colourTerms) {
        j[colourTermName(t.kind)] = colourJson(t.value);
    }
    j["colour"] = colourJson(s.colour);
    j["stored"] = storedJson(w.stored);
    return j;
}

std::string vectorsJson(const std::vector<TellingPixel>& telling,
                        const std::vector<PixelHistory>& histories) {
    FloatJson pixels = FloatJson::array();
    std::vector<double> us;
    for (size_t i = 0; i < telling.size(); ++i) {
        const PixelHistory& h = histories[i];
        FloatJson writes = FloatJson::array();
        for (const PixelWrite& w : h.writes) {
            if (w.kind == WriteKind::kPoint) {
                writes.push_back({{"inputs", inputsJson(w)}, {"stages", stagesJson(w, h.shader)}});
                // One u for each write listed, pushed in the same order, so that dumpWithUs gets
                // them in step with the document.
                us.push_back(w.point.shading.u);
            }
        }
        pixels.push_back({{"picture", {h.pixel.x, flippedRow(h.pixel.y)}},
                          {"window", {h.pixel.x, h.pixel.y}},
                          {"why", telling[i].why},
                          {"stored", storedJson(h.stored)},
                          {"writes", writes}});
    }
    const FloatJson j = {{"state", shareQuery(std::nullopt)},
                         {"shader", kShaderNames[g_settings.activeShader]},
                         {"material", g_materials[g_settings.materialIndex].name},
                         {"pixels", pixels}};
    return dumpWithUs(j, us) + "\n";
}

// CSV: a column for every value any shader has, empty where this one has none.
std::string csvHeader() {
    // The columns here and the cells in csvLine are built separately and must keep the same order
    // and number; a change to one needs the same change in the other.
    std::string h = "picture_x,picture_y,why,write,triangle";
    for (const char* what : {"position", "normal"}) {
        for (int k = 0; k < 3; ++k) {
            for (const char c : {'x', 'y', 'z'}) {
                h += ",vertex" + std::to_string(k) + "_" + what + "_" + c;
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        h += ",vertex" + std::to_string(k) + "_projected_x,vertex" + std::to_string(k) +
             "_projected_y";
    }
    h += ",row,y,xLong,xShort,left,right,reversed,column,t,u,P_x,P_y,P_z,N_before_x,N_before_y,"
         "N_before_z,N_x,N_y,N_z";
    for (const QuantityName& q : kQuantityNames) {
        if (std::string(q.name) == "N") {
            continue;
        }
        // The fixed columns already have a t, so the quantity of that name is headed mean to keep
        // the headings distinct.
        const std::string name = std::string(q.name) == "t" ? "mean" : q.name;
        h += q.vector ? "," + name + "_x," + name + "_y," + name + "_z" : "," + name;
    }
    for (const char* term : kColourTermNames) {
        h += std::string(",") + term + "_r," + term + "_g," + term + "_b";
    }
    return h + ",colour_r,colour_g,colour_b,stored_r,stored_g,stored_b\n";
}

// The comma is written even for an absent value, so later columns stay aligned: three absent
// floats give ",,,".
void cells(std::string& line, std::span<const float> v, bool present) {
    for (const float x : v) {
        line += ',';
        if (present) {
            line += shortestFloat(x);
        }
    }
}

// The write column is the index among all writes of the pixel, including kinds that get no line,
// so its numbers can have gaps.
std::string csvLine(const TellingPixel& t, const PixelHistory& h, size_t write) {
    const PixelWrite& w = h.writes[write];
    const MeshTriangle m = meshTriangle(g_camera.viewProjection, w.triangle);
    const PointShading& s = w.point.shading;
    const RowScan& r = w.point.scan;
    const ShaderUse& use = shaderUse(h.shader);
    std::string line = std::to_string(h.pixel.x) + "," + std::to_string(flippedRow(h.pixel.y)) +
                       ",\"" + t.why + "\"," + std::to_string(write) + "," +
                       std::to_string(w.triangle);
    for (const Vec4* v : {m.tri.positions, m.tri.normals}) {
        for (int k = 0; k < 3; ++k) {
            // Takes x, y and z of each Vec4 and leaves out w, matching the three headings per
            // vertex.
            cells(line, {&v[k].x, 3}, true);
        }
    }
    for (int k = 0; k < 3; ++k) {
        cells(line, {&m.projected[k].x, 2}, true);
    }
    line.append(",").append(std::to_string(r.row));
    cells(line, {&r.span.y, 1}, true);
    cells(line, {&r.xLong, 1}, true);
    cells(line, {&r.xShort, 1}, true);
    cells(line, {&r.span.left, 1}, true);
    cells(line, {&r.right, 1}, true);
    line += std::string(",") + (r.span.reversed ? "true" : "false") + "," +
            std::to_string(w.point.column);
    cells(line, {&s.t, 1}, true);
    line.append(",").append(numberText(s.u));
    cells(line, {&s.position.x, 3}, use.position);
    cells(line, {&s.blendedNormal.x, 3}, use.normal);
    cells(line, {&s.normal.x, 3}, use.normal);
    // Goes by enum value while the header goes by kQuantityNames, so the two must list the
    // quantities in the same order. The value is asked for even when the shader does not compute
    // it, since its length decides how many empty cells are written.
    for (int q = 0; q < kQuantityCount; ++q) {
        const Quantity quantity = static_cast<Quantity>(q);
        if (quantity != Quantity::kN) {
            cells(line, quantityValue(s, quantity), computes(h.shader, quantity));
        }
    }
    for (int k = 0; k < 3; ++k) {
        const auto term = std::find_if(
            s.colourTerms.begin(), s.colourTerms.end(),
            [&](const ColourTerm& c) { return c.kind == static_cast<ColourTermKind>(k); });
        const bool present = term != s.colourTerms.end();
        // For an absent term the colour merely lends a span of three floats; its values are not
        // printed, and three empty cells result.
        cells(line, {present ? &term->value.r : &s.colour.r, 3}, present);
    }
    cells(line, {&s.colour.r, 3}, true);
    return line + "," + std::to_string(w.stored.r) + "," + std::to_string(w.stored.g) + "," +
           std::to_string(w.stored.b) + "\n";
}

}  // namespace

std::string testVectors(size_t n, bool csv) {
    const std::vector<TellingPixel> telling = tellingPixels(walkFrameWrites(), n);
    std::vector<WindowPixel> pixels;
    for (const TellingPixel& t : telling) {
        pixels.push_back(t.pixel);
    }
    // The histories must come back in the order of the pixels passed, as index i is used for both
    // from here on.
    const std::vector<PixelHistory> histories = pixelHistories(pixels);
    if (!csv) {
        return vectorsJson(telling, histories);
    }
    std::string text = csvHeader();
    for (size_t i = 0; i < telling.size(); ++i) {
        for (size_t k = 0; k < histories[i].writes.size(); ++k) {
            if (histories[i].writes[k].kind == WriteKind::kPoint) {
                text += csvLine(telling[i], histories[i], k);
            }
        }
    }
    return text;
}
