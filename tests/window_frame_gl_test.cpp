// The frame as onDisplay draws it, read back from the back buffer of a real window.
#include <GL/freeglut.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/input.h"
#include "app/window.h"
#include "gl_test_window.h"
#include "overlay/draw_text.h"
#include "settings_fixture.h"

namespace {

// The tests of this file that change g_settings, each from the load values.
using WindowFrameTest = SettingsTest;

// The rows of the "Pixel shader: " line (baseline 630), clear of the lines above and
// below and of the mesh, which starts right of x = 360.
constexpr int kLeft = 0, kBottom = 624, kWidth = 300, kHeight = 20;

std::vector<unsigned char> shaderLine() {
    std::vector<unsigned char> pixels(3 * kWidth * kHeight);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(kLeft, kBottom, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The line alone, as drawText draws it on the later frames' background.
std::vector<unsigned char> lineReading(const std::string& shader) {
    clearLaterFrames();
    glClear(GL_COLOR_BUFFER_BIT);
    drawText(("Pixel shader: " + shader).c_str(), 10.0f, 630.0f);
    return shaderLine();
}

TEST_F(WindowFrameTest, OverlayNamesTheShaderOfTheFrameBefore) {
    ensureGlWindow();
    const std::vector<unsigned char> phong = lineReading("Phong");
    const std::vector<unsigned char> normalMap = lineReading("Normal Map");
    ASSERT_NE(phong, normalMap);

    drawWindowFrame();
    EXPECT_TRUE(shaderLine() == phong) << "the start-up frame does not name Phong";
    onKeyboard(' ', 0, 0);
    // The overlay is drawn before the mesh: the first frame after the change still names
    // the shader the frame before drew with, the next one the new shader.
    drawWindowFrame();
    EXPECT_TRUE(shaderLine() == phong) << "the first frame after SPACE does not name Phong";
    drawWindowFrame();
    EXPECT_TRUE(shaderLine() == normalMap)
        << "the second frame after SPACE does not name Normal Map";
}

}  // namespace
