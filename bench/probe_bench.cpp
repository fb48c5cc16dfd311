// What --probe costs against the picture it can spare: the histories of 100 pixels of the
// start-up frame, a grid over the pyramid, worked out and then written as the probe's text
// and as its JSON, and one picture of that frame (compute and paint; the PNG encoding comes
// on top of it).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "probe/history_json.h"
#include "probe/history_text.h"
#include "probe/pixel_history.h"
#include "render/frame_picture.h"
#include "render/rasterizer.h"
#include "scene/mesh.h"
#include "scene/settings.h"

namespace {

// Ten by ten pixels, 40 apart, from (372, 180): most on the pyramid, a few beside it.
std::vector<WindowPixel> probedPixels() {
    std::vector<WindowPixel> pixels;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            pixels.push_back({372 + 40 * i, 180 + 40 * j});
        }
    }
    return pixels;
}

void BM_Probe100Pixels(benchmark::State& state) {
    computeMeshNormals();
    const std::vector<WindowPixel> pixels = probedPixels();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pixelHistories(pixels));
    }
}

// The histories' formatting alone: their numbers in the fewest digits, their notes.
template <std::string (*kFormat)(const PixelHistory&)>
void BM_Probe100PixelsWritten(benchmark::State& state) {
    computeMeshNormals();
    const std::vector<PixelHistory> histories = pixelHistories(probedPixels());
    for (auto _ : state) {
        for (const PixelHistory& h : histories) {
            benchmark::DoNotOptimize(kFormat(h));
        }
    }
}

void BM_OnePicture(benchmark::State& state) {
    computeMeshNormals();
    FramePlot frame;
    for (auto _ : state) {
        computeFrame(frame);
        benchmark::DoNotOptimize(paintFrame(frame));
    }
}

BENCHMARK(BM_Probe100Pixels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Probe100PixelsWritten<historyText>)
    ->Name("BM_Probe100PixelsAsText")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Probe100PixelsWritten<historyJson>)
    ->Name("BM_Probe100PixelsAsJson")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OnePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
