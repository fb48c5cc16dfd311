/*
 * Writes a pixel's history as plain text in which a step shows its formula, the numbers put in and
 * the result. historyText gives the pixel, the settings and the stored colour, then each write
 * with its notes. A point goes on to pointText, which adds the span, the shader's quantities, the
 * colour terms and their sum; an outline ends with its heading. The shading results are read from
 * the PixelHistory and not worked out again here, so the formulas in the patterns must be kept in
 * step with the renderer by hand.
 */
#include "probe/history_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <span>

#include "overlay/number_text.h"
#include "probe/colour_text.h"
#include "probe/pixel_notes.h"
#include "render/screen_offset.h"
#include "render/shader_quantities.h"
#include "scene/mesh.h"
#include "scene/shader_kind.h"

namespace {

// The attribute lets GCC and Clang check a literal pattern against its arguments.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    va_list args, again;
    va_start(args, pattern);
    // The first vsnprintf only measures the text and uses up args, so the second pass needs a copy
    // of its own.
    va_copy(again, args);
    std::string text(static_cast<size_t>(std::vsnprintf(nullptr, 0, pattern, args)), '\0');
    va_end(args);
    // The size counts the terminator, which lands on the null that the string keeps after its last
    // character.
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// One line of the text.
template <typename... Args>
std::string line(const char* pattern, Args... args) {
    // The pattern is no literal here, so format's check does not reach the callers of line: they
    // must pass a std::string as c_str(). A temporary string lives until the caller's whole
    // expression ends, which is long enough.
    std::string text = format(pattern, args...);
    text.push_back('\n');
    return text;
}

std::string triple(const float (&v)[3]) {
    return valuesText(v);
}
std::string triple(const double (&v)[3]) {
    // valuesText takes floats, and narrowing a double to one would change the digits shown.
    std::string text = "(";
    text.append(numberText(v[0])).append(", ").append(numberText(v[1])).append(", ");
    return text.append(numberText(v[2])).append(")");
}
std::string triple(const Vec4& v) {
    return vectorText(v);
}
std::string triple(const Colour& c) {
    return colourText(c);
}

// Flat's mean of its d_i is a t of its own, apart from the span's percentage t.
std::string termName(Quantity q) {
    return q == Quantity::kMean ? "Flat's mean t" : quantityName(q).name;
}

std::string termValue(const PointShading& s, Quantity q) {
    return valuesText(quantityValue(s, q));
}

// "d_0 = N_0 · normalise(Lp - P_0) = (...) · normalise((...) - (...)) = 0.9, vertex 4".
std::string flatTermText(const PointShading& s, int k, int triangle, const Lighting& l) {
    // k, 0 to 2, picks both the quantity and the triangle's corner. v is that corner's row in
    // g_vertexNormals and g_vertices alike, so N_k and P_k belong to the same vertex.
    const Quantity q = vertexD(k);
    const int32_t v = meshVertex(triangle, k);
    return line("  %s = %s = %s · normalise(%s - %s) = %s, with N_%d and P_%d of vertex %d",
                quantityName(q).name, quantityName(q).formula, triple(g_vertexNormals[v]).c_str(),
                triple(l.lightPosition).c_str(), triple(g_vertices[v]).c_str(),
                termValue(s, q).c_str(), k, k, v);
}

// The quantity that scales the term, if any: the diffuse factor, or p.
std::optional<Quantity> factorOf(ColourTermKind kind, int32_t shader) {
    switch (kind) {
        case ColourTermKind::kDiffuse:
            return shaderUse(shader).diffuseFactor;
        case ColourTermKind::kSpecular:
            return Quantity::kP;
        case ColourTermKind::kAmbient:
            // Without a factor the ambient term takes the shorter Ia form in colourTermText.
            break;
    }
    return std::nullopt;
}

// "diffuse term = Il × (d × diffuse) = 0.7 × (0.98 × (...)) = (...)".
std::string colourTermText(const ColourTerm& term, const PointShading& s, int32_t shader,
                           const Lighting& l) {
    const char* name = colourTermName(term.kind);
    const std::string material = triple(scaledColour(*l.material, term.kind));
    const std::optional<Quantity> factor = factorOf(term.kind, shader);
    if (!factor) {
        return line("  %s term = Ia × %s = %s × %s = %s", name, name,
                    numberText(l.ambientIntensity).c_str(), material.c_str(),
                    triple(term.value).c_str());
    }
    return line("  %s term = Il × (%s × %s) = %s × (%s × %s) = %s", name, termName(*factor).c_str(),
                name, numberText(l.lightIntensity).c_str(), termValue(s, *factor).c_str(),
                material.c_str(), triple(term.value).c_str());
}

// The colour as the sum of its terms, channel by channel, and what the buffer keeps.
std::string colourText(const PointShading& s, int32_t shader, const Rgb8& stored) {
    if (s.colourTerms.empty()) {  // the two maps show their one vector
        // colourQuantity is read without a test: a shader that yields no colour terms must name
        // the quantity it shows.
        return line("  colour = %s = %s, stored as %s",
                    quantityName(*shaderUse(shader).colourQuantity).name, triple(s.colour).c_str(),
                    storedText(stored).c_str());
    }
    std::string names, text;
    for (const ColourTerm& t : s.colourTerms) {
        names.append(names.empty() ? "" : " + ").append(colourTermName(t.kind));
    }
    text = line("  colour = %s, per channel:", names.c_str());
    for (int c = 0; c < 3; ++c) {
        std::string sum;
        for (const ColourTerm& t : s.colourTerms) {
            sum.append(sum.empty() ? "" : " + ").append(numberText(t.value.*kChannels[c]));
        }
        // With a single term the sum is the term itself, so a total is added only from two terms
        // on, as in "0.1 + 0.5 = 0.6".
        if (s.colourTerms.size() > 1) {
            sum.append(" = ").append(numberText(s.colour.*kChannels[c]));
        }
        // The width of 5 is that of "green", so the numbers of the three channels start in one
        // column.
        text += line("    %-5s %s, stored as %d", kChannelNames[c], sum.c_str(),
                     storedChannel(stored, c));
    }
    return text;
}

// The row and the span in the rasteriser's centred units: window x = x + 512 and window
// y = y + 400, each truncated toward zero.
std::string spanText(const PointWrite& p, int triangle) {
    const RowScan& r = p.scan;
    const Span& span = r.span;
    const PointShading& s = p.shading;
    std::string text = line(
        "  row %u of triangle %d, scan line y = %s in centred units (window row trunc(%s + %d) = "
        "%d): the long edge crosses it at x = %s, the short edge at x = %s",
        r.row, triangle, numberText(span.y).c_str(), numberText(span.y).c_str(), kScreenOffsetY,
        windowY(span.y), numberText(r.xLong).c_str(), numberText(r.xShort).c_str());
    // An empty span is told apart first, as its last column would come out one below its first.
    // Otherwise firstColumn -3 with a count of 4 gives "columns -3 to 0", from -3 + 4 - 1.
    const std::string columns =
        span.count == 0 ? std::string("no column")
                        : format("columns %d to %d", span.firstColumn,
                                 span.firstColumn + static_cast<int32_t>(span.count) - 1);
    text += span.reversed
                ? line(
                      "  reversed, the short edge left of the long one: span from x = %s to "
                      "trunc(%s) = %s, %s",
                      numberText(span.left).c_str(), numberText(r.xLong).c_str(),
                      numberText(r.right).c_str(), columns.c_str())
                : line("  span from x = %s to x = %s, %s", numberText(span.left).c_str(),
                       numberText(r.right).c_str(), columns.c_str());
    // The share of the way from the left end to the right. With left 10, right 30 and column 15 it
    // is 5 / 20 × 100 = 25. u has to run from the long edge, which is the right end of a reversed
    // span, so there t is 100 - 25 = 75 and u is 0.75.
    const std::string percent =
        format("(%d - %s) / (%s - %s) × 100", p.column, numberText(span.left).c_str(),
               numberText(r.right).c_str(), numberText(span.left).c_str());
    text += line("  column x = %d (window column %d + %d = %d): t = %s%s = %s, u = t / 100 = %s",
                 p.column, p.column, kScreenOffsetX, p.column + kScreenOffsetX,
                 span.reversed ? "100 - " : "", percent.c_str(), numberText(s.t).c_str(),
                 numberText(s.u).c_str());
    // Both lines use the same u, but only N is normalised after the blend; P is the plain sum.
    text += line("  P = long end + u × (short end - long end) = %s + %s × %s = %s",
                 triple(span.longPosition).c_str(), numberText(s.u).c_str(),
                 triple(span.positionDelta).c_str(), triple(s.position).c_str());
    text +=
        line("  N = normalise(%s + %s × %s) = %s", triple(span.longNormal).c_str(),
             numberText(s.u).c_str(), triple(span.normalDelta).c_str(), triple(s.normal).c_str());
    return text;
}

// What the shader leaves of P and N.
std::string unusedText(int32_t shader) {
    const ShaderUse& use = shaderUse(shader);
    const std::string name = kShaderNames[shader];
    // Equal flags mean that the shader uses both, which needs no remark, or neither. In the second
    // case an empty quantity list tells a shader that works nothing out from one that works from
    // the vertices. Past this test exactly one flag is set, so use.position alone decides the
    // wording.
    if (use.position == use.normal) {
        return use.position ? ""
               : use.quantities.empty()
                   ? "  " + name + " uses neither P nor N (nor the light)\n"
                   : "  " + name + " uses neither P nor N: it works from the triangle's vertices\n";
    }
    return "  " + name + (use.position ? " uses P alone, not N\n" : " uses N alone, not P\n");
}

std::string pointText(const PixelWrite& w, const PixelHistory& h) {
    const PointShading& s = w.point.shading;
    std::string text = spanText(w.point, w.triangle) + unusedText(h.shader);
    for (const Quantity q : shaderUse(h.shader).quantities) {
        if (q == Quantity::kVertexD0 || q == Quantity::kVertexD1 || q == Quantity::kVertexD2) {
            // The difference gives the corner 0, 1 or 2, which holds only while the three kVertexD
            // values follow one another in the enum.
            text += flatTermText(s, static_cast<int>(q) - static_cast<int>(Quantity::kVertexD0),
                                 w.triangle, h.lighting);
        } else {
            text += line("  %s = %s = %s", termName(q).c_str(), quantityName(q).formula,
                         termValue(s, q).c_str());
        }
    }
    for (const ColourTerm& t : s.colourTerms) {
        text += colourTermText(t, s, h.shader, h.lighting);
    }
    text += colourText(s, h.shader, w.stored);
    const Colour& c = s.colour;
    // One channel that is infinite or not a number is enough for the extra line, which shows what
    // was plotted in place of the computed colour.
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b)) {
        text += line("  handed to OpenGL as %s", triple(s.plotted).c_str());
    }
    return text;
}

