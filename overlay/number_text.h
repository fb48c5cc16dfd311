// Numbers in the fewest significant digits that read back to the very value, in the two
// forms the program prints: the pixel history's, in which every printed step can be redone
// from the printed numbers, and std::to_chars's, for commands and links.
#pragma once

#include <string>

// As printf's %g writes it, with a whole part of up to six digits written out in full.
std::string numberText(float v);
std::string numberText(double v);

// As std::to_chars writes a float, which the page's C++ library cannot: fixed or exponent
// form, whichever is shorter (fixed where they tie).
std::string shortestFloat(float value);
