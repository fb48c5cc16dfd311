// The page's presentFrame (app/draw_mesh.h): WebGL gets the bytes the core stores, and the
// outlines as the core's own line pixels, so that no rounding and no line rule of the
// browser's decides a pixel.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "app/draw_mesh.h"
#include "render/stored_colour.h"
#include "render/window_line.h"
#include "scene/window_geometry.h"

namespace {

struct PagePoint {
    int32_t x, y;
    uint8_t rgba[4];
};

// Kept across frames, so that drawing allocates nothing after the first.
std::vector<PagePoint> s_points;

void add(int32_t x, int32_t y, const Rgb8& c) {
    s_points.push_back({x, y, {c.r, c.g, c.b, 255}});
}

}  // namespace

void presentFrame(const FramePlot& frame) {
    s_points.clear();
    s_points.reserve(frame.points.size());
    const Rgb8 outline = storedOutline();
    // In drawing order: each triangle's points inside the window, then its outline.
    for (int t = 0; t < kTriangleCount; ++t) {
        for (uint32_t i = frame.triangleBegin(t); i < frame.triangleEnd[t]; ++i) {
            const PlotPoint& p = frame.points[i];
            if (p.x >= 0 && p.x < kWindowWidth && p.y >= 0 && p.y < kWindowHeight) {
                add(p.x, p.y, colourToRgb8(p.r, p.g, p.b));
            }
        }
        if (frame.outlined[t]) {
            forEachOutlineLine(frame.outlines[t], [&](const OutlineLine& l) {
                forEachLinePixel(windowLine(l.x0, l.y0, l.x1, l.y1), kWindowWidth, kWindowHeight,
                                 [&](int32_t x, int32_t y) { add(x, y, outline); });
            });
        }
    }
    if (s_points.empty()) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_INT, sizeof(PagePoint), &s_points.front().x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(PagePoint), s_points.front().rgba);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(s_points.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
