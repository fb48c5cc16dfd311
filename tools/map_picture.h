// A quantity map as the tool writes it: the map with its legend under it, and the text
// chunks that name the quantity and its range.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "probe/quantity_map.h"

// False with the reason in error when the legend cannot be set.
bool mapPicture(const QuantityMap& map, RgbImage& picture,
                std::vector<std::array<std::string, 2>>& texts, std::string& error);

// The comparison's map of differences with its legend under it.
bool comparisonMapPicture(const RgbImage& map, RgbImage& picture, std::string& error);
