// The mistakes learners make again and again when they write shading code for a scene like
// this one, and the conventions in which their code may rightly differ from ours: each can
// be rendered as a variant of our own frame (compare/variant_frame.h), to find the one that
// explains a learner's picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "render/shader_quantities.h"
#include "scene/shader_kind.h"

enum class Mistake : uint8_t {
    kUnnormalisedNormal,
    kReversedLight,
    kReflectionFormula,
    kWrappedBytes,
    kTruncatedBytes,
    kGamma,
    kShininessScale,
    kEyeAtInfinity,
    kEyeAtOrigin,
    kVertexLighting,
    kNoAmbient,
    kIntensityTwice,
    kSpecularByDiffuseColour,
    kBlinnHalfVector,
    kFlippedNormals,
    kFlippedY,
    kBgr,
    kColumnShift,
    kRowShift,
    kClampedDiffuse,
    kGatedSpecular,
    kPerspectiveCorrect,
    kFirstWriteWins,
};

inline constexpr int kMistakeCount = 23;

enum class MistakeKind : uint8_t { kMistake, kConvention };

// What a variant changes first, where a pixel's history shows it: a shader's quantity, the
// blended position, the colour's terms, the bytes stored, or which pixel or write is kept.
enum class Changes : uint8_t { kQuantity, kPosition, kColour, kBytes, kPlace, kWrite };

// Shaders as a set, bit s for shader s.
using ShaderSet = uint8_t;

inline constexpr ShaderSet shaderBit(int32_t shader) {
    return static_cast<ShaderSet>(1u << shader);
}

inline constexpr ShaderSet kAllShaders = (1u << kShaderCount) - 1;
inline constexpr ShaderSet kLitShaders = shaderBit(kPlainShader) | shaderBit(kFlatShader) |
                                         shaderBit(kGouraudShader) | shaderBit(kPhongShader);
inline constexpr ShaderSet kPhongOnly = shaderBit(kPhongShader);

struct MistakeEntry {
    std::string_view code;
    MistakeKind kind;
    // One sentence: why it shows as it does.
    std::string_view why;
    // What a variant renders, each of its forms (one or two) in words.
    std::string_view forms[2];
    ShaderSet shaders;
    Changes changes;
    std::optional<Quantity> quantity;  // for kQuantity
};

const MistakeEntry& mistakeEntry(Mistake m);
std::span<const MistakeEntry> mistakeEntries();

// The entry of the code, or none.
std::optional<Mistake> mistakeNamed(std::string_view code);

// How many forms the entry renders: 1 or 2.
int formCount(Mistake m);

// Whether the entry applies to the shader, which may be none.
bool appliesTo(Mistake m, int32_t shader);

// The guide's anchor for the entry, "mistake-reversed-light".
std::string mistakeAnchor(Mistake m);
