#include "probe/quantity_map.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "probe/colour_map.h"
#include "probe/pixel_history.h"
#include "render/shader_quantities.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

const SceneSettings kLoad = g_settings;

class QuantityMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_settings = kLoad;
        computeMeshNormals();
    }
    void TearDown() override { g_settings = kLoad; }
};

size_t quantityNamed(const std::string& name) {
    const std::vector<std::string>& names = mapQuantityNames();
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Where the colour stands in the colour map, or -1 when it is not one of its colours.
int mapIndex(const Rgb8& c) {
    for (int i = 0; i < kColourMapSize; ++i) {
        if (kColourMap[i][0] == c.r && kColourMap[i][1] == c.g && kColourMap[i][2] == c.b) {
            return i;
        }
    }
    return -1;
}

// Every other pixel each way over the pyramid: the last point's history.
std::vector<PixelHistory> sample() {
    std::vector<WindowPixel> pixels;
    for (int32_t y = 130; y < 680; y += 2) {
        for (int32_t x = 340; x < 800; x += 2) {
            pixels.push_back({x, y});
        }
    }
    return pixelHistories(pixels);
}

// The map's colours follow the quantity's order: sorted by the quantity, the pixels'
// places in the colour map never fall, and they span it from end to end.
TEST_F(QuantityMapTest, AMapsOrderIsTheQuantitysOrder) {
    struct Case {
        const char* quantity;
        int32_t shader;
        std::optional<Quantity> own;  // the shader's quantity, or none for the point's own
    };
    for (const Case& c :
         {Case{"d", kPhongShader, Quantity::kD}, Case{"s", kPhongShader, Quantity::kS},
          Case{"p", kPhongShader, Quantity::kP}, Case{"d", kGouraudShader, Quantity::kD},
          Case{"u", kPhongShader, std::nullopt}, Case{"t", kFlatShader, std::nullopt}}) {
        g_settings.activeShader = c.shader;
        QuantityMap map;
        std::string error;
        ASSERT_TRUE(quantityMap(quantityNamed(c.quantity), std::nullopt, map, error)) << error;
        std::vector<std::pair<double, int>> placed;  // (quantity, index in the colour map)
        for (const PixelHistory& h : sample()) {
            const Rgb8 colour = windowPixel(map.picture, h.pixel.x, h.pixel.y);
            const PixelWrite* w = lastPoint(h);
            if (w == nullptr) {
                EXPECT_EQ(colour, kNoValueGrey) << c.quantity;
                continue;
            }
            const PointShading& s = w->point.shading;
            const double v = c.own                            ? quantityValue(s, *c.own)[0]
                             : std::string(c.quantity) == "u" ? s.u
                                                              : s.t;
            const int index = mapIndex(colour);
            ASSERT_GE(index, 0) << c.quantity << " at " << h.pixel.x << "," << h.pixel.y;
            placed.emplace_back(v, index);
        }
        std::sort(placed.begin(), placed.end());
        ASSERT_GT(placed.size(), 20000u);
        for (size_t i = 1; i < placed.size(); ++i) {
            ASSERT_LE(placed[i - 1].second, placed[i].second)
                << c.quantity << ": " << placed[i - 1].first << " then " << placed[i].first;
        }
        // The frame's own range: its least and greatest take the map's two ends.
        int least = kColourMapSize, greatest = -1;
        for (const Rgb8& colour : map.picture.pixels) {
            if (const int index = mapIndex(colour); index >= 0) {
                least = std::min(least, index);
                greatest = std::max(greatest, index);
            }
        }
        EXPECT_EQ(least, 0) << c.quantity;
        EXPECT_EQ(greatest, kColourMapSize - 1) << c.quantity;
        EXPECT_NE(map.summary.find(std::string(c.quantity) + ": "), std::string::npos);
        EXPECT_NE(map.summary.find(kColourMapName), std::string::npos) << map.summary;
    }
}

TEST_F(QuantityMapTest, RangesCountsVectorsAndRefusals) {
    // A range given: values beyond it take the map's ends.
    QuantityMap map;
    std::string error;
    ASSERT_TRUE(quantityMap(quantityNamed("d"), MapRange{0.9, 1.0}, map, error)) << error;
    EXPECT_NE(map.summary.find("d: 0.9 to 1 (--map-range)"), std::string::npos) << map.summary;
    int low = 0;
    for (const PixelHistory& h : sample()) {
        if (const PixelWrite* w = lastPoint(h)) {
            const float d = w->point.shading.values.d;
            const int index = mapIndex(windowPixel(map.picture, h.pixel.x, h.pixel.y));
            if (d <= 0.9f) {
                EXPECT_EQ(index, 0) << d;
                ++low;
            }
        }
    }
    EXPECT_GT(low, 100);

    // The writes: the apex's neighbour, written three times, is the frame's most written.
    ASSERT_TRUE(quantityMap(quantityNamed("writes"), std::nullopt, map, error)) << error;
    EXPECT_NE(map.summary.find("writes: 1 to 3 (the frame's own range)"), std::string::npos)
        << map.summary;
    EXPECT_EQ(mapIndex(windowPixel(map.picture, 511, flippedRow(399))), kColourMapSize - 1);
    EXPECT_EQ(windowPixel(map.picture, 0, 0), kNoValueGrey);

    // N as a colour: -1..1 to 0..255 per axis.
    ASSERT_TRUE(quantityMap(quantityNamed("N"), std::nullopt, map, error)) << error;
    const PixelHistory apex = pixelHistories({{512, flippedRow(399)}}).front();
    const Vec4 N = lastPoint(apex)->point.shading.normal;
    const auto byte = [](float c) { return std::lround((c + 1.0) / 2.0 * 255.0); };
    const Rgb8 shown = windowPixel(map.picture, 512, flippedRow(399));
    EXPECT_EQ(shown.r, byte(N.x));
    EXPECT_EQ(shown.g, byte(N.y));
    EXPECT_EQ(shown.b, byte(N.z));

    // A quantity the shader does not work out is refused, naming those that do.
    g_settings.activeShader = kPlainShader;
    EXPECT_FALSE(quantityMap(quantityNamed("s"), std::nullopt, map, error));
    EXPECT_EQ(error, "--map s: Plain does not work s out; Phong works it out");
}

// Grey means no point and black no value, and no value takes either colour: at every pixel
// of a sample, grey exactly where no point is, under each quantity, with the light too far
// for a float (L = 0 everywhere, drawn black) as at start-up.
TEST_F(QuantityMapTest, GreyIsNoPointAndNoValueTakesIt) {
    for (int i = 0; i < kColourMapSize; ++i) {
        const Rgb8 c = {kColourMap[i][0], kColourMap[i][1], kColourMap[i][2]};
        ASSERT_NE(c, kNoValueGrey);
        ASSERT_NE(c, kNoNumberBlack);
    }
    for (const Vec4& light : {Vec4{500, 300, 1500, 1}, Vec4{1e20f, 300, 1500, 1}}) {
        g_settings.light.position = light;
        const std::vector<PixelHistory> histories = sample();
        for (const std::string& name : mapQuantityNames()) {
            QuantityMap map;
            std::string error;
            ASSERT_TRUE(quantityMap(quantityNamed(name), std::nullopt, map, error)) << error;
            int black = 0;
            for (const PixelHistory& h : histories) {
                const Rgb8 shown = windowPixel(map.picture, h.pixel.x, h.pixel.y);
                ASSERT_EQ(shown == kNoValueGrey, lastPoint(h) == nullptr)
                    << name << " at " << h.pixel.x << "," << h.pixel.y;
                black += shown == kNoNumberBlack;
            }
            EXPECT_EQ(black > 0, name == "L" && light.x > 1e19f) << name;
        }
    }
}

}  // namespace
