// What the snapshot tool's PNG costs: the start-up picture encoded as the tool does, against
// libpng's defaults (every filter tried on each row, zlib's default level) into a buffer
// sized for the largest file the picture could make.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>

#include "render/frame_picture.h"
#include "render/rasterizer.h"
#include "scene/mesh.h"
#include "tools/png_file.h"

namespace {

RgbImage startUpPicture() {
    computeMeshNormals();
    FramePlot frame;
    computeFrame(frame);
    return paintFrame(frame);
}

void BM_PngAsWritten(benchmark::State& state) {
    const RgbImage picture = startUpPicture();
    std::string bytes, error;
    for (auto _ : state) {
        std::string written;
        encodePng(picture, written, error);
        benchmark::DoNotOptimize(written.data());
        bytes = written;
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_PngLibpngDefaults(benchmark::State& state) {
    const RgbImage picture = startUpPicture();
    png_alloc_size_t size = 0;
    for (auto _ : state) {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(picture.width);
        png.height = static_cast<png_uint_32>(picture.height);
        png.format = PNG_FORMAT_RGB;
        size = PNG_IMAGE_PNG_SIZE_MAX(png);
        std::string written(size, '\0');
        png_image_write_to_memory(&png, written.data(), &size, 0, picture.pixels.data(),
                                  picture.width * 3, nullptr);
        png_image_free(&png);
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

BENCHMARK(BM_PngAsWritten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngLibpngDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
