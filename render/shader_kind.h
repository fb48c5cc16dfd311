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

// One static text per shader: g_settings.shaderName always points at one of these.
inline constexpr const char* kShaderNames[kShaderCount] = {
    "Plain", "Flat", "Gouraud", "Phong", "Normal Map", "Light Direction Map",
};
