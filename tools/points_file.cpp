/*
 * Walks the triangles in index order and writes each one's points, then its outline if it has one,
 * as lines of plain text.
 */
#include "tools/points_file.h"

#include <cstdio>

namespace {

// Appends one line of at most kLine bytes.
template <typename... Values>
void appendLine(std::string& text, const char* format, Values... values) {
    // The longest line is an outline: 8 characters of label, seven ints of up to 11, six spaces
    // and a newline make 92, so snprintf cuts none short.
    constexpr size_t kLine = 128;  // seven ints, or two ints and three %.9g floats
    char line[kLine];
    const int length = std::snprintf(line, sizeof line, format, values...);
    text.append(line, static_cast<size_t>(length));
}

}  // namespace

std::string pointsText(const FramePlot& frame) {
    std::string text;
    for (int t = 0; t < kTriangleCount; ++t) {
        for (uint32_t i = frame.triangleBegin(t); i < frame.triangleEnd[t]; ++i) {
            const PlotPoint& p = frame.points[i];
            appendLine(text, "%d %d %.9g %.9g %.9g\n", p.x, p.y, p.r, p.g, p.b);
        }
        if (frame.outlined[t]) {
            const TriangleOutline& o = frame.outlines[t];
            appendLine(text, "outline %d %d %d %d %d %d %d\n", t, o.x[0], o.y[0], o.x[1], o.y[1],
                       o.x[2], o.y[2]);
        }
    }
    return text;
}
