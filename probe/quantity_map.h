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
    RgbImage picture;
    std::string summary;  // one line: the quantity, its range, the colour map's name
};

// The map of the quantity (an index into mapQuantityNames) under g_settings as they
// stand, over the range given or else the quantity's own in the frame, worked out as the
// frame's own walk shades each point, with no history kept; like a frame, it records the
// shader's name. Pixels with no
// point, or whose value is not a number, are neutral grey. False, with the reason in
// error, when the current shader does not work the quantity out.
bool quantityMap(size_t quantity, const std::optional<MapRange>& range, QuantityMap& map,
                 std::string& error);

// The grey of a pixel with no value.
inline constexpr Rgb8 kNoValueGrey = {128, 128, 128};
