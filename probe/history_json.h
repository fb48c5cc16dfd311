// A pixel's history as JSON for programs: the snapshot tool prints it, and the page's panel
// is built from the very same object.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "probe/pixel_history.h"

// Every number a float: nlohmann writes each in the fewest digits that read back to it,
// and a number that is not finite as null. Keys keep the order they are set in.
using FloatJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                       std::int64_t, std::uint64_t, float>;

// The text of j, where each "u": null holds the place of the next of us: u alone is a
// double, the very one the text prints and the frame blends with, written as nlohmann
// writes a double.
std::string dumpWithUs(const FloatJson& j, const std::vector<double>& us);

// A quantity's value, one float or a vector's three; a point or direction; a colour as
// computed; a colour as stored, in bytes.
FloatJson valuesJson(std::span<const float> values);
FloatJson vectorJson(const Vec4& v);
FloatJson colourJson(const Colour& c);
FloatJson storedJson(const Rgb8& c);

// Where a point lies on its row and span: "row", "y", "xLong", "xShort", "left", "right",
// "reversed", "column", "t", and "u" held for dumpWithUs.
FloatJson spanJson(const PointWrite& p);

// One object: "picture" and "window" [x, y], "shader", "material", "stored" [R, G, B]
// and "writes" in drawing order. A point write has "kind": "point", "triangle", its row
// and span, "t", "u", "position", "normal", "terms" (the shader's quantities by name),
// the colour's terms "ambient", "diffuse", "specular" where the shader has them,
// "colour" as computed, "plotted" as handed to OpenGL and "stored"; an outline write has
// "kind": "outline", "triangle", "line" and its ends "from" and "to". Each float is
// written in the fewest digits that read back to the same float; u, a double, in the fewest
// that read back to that double.
std::string historyJson(const PixelHistory& history);
