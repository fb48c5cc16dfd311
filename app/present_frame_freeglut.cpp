// The desktop's presentFrame (app/draw_mesh.h): Mesa's own points and lines.
#include "app/draw_mesh.h"

#include <GL/gl.h>

#include "scene/window_appearance.h"

namespace {

// Each pixel stays a point of its own, read straight from the frame record. The colours
// stay floats: Mesa rounds a byte colour one way in tiles that hold only points and
// another way elsewhere, so bytes made here would move pixels.
void drawPoints(const FramePlot& frame, int t) {
    const GLsizei count = static_cast<GLsizei>(frame.triangleEnd[t] - frame.triangleBegin(t));
    if (count > 0) {
        glDrawArrays(GL_POINTS, static_cast<GLint>(frame.triangleBegin(t)), count);
    }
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
    // A frame without points has no array to point at.
    const bool anyPoints = !frame.points.empty();
    if (anyPoints) {
        const PlotPoint& first = frame.points.front();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(2, GL_INT, sizeof(PlotPoint), &first.x);
        glColorPointer(3, GL_FLOAT, sizeof(PlotPoint), &first.r);
    }
    for (int t = 0; t < kTriangleCount; ++t) {
        drawPoints(frame, t);
        if (frame.outlined[t]) {
            drawOutline(frame.outlines[t]);
        }
    }
    if (anyPoints) {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}
