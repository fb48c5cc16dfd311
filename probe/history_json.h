// A pixel's history as JSON for programs: the snapshot tool prints it, and the page's panel
// is built from the very same object.
#pragma once

#include <string>

#include "probe/pixel_history.h"

// One object: "picture" and "window" [x, y], "shader", "material", "stored" [R, G, B]
// and "writes" in drawing order. A point write has "kind": "point", "triangle", its row
// and span, "t", "u", "position", "normal", "terms" (the shader's quantities by name),
// the colour's terms "ambient", "diffuse", "specular" where the shader has them,
// "colour" as computed, "plotted" as handed to OpenGL and "stored"; an outline write has
// "kind": "outline", "triangle", "line" and its ends "from" and "to". Each float is
// written in the fewest digits that read back to the same float; u, a double, in the fewest
// that read back to that double.
std::string historyJson(const PixelHistory& history);
