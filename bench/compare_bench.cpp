// What --compare costs, as a count of the frames it could have computed instead: a
// diagnosis of the start-up frame against our own picture, against one with a mistake that
// one variant explains, against one that needs a pair (the slowest search), and against one
// that nothing explains. Their pictures are our variants, so that the bench needs no
// renderer of the tests'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "compare/comparison_report.h"
#include "compare/picture_diagnosis.h"
#include "render/rasterizer.h"
#include "scene/mesh.h"
#include "scene/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The median of 21 computes of the start-up frame, in seconds.
double frameSeconds() {
    FramePlot frame;
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const Clock::time_point start = Clock::now();
        computeFrame(frame);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    return times[10];
}

enum Theirs { kOurs, kOneCause, kPair, kNoCause };

RgbImage theirPicture(Theirs which) {
    if (which == kNoCause) {
        // Il typed as 0.8: no entry names it.
        g_settings.light.intensity = 0.8f;
        const RgbImage picture = walkFrameWrites().ours;
        g_settings.light.intensity = kLoadSettings.light.intensity;
        return picture;
    }
    const FrameWrites frame = walkFrameWrites();
    Variant v;
    if (which == kOneCause) {
        v = v.with(Mistake::kReversedLight, 0);
    } else if (which == kPair) {
        v = v.with(Mistake::kGamma, 0).with(Mistake::kBgr, 0);
    }
    return variantImage(frame, v).picture;
}

void BM_Diagnosis(benchmark::State& state) {
    g_settings = kLoadSettings;
    computeMeshNormals();
    const RgbImage theirs = theirPicture(static_cast<Theirs>(state.range(0)));
    const double frame = frameSeconds();
    double seconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const FrameWrites writes = walkFrameWrites();
        const Diagnosis d = diagnose(writes, theirs, "theirs.png");
        benchmark::DoNotOptimize(
            comparisonText(d, worstPixels(writes, d, theirs, 5), "theirs.png"));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["frames"] =
        benchmark::Counter(seconds / frame, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_Diagnosis)
    ->ArgName("theirs")
    ->Arg(kOurs)
    ->Arg(kOneCause)
    ->Arg(kPair)
    ->Arg(kNoCause)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
