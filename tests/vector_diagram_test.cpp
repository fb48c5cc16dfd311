#include "probe/vector_diagram.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/mesh.h"
#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

class VectorDiagramTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        computeMeshNormals();
    }
};

// A text of the drawing as its 13 px sans-serif lays it out: 7.5 px a character at most,
// 11 px above its baseline and 3 below.
struct TextBox {
    std::string text;
    double left, top, right, bottom;
};

// The value of the attribute in an element's attributes, or "" where it has none.
std::string attribute(const std::string& attributes, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = attributes.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = at + key.size();
    return attributes.substr(from, attributes.find('"', from) - from);
}

std::vector<TextBox> textBoxes(const std::string& svg) {
    std::vector<TextBox> boxes;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at)) {
        const size_t close = svg.find('>', at), end = svg.find("</text>", close);
        const std::string attributes = svg.substr(at + 5, close - at - 5);
        const std::string text = svg.substr(close + 1, end - close - 1);
        at = end;
        const std::string anchor = attribute(attributes, "text-anchor");
        const std::string how = anchor.empty() ? "start" : anchor;
        size_t characters = 0;
        for (const char c : text) {
            characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        }
        const double width = 7.5 * static_cast<double>(characters);
        const double x = std::stod(attribute(attributes, "x"));
        const double baseline = std::stod(attribute(attributes, "y"));
        const double left = how == "end" ? x - width : how == "middle" ? x - width / 2 : x;
        boxes.push_back({text, left, baseline - 11.0, left + width, baseline + 3.0});
    }
    return boxes;
}

// At every pixel of a grid over the pyramid, under lights from the front, behind, close,
// too far for a float and on a point: no two texts of the drawing overlap, and each lies
// within it.
TEST_F(VectorDiagramTest, NoTwoTextsOverlapAtAnyPixelOrLight) {
    const std::vector<Vec4> lights = {{500, 300, 1500, 1}, {320, -170, -320, 1},
                                      {200, 200, 900, 1},  {1e20f, 300, 1500, 1},
                                      {200, 200, 200, 1},  {-400, 900, 300, 1}};
    std::vector<WindowPixel> pixels;
    for (int32_t y = 130; y < 680; y += 11) {
        for (int32_t x = 340; x < 800; x += 11) {
            pixels.push_back({x, y});
        }
    }
    int drawn = 0;
    for (const int32_t shader : {kGouraudShader, kPhongShader, kLightDirectionShader}) {
        for (const Vec4& light : lights) {
            g_settings.light.position = light;
            for (const PixelHistory& h : pixelHistories(pixels, shader)) {
                const std::string svg = vectorDiagramSvg(h);
                const std::vector<TextBox> boxes = textBoxes(svg);
                for (size_t i = 0; i < boxes.size(); ++i) {
                    const TextBox& a = boxes[i];
                    ASSERT_TRUE(a.left >= 0 && a.right <= 480 && a.top >= 0 && a.bottom <= 342)
                        << a.text << " leaves the drawing:\n"
                        << svg;
                    for (size_t j = i + 1; j < boxes.size(); ++j) {
                        const TextBox& b = boxes[j];
                        ASSERT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                                     b.top < a.bottom)
                            << a.text << " and " << b.text << " overlap:\n"
                            << svg;
                    }
                }
                drawn += svg.find("data-vector") != std::string::npos;
            }
        }
    }
    EXPECT_GT(drawn, 10000);
}

// With L = (0, 0, 0) there is no direction to the light: the drawing says so and draws no
// angle to it, whether the light sits on the point or is too far for a float.
TEST_F(VectorDiagramTest, NoAngleWithoutADirectionToTheLight) {
    const struct {
        Vec4 light;
        WindowPixel pixel;
    } cases[] = {{{200, 200, 200, 1}, {512, 400}}, {{1e20f, 300, 1500, 1}, {600, 399}}};
    for (const auto& c : cases) {
        g_settings.light.position = c.light;
        const std::string svg = vectorDiagramSvg(pixelHistories({c.pixel}).front());
        EXPECT_NE(svg.find("L = (0, 0, 0): no direction to the light, so no angle to it"),
                  std::string::npos)
            << svg;
        EXPECT_EQ(svg.find("data-angle"), std::string::npos) << svg;
        EXPECT_EQ(svg.find("data-vector=\"L\""), std::string::npos) << svg;
        EXPECT_NE(svg.find("R = (0, 0, 0): nothing to reflect"), std::string::npos) << svg;
    }
}

}  // namespace
