/*
 * Holds the start-up settings, constant-initialised so that no other static initialiser can see
 * them unset; shaderName has to match activeShader here.
 */
#include "app/settings.h"

#include "render/shader_kind.h"

constinit SceneSettings g_settings = {
    .materialIndex = 1,  // "Brass"
    .ambientIntensity = 0.2f,
    .activeShader = kPhongShader,
    .shaderName = kShaderNames[kPhongShader],
    .wireframe = false,
    .light = {.position = {500.0f, 300.0f, 1500.0f, 1.0f},
              .intensity = 0.7f,
              .colour = {255.0f, 255.0f, 255.0f}},
};
