/*
 * Turns the mesh into shaded points, one triangle and one row at a time. computeFrame starts
 * walkFrame, which takes vertices from meshTriangle and rows from scanTriangle and scanRow, and
 * hands each row that plots to RowFill. A row runs between the long edge, from lowest to highest
 * vertex, and the short edge on the same scan line, with position and normal blended from the
 * world vertices. Points are only appended during a frame, which is what lets triangleEnd mark
 * each triangle's share.
 */
#include "render/rasterizer.h"

#include <cmath>

#include "render/screen_offset.h"
#include "render/span.h"
#include "scene/camera.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"

namespace {

// A point on an edge: x is in projected units, while position and normal are blended from the
// world vertices.
struct EdgeSample {
    float x;
    Vec4 position;
    Vec4 normal;  // normalised
};

float lerp(float from, float to, double s) {
    // Works in double precision and rounds once, at the end.
    return static_cast<float>(from + s * (static_cast<double>(to) - from));
}

// Where the edge from start to end crosses the scan line y, through its slope.
float edgeCrossing(const Vec4& start, const Vec4& end, float y) {
    // For an edge from (0, 0) to (4, 8) the slope is 2, and the scan line y = 2 is crossed at x =
    // 2 / 2 = 1.
    const float slope = static_cast<float>((static_cast<double>(end.y) - start.y) /
                                           (static_cast<double>(end.x) - start.x));
    return static_cast<float>(
        (static_cast<double>(slope) * start.x + (static_cast<double>(y) - start.y)) / slope);
}

EdgeSample sampleEdge(const TriangleVertices& tri, int start, int end, float x, float t) {
    const double s = t / kPercentScale;
    const Vec4 &p0 = tri.positions[start], &p1 = tri.positions[end];
    const Vec4 &n0 = tri.normals[start], &n1 = tri.normals[end];
    EdgeSample e = {x,
                    {lerp(p0.x, p1.x, s), lerp(p0.y, p1.y, s), lerp(p0.z, p1.z, s), 1.0f},
                    {lerp(n0.x, n1.x, s), lerp(n0.y, n1.y, s), lerp(n0.z, n1.z, s), 1.0f}};
    // A blend of two differing unit vectors is shorter than 1, so the length is restored before
    // the span blends the two edges' normals.
    normalize(e.normal);
    return e;
}

// The columns from first on whose x, the column in single precision, lies left of right.
uint32_t columnsBefore(int32_t first, float right) {
    // Within 2^24 of 0 every column is a float of its own, and the count a difference.
    constexpr float kExactColumns = 16777216.0f;
    if (static_cast<float>(first) > -kExactColumns && right <= kExactColumns) {
        // The right end itself is left out: from column 3, a right end of 7.2 gives 8 - 3 = 5
        // columns, and 7 gives 4. Testing the order first keeps the difference from going negative
        // and wrapping.
        return right > static_cast<float>(first)
                   ? static_cast<uint32_t>(static_cast<int32_t>(std::ceil(right)) - first)
                   : 0;
    }
    // Beyond that range neighbouring columns can round to the same float, as 16777217 does to
    // 16777216, so each column is compared as the float it becomes.
    uint32_t count = 0;
    while (static_cast<float>(first + static_cast<int32_t>(count)) < right) {
        ++count;
    }
    return count;
}

}  // namespace

TriangleScan scanTriangle(const Vec4 projected[3]) {
    const float y[3] = {projected[0].y, projected[1].y, projected[2].y};
    const YOrder o = orderByY(y);
    const double height = static_cast<double>(projected[o.highest].y) - projected[o.lowest].y;
    // Equal y leave no middle vertex; an undefined or endless height has no rows to walk.
    const bool walkable = height > 0.0 && height < 4294967295.0;
    // The height is cut to a whole number and one row added for the lowest vertex: 2.5 gives rows
    // 0, 1 and 2. The scan keeps the caller's pointer, so the projected vertices must outlive it.
    return {.projected = projected,
            .order = o,
            .height = height,
            .rowCount = walkable ? static_cast<uint32_t>(height) + 1 : 0};
}

