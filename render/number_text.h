// Numbers as a pixel's history prints them: each in the fewest digits that read back to
// the very value, so that every printed step can be redone from the printed numbers.
#pragma once

#include <string>

std::string numberText(float v);
std::string numberText(double v);
