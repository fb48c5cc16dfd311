/*
 * Defines the shared settings, constant-initialised so that no dynamic initialiser can run before
 * they hold their start values.
 */
#include "scene/settings.h"

constinit SceneSettings g_settings = kLoadSettings;

// Floats compare by value, so a NaN in a compared field makes a state unequal even to itself.
bool operator==(const SceneSettings& a, const SceneSettings& b) {
    const Vec4 &p = a.light.position, &q = b.light.position;
    const float *c = a.light.colour, *d = b.light.colour;
    return a.materialIndex == b.materialIndex && a.ambientIntensity == b.ambientIntensity &&
           a.activeShader == b.activeShader && a.wireframe == b.wireframe && p.x == q.x &&
           p.y == q.y && p.z == q.z && p.w == q.w && a.light.intensity == b.light.intensity &&
           c[0] == d[0] && c[1] == d[1] && c[2] == d[2];
}
