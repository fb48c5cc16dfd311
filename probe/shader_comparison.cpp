/*
 * Reduces a pixel's history under each of several shaders to the write that stays, and sets the
 * results side by side. historiesUnderShaders runs pixelHistories once per shader over the whole
 * pixel list, then regroups the results so that one pixel's histories are adjacent.
 * shaderTableText takes such a group for a single pixel, turns each history into a ShaderRow
 * through shaderRow, and lays the rows out in text columns.
 */
#include "probe/shader_comparison.h"

#include <algorithm>
#include <cstdio>

#include "probe/colour_text.h"
#include "probe/pixel_notes.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

std::string codesText(const ShaderRow& r) {
    std::string text;
    for (const char* code : r.codes) {
        text.append(text.empty() ? "" : ", ").append(code);
    }
    return text.empty() ? "-" : text;
}

// A text already wider than width is returned whole; without the test the unsigned subtraction
// would wrap round to a huge count.
std::string padded(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

}  // namespace

std::string shaderRowColour(const ShaderRow& r) {
    if (!r.written) {
        return "the background";
    }
    if (r.kind == WriteKind::kOutline) {
        return "an outline";
    }
    return colourText(r.colour);
}

std::vector<PixelHistory> historiesUnderShaders(const std::vector<WindowPixel>& pixels,
                                                const std::vector<int32_t>& shaders) {
    std::vector<std::vector<PixelHistory>> byShader;
    for (int32_t shader : shaders) {
        byShader.push_back(pixelHistories(pixels, shader));
    }
    // byShader is indexed by shader, then pixel; this swaps the two. Pixels A and B under shaders
    // 1 and 2 come out as A1, A2, B1, B2.
    std::vector<PixelHistory> histories;
    for (size_t p = 0; p < pixels.size(); ++p) {
        for (std::vector<PixelHistory>& under : byShader) {
            histories.push_back(std::move(under[p]));
        }
    }
    return histories;
}

ShaderRow shaderRow(const PixelHistory& h) {
    // An outline keeps this black as its colour, but shaderRowColour gives words in its place.
    ShaderRow row = {h.shader, WriteKind::kPoint, !h.writes.empty(), {0, 0, 0}, h.stored, {}};
    if (h.writes.empty()) {
        return row;
    }
    const PixelWrite& last = h.writes.back();
    row.kind = last.kind;
    if (last.kind == WriteKind::kPoint) {
        row.colour = last.point.shading.colour;
    }
    // The early return above keeps size() - 1 from wrapping round on an empty list.
    for (const WriteNote& n : writeNotes(h, h.writes.size() - 1)) {
        row.codes.push_back(n.code);
    }
    return row;
}

std::string shaderTableText(const std::vector<PixelHistory>& histories) {
    if (histories.empty()) {
        return "";
    }
    const WindowPixel& p = histories.front().pixel;
    std::vector<std::string> cells[4] = {{"shader"}, {"colour"}, {"stored"}, {"notes"}};
    for (const PixelHistory& h : histories) {
        const ShaderRow r = shaderRow(h);
        cells[0].push_back(shaderNameOrNone(r.shader));
        cells[1].push_back(shaderRowColour(r));
        cells[2].push_back(storedText(r.stored));
        cells[3].push_back(codesText(r));
    }
    // The notes come last in a row, so their column needs no width.
    size_t widths[3] = {};
    for (int c = 0; c < 3; ++c) {
        for (const std::string& cell : cells[c]) {
            widths[c] = std::max(widths[c], cell.size());
        }
    }
    char heading[160];
    std::snprintf(heading, sizeof heading,
                  "Picture pixel (%d, %d) under %zu shader%s, the colour of the write that stays, "
                  "as computed and as stored:\n",
                  p.x, flippedRow(p.y), histories.size(), histories.size() == 1 ? "" : "s");
    std::string text = heading;
    for (size_t i = 0; i < cells[0].size(); ++i) {
        text += "  ";
        for (int c = 0; c < 3; ++c) {
            text += padded(cells[c][i], widths[c] + 2);
        }
        text += cells[3][i] + "\n";
    }
    return text;
}
