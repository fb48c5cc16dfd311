// The snapshot tool's command line: what to render and where to write it.
#pragma once

#include <cstdint>
#include <string>

struct SnapshotOptions {
    int32_t shader;
    uint32_t material;
    float ambient;
    float lightIntensity;
    float light[3];  // x, y, z
    bool wireframe;
    std::string output;  // the PNG file
    std::string points;  // empty: no points file
};

enum class ParseOutcome { kRun, kHelp, kError };

// The window's load values, read from g_settings before anything has changed it.
SnapshotOptions defaultSnapshotOptions();

// Fills options from argv[1..argc-1] over its current values. On kError, error holds one
// line naming the option and what it accepts.
ParseOutcome parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                                  std::string& error);

std::string snapshotUsage();
