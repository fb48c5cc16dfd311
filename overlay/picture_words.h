// The picture in words, for those who cannot see it, and the name of a saved copy. Each is
// built from g_settings after a frame, when shaderName names the shader that drew it.
#pragma once

#include <array>
#include <string>

// What the picture shows, for example "Phong shading of the Brass pyramid, light at (500,
// 300, 1500)", with ", triangles outlined" while the outlines are on.
std::string pictureName();

// The settings a listener is told about, each in the overlay's words ("Pixel shader:
// Phong"): the shader, the material, the two intensities, the light's position, and
// whether the outlines show.
using SpokenSettings = std::array<std::string, 6>;
SpokenSettings spokenSettings();

// One short sentence naming each setting that reads differently after than before, in the
// order above ("Pixel shader: Flat."); empty when none does.
std::string changeSentence(const SpokenSettings& before, const SpokenSettings& after);

// A display name as part of a file name: lower case, blanks as hyphens ("normal-map").
// The names hold ASCII letters and blanks only.
std::string fileWord(const char* name);

// The file name for a saved picture: the shader's and the material's names, lower case,
// blanks as hyphens, as in "prismadel-normal-map-brass.png".
std::string pictureFileName();
