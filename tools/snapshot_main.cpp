// prismadel-snapshot: one frame as a PNG, the mesh layer without OpenGL or, with --window,
// the whole window.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/quit_request.h"
#include "app/share_link.h"
#include "compare/comparison_map.h"
#include "compare/comparison_report.h"
#include "compare/test_vectors.h"
#include "overlay/escaped_text.h"
#include "overlay/number_text.h"
#include "probe/quantity_map.h"
#include "render/frame_picture.h"
#include "render/rasterizer.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "tools/learner_file.h"
#include "tools/map_picture.h"
#include "tools/output/output_files.h"
#include "tools/output/output_target.h"
#include "tools/png_file.h"
#include "tools/points_file.h"
#include "tools/probe_report.h"
#include "tools/snapshot_options.h"
#include "tools/window_picture.h"

namespace {

// Exit status when standard output or a file cannot be written, a picture that cannot be encoded
// included.
constexpr int kCannotWrite = 1;
// Exit status for a request that cannot be met as given: bad options, an unreadable picture to
// compare, a map that cannot be made or no usable display.
constexpr int kBadArguments = 2;

// The shader's name is left to computeFrame, which records it as the window's frames do.
void applyOptions(const SnapshotOptions& o) {
    SceneSettings& s = g_settings;
    s.activeShader = o.shader;
    s.materialIndex = o.material;
    s.ambientIntensity = o.ambient;
    s.light.intensity = o.lightIntensity;
    // The fourth coordinate, 1, makes this a point in homogeneous coordinates; 0 would make it a
    // direction.
    s.light.position = {o.light[0], o.light[1], o.light[2], 1.0f};
    s.wireframe = o.wireframe;
}

// Arguments quoted in the message cannot break it across lines.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "prismadel-snapshot: %s\n", escapedText(message).c_str());
    return status;
}

// Called from main and also handed to drawWindowPicture, so it ends the process itself instead of
// returning a status. Both uses come before writeOutputFiles.
[[noreturn]] void noUsableDisplay(const std::string& reason) {
    std::exit(fail("--window draws on an X display: " + reason, kBadArguments));
}

// Flushes at once, so that a write failing only when the buffer empties is reported here, with its
// errno. The result is an exit status: 0, or kCannotWrite with the message already given.
int print(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        return fail(cannotWrite("standard output", errno), kCannotWrite);
    }
    return 0;
}

// "--map QUANTITY" and its range, as given.
std::string mapFlags(const SnapshotOptions& o) {
    // The map must be set: its value is the index of its name in the list.
    std::string flags = " --map " + mapQuantityNames()[*o.map];
    if (o.mapRange) {
        flags +=
            " --map-range " + numberText((*o.mapRange)[0]) + "," + numberText((*o.mapRange)[1]);
    }
    return flags;
}

}  // namespace

