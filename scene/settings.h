// The process-wide interactive settings that input changes and every frame reads.
#pragma once

#include <cstdint>

#include "scene/shader_kind.h"
#include "scene/vector_math.h"

struct PointLight {
    Vec4 position;    // w stays 1
    float intensity;  // nominally 0..1
    float colour[3];  // shown by the overlay; no shading reads it
};

struct SceneSettings {
    uint32_t materialIndex;  // row of g_materials, 0..8
    float ambientIntensity;  // nominally 0..1
    int32_t activeShader;    // a ShaderKind, 0..5
    const char* shaderName;  // the shader that last coloured a pixel; not owned
    bool wireframe;
    PointLight light;
};

// What every run starts from, and a link names no other for.
inline constexpr SceneSettings kLoadSettings = {
    .materialIndex = 1,  // "Brass"
    .ambientIntensity = 0.2f,
    .activeShader = kPhongShader,
    .shaderName = kShaderNames[kPhongShader],
    .wireframe = false,
    .light = {.position = {500.0f, 300.0f, 1500.0f, 1.0f},
              .intensity = 0.7f,
              .colour = {255.0f, 255.0f, 255.0f}},
};

extern SceneSettings g_settings;

// Whether two states draw the same picture: every field but shaderName, which only records
// the shader that last coloured a pixel.
bool operator==(const SceneSettings& a, const SceneSettings& b);
