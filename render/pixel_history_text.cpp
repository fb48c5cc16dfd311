/*
 * Writes a pixel's history out as text, from the values recorded in it rather than by shading
 * anything again. historyText prints the pixel and the settings, then takes the writes in order:
 * each gets a heading and its notes, and a point also gets pointText's lines, from its span to its
 * stored colour. The helpers return strings by value, and the c_str() pointers taken from them
 * stay valid until the whole statement that calls line or format is done.
 */
#include "render/pixel_history_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "render/pixel_notes.h"
#include "render/shader_kind.h"

namespace {

// GCC takes an attribute in this place on a declaration but not on a definition, hence the
// separate line. It has the compiler check the arguments against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    // vsnprintf stops at 511 characters and still ends the text with a null, so a longer text
    // loses its tail instead of overrunning the buffer.
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// One line of the text.
template <typename... Args>
std::string line(const char* pattern, Args... args) {
    std::string text = format(pattern, args...);
    // Added after formatting, so a text that was cut short still ends its line.
    text.push_back('\n');
    return text;
}

// Six significant digits, as the overlay shows its numbers.
std::string number(double v) {
    return format("%g", v);
}

std::string triple(float a, float b, float c) {
    return format("(%g, %g, %g)", a, b, c);
}
std::string triple(const float (&v)[3]) {
    return triple(v[0], v[1], v[2]);
}
std::string triple(const Vec4& v) {
    return triple(v.x, v.y, v.z);
}
std::string triple(const Colour& c) {
    return triple(c.r, c.g, c.b);
}
std::string bytes(const Rgb8& c) {
    return format("(%d, %d, %d)", c.r, c.g, c.b);
}

// A size other than 1 is printed as three numbers, so value must hold three then.
std::string termValue(const ShaderTerm& t) {
    return t.size == 1 ? number(t.value[0]) : triple(t.value[0], t.value[1], t.value[2]);
}

// "diffuse term = Il × (d × diffuse) = 0.7 × (0.98 × (...)) = (...)".
std::string colourTermText(const ColourTerm& term, const Lighting& l) {
    // The term holds a pointer to member, so one lookup serves whichever of the material's colours
    // it scales.
    const std::string material = triple(l.material->*term.material);
    // Without a factor the term is the ambient intensity times the material's colour; with one,
    // the light's intensity and the factor both scale it.
    if (term.factor == nullptr) {
        return line("  %s term = Ia × %s = %s × %s = %s", term.name, term.name,
                    number(l.ambientIntensity).c_str(), material.c_str(),
                    triple(term.value).c_str());
    }
    return line("  %s term = Il × (%s × %s) = %s × (%s × %s) = %s", term.name, term.factor,
                term.name, number(l.lightIntensity).c_str(), number(term.factorValue).c_str(),
                material.c_str(), triple(term.value).c_str());
}

// The colour as the sum of its terms, channel by channel, and what the buffer keeps.
std::string colourText(const PointShading& s, const Rgb8& stored) {
    if (s.colourTerms.empty()) {  // the two maps show their one vector
        return line("  colour = %s = %s, stored as %s", s.terms.back().name,
                    triple(s.colour).c_str(), bytes(stored).c_str());
    }
    std::string names, text;
    for (const ColourTerm& t : s.colourTerms) {
        // The separator goes in only once something stands before it, so two names are joined by
        // one plus and a single name stands alone.
        names.append(names.empty() ? "" : " + ").append(t.name);
    }
    text = line("  colour = %s, per channel:", names.c_str());
    const char* channels[3] = {"red", "green", "blue"};
    // Pointers to members let one loop take the channels in step with their names and stored
    // bytes; the three arrays must keep the same order.
    const float Colour::*fields[3] = {&Colour::r, &Colour::g, &Colour::b};
    const uint8_t stores[3] = {stored.r, stored.g, stored.b};
    for (int c = 0; c < 3; ++c) {
        std::string sum;
        for (const ColourTerm& t : s.colourTerms) {
            sum.append(sum.empty() ? "" : " + ").append(number(t.value.*fields[c]));
        }
        // A single term is already the whole sum, so a total after it would only repeat the
        // number.
        if (s.colourTerms.size() > 1) {
            sum.append(" = ").append(number(s.colour.*fields[c]));
        }
        // Padding to five characters, the length of "green", lines the numbers up.
        text += line("    %-5s %s, stored as %d", channels[c], sum.c_str(), stores[c]);
    }
    return text;
}

std::string spanText(const PointWrite& p) {
    const RowScan& r = p.scan;
    const Span& span = r.span;
    const PointShading& s = p.shading;
    std::string text =
        line("  row %u, y = %s: the long edge crosses at x = %s, the short edge at x = %s", r.row,
             number(span.y).c_str(), number(r.xLong).c_str(), number(r.xShort).c_str());
    // A reversed row ends at the truncated crossing of the long edge, so both numbers are shown: a
    // crossing at 12.7 gives a right end of 12.
    text += span.reversed
                ? line(
                      "  reversed, the short edge left of the long one: span from %s to "
                      "trunc(%s) = %s",
                      number(span.left).c_str(), number(r.xLong).c_str(), number(r.right).c_str())
                : line("  span from %s to %s", number(span.left).c_str(), number(r.right).c_str());
    // The column's share of the way from the left end to the right one. With a span from 10 to 20,
    // column 13 gives 30; on a reversed row the next line takes that from 100, so t = 70 and u =
    // 0.7, still counted from the long edge.
    const std::string percent =
        format("(%d - %g) / (%g - %g) × 100", p.column, span.left, r.right, span.left);
    text += line("  column %d: t = %s%s = %s, u = t / 100 = %s", p.column,
                 span.reversed ? "100 - " : "", percent.c_str(), number(s.t).c_str(),
                 number(s.u).c_str());
    const double(&dp)[3] = span.positionDelta;
    const double(&dn)[3] = span.normalDelta;
    text += line("  P = long end + u × (short end - long end) = %s + %s × (%g, %g, %g) = %s",
                 triple(span.longPosition).c_str(), number(s.u).c_str(), dp[0], dp[1], dp[2],
                 triple(s.position).c_str());
    // The result has been normalised, so it need not equal the bare sum printed inside the
    // brackets.
    text += line("  N = normalise(%s + %s × (%g, %g, %g)) = %s", triple(span.longNormal).c_str(),
                 number(s.u).c_str(), dn[0], dn[1], dn[2], triple(s.normal).c_str());
    return text;
}

std::string pointText(const PixelWrite& w, const Lighting& l) {
    const PointShading& s = w.point.shading;
    std::string text = spanText(w.point);
    for (const ShaderTerm& t : s.terms) {
        text += line("  %s = %s = %s", t.name, t.formula, termValue(t).c_str());
    }
    for (const ColourTerm& t : s.colourTerms) {
        text += colourTermText(t, l);
    }
    text += colourText(s, w.stored);
    const Colour& c = s.colour;
    // Only a NaN or infinite channel is changed on its way to OpenGL, so a finite colour needs no
    // such line.
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b)) {
        text += line("  handed to OpenGL as %s", triple(s.plotted).c_str());
    }
    return text;
}

