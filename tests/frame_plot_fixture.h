// Frames made by hand for the tests of what paints or lists a FramePlot.
#pragma once

#include <cstdint>

#include "render/frame_plot.h"

// No points, and every outline off.
inline FramePlot emptyFrame() {
    FramePlot f;
    for (int t = 0; t < kTriangleCount; ++t) {
        f.triangleEnd[t] = 0;
        f.outlined[t] = false;
        f.outlines[t] = {{0, 0, 0}, {0, 0, 0}};
    }
    return f;
}

// Appends a point to triangle t, which must be the last one given points so far.
inline void addPoint(FramePlot& f, int t, PlotPoint p) {
    f.points.push_back(p);
    for (int k = t; k < kTriangleCount; ++k) {
        f.triangleEnd[k] = static_cast<uint32_t>(f.points.size());
    }
}
