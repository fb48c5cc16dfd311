// What one frame of the mesh plots, computed without OpenGL so that the window, the
// snapshot tool, the benchmarks and the tests all share one code path.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "scene/mesh.h"

// One plotted pixel: window coordinates (origin bottom left) and the three channels
// handed to glColor3f, unclamped.
struct PlotPoint {
    int32_t x;
    int32_t y;
    float r;
    float g;
    float b;
};

// Leaves the points that growing the storage adds unset: the rasteriser writes each one
// right after making room, and setting them first would cost as much again.
template <typename T>
struct UnsetOnGrowth : std::allocator<T> {
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PlotPoints = std::vector<PlotPoint, UnsetOnGrowth<PlotPoint>>;

// A triangle's green outline: its projected vertices in the triangle's own order, in
// window coordinates.
struct TriangleOutline {
    int32_t x[3];
    int32_t y[3];
};

// One line of an outline: from vertex line to vertex (line + 1) % 3.
struct OutlineLine {
    int line;
    int32_t x0, y0, x1, y1;
};

// An outline as a line loop: each vertex to the next, the last back to the first.
template <typename Consume>
void forEachOutlineLine(const TriangleOutline& o, Consume&& consume) {
    for (int k = 0; k < 3; ++k) {
        const int next = (k + 1) % 3;
        consume(OutlineLine{k, o.x[k], o.y[k], o.x[next], o.y[next]});
    }
}

// The whole mesh layer of one frame. Triangle t plotted points[triangleBegin(t)] up to
// points[triangleEnd[t]], in plotting order; when outlined[t] its outline follows it.
// The vector keeps its capacity, so drawing frame after frame allocates nothing.
struct FramePlot {
    PlotPoints points;
    uint32_t triangleEnd[kTriangleCount];
    bool outlined[kTriangleCount];
    TriangleOutline outlines[kTriangleCount];

    uint32_t triangleBegin(int t) const { return t == 0 ? 0 : triangleEnd[t - 1]; }
};
