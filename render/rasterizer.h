// Scan conversion of the mesh: each triangle row by row into spans, and the frame's
// shaded points from them.
#pragma once

#include <cstdint>

#include "render/frame_plot.h"
#include "render/lighting.h"
#include "render/span.h"
#include "render/triangle_vertices.h"
#include "scene/shader_kind.h"
#include "scene/vector_math.h"

// The vertex roles by projected y. Ties go to the earlier entry.
struct YOrder {
    int lowest;
    int middle;
    int highest;
};

YOrder orderByY(const float y[3]);

// One triangle of the mesh table as a frame draws it: its world vertices and, in the
// same order, the vertices after the perspective divide and its outline.
struct MeshTriangle {
    TriangleVertices tri;
    Vec4 projected[3];
    TriangleOutline outline;
};

MeshTriangle meshTriangle(const Mat4& viewProjection, int t);

// A triangle ready to be walked: its vertices by projected y and its row count.
struct TriangleScan {
    const Vec4* projected;  // three, in the triangle's own order
    YOrder order;
    double height;
    uint32_t rowCount;  // 0: nothing to walk
};

TriangleScan scanTriangle(const Vec4 projected[3]);

// Where a row's span ends lie on the triangle: the long edge from vertex longStart to
// longEnd and the short edge from shortStart to shortEnd (the triangle's own entries), each
// at its percentage along the edge.
struct RowEdges {
    int longStart, longEnd;
    int shortStart, shortEnd;
    float tLong;
    float tShort;
};

// One row that plots: where its edges cross the scan line, and its span.
struct RowScan {
    uint32_t row;
    float xLong;
    float xShort;
    float right;  // the span's right end, truncated on a reversed row
    RowEdges edges;
    Span span;
};

// The scan line of a row: the lowest vertex's y plus the row number, in single precision.
inline float scanLineY(const TriangleScan& scan, uint32_t row) {
    return scan.projected[scan.order.lowest].y + static_cast<float>(row);
}

// Fills out with the row's span; false when the row plots nothing.
bool scanRow(const TriangleScan& scan, const TriangleVertices& tri, uint32_t row, RowScan& out);

// Every row, for a walk that wants them all: the frame's.
struct EveryRow {
    constexpr bool operator()(float /*y*/) const { return true; }
};

// Hands every row of the triangle that plots under shader, and whose scan line y wanted(y)
// takes, to consume, in drawing order. projected holds the vertices after the perspective
// divide, in the triangle's own order; tri the matching world positions and vertex normals.
// A shader out of range walks no row: its walk would plot nothing and leave no other trace.
template <typename Consume, typename Wanted = EveryRow>
void walkTriangle(const Vec4 projected[3], const TriangleVertices& tri, int32_t shader,
                  Consume&& consume, Wanted&& wanted = {}) {
    if (!isShader(shader)) {
        return;
    }
    const TriangleScan scan = scanTriangle(projected);
    for (uint32_t row = 0; row < scan.rowCount; ++row) {
        RowScan r;
        if (wanted(scanLineY(scan, row)) && scanRow(scan, tri, row, r)) {
            consume(r);
        }
    }
}

// The walk of one frame, for the frame itself and for a pixel's history alike: the mesh's
// triangles in drawing order, each seen through viewProjection, hands each row that plots
// under shader (and that wanted takes, by its scan line) to row(t, tri, row), then the
// triangle's outline to outline(t, outline, shown), shown while the outlines are on.
template <typename Row, typename Outline, typename Wanted = EveryRow>
void walkFrame(const Mat4& viewProjection, int32_t shader, bool outlined, Row&& row,
               Outline&& outline, Wanted&& wanted = {}) {
    for (int t = 0; t < kTriangleCount; ++t) {
        const MeshTriangle m = meshTriangle(viewProjection, t);
        walkTriangle(
            m.projected, m.tri, shader, [&](const RowScan& r) { row(t, m.tri, r); }, wanted);
        outline(t, m.outline, outlined);
    }
}

// Appends to points what the triangle plots with the given shader, in plotting order;
// projected and tri as for walkTriangle.
void fillTriangle(const Vec4 projected[3], const TriangleVertices& tri, const Lighting& lighting,
                  int32_t activeShader, PlotPoints& points);

// Rasterises and shades the mesh as g_settings, g_camera and the mesh tables stand,
// into frame (cleared first). Updates g_settings.shaderName as the shaders do.
void computeFrame(FramePlot& frame);

// What a walk of the frame leaves of the shaders' names: the shader's, if it plotted a point.
void recordShaderName(bool plotted, int32_t shader);
