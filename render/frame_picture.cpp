#include "render/frame_picture.h"

#include "scene/window_geometry.h"

RgbImage paintFrame(const FramePlot& frame) {
    RgbImage image = makeImage(kWindowWidth, kWindowHeight, storedBackground());
    const Rgb8 outline = storedOutline();
    for (int t = 0; t < kTriangleCount; ++t) {
        for (uint32_t i = frame.triangleBegin(t); i < frame.triangleEnd[t]; ++i) {
            const PlotPoint& p = frame.points[i];
            plotWindowPixel(image, p.x, p.y, colourToRgb8(p.r, p.g, p.b));
        }
        if (frame.outlined[t]) {
            // A line loop: each vertex to the next, the last back to the first.
            const TriangleOutline& o = frame.outlines[t];
            for (int k = 0; k < 3; ++k) {
                const int next = (k + 1) % 3;
                drawWindowLine(image, o.x[k], o.y[k], o.x[next], o.y[next], outline);
            }
        }
    }
    return image;
}
