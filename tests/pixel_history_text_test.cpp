/*
 * Checks the text that historyText() makes of a pixel's history, using the text itself as the
 * input. The first test parses the printed numbers of many pixels, redoes each step in the same
 * float or double precision and demands the same result, then checks how many lines of each kind
 * were recognised. The second looks for exact phrases at chosen pixels, changing g_settings as it
 * goes. The printed digits must therefore be enough to repeat the calculation exactly.
 */
#include "probe/history_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/stored_colour.h"
#include "scene/mesh.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"
#include "settings_fixture.h"

namespace {

class PixelHistoryTextTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        computeMeshNormals();
    }
};

// Reads straight to float: going through double could round twice and miss the exact value that
// the comparisons below need. Reading stops at the first character that is no part of the number.
float readFloat(const char* text) {
    return std::strtof(text, nullptr);
}

// Redoes, from the printed numbers alone, each truncation and comparison that a point's
// lines print: the window row, the reversed row's right end, the column's place, the
// percentage t and u, each colour channel's sum and stored byte. Counts the lines checked
// by kind: rows, reversed rows, columns, channels.
void expectStepsRedoneFromThePrintedNumbers(const std::string& text, const std::string& where,
                                            int (&checked)[4]) {
    std::istringstream lines(text);
    std::string line;
    char a[64], b[64], c[64], d[64];
    int i = 0, j = 0, k = 0, m = 0;
    unsigned row = 0;
    // Lines that match no pattern are passed over in silence, so the caller must check the counts
    // in checked; otherwise a change of wording would pass untested.
    while (std::getline(lines, line)) {
        const char* l = line.c_str();
        // Each %63 leaves room in a 64-byte buffer for the closing zero. The result must be 6, the
        // count of the conversions, or the line is of another kind.
        if (std::sscanf(l,
                        "  row %u of triangle %d, scan line y = %63s in centred units (window row "
                        "trunc(%63[^ ] + %d) = %d)",
                        &row, &i, a, b, &j, &k) == 6) {
            EXPECT_EQ(std::string(a), std::string(b)) << where << ": " << line;
            // Added in double: a y just below 0, such as -1e-8, gives 399.99999999 and row 399,
            // where a float sum would round to 400.
            EXPECT_EQ(static_cast<int>(std::trunc(static_cast<double>(readFloat(b)) + j)), k)
                << where << ": " << line;
            ++checked[0];
        } else if (std::sscanf(l,
                               "  reversed, the short edge left of the long one: span from x = "
                               "%63[^ ] to trunc(%63[^)]) = %63[^,], columns %d to %d",
                               a, b, c, &i, &j) == 5) {
            EXPECT_EQ(std::trunc(readFloat(b)), readFloat(c)) << where << ": " << line;
            ++checked[1];
        } else if (std::sscanf(l, "  column x = %d (window column %d + %d = %d): t = ", &i, &j, &k,
                               &m) == 4) {
            EXPECT_EQ(i + k, m) << where << ": " << line;
            const bool reversed = line.find(": t = 100 - (") != std::string::npos;
            // Steps past "t = (", 5 characters, or "100 - (", 7 characters, to the column's
            // number.
            const char* formula =
                std::strstr(l, reversed ? "100 - (" : "t = (") + 5 + (reversed ? 2 : 0);
            EXPECT_EQ(std::sscanf(formula, "%d - %63[^)]) / (%63s - %63[^)]) × 100 = %63[^,]", &j,
                                  a, b, c, d),
                      5)
                << where << ": " << line;
            const float left = readFloat(a);
            EXPECT_EQ(std::string(a), std::string(c)) << where << ": " << line;
            // The column's distance in single precision, over the width in double.
            const float distance = static_cast<float>(j) - left;
            const double width = static_cast<double>(readFloat(b)) - left;
            // For column 2 on a span from -0.3628 to 2.6289 this is 2.3628 / 2.9917 × 100 = 78.98.
            // Rounding at other points could change the last bit and fail the exact comparison.
            float t = static_cast<float>(static_cast<double>(distance) / width * 100.0);
            if (reversed) {
                t = 100.0f - t;
            }
            EXPECT_EQ(t, readFloat(d)) << where << ": " << line;
            const char* u = std::strstr(l, "u = t / 100 = ");
            // NAN equals nothing, so a line without the u part fails the comparison. u is a
            // double, hence strtod and not readFloat().
            const double printedU = u == nullptr ? NAN : std::strtod(u + 14, nullptr);
            EXPECT_EQ(static_cast<double>(readFloat(d)) / 100.0, printedU) << where << ": " << line;
            ++checked[2];
        } else if (line.rfind("    red ", 0) == 0 || line.rfind("    green ", 0) == 0 ||
                   line.rfind("    blue ", 0) == 0) {
            // "red a + b [+ c] = sum, stored as B": the terms added in the printed order in
            // single precision (a single term has no sum).
            const size_t equals = line.find(" = "), stored = line.find(", stored as ");
            // The terms begin at column 10, the length of "    green ", so red and blue must be
            // padded to that width.
            std::istringstream terms(line.substr(10, equals - 10));
            std::string term;
            float sum = 0.0f;
            int count = 0;
            while (terms >> term) {
                if (term != "+") {
                    sum = count++ == 0 ? readFloat(term.c_str()) : sum + readFloat(term.c_str());
                }
            }
            const float printed = readFloat(line.c_str() + equals + 3);
            EXPECT_GE(count, 2) << where << ": " << line;
            EXPECT_EQ(sum, printed) << where << ": " << line;
            EXPECT_EQ(channelToByte(printed), std::atoi(line.c_str() + stored + 12))
                << where << ": " << line;
            ++checked[3];
        }
    }
}

