// What the pixel shaders read, once per frame, and the colour they give. The formulas
// themselves run over vector lanes (render/shaders-inl.h).
#pragma once

#include "scene/materials.h"
#include "scene/vector_math.h"

struct Colour {
    float r;
    float g;
    float b;
};

// What the shaders read, looked up once per frame: settings cannot change during one.
struct Lighting {
    const Material* material;
    float ambientIntensity;
    float lightIntensity;
    Vec4 lightPosition;
    Vec4 eye;
};

// The lighting as g_settings, g_materials and g_camera stand now.
Lighting currentLighting();
