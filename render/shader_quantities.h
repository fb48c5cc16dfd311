// What each shader works out at a point, in one table that the frame's lanes, the pixel
// history, its notes, text and JSON, the vector diagram, the maps and the page all read:
// which of the pixel's P and N it uses, its named quantities in the order it works them
// out, and the terms its colour sums. A seventh shader is a row here and its lanes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "scene/shader_kind.h"

// A shader's named quantity at a point, as the guide names it.
enum class Quantity : uint8_t {
    kVertexD0,  // Flat: N_i · normalise(Lp - P_i) at each of the triangle's vertices
    kVertexD1,
    kVertexD2,
    kMean,  // Flat's mean t of the three
    kL,     // to the light
    kD,     // the diffuse factor N · L
    kV,     // to the eye
    kI,     // from the light, -L
    kK,     // -2 (I · N)
    kR,     // I reflected about N
    kS,     // R · V
    kP,     // the specular factor
    kN,     // Normal Map: the pixel's normal, as its colour
};

inline constexpr int kQuantityCount = 13;

// A quantity's name and formula in the guide's symbols, and whether it is a vector.
struct QuantityName {
    const char* name;
    const char* formula;
    bool vector;
};

inline constexpr QuantityName kQuantityNames[kQuantityCount] = {
    {"d_0", "N_0 · normalise(Lp - P_0)", false},
    {"d_1", "N_1 · normalise(Lp - P_1)", false},
    {"d_2", "N_2 · normalise(Lp - P_2)", false},
    {"t", "(d_0 + d_1 + d_2) / 3", false},
    {"L", "normalise(Lp - P)", true},
    {"d", "N · L", false},
    {"V", "normalise(eye - P)", true},
    {"I", "-L", true},
    {"k", "-2 (I · N)", false},
    {"R", "normalise(I + k N)", true},
    {"s", "R · V", false},
    {"p", "s ^ shininess if s > 0, else 0", false},
    {"N", "the pixel's normal", true},
};

inline constexpr const QuantityName& quantityName(Quantity q) {
    return kQuantityNames[static_cast<int>(q)];
}

// The Flat quantity d_k of the triangle's vertex k (0, 1, 2).
inline constexpr Quantity vertexD(int k) {
    return static_cast<Quantity>(static_cast<int>(Quantity::kVertexD0) + k);
}

// The terms a colour can sum, in the order they are added.
enum class ColourTermKind : uint8_t {
    kDiffuse,   // Il x (factor x diffuse): the factor d, or Flat's mean
    kAmbient,   // Ia x ambient
    kSpecular,  // Il x (p x specular)
};

inline constexpr const char* kColourTermNames[3] = {"diffuse", "ambient", "specular"};

inline constexpr const char* colourTermName(ColourTermKind k) {
    return kColourTermNames[static_cast<int>(k)];
}

// What one shader uses and works out. A colour that is no sum of terms is a vector
// quantity itself, shown as red, green and blue.
struct ShaderUse {
    bool position;  // the pixel's interpolated P
    bool normal;    // and N
    std::span<const Quantity> quantities;
    std::span<const ColourTermKind> colourTerms;
    std::optional<Quantity> diffuseFactor;   // the diffuse term's factor
    std::optional<Quantity> colourQuantity;  // the two maps' colour
};

namespace shader_use {

inline constexpr Quantity kFlat[] = {Quantity::kVertexD0, Quantity::kVertexD1, Quantity::kVertexD2,
                                     Quantity::kMean};
inline constexpr Quantity kGouraud[] = {Quantity::kL, Quantity::kD};
inline constexpr Quantity kPhong[] = {Quantity::kL, Quantity::kD, Quantity::kV, Quantity::kI,
                                      Quantity::kK, Quantity::kR, Quantity::kS, Quantity::kP};
inline constexpr Quantity kNormalMap[] = {Quantity::kN};
inline constexpr Quantity kLightDirection[] = {Quantity::kL};

inline constexpr ColourTermKind kAmbient[] = {ColourTermKind::kAmbient};
inline constexpr ColourTermKind kDiffuse[] = {ColourTermKind::kDiffuse, ColourTermKind::kAmbient};
inline constexpr ColourTermKind kSpecular[] = {ColourTermKind::kDiffuse, ColourTermKind::kAmbient,
                                               ColourTermKind::kSpecular};

}  // namespace shader_use

inline constexpr ShaderUse kShaderUses[kShaderCount] = {
    // Plain: Ia x ambient, the same at every pixel.
    {false, false, {}, shader_use::kAmbient, std::nullopt, std::nullopt},
    // Flat: from the triangle's vertices alone.
    {false, false, shader_use::kFlat, shader_use::kDiffuse, Quantity::kMean, std::nullopt},
    {true, true, shader_use::kGouraud, shader_use::kDiffuse, Quantity::kD, std::nullopt},
    {true, true, shader_use::kPhong, shader_use::kSpecular, Quantity::kD, std::nullopt},
    {false, true, shader_use::kNormalMap, {}, std::nullopt, Quantity::kN},
    {true, false, shader_use::kLightDirection, {}, std::nullopt, Quantity::kL},
};

// The row of a shader; the shader must be one (isShader).
inline constexpr const ShaderUse& shaderUse(int32_t shader) {
    return kShaderUses[shader];
}

// Whether the shader, which may be none, works the quantity out.
inline constexpr bool computes(int32_t shader, Quantity q) {
    if (!isShader(shader)) {
        return false;
    }
    for (const Quantity computed : shaderUse(shader).quantities) {
        if (computed == q) {
            return true;
        }
    }
    return false;
}
