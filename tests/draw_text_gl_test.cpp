/*
 * Checks drawText in a real OpenGL context, by the state it leaves behind and by the pixels it
 * puts in the back buffer. Every test runs with blending off and with it on beforehand, and
 * expects the same outcome. The context outlives each test, so a test sets the colour, blending or
 * raster position it relies on before it calls drawText.
 */
#include "overlay/draw_text.h"

#include <GL/freeglut.h>

#include <array>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "gl_test_window.h"
#include "scene/window_appearance.h"

namespace {

// Each state queried here has four components. glGetFloatv is not told the size of the array, so a
// name with more values would write past its end.
std::array<float, 4> getFloats(GLenum name) {
    std::array<float, 4> v{};
    glGetFloatv(name, v.data());
    return v;
}

void setBlend(bool enabled) {
    if (enabled) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

class DrawTextGl : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ensureGlWindow();
        // Clears error flags left by earlier tests, one per call, so that a later check reports
        // only this test's errors.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

TEST_P(DrawTextGl, LeavesBlendAsFoundAndLatchesBlackAtTheBaselineStart) {
    const bool blendBefore = GetParam();
    setBlend(blendBefore);
    glColor3f(1.0f, 0.0f, 0.0f);  // must not reach the raster colour

    const char* text = "Prismadel";
    drawText(text, 10.0f, 20.0f);

    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blendBefore);
    // glRasterPos copies the current colour into the raster colour. Red here would mean that
    // drawText set black only after placing the baseline start.
    EXPECT_EQ(getFloats(GL_CURRENT_RASTER_COLOR), (std::array<float, 4>{0, 0, 0, 1}));
    // Each glyph moves the raster position on by its advance.
    int advance = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        advance += glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, *c);
    }
    GLint valid = GL_FALSE;
    // OpenGL silently drops bitmaps while the raster position is invalid, so the position is worth
    // comparing only if this holds.
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, GL_TRUE);
    const std::array<float, 4> position = getFloats(GL_CURRENT_RASTER_POSITION);
    EXPECT_NEAR(position[0], 10.0f + advance, 1e-3);
    EXPECT_NEAR(position[1], 20.0f, 1e-3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(DrawTextGl, NullAndEmptyTextTouchNoState) {
    const bool blendBefore = GetParam();
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(text == nullptr ? "null" : "empty");
        setBlend(blendBefore);
        // Neither this colour nor the position below matches the black at (10, 20) that drawText
        // would set, so a change to either shows. The colour comes first because glRasterPos2f
        // latches it as the raster colour.
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        glRasterPos2f(100.0f, 200.0f);
        const auto colour = getFloats(GL_CURRENT_COLOR);
        const auto rasterColour = getFloats(GL_CURRENT_RASTER_COLOR);
        const auto rasterPosition = getFloats(GL_CURRENT_RASTER_POSITION);

        drawText(text, 10.0f, 20.0f);

        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blendBefore);
        EXPECT_EQ(getFloats(GL_CURRENT_COLOR), colour);
        EXPECT_EQ(getFloats(GL_CURRENT_RASTER_COLOR), rasterColour);
        EXPECT_EQ(getFloats(GL_CURRENT_RASTER_POSITION), rasterPosition);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_P(DrawTextGl, DrawsBlackGlyphsOnTheBackground) {
    setBlend(GetParam());
    glClearColor(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    drawText("HUD", 10.0f, 20.0f);
    glFinish();

    constexpr int kWidth = 60;
    constexpr int kHeight = 30;
    std::vector<unsigned char> pixels(kWidth * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Starting at row 10, the block covers columns 0 to 59 and rows 10 to 39, around the baseline
    // start at (10, 20).
    glReadPixels(0, 10, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    unsigned char background[3];
    // A pixel far from the text gives the clear colour as the framebuffer stored it, so the test
    // need not assume how 0.39 x 255 is rounded.
    glReadPixels(1000, 780, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, background);

    int black = 0;
    int other = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        const bool isBlack = pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
        const bool isBackground = pixels[i] == background[0] && pixels[i + 1] == background[1] &&
                                  pixels[i + 2] == background[2];
        black += isBlack;
        // A single glyph pixel mixed with the background is enough to make this non-zero.
        other += !isBlack && !isBackground;
    }
    EXPECT_GT(black, 20);  // three glyphs of a 12-pixel font
    EXPECT_EQ(other, 0);   // no blending with the background, no other colour
    // On a black background every pixel would count as black, and the two checks above would pass
    // with no text drawn.
    EXPECT_NE(background[2], 0);
}

INSTANTIATE_TEST_SUITE_P(BlendBefore, DrawTextGl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "enabled" : "disabled"; });

}  // namespace
