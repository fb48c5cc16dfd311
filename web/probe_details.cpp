/*
 * Turns one pixel's history into four texts and hands them to the page in a single call. Three are
 * lines of tab-separated fields and the fourth is the vectors' drawing. The table works the pixel
 * out again under every shader, while the notes and swatches walk the writes of the history given.
 * Nothing is kept between calls.
 */
#include "web/probe_details.h"

#include <string>
#include <vector>

#include "overlay/number_text.h"
#include "probe/pixel_notes.h"
#include "probe/shader_comparison.h"
#include "probe/vector_diagram.h"
#include "render/shader_kind.h"
#include "render/shader_quantities.h"
#include "render/stored_colour.h"

namespace {

// Decimal numbers with single spaces: 255, 0 and 16 give "255 0 16".
std::string bytesText(const Rgb8& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

std::string colourText(const Colour& c) {
    std::string text = "(";
    text.append(numberText(c.r)).append(", ").append(numberText(c.g)).append(", ");
    text.append(numberText(c.b)).append(")");
    return text;
}

// Writes are counted from 1 for the reader, so index 0 is "Write 1"; the triangle keeps its own
// number. The index must be below the number of writes.
std::string writeName(const PixelHistory& h, size_t i) {
    const PixelWrite& w = h.writes[i];
    return "Write " + std::to_string(i + 1) + ", " +
           (w.kind == WriteKind::kPoint ? "a point" : "the outline") + " of triangle " +
           std::to_string(w.triangle);
}

std::string notesLines(const PixelHistory& h) {
    std::string lines;
    for (size_t i = 0; i < h.writes.size(); ++i) {
        lines += writeName(h, i);
        // Each note brings its own leading tab, so a write without notes is its heading alone.
        for (const WriteNote& n : writeNotes(h, i)) {
            lines += "\t" + n.text;
        }
        lines += "\n";
    }
    return lines;
}

std::string tableLines(const PixelHistory& h) {
    std::vector<int32_t> all;
    for (int32_t s = 0; s < kShaderCount; ++s) {
        all.push_back(s);
    }
    std::string lines;
    for (const PixelHistory& under : historiesUnderShaders({h.pixel}, all)) {
        const ShaderRow r = shaderRow(under);
        std::string codes;
        for (const char* code : r.codes) {
            // The separator goes before every code but the first; with no codes the line's last
            // field stays empty.
            codes.append(codes.empty() ? "" : ", ").append(code);
        }
        // Whether anything was written is asked first: kind and colour count only for a pixel that
        // was.
        const std::string colour = !r.written                      ? "the background"
                                   : r.kind == WriteKind::kOutline ? "an outline"
                                                                   : colourText(r.colour);
        lines += std::string(kShaderNames[r.shader]) + "\t" + (r.shader == h.shader ? "1" : "0") +
                 "\t" + bytesText(r.stored) + "\t" + colour + "\t" + codes + "\n";
    }
    return lines;
}

// Each point's terms and colour, each as its values and the bytes a buffer would keep.
std::string swatchLines(const PixelHistory& h) {
    std::string lines;
    for (size_t i = 0; i < h.writes.size(); ++i) {
        const PixelWrite& w = h.writes[i];
        // An outline has no swatches but still counts: for a point, an outline and a point, the
        // swatches are numbered 1 and 3, as in the notes.
        if (w.kind != WriteKind::kPoint) {
            continue;
        }
        const PointShading& s = w.point.shading;
        const std::string write = std::to_string(i + 1);
        for (const ColourTerm& t : s.colourTerms) {
            lines += write + "\t" + colourTermName(t.kind) + " term\t" +
                     bytesText(colourToRgb8(t.value.r, t.value.g, t.value.b)) + "\t" +
                     colourText(t.value) + "\n";
        }
        lines += write + "\tcolour\t" + bytesText(w.stored) + "\t" + colourText(s.colour) + "\n";
    }
    return lines;
}

}  // namespace

void showProbeDetails(const PixelHistory& h) {
    // The four strings are temporaries that end with this statement, so their pointers hold only
    // during the call.
    prismadel_showProbeDetails(notesLines(h).c_str(), tableLines(h).c_str(),
                               vectorDiagramSvg(h).c_str(), swatchLines(h).c_str());
}
