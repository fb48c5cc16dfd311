/*
 * Paints a computed frame into an image in memory, triangle by triangle in index order, so where
 * triangles overlap the later one's points and outline replace the earlier one's.
 */
#include "render/frame_picture.h"

#include "scene/window_geometry.h"

RgbImage paintFrame(const FramePlot& frame) {
    RgbImage image = makeImage(kWindowWidth, kWindowHeight, storedBackground());
    const Rgb8 outline = storedOutline();
    for (int t = 0; t < kTriangleCount; ++t) {
        // A triangle that plotted nothing has equal begin and end and skips this loop, but can
        // still have an outline.
        for (uint32_t i = frame.triangleBegin(t); i < frame.triangleEnd[t]; ++i) {
            const PlotPoint& p = frame.points[i];
            plotWindowPixel(image, p.x, p.y, colourToRgb8(p.r, p.g, p.b));
        }
        if (frame.outlined[t]) {
            forEachOutlineLine(frame.outlines[t], [&](const OutlineLine& line) {
                drawWindowLine(image, line.x0, line.y0, line.x1, line.y1, outline);
            });
        }
    }
    return image;
}
