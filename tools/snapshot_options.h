// The snapshot tool's command line: what to render and where to write it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input_replay.h"
#include "compare/comparison_report.h"

struct SnapshotOptions {
    int32_t shader;
    uint32_t material;
    float ambient;
    float lightIntensity;
    std::array<float, 3> light;  // x, y, z
    bool wireframe;
    std::vector<ReplayInput> inputs;  // --keys and --click, in command-line order
    bool window;                      // the whole window through OpenGL
    std::string output;               // the PNG file
    std::string points;               // empty: no points file
    // Picture pixels (from the top left) whose history to print, and in which form.
    std::vector<std::array<int, 2>> probes;
    bool probeJson;
    std::vector<int32_t> probeShaders;  // empty: the current shader alone
    std::string probeSvg;               // empty: no vector diagram
    // The picture as a map of one quantity (an index into mapQuantityNames), over the
    // range given or else its own.
    std::optional<size_t> map;
    std::optional<std::array<double, 2>> mapRange;
    // The settings given by flags (--shader to --wireframe), or else by --state, a page's
    // share-link query, whose pin is a --probe.
    bool settingsGiven = false;
    std::string state;
    // A learner's picture to compare with ours, how to report it, and a map of the
    // differences to write.
    std::string compare;
    std::string compareFormat;           // "text" or "json"; empty: not given, text
    std::optional<size_t> compareWorst;  // not given: kWorstPixels
    std::string compareMap;
    // Test vectors for a learner's functions, at this many pixels, as "json" or "csv".
    std::optional<size_t> exportTests;
    std::string exportFormat;  // empty: not given, json
};

// The most worst pixels a comparison prints.
inline constexpr size_t kMostWorstPixels = 100;
// The most pixels test vectors are exported for.
inline constexpr size_t kMostTestPixels = 1000;

enum class ParseOutcome { kRun, kPrint, kError };

// The window's load values, read from g_settings before anything has changed it.
SnapshotOptions defaultSnapshotOptions();

// Fills options from argv[1..argc-1] over its current values. On kPrint, message holds what
// to print, the help or a list of names; on kError, one line naming the option and what it
// accepts.
ParseOutcome parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                                  std::string& message);
