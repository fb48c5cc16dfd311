// A list in words, as the probe's sentences name several things at once.
#pragma once

#include <string>
#include <vector>

// "blue", "red and green", "Gouraud, Phong and Light Direction Map".
std::string joined(const std::vector<std::string>& words);
