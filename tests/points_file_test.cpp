/*
 * Fills a frame by hand and compares the whole text made from it, which pins the order of the
 * lines, the layout of outlines and the digits of each number.
 */
#include "tools/points_file.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "frame_plot_fixture.h"

namespace {

TEST(PointsFile, ListsPointsAndOutlinesInPlottingOrder) {
    FramePlot f = emptyFrame();
    addPoint(f, 0, {3, -2, 0.1f, 1.0f, -0.5f});
    f.outlined[0] = true;
    // The three x come first here, then the three y; the text pairs them by corner, as 1 4 2 5 3
    // 6.
    f.outlines[0] = {{1, 2, 3}, {4, 5, 6}};
    addPoint(f, 2, {1024, 800, 1.0f / 3.0f, 2.0f, 0.0f});
    f.outlined[3] = true;
    f.outlines[3] = {{-7, 8, 9}, {10, 11, -12}};
    // The longest line there can be, whole.
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
    constexpr float kMost = std::numeric_limits<float>::max();
    addPoint(f, 3, {kLeast, kLeast, -kMost, -kMost, -std::numeric_limits<float>::min()});

    EXPECT_EQ(pointsText(f),
              "3 -2 0.100000001 1 -0.5\n"
              "outline 0 1 4 2 5 3 6\n"
              "1024 800 0.333333343 2 0\n"
              "-2147483648 -2147483648 -3.40282347e+38 -3.40282347e+38 -1.17549435e-38\n"
              "outline 3 -7 10 8 11 9 -12\n");
}

}  // namespace
