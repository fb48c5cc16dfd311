// The compute of one start-up frame, without OpenGL, under each shader: on the target
// the program picks, and on each other one this processor runs, the baseline included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "render/rasterizer.h"
#include "render/vector_target.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"

namespace {

// target 0 leaves the choice to the program.
void frameCompute(benchmark::State& state, int32_t shader, int64_t target) {
    computeMeshNormals();
    const SceneSettings saved = g_settings;
    g_settings.activeShader = shader;
    useVectorTarget(target);
    state.SetLabel(vectorTargetName(activeVectorTarget()));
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
    useVectorTarget(0);
    g_settings = saved;
}

void registerFrameCompute(const std::string& name, int32_t shader, int64_t target) {
    benchmark::RegisterBenchmark(name.c_str(), frameCompute, shader, target)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

[[maybe_unused]] const bool kRegistered = [] {
    const std::vector<int64_t> targets = supportedVectorTargets();
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        const std::string name = std::string("BM_FrameCompute/") + kShaderNames[shader];
        registerFrameCompute(name, shader, 0);
        for (size_t i = 1; i < targets.size(); ++i) {  // the first is the program's choice
            registerFrameCompute(name + "/" + vectorTargetName(targets[i]), shader, targets[i]);
        }
    }
    return true;
}();

}  // namespace