std::string outlineHeading(const PixelWrite& w) {
    const OutlineWrite& o = w.outline;
    return format(
        "the outline of triangle %d, its line from vertex %d (%d, %d) to vertex %d (%d, "
        "%d): stored as %s",
        w.triangle, o.line, o.x0, o.y0, (o.line + 1) % 3, o.x1, o.y1, bytes(w.stored).c_str());
}

std::string settingsText(const PixelHistory& h) {
    const Lighting& l = h.lighting;
    const Material& m = *l.material;
    // Checked before the name table is indexed: a shader number out of range prints "no shader"
    // instead of reading past the table.
    const bool known = isShader(h.shader);
    return line("%s, %s: Lp = %s, eye = %s, Ia = %s, Il = %s",
                known ? kShaderNames[h.shader] : "no shader", m.name,
                triple(l.lightPosition).c_str(), triple(l.eye).c_str(),
                number(l.ambientIntensity).c_str(), number(l.lightIntensity).c_str()) +
           line("%s: ambient %s, diffuse %s, specular %s, shininess %s", m.name,
                triple(m.ambient).c_str(), triple(m.diffuse).c_str(), triple(m.specular).c_str(),
                number(m.shininess).c_str());
}

}  // namespace

std::string historyText(const PixelHistory& h) {
    const WindowPixel& p = h.pixel;
    // The picture counts its rows from the top and the window from the bottom, so only y differs
    // between the two pairs.
    std::string text =
        line("Picture pixel (%d, %d), window pixel (%d, %d)", p.x, flippedRow(p.y), p.x, p.y);
    text += settingsText(h);
    if (h.writes.empty()) {
        return text +
               line("Stored %s, the background: nothing is drawn here", bytes(h.stored).c_str());
    }
    text += line("Stored %s after %zu write%s:", bytes(h.stored).c_str(), h.writes.size(),
                 h.writes.size() == 1 ? "" : "s");
    for (size_t i = 0; i < h.writes.size(); ++i) {
        const PixelWrite& w = h.writes[i];
        const bool point = w.kind == WriteKind::kPoint;
        // Writes are numbered from 1 for the reader, while writeNotes takes the index from 0. Both
        // strings built in the choice below last until the statement ends, so their pointers hold
        // while line reads them.
        text += line("Write %zu, %s", i + 1,
                     point ? format("a point of triangle %d", w.triangle).c_str()
                           : outlineHeading(w).c_str());
        for (const WriteNote& n : writeNotes(h, i)) {
            text += line("Why: %s", n.text.c_str());
        }
        // An outline's heading already gives its vertices and stored colour; only a point has a
        // span and shading to explain.
        if (point) {
            text += pointText(w, h.lighting);
        }
    }
    return text;
}
