/*
 * Turns rows counted from the picture's top into window rows, computes all the histories in one
 * batch, and only then writes them as JSON or text. With several shaders the text form relies on
 * one pixel's histories standing next to each other, in the order of the shader list. The diagram
 * takes the same path with a single pixel.
 */
#include "tools/probe_report.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "probe/history_json.h"
#include "probe/history_text.h"
#include "probe/shader_comparison.h"
#include "probe/vector_diagram.h"

namespace {

// Keeps order and duplicates, so that results can be matched to the pixels by position.
std::vector<WindowPixel> windowPixels(const std::vector<std::array<int, 2>>& picturePixels) {
    std::vector<WindowPixel> pixels;
    for (const std::array<int, 2>& p : picturePixels) {
        pixels.push_back({p[0], flippedRow(p[1])});
    }
    return pixels;
}

}  // namespace

bool printProbes(std::FILE* file, const std::vector<std::array<int, 2>>& picturePixels, bool json,
                 const std::vector<int32_t>& shaders) {
    const std::vector<WindowPixel> pixels = windowPixels(picturePixels);
    // Without a list, each pixel under the current shader alone.
    const size_t perPixel = shaders.empty() ? 1 : shaders.size();
    const std::vector<PixelHistory> histories =
        shaders.empty() ? pixelHistories(pixels) : historiesUnderShaders(pixels, shaders);
    for (size_t i = 0; i < histories.size(); ++i) {
        if (json) {
            std::fputs((historyJson(histories[i]) + "\n").c_str(), file);
            continue;
        }
        if (i > 0) {
            std::fputc('\n', file);
        }
        // With 3 shaders and 2 pixels, i = 0 and i = 3 open a pixel, and their tables cover
        // histories 0 to 2 and 3 to 5.
        if (!shaders.empty() && i % perPixel == 0) {
            const auto first = histories.begin() + static_cast<std::ptrdiff_t>(i);
            const std::vector<PixelHistory> same(first,
                                                 first + static_cast<std::ptrdiff_t>(perPixel));
            std::fputs((shaderTableText(same) + "\n").c_str(), file);
        }
        std::fputs(historyText(histories[i]).c_str(), file);
    }
    // The writes above go unchecked: ferror still remembers one that failed earlier, and fflush
    // brings out a failure on what was buffered.
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

std::string probeSvg(const std::array<int, 2>& picturePixel) {
    return vectorDiagramSvg(pixelHistories(windowPixels({picturePixel})).front());
}
