// A learner's renderer, for the comparison's tests: the scene drawn again from the formulas
// alone, in double precision, with none of the program's rendering code, and with any of
// the known mistakes planted by their codes. It reads only the scene's data: the mesh, the
// camera's matrix and eye, the material table and g_settings.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What is planted: a code, and which of its forms (0 or 1).
using Planted = std::map<std::string, int>;

// A picture as their code would hold it: rows top first, RGB bytes.
struct LearnerPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Their background, which is not ours: black.
inline constexpr uint8_t kLearnerBackground[3] = {0, 0, 0};

// The frame as g_settings stands, with the plants; Il replaces the light's intensity in
// the shading where it is given (a mistyped constant).
LearnerPicture renderLearner(const Planted& planted, double lightIntensity = -1.0);

// The picture as the files their code would write.
std::string learnerPpm(const LearnerPicture& p, bool plain);
std::string learnerTga(const LearnerPicture& p, bool runLength, bool topFirst, int bits);