bool scanRow(const TriangleScan& scan, const TriangleVertices& tri, uint32_t row, RowScan& out) {
    const Vec4* projected = scan.projected;
    const YOrder& o = scan.order;
    const Vec4& lowest = projected[o.lowest];
    const float rowY = static_cast<float>(row);
    const float y = scanLineY(scan, row);

    const float xLong = edgeCrossing(lowest, projected[o.highest], y);
    // The short side is two edges that meet at the middle vertex; a scan line exactly at that
    // vertex still uses the lower one.
    const bool lower = y <= projected[o.middle].y;
    const int start = lower ? o.lowest : o.middle;
    const int end = lower ? o.middle : o.highest;
    const float xShort = edgeCrossing(projected[start], projected[end], y);

    // The span runs from left to right whichever edge comes first, and the flag records that the
    // long edge is now at the right.
    const bool reversed = xShort < xLong;
    const float left = reversed ? xShort : xLong;
    const float right = reversed ? std::trunc(xLong) : xShort;
    // Also keeps an infinite end from making the span endless.
    if (!std::isfinite(left) || !std::isfinite(right)) {
        // A NaN crossing ends here too, before the conversion to a column, which is undefined for
        // a value that is not finite.
        return false;
    }
    // Rounds down for negative values too: 3.6 starts at column 3 and -3.6 at column -4, so the
    // first column can lie just left of the span's left end.
    const int32_t firstColumn = static_cast<int32_t>(std::floor(left));
    const uint32_t count = columnsBefore(firstColumn, right);
    if (count == 0) {
        return false;
    }

    // The long edge is measured by height, so row 3 of a triangle 12 high is a quarter of the way
    // up.
    const float tLong = static_cast<float>(rowY / scan.height * kPercentScale);
    const EdgeSample longEdge = sampleEdge(tri, o.lowest, o.highest, xLong, tLong);
    const Vec4& s0 = projected[start];
    // The short edge is measured along x instead: a crossing at 15 on an edge from 10 to 30 is a
    // quarter of the way from its start.
    const float tShort =
        static_cast<float>((static_cast<double>(xShort) - s0.x) /
                           (static_cast<double>(projected[end].x) - s0.x) * kPercentScale);
    const EdgeSample shortEdge = sampleEdge(tri, start, end, xShort, tShort);

    const Vec4 &lp = longEdge.position, &sp = shortEdge.position;
    const Vec4 &ln = longEdge.normal, &sn = shortEdge.normal;
    // Written only once the row is known to plot. Both deltas lead from the long end to the short
    // one, even on a reversed row, so a blend factor of 0 means the long edge.
    out = {.row = row,
           .xLong = xLong,
           .xShort = xShort,
           .right = right,
           .edges = {o.lowest, o.highest, start, end, tLong, tShort},
           .span = {
               .firstColumn = firstColumn,
               .count = count,
               .y = y,
               .left = left,
               .reversed = reversed,
               .width = static_cast<double>(right) - left,
               .longPosition = lp,
               .longNormal = ln,
               .positionDelta = {static_cast<double>(sp.x) - lp.x, static_cast<double>(sp.y) - lp.y,
                                 static_cast<double>(sp.z) - lp.z},
               .normalDelta = {static_cast<double>(sn.x) - ln.x, static_cast<double>(sn.y) - ln.y,
                               static_cast<double>(sn.z) - ln.z}}};
    return true;
}

namespace {

// The vertex after the perspective divide; a w of exactly 0 leaves it undivided.
Vec4 project(const Mat4& viewProjection, Vec4 v) {
    // v is a copy that is transformed in place, so the caller's world position stays as it was.
    transformPoint(viewProjection, v);
    if (v.w != 0.0f) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return v;
}

TriangleOutline outlineOf(const Vec4 projected[3]) {
    TriangleOutline o;
    for (int k = 0; k < 3; ++k) {
        o.x[k] = windowX(projected[k].x);
        o.y[k] = windowY(projected[k].y);
    }
    return o;
}

}  // namespace

