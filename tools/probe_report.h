// What --probe prints: pixels' histories as text for people or as JSON for programs.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/pixel_history.h"

// One object: "picture" and "window" [x, y], "shader", "material", "stored" [R, G, B]
// and "writes" in drawing order. A point write has "kind": "point", "triangle", its row
// and span, "t", "u", "position", "normal", "terms" (the shader's quantities by name),
// the colour's terms "ambient", "diffuse", "specular" where the shader has them,
// "colour" as computed, "plotted" as handed to OpenGL and "stored"; an outline write has
// "kind": "outline", "triangle", "line" and its ends "from" and "to". Each float is
// written in the fewest digits that read back to the same float.
std::string historyJson(const PixelHistory& history);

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