// Works in an order that keeps failures cheap: options, display, targets and the picture to
// compare are checked first, then the scene is set up, reports go to standard output, and file
// contents gather in memory. writeOutputFiles comes last, so a failure on the way leaves no output
// file half done, though text already printed stays printed.
int main(int argc, char** argv) {
    SnapshotOptions options = defaultSnapshotOptions();
    std::string error;
    switch (parseSnapshotOptions(argc, argv, options, error)) {
        case ParseOutcome::kPrint:
            // Here error holds text to be shown, not a fault, so it goes to standard output and
            // the status is 0 unless that write fails.
            return print(error);
        case ParseOutcome::kError:
            return fail(error, kBadArguments);
        case ParseOutcome::kRun:
            break;
    }

    if (options.window && !displayNamed(error)) {
        noUsableDisplay(error);
    }
    // Every target is looked at before the frame is drawn and before anything is written.
    std::vector<OutputFile> files;
    // The order of this list is the order in which the contents are filled in below through next;
    // change both together, or bytes land under the wrong name. With only a picture and a probe
    // diagram, files[0] is the picture and files[1] the diagram.
    for (const std::string* name :
         {&options.output, &options.points, &options.probeSvg, &options.compareMap}) {
        if (!name->empty()) {
            files.emplace_back();
            if (!inspectTarget(*name, files.back().target, error)) {
                return fail(error, kCannotWrite);
            }
        }
    }

    // Their picture is read before anything is written, so that a bad one writes nothing.
    RgbImage theirs;
    if (!options.compare.empty() && !readLearnerPicture(options.compare, theirs, error)) {
        return fail(error, kBadArguments);
    }

    // The options give the starting state and the replayed inputs change it, so the replay must
    // come second, or the options would overwrite what it led to.
    applyOptions(options);
    const size_t handed = replayInputs(options.inputs);
    // Not a failure: the run goes on with the state reached. If 3 of 5 inputs were handed over,
    // the message counts 2.
    if (quitRequested()) {
        std::fprintf(stderr,
                     "prismadel-snapshot: ESC closes the window, so the replay ends there; %zu "
                     "later input(s) ignored\n",
                     options.inputs.size() - handed);
    }
    computeMeshNormals();
    if (!options.probes.empty() &&
        !printProbes(stdout, options.probes, options.probeJson, options.probeShaders)) {
        return fail(cannotWrite("standard output", errno), kCannotWrite);
    }
    // Kept aside until its turn in files, which is last; it is encoded in the block below, where
    // the frame and diagnosis it needs still exist.
    std::string compareMap;
    if (!options.compare.empty()) {
        // One walk serves the report, the worst pixels and the map, so all three speak of the same
        // frame.
        const FrameWrites frame = walkFrameWrites();
        const Diagnosis diagnosis = diagnose(frame, theirs, options.compare);
        const std::vector<WorstPixel> worst =
            worstPixels(frame, diagnosis, theirs, options.compareWorst.value_or(kWorstPixels));
        // print has already reported its failure, so only the status is passed on.
        if (print(options.compareFormat == "json"
                      ? comparisonJson(diagnosis, worst)
                      : comparisonText(diagnosis, worst, options.compare)) != 0) {
            return kCannotWrite;
        }
        RgbImage picture;
        if (!options.compareMap.empty() &&
            (!comparisonMapPicture(comparisonMap(frame, diagnosis, theirs), picture, error) ||
             !encodePng(picture, compareMap, error))) {
            return fail("cannot write " + options.compareMap + ": " + error, kCannotWrite);
        }
    }
    if (options.exportTests &&
        print(testVectors(*options.exportTests, options.exportFormat == "csv")) != 0) {
        return kCannotWrite;
    }
    if (files.empty()) {  // only probed, compared or exported
        return 0;
    }
    size_t next = 0;
    if (!options.output.empty()) {
        // A map walks the frame on its own; the frame's points are for the picture and the
        // points file.
        FramePlot frame;
        // Without a map the frame is always computed, so paintFrame below never gets an empty one.
        if (!options.map || !options.points.empty()) {
            computeFrame(frame);
        }
        QuantityMap map;
        if (options.map) {
            const std::optional<MapRange> range =
                options.mapRange
                    ? std::optional<MapRange>({(*options.mapRange)[0], (*options.mapRange)[1]})
                    : std::nullopt;
            if (!quantityMap(*options.map, range, map, error)) {
                return fail(error, kBadArguments);
            }
            // On standard error, so that standard output holds the probes alone.
            std::fprintf(stderr, "%s\n", map.summary.c_str());
        }
        // The picture says how to draw it again: the settings the replay led to, as flags, and
        // a map's own.
        const std::optional<PicturePixel> probe =
            options.probes.empty() ? std::nullopt : std::optional<PicturePixel>(options.probes[0]);
        std::vector<std::array<std::string, 2>> texts =
            pictureTexts(probe, options.window, options.map ? mapFlags(options) : "");
        RgbImage picture;
        if (options.map) {
            if (!mapPicture(map, picture, texts, error)) {
                return fail("cannot write " + options.output + ": " + error, kCannotWrite);
            }
        } else {
            // A display that was named may still turn out unusable when drawing starts, hence the
            // callback.
            picture =
                options.window ? drawWindowPicture(argv[0], noUsableDisplay) : paintFrame(frame);
        }
        if (!encodePng(picture, files[next].bytes, error)) {
            return fail("cannot write " + options.output + ": " + error, kCannotWrite);
        }
        // next moves on only here, because the encoded picture and its texts belong to the same
        // entry. The texts go in after encoding, since addPngTexts works on a finished PNG.
        addPngTexts(files[next++].bytes, texts);
        if (!options.points.empty()) {
            files[next++].bytes = pointsText(frame);
        }
    }
    if (!options.probeSvg.empty()) {
        // Needs at least one probe, and draws the first alone.
        files[next++].bytes = probeSvg(options.probes.front());
    }
    if (!options.compareMap.empty()) {
        // The comment is a command that makes this map again; the file name is quoted so that
        // spaces or special characters in it survive the shell.
        addPngTexts(compareMap, {{"Software", "Prismadel"},
                                 {"Comment", compareCommand(options.compare) + " --compare-map " +
                                                 shellQuoted(options.compareMap)}});
        files[next++].bytes = std::move(compareMap);
    }
    // Every entry has its bytes by now, so an encoding failure cannot leave some outputs replaced
    // and others not.
    if (!writeOutputFiles(files, error)) {
        return fail(error, kCannotWrite);
    }
    return 0;
}
