#include "render/frame_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame_plot_fixture.h"
#include "render/window_line.h"
#include "scene/window_geometry.h"

namespace {

constexpr Rgb8 kBlue = {99, 148, 235};  // 0.39, 0.58, 0.92 times 255, to the nearest
constexpr Rgb8 kGreen = {0, 255, 0};

int countNot(const RgbImage& image, Rgb8 colour) {
    int n = 0;
    for (const Rgb8& p : image.pixels) {
        n += p == colour ? 0 : 1;
    }
    return n;
}

TEST(ChannelToByte, ClampsThenTakesTheNearestOf255Steps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float c;
        int expected;
    } cases[] = {
        {-1.0f, 0},  {0.0f, 0},    {0.001f, 0},  {0.002f, 1},   {0.2f, 51},
        {0.39f, 99}, {0.58f, 148}, {0.92f, 235}, {0.998f, 254}, {0.999f, 255},
        {1.0f, 255}, {7.5f, 255},  {nan, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(channelToByte(c.c), c.expected) << "c = " << c.c;
    }
}

TEST(PaintFrame, PointsLandBottomUpClampedAndLaterOnesCoverEarlier) {
    FramePlot f = emptyFrame();
    constexpr int32_t kRight = kWindowWidth - 1, kTop = kWindowHeight - 1;
    addPoint(f, 0, {0, 0, 1.0f, 0.0f, 0.0f});          // bottom left
    addPoint(f, 0, {kRight, kTop, 0.0f, 0.0f, 1.0f});  // top right
    addPoint(f, 0, {5, 10, 2.0f, -1.0f, 0.2f});        // unclamped channels
    addPoint(f, 0, {-1, 0, 1.0f, 1.0f, 1.0f});         // each of these is off the window
    addPoint(f, 0, {kWindowWidth, 0, 1.0f, 1.0f, 1.0f});
    addPoint(f, 0, {0, kWindowHeight, 1.0f, 1.0f, 1.0f});
    addPoint(f, 0, {0, -1, 1.0f, 1.0f, 1.0f});
    addPoint(f, 1, {300, 200, 0.0f, 0.0f, 0.0f});
    addPoint(f, 2, {300, 200, 0.2f, 0.2f, 0.2f});  // a later triangle covers it

    const RgbImage image = paintFrame(f);
    ASSERT_EQ(image.width, kWindowWidth);
    ASSERT_EQ(image.height, kWindowHeight);
    // Row 0 of the picture is the top of the window.
    auto at = [&](int column, int row) { return image.pixels[row * kWindowWidth + column]; };
    EXPECT_EQ(at(0, kTop), (Rgb8{255, 0, 0}));
    EXPECT_EQ(at(kRight, 0), (Rgb8{0, 0, 255}));
    EXPECT_EQ(at(5, kTop - 10), (Rgb8{255, 0, 51}));
    EXPECT_EQ(at(300, kTop - 200), (Rgb8{51, 51, 51}));
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(countNot(image, kBlue), 4);
}

TEST(PaintFrame, OutlineFollowsItsOwnTriangleOnly) {
    FramePlot f = emptyFrame();
    addPoint(f, 0, {15, 9, 1.0f, 0.0f, 0.0f});  // under its own outline
    f.outlined[0] = true;
    f.outlines[0] = {{10, 20, 10}, {10, 10, 30}};
    addPoint(f, 1, {9, 20, 0.0f, 0.0f, 1.0f});  // a later triangle covers that outline

    const RgbImage image = paintFrame(f);
    EXPECT_EQ(windowPixel(image, 15, 9), kGreen);
    EXPECT_EQ(windowPixel(image, 9, 20), (Rgb8{0, 0, 255}));
    EXPECT_EQ(windowPixel(image, 9, 25), kGreen);   // the leg back to the first vertex
    EXPECT_EQ(windowPixel(image, 15, 19), kGreen);  // the slanted leg: 20 - 9.5 / 2 there
    // The red point is gone; only the later blue point is neither background nor green.
    int other = 0;
    for (const Rgb8& p : image.pixels) {
        other += (p == kBlue || p == kGreen) ? 0 : 1;
    }
    EXPECT_EQ(other, 1);
}

TEST(DrawWindowLine, LightsThePixelsWhoseCentresTheLinePassesAlongItsLongerAxis) {
    using Pixels = std::vector<std::pair<int, int>>;
    const struct {
        int x0, y0, x1, y1;
        Pixels lit;
    } cases[] = {
        // On a pixel border the line takes the lower or the left pixel.
        {0, 3, 5, 3, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {2, 0, 2, 4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}}},  // direction makes no difference
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {1, 4, 3, 0, {{1, 3}, {1, 2}, {2, 1}, {2, 0}}},
        {7, 7, 7, 7, {}},
        {-3, 1, 3, 1, {{0, 0}, {1, 0}, {2, 0}}},  // clipped at the left edge
    };
    for (const auto& c : cases) {
        RgbImage image = makeImage(16, 16, kBlue);
        drawWindowLine(image, c.x0, c.y0, c.x1, c.y1, kGreen);
        // A pixel's history asks the same rule of each pixel alone.
        const WindowLine line = windowLine(c.x0, c.y0, c.x1, c.y1);
        Pixels lit, covered;
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 16; ++y) {
                if (windowPixel(image, x, y) == kGreen) {
                    lit.push_back({x, y});
                }
                if (lineCovers(line, x, y)) {
                    covered.push_back({x, y});
                }
            }
        }
        EXPECT_EQ(covered, lit) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        Pixels expected = c.lit;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lit, expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(countNot(image, kBlue), static_cast<int>(c.lit.size()));
    }
}

}  // namespace
