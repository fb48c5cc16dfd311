#include "app/settings.h"

#include "render/shader_kind.h"

constinit SceneSettings g_settings = {
    1,  // "Brass"
    0.2f,
    kPhongShader,
    kShaderNames[kPhongShader],
    false,
    {{500.0f, 300.0f, 1500.0f, 1.0f}, 0.7f, {255.0f, 255.0f, 255.0f}},
};
