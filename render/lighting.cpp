/*
 * Gathers the current settings, material and eye; the material stays a pointer into g_materials.
 */
#include "render/lighting.h"

#include "scene/camera.h"
#include "scene/settings.h"

Lighting currentLighting() {
    return {&g_materials[g_settings.materialIndex], g_settings.ambientIntensity,
            g_settings.light.intensity, g_settings.light.position, g_camera.eye};
}
