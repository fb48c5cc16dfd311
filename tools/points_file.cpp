#include "tools/points_file.h"

bool writePoints(std::FILE* file, const FramePlot& frame) {
    for (int t = 0; t < kTriangleCount; ++t) {
        for (uint32_t i = frame.triangleBegin(t); i < frame.triangleEnd[t]; ++i) {
            const PlotPoint& p = frame.points[i];
            std::fprintf(file, "%d %d %.9g %.9g %.9g\n", p.x, p.y, p.r, p.g, p.b);
        }
        if (frame.outlined[t]) {
            const TriangleOutline& o = frame.outlines[t];
            std::fprintf(file, "outline %d %d %d %d %d %d %d\n", t, o.x[0], o.y[0], o.x[1], o.y[1],
                         o.x[2], o.y[2]);
        }
    }
    return std::ferror(file) == 0;
}
