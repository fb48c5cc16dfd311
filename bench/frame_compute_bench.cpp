// The compute of one start-up frame, without OpenGL, under each shader.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/settings.h"
#include "render/frame_plot.h"
#include "render/shader_kind.h"
#include "scene/mesh.h"

namespace {

void frameCompute(benchmark::State& state, int32_t shader) {
    computeMeshNormals();
    const SceneSettings saved = g_settings;
    g_settings.activeShader = shader;
    FramePlot frame;
    computeFrame(frame);  // sizes the point storage, as the window's first frame does
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        computeFrame(frame);
        benchmark::DoNotOptimize(frame.points.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    const double points = static_cast<double>(frame.points.size());
    state.counters["points"] = points;
    state.counters["ns_per_pixel"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * points);
    g_settings = saved;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        benchmark::RegisterBenchmark(
            (std::string("BM_FrameCompute/") + kShaderNames[shader]).c_str(), frameCompute, shader)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
