// The process-wide interactive settings that input changes and every frame reads.
#pragma once

#include <cstdint>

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

extern SceneSettings g_settings;
