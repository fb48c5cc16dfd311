/*
 * Paints a computed frame into an image triangle by triangle, each one's points before its
 * outline, so that a later triangle covers what earlier ones left in the same place.
 */
#include "tools/frame_picture.h"

#include "app/window_appearance.h"
#include "app/window_geometry.h"

Rgb8 backgroundColour() {
    return colourToRgb8(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2]);
}

RgbImage paintFrame(const FramePlot& frame) {
    RgbImage image = makeImage(kWindowWidth, kWindowHeight, backgroundColour());
    const Rgb8 outline = colourToRgb8(kOutlineColour[0], kOutlineColour[1], kOutlineColour[2]);
    for (int t = 0; t < kTriangleCount; ++t) {
        // All triangles share one points array; triangleEnd[t] is one past the last point of t,
        // and an empty range paints nothing.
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