// The line's ends are window pixels; its vertices are named by their mesh-table rows.
std::string outlineHeading(const PixelWrite& w) {
    const OutlineWrite& o = w.outline;
    return format(
        "the outline of triangle %d, its line from vertex %d at window (%d, %d) to vertex %d at "
        "window (%d, %d): stored as %s",
        w.triangle, meshVertex(w.triangle, o.line), o.x0, o.y0,
        meshVertex(w.triangle, (o.line + 1) % 3), o.x1, o.y1, storedText(w.stored).c_str());
}

std::string settingsText(const PixelHistory& h) {
    const Lighting& l = h.lighting;
    // The material pointer must be set even for a pixel with no writes, since the settings are
    // printed before the writes are looked at.
    const Material& m = *l.material;
    return line("%s, %s: Lp = %s, eye = %s, Ia = %s, Il = %s", shaderNameOrNone(h.shader), m.name,
                triple(l.lightPosition).c_str(), triple(l.eye).c_str(),
                numberText(l.ambientIntensity).c_str(), numberText(l.lightIntensity).c_str()) +
           line("%s: ambient %s, diffuse %s, specular %s, shininess %s", m.name,
                triple(m.ambient).c_str(), triple(m.diffuse).c_str(), triple(m.specular).c_str(),
                numberText(m.shininess).c_str());
}

}  // namespace

