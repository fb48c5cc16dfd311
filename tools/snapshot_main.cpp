// prismadel-snapshot: one frame as a PNG, the mesh layer without OpenGL or, with --window,
// the whole window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/quit_request.h"
#include "app/settings.h"
#include "render/frame_plot.h"
#include "render/shader_kind.h"
#include "scene/mesh.h"
#include "tools/frame_picture.h"
#include "tools/pending_file.h"
#include "tools/png_file.h"
#include "tools/points_file.h"
#include "tools/snapshot_options.h"
#include "tools/window_picture.h"

namespace {

constexpr int kCannotWrite = 1;
constexpr int kBadArguments = 2;

void applyOptions(const SnapshotOptions& o) {
    SceneSettings& s = g_settings;
    s.activeShader = o.shader;
    s.shaderName = kShaderNames[o.shader];
    s.materialIndex = o.material;
    s.ambientIntensity = o.ambient;
    s.light.intensity = o.lightIntensity;
    s.light.position = {o.light[0], o.light[1], o.light[2], 1.0f};
    s.wireframe = o.wireframe;
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "prismadel-snapshot: %s\n", message.c_str());
    return status;
}

[[noreturn]] void noUsableDisplay(const std::string& reason) {
    std::exit(fail("--window draws on an X display: " + reason, kBadArguments));
}

}  // namespace

int main(int argc, char** argv) {
    SnapshotOptions options = defaultSnapshotOptions();
    std::string error;
    switch (parseSnapshotOptions(argc, argv, options, error)) {
        case ParseOutcome::kHelp:
            std::fputs(error.c_str(), stdout);
            return 0;
        case ParseOutcome::kError:
            return fail(error, kBadArguments);
        case ParseOutcome::kRun:
            break;
    }

    if (options.window && !displayNamed(error)) {
        noUsableDisplay(error);
    }

    applyOptions(options);
    const size_t handed = replayInputs(options.inputs);
    if (quitRequested()) {
        std::fprintf(stderr,
                     "prismadel-snapshot: ESC closes the window, so the replay ends there; %zu "
                     "later input(s) ignored\n",
                     options.inputs.size() - handed);
    }
    computeMeshNormals();
    FramePlot frame;
    computeFrame(frame);
    const RgbImage picture =
        options.window ? drawWindowPicture(argv[0], noUsableDisplay) : paintFrame(frame);

    // Both files are complete under their temporary names before either is renamed.
    PendingFile png;
    if (!openPendingFile(options.output, png, error)) {
        return fail(error, kCannotWrite);
    }
    if (!writePng(png.file, picture, error)) {
        discardPendingFile(png);
        return fail("cannot write " + options.output + ": " + error, kCannotWrite);
    }
    PendingFile points;
    if (!options.points.empty()) {
        if (!openPendingFile(options.points, points, error)) {
            discardPendingFile(png);
            return fail(error, kCannotWrite);
        }
        if (!writePoints(points.file, frame)) {
            discardPendingFile(points);
            discardPendingFile(png);
            return fail("cannot write " + options.points, kCannotWrite);
        }
        if (!commitPendingFile(points, error)) {
            discardPendingFile(png);
            return fail(error, kCannotWrite);
        }
    }
    if (!commitPendingFile(png, error)) {
        return fail(error, kCannotWrite);
    }
    return 0;
}
