// prismadel-bench: the frame compute and probe benchmarks, or with --frame the frame in a
// window.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/frame_bench.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frame") == 0) {
            return runFrameBenchmark(argc, argv);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