TEST_F(PixelHistoryTextTest, EveryPrintedStepCanBeRedoneFromThePrintedNumbers) {
    struct Case {
        int32_t shader;
        Vec4 light;
    };
    const Vec4 startUp = kLoadSettings.light.position;
    // Three shaders whose colours are sums of at least two terms, which the channel check needs;
    // Gouraud also gets a light from behind.
    for (const Case& c : {Case{kPhongShader, startUp}, Case{kGouraudShader, {320, -170, -320, 1}},
                          Case{kFlatShader, startUp}}) {
        g_settings.activeShader = c.shader;
        g_settings.light.position = c.light;
        std::vector<WindowPixel> pixels;
        // Every third pixel each way over the pyramid.
        for (int32_t y = 130; y < 680; y += 3) {
            for (int32_t x = 340; x < 800; x += 3) {
                pixels.push_back({x, y});
            }
        }
        int checked[4] = {};
        for (const PixelHistory& h : pixelHistories(pixels)) {
            const std::string where = std::string(kShaderNames[c.shader]) + " at window " +
                                      std::to_string(h.pixel.x) + "," + std::to_string(h.pixel.y);
            expectStepsRedoneFromThePrintedNumbers(historyText(h), where, checked);
            ASSERT_FALSE(HasFailure()) << where;
        }
        // Over 9000 points, about a third of them on reversed rows.
        EXPECT_GT(checked[0], 9000) << kShaderNames[c.shader];
        EXPECT_GT(checked[1], 2000) << kShaderNames[c.shader];
        // Each row line must come with one column line and three channel lines, so uneven counts
        // show a kind that the patterns no longer match.
        EXPECT_EQ(checked[2], checked[0]) << kShaderNames[c.shader];
        EXPECT_EQ(checked[3], checked[0] * 3) << kShaderNames[c.shader];
    }
}

TEST_F(PixelHistoryTextTest, CoordinatesAndVerticesAreNamed) {
    // The issue's own pixel: its long edge crosses at 10.999999, not 11.
    const std::string reversed = historyText(pixelHistories({{453, flippedRow(427)}}).front());
    EXPECT_NE(reversed.find("trunc(10.999999) = 10"), std::string::npos) << reversed;
    EXPECT_NE(reversed.find("Picture pixel (453, 427), window pixel (453, 372): the picture "
                            "counts from the top left, the window from the bottom left"),
              std::string::npos)
        << reversed;
    EXPECT_NE(reversed.find("scan line y = -28 in centred units (window row trunc(-28 + 400) = "
                            "372)"),
              std::string::npos)
        << reversed;
    EXPECT_NE(reversed.find("column x = -59 (window column -59 + 512 = 453)"), std::string::npos)
        << reversed;

    // The apex's neighbour with the outlines on: the apex is vertex 4 of the mesh table.
    g_settings.wireframe = true;
    const std::string outline = historyText(pixelHistories({{512, flippedRow(400)}}).front());
    EXPECT_NE(outline.find("the outline of triangle 1, its line from vertex 4 at window (512, "
                           "400) to vertex 3 at window (567, 260)"),
              std::string::npos)
        << outline;

    // Flat: its mean t named apart, each d_i with the vertex it comes from.
    g_settings.activeShader = kFlatShader;
    const std::string flat = historyText(pixelHistories({{569, flippedRow(339)}}).front());
    // A line break at the end pins a phrase to the end of its line. d_0 to d_2 count the
    // triangle's corners, while vertex 4 and vertex 1 are numbers in the mesh table.
    for (const char* expected :
         {"  Flat uses neither P nor N", "  Flat's mean t = (d_0 + d_1 + d_2) / 3 = ",
          "Il × (Flat's mean t × diffuse)", ", with N_0 and P_0 of vertex 4\n",
          "  d_1 = N_1 · normalise(Lp - P_1) = (", ", with N_2 and P_2 of vertex 1\n"}) {
        EXPECT_NE(flat.find(expected), std::string::npos) << expected << "\n  in:\n" << flat;
    }
    g_settings.activeShader = kPlainShader;
    const std::string plain = historyText(pixelHistories({{569, flippedRow(339)}}).front());
    EXPECT_NE(plain.find("  Plain uses neither P nor N"), std::string::npos) << plain;
    g_settings.activeShader = kLightDirectionShader;
    const std::string map = historyText(pixelHistories({{569, flippedRow(339)}}).front());
    EXPECT_NE(map.find("  Light Direction Map uses P alone, not N"), std::string::npos) << map;
}

}  // namespace
