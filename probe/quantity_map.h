// False-colour pictures of the frame: one quantity of the last point written at each
// pixel, a scalar through a perceptually uniform colour map, or a vector as a colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/raster_image.h"

// The quantities by the names the tool takes, in this order: d, s, p, u, t (the span's
// percentage), writes (to the pixel, outlines too), triangle, clipped (the number of
// channels outside 0..1), N and L (x, y, z from -1..1 as red, green, blue 0..255).
const std::vector<std::string>& mapQuantityNames();

struct MapRange {
    double low;
    double high;
};

struct QuantityMap {
    RgbImage picture;       // the window's size
    std::string name;       // as the tool takes it
    std::string about;      // what it is, "the diffuse factor N · L"
    bool vector;            // drawn as a colour, not through the colour map
    MapRange range;         // a scalar's: the colour map's two ends
    bool ownRange;          // the frame's own, not one given
    bool constant;          // a scalar with one value only: drawn in the colour map's middle
    std::string low, high;  // the range's ends as the text writes them
    std::string summary;    // one line: the quantity, its range, the colour map's name
};

// The map of the quantity (an index into mapQuantityNames) under g_settings as they
// stand, over the range given or else the quantity's own in the frame, worked out as the
// frame's own walk shades each point, with no history kept; like a frame, it records the
// shader's name. A pixel with no point is grey; a value that is not a number, or a vector
// of no length, black: no value takes either colour. False, with the reason in error, when
// the current shader does not work the quantity out.
bool quantityMap(size_t quantity, const std::optional<MapRange>& range, QuantityMap& map,
                 std::string& error);

// The grey of a pixel with no point, and the black of a point with no value to show.
inline constexpr Rgb8 kNoValueGrey = {128, 128, 128};
inline constexpr Rgb8 kNoNumberBlack = {0, 0, 0};