std::string historyText(const PixelHistory& h) {
    const WindowPixel& p = h.pixel;
    // Both pixels share x and differ in the row alone, which flippedRow turns from the window's
    // count into the picture's.
    std::string text = line(
        "Picture pixel (%d, %d), window pixel (%d, %d): the picture counts from the top left, "
        "the window from the bottom left",
        p.x, flippedRow(p.y), p.x, p.y);
    text += settingsText(h);
    if (h.writes.empty()) {
        return text + line("Stored %s, the background: nothing is drawn here",
                           storedText(h.stored).c_str());
    }
    text += line("Stored %s after %zu write%s:", storedText(h.stored).c_str(), h.writes.size(),
                 h.writes.size() == 1 ? "" : "s");
    for (size_t i = 0; i < h.writes.size(); ++i) {
        const PixelWrite& w = h.writes[i];
        const bool point = w.kind == WriteKind::kPoint;
        // The text counts writes from 1, while writeNotes below takes the index from 0. Both
        // strings in the choice are temporaries that last until the whole statement ends, so their
        // c_str() stays valid during the call.
        text += line("Write %zu, %s", i + 1,
                     point ? format("a point of triangle %d", w.triangle).c_str()
                           : outlineHeading(w).c_str());
        for (const WriteNote& n : writeNotes(h, i)) {
            // The note goes in as an argument and not as the pattern, so a percent sign in it is
            // printed as it stands.
            text += line("Why: %s", n.text.c_str());
        }
        if (point) {
            text += pointText(w, h);
        }
    }
    return text;
}
