/*
 * Checks that presentFrame leaves the same pixels in the window as a plain point-by-point drawing
 * of the same frame. For each shader, with outlines off or on, one computed FramePlot is drawn
 * both ways, read back from the back buffer and compared pixel by pixel. The fixture must first
 * open the window, compute the mesh normals and draw one throwaway frame.
 */
#include "app/draw_mesh.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/window.h"
#include "gl_test_window.h"
#include "render/rasterizer.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"
#include "settings_fixture.h"

namespace {

// The form the vertex arrays replace: a begin/end pair per triangle, each point handed
// over with glColor3f and glVertex2i, then the outline.
void presentImmediately(const FramePlot& frame) {
    // Points and outline alternate per triangle, so a later triangle's points can land on an
    // earlier one's outline; drawing all the outlines last could give another picture.
    for (int t = 0; t < kTriangleCount; ++t) {
        glBegin(GL_POINTS);
        for (uint32_t i = frame.triangleBegin(t); i < frame.triangleEnd[t]; ++i) {
            const PlotPoint& p = frame.points[i];
            glColor3f(p.r, p.g, p.b);
            glVertex2i(p.x, p.y);
        }
        glEnd();
        if (frame.outlined[t]) {
            const TriangleOutline& o = frame.outlines[t];
            glBegin(GL_LINE_LOOP);
            glColor3f(kOutlineColour[0], kOutlineColour[1], kOutlineColour[2]);
            for (int k = 0; k < 3; ++k) {
                glVertex2i(o.x[k], o.y[k]);
            }
            glEnd();
        }
    }
}

// Clears, draws and reads the window back as 1024 x 800 x 4 = 3276800 bytes, RGBA, bottom row
// first.
std::vector<uint8_t> drawnWindow(const FramePlot& frame, void (*present)(const FramePlot&)) {
    clearLaterFrames();
    glClear(GL_COLOR_BUFFER_BIT);
    present(frame);
    glFinish();
    std::vector<uint8_t> pixels(kWindowWidth * kWindowHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class DrawMeshGl : public SettingsTestWithParam<bool> {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ensureGlWindow();
        computeMeshNormals();
        // The first array draw of a context still sets Mesa's rasteriser up, and rounds
        // some channels of that one draw the other way; from the next on, it is settled.
        FramePlot frame;
        computeFrame(frame);
        drawnWindow(frame, presentFrame);
        // Each glGetError call returns one recorded error and clears it, so draining them here
        // keeps the set-up's errors out of the test's own check.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

TEST_P(DrawMeshGl, VertexArraysPlotWhatPointByPointPlots) {
    g_settings.wireframe = GetParam();
    FramePlot frame;
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        SCOPED_TRACE(kShaderNames[shader]);
        g_settings.activeShader = shader;
        computeFrame(frame);
        const std::vector<uint8_t> actual = drawnWindow(frame, presentFrame);
        const std::vector<uint8_t> expected = drawnWindow(frame, presentImmediately);

        size_t differing = 0;
        size_t covered = 0;
        for (size_t i = 0; i < actual.size(); i += 4) {
            // A pixel counts once however many of its channels differ; alpha is not compared.
            differing += actual[i] != expected[i] || actual[i + 1] != expected[i + 1] ||
                         actual[i + 2] != expected[i + 2];
            // The bottom-left pixel stands for the background, so the pyramid must stay clear of
            // that corner.
            covered +=
                actual[i] != actual[0] || actual[i + 1] != actual[1] || actual[i + 2] != actual[2];
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(covered, 50000u);  // the pyramid is there, not just the background
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

INSTANTIATE_TEST_SUITE_P(Outlines, DrawMeshGl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "on" : "off"; });

}  // namespace
