// Everything the span's lanes work out for one pixel, as a pixel's history reports it.
#pragma once

#include <span>
#include <vector>

#include "render/lighting.h"
#include "render/shader_quantities.h"
#include "scene/vector_math.h"

// The shader's quantities at the point, each set where the shader works it out
// (render/shader_quantities.h says which); the others are 0.
struct ShaderValues {
    float vertexD[3];  // Flat's d_0, d_1, d_2, at the triangle's vertices in its own order
    float mean;        // Flat's mean t of them
    Vec4 L;
    float d;
    Vec4 V;
    Vec4 I;
    float k;
    Vec4 R;
    float s;
    float p;
};

// One term of the colour's sum, per channel.
struct ColourTerm {
    ColourTermKind kind;
    Colour value;
};

struct PointShading {
    float t;   // the span percentage, after the reversal
    double u;  // t / 100: 0 on the long edge, 1 on the short one
    Vec4 position;
    Vec4 blendedNormal;  // the span's blend of its ends' normals, before it is normalised
    Vec4 normal;         // normalised, as the shaders get it; Normal Map's quantity N
    ShaderValues values;
    std::vector<ColourTerm> colourTerms;  // summed in this order; none for the two maps
    Colour colour;                        // as computed, unclamped
    Colour plotted;  // as handed to OpenGL: a NaN channel as 0, an infinite one clamped
};

// The quantity's value at the point: one number, or a vector's three.
std::span<const float> quantityValue(const PointShading& shading, Quantity q);

// The material's colour that a term scales.
const float (&scaledColour(const Material& material, ColourTermKind kind))[3];
