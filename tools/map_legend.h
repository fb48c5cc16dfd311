// The band under a false-colour picture that says how to read it, so that the picture reads
// alone: a colour bar with the two ends of its range and their values, the quantity's
// name, and the colours that stand for no value. Text is set in DejaVu Sans with FreeType.
#pragma once

#include <string>
#include <vector>

#include "render/raster_image.h"

// The band's rows, under the picture.
inline constexpr int32_t kLegendHeight = 72;

// What the band says. A bar runs through colours from low to high; a legend with no bar
// (a vector's) says in words how colours are read.
struct Legend {
    std::string title;      // "d, the diffuse factor N · L"
    std::vector<Rgb8> bar;  // the colours from low to high; none: no bar
    std::string low, high;  // the values at the bar's ends
    std::string middle;     // under the bar's middle, as "constant" for one value only
    // Colours that stand for something else than a value, each with what it means.
    std::vector<std::pair<Rgb8, std::string>> keys;
    std::string words;  // a vector's reading, where there is no bar
};

// The picture with the band under it, as tall as the two together; false with the reason
// in error when the font cannot be read.
bool withLegend(const RgbImage& picture, const Legend& legend, RgbImage& out, std::string& error);
