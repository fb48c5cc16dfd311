#include "app/draw_mesh.h"

#include "render/rasterizer.h"

namespace {

// Kept across frames so that its storage is reused: after the first frame, drawing
// allocates nothing.
FramePlot s_frame;

}  // namespace

void drawMesh() {
    computeFrame(s_frame);
    presentFrame(s_frame);
}
