// Everything the span's lanes work out for one pixel, as a pixel's history reports it.
#pragma once

#include <vector>

#include "render/lighting.h"
#include "scene/vector_math.h"

// One named quantity of a shader at a pixel, as the guide names it.
struct ShaderTerm {
    const char* name;     // "L", "d", "d_0", ...
    const char* formula;  // in the guide's symbols
    int size;             // 1 or 3 values
    float value[3];
};

// One part of the colour's sum, per channel: "ambient" (Ia x ambient), "diffuse"
// (Il x (d x diffuse), or t for Flat) or "specular" (Il x (p x specular)). Each carries
// the shader's quantity that scales it, and the material's colour it scales.
struct ColourTerm {
    const char* name;
    const char* factor;  // "d", "t" or "p", as in terms; null for ambient, which has none
    float factorValue;
    float (Material::*material)[3];
    Colour value;
};

struct PointShading {
    float t;   // the span percentage, after the reversal
    double u;  // t / 100: 0 on the long edge, 1 on the short one
    Vec4 position;
    Vec4 normal;                          // normalised, as the shaders get it
    std::vector<ShaderTerm> terms;        // the two maps' colour is the last
    std::vector<ColourTerm> colourTerms;  // summed in this order; none for the two maps
    Colour colour;                        // as computed, unclamped
    Colour plotted;  // as handed to OpenGL: a NaN channel as 0, an infinite one clamped
};
