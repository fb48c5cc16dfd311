// The six pixel shaders selectable through g_settings.activeShader.
#pragma once

#include <cstdint>

enum ShaderKind : int32_t {
    kPlainShader = 0,
    kFlatShader = 1,
    kGouraudShader = 2,
    kPhongShader = 3,
    kNormalMapShader = 4,
    kLightDirectionShader = 5,
};

inline constexpr int kShaderCount = 6;

// Whether the number names one of the shaders; compared as unsigned, so negative ones
// do not.
inline constexpr bool isShader(int32_t shader) {
    return static_cast<uint32_t>(shader) < kShaderCount;
}

// One static text per shader, defined once for the whole program: g_settings.shaderName
// always points at one of these, and comparing names by address must work everywhere.
extern const char kPlainShaderName[];
extern const char kFlatShaderName[];
extern const char kGouraudShaderName[];
extern const char kPhongShaderName[];
extern const char kNormalMapShaderName[];
extern const char kLightDirectionShaderName[];

inline constexpr const char* kShaderNames[kShaderCount] = {
    kPlainShaderName, kFlatShaderName,      kGouraudShaderName,
    kPhongShaderName, kNormalMapShaderName, kLightDirectionShaderName,
};

// The shader's display name, or "no shader" for a number that names none.
inline constexpr const char* shaderNameOrNone(int32_t shader) {
    return isShader(shader) ? kShaderNames[shader] : "no shader";
}
