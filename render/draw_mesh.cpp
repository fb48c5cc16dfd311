#include "render/draw_mesh.h"

#include <GL/gl.h>

namespace {

// Kept across frames so that its storage is reused: after the first frame, drawing
// allocates nothing.
FramePlot s_frame;

void drawPoints(const PlotPoint* begin, const PlotPoint* end) {
    if (begin == end) {
        return;
    }
    // Each pixel stays a point of its own; one begin/end pair serves the whole triangle.
    glBegin(GL_POINTS);
    for (const PlotPoint* p = begin; p != end; ++p) {
        glColor3f(p->r, p->g, p->b);
        glVertex2i(p->x, p->y);
    }
    glEnd();
}

void drawOutline(const TriangleOutline& o) {
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 3; ++k) {
        // The same colour again for every vertex: Emscripten's immediate mode lays out the
        // vertices wrongly when only the first has a colour.
        glColor3f(kOutlineColour[0], kOutlineColour[1], kOutlineColour[2]);
        glVertex2i(o.x[k], o.y[k]);
    }
    glEnd();
}

}  // namespace

void presentFrame(const FramePlot& frame) {
    const PlotPoint* points = frame.points.data();
    for (int t = 0; t < kTriangleCount; ++t) {
        drawPoints(points + frame.triangleBegin(t), points + frame.triangleEnd[t]);
        if (frame.outlined[t]) {
            drawOutline(frame.outlines[t]);
        }
    }
}

void drawMesh() {
    computeFrame(s_frame);
    presentFrame(s_frame);
}
