// What --probe prints: pixels' histories as text for people or as JSON for programs, and
// what --probe-svg draws.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "probe/pixel_history.h"

// The histories of the picture pixels (from the top left) under the current settings,
// in the order given: as text, blank lines between, or as one JSON object per line. With
// shaders, each pixel's history under each of them in turn, all else the same; the text
// opens each pixel with a table of what each shader gives it. False when the stream
// reports an error.
bool printProbes(std::FILE* file, const std::vector<std::array<int, 2>>& picturePixels, bool json,
                 const std::vector<int32_t>& shaders);

// The vector diagram, as SVG, of the picture pixel (from the top left) under the current
// settings.
std::string probeSvg(const std::array<int, 2>& picturePixel);