YOrder orderByY(const float y[3]) {
    int lowest = 0, highest = 0;
    for (int k = 1; k < 3; ++k) {
        if (y[k] < y[lowest]) {
            lowest = k;
        }
        if (y[k] > y[highest]) {
            highest = k;
        }
    }
    // The three indices add up to 3, so lowest 0 and highest 2 leave 1. With three equal y both
    // ends stay 0 and this gives 3, which is no vertex; scanTriangle then finds a height of 0 and
    // walks no row, so it is not used.
    return {lowest, 3 - lowest - highest, highest};
}

namespace {

// Shades the rows it is handed into points. Plain's and Flat's colour depends on the
// triangle alone, so it is worked out once a triangle, at its first row.
struct RowFill {
    // Lighting and points are held by reference and must outlive the walk.
    const Lighting& lighting;
    int32_t shader;
    PlotPoints& points;
    // -1 matches no triangle, so the first one gets its colour worked out.
    int coloured = -1;  // the triangle that uniform belongs to
    Colour uniform = {};

    void operator()(int triangle, const TriangleVertices& tri, const RowScan& r) {
        if ((shader == kPlainShader || shader == kFlatShader) && triangle != coloured) {
            uniform = triangleColour(lighting, shader, tri);
            coloured = triangle;
        }
        fillSpan(r.span, lighting, shader, uniform, points);
    }
};

}  // namespace

void fillTriangle(const Vec4 projected[3], const TriangleVertices& tri, const Lighting& lighting,
                  int32_t activeShader, PlotPoints& points) {
    // A new RowFill for each call, so the fixed triangle number 0 cannot pick up a colour kept
    // from an earlier triangle.
    RowFill fill = {lighting, activeShader, points};
    walkTriangle(projected, tri, activeShader, [&](const RowScan& r) { fill(0, tri, r); });
}

MeshTriangle meshTriangle(const Mat4& viewProjection, int t) {
    const Triangle& row = g_triangles[t];
    // One index picks both position and normal, so the two tables must share their order. Neither
    // t nor the indices are checked here.
    const int index[3] = {row.i0, row.i1, row.i2};
    MeshTriangle m;
    for (int k = 0; k < 3; ++k) {
        m.tri.positions[k] = g_vertices[index[k]];
        m.tri.normals[k] = g_vertexNormals[index[k]];
        m.projected[k] = project(viewProjection, m.tri.positions[k]);
    }
    m.outline = outlineOf(m.projected);
    return m;
}

void computeFrame(FramePlot& frame) {
    frame.points.clear();
    const Lighting lighting = currentLighting();
    const int32_t shader = g_settings.activeShader;
    // One RowFill serves the whole frame and carries its kept colour from row to row. The outline
    // callback comes after a triangle's rows, so the size it reads is that triangle's end; a
    // triangle that plots nothing repeats the end before it and has an empty range.
    walkFrame(g_camera.viewProjection, shader, g_settings.wireframe,
              RowFill{lighting, shader, frame.points},
              [&frame](int t, const TriangleOutline& outline, bool shown) {
                  frame.triangleEnd[t] = static_cast<uint32_t>(frame.points.size());
                  frame.outlined[t] = shown;
                  frame.outlines[t] = outline;
              });
    recordShaderName(!frame.points.empty(), shader);
}

void recordShaderName(bool plotted, int32_t shader) {
    // Every plotted pixel records its shader's name; the overlay reads the last one.
    if (plotted) {
        // The index is not checked here. A shader out of range walks no row, so computeFrame
        // passes false for it; another caller must keep to the same rule.
        g_settings.shaderName = kShaderNames[shader];
    }
}
