#include "app/input.h"

#include <GL/glut.h>

#include "app/quit_request.h"
#include "scene/camera.h"
#include "scene/materials.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

constexpr float kIntensityStep = 0.1f;
constexpr float kLowestIntensity = 0.0f, kHighestIntensity = 1.0f;
constexpr float kLightZStep = 5.0f;

static_assert(kScreenOffsetX - kClickOriginX == kCameraTarget.x &&
                  kClickOriginY - kScreenOffsetY == kCameraTarget.y,
              "a press at the window centre puts the light at the camera target's x and y");

// The classic "C" locale rule, independent of the process locale.
unsigned char toUpperClassic(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The tests are strict and made before the step, so a value may overshoot a bound by
// less than one step; the next press then sets the bound exactly.
void raiseIntensity(float& value) {
    value = value < kHighestIntensity ? value + kIntensityStep : kHighestIntensity;
}
void lowerIntensity(float& value) {
    value = value > kLowestIntensity ? value - kIntensityStep : kLowestIntensity;
}

}  // namespace

void onKeyboard(unsigned char key, int /*mouseX*/, int /*mouseY*/) {
    SceneSettings& s = g_settings;
    switch (toUpperClassic(key)) {
        case 9:  // TAB
            s.materialIndex = s.materialIndex >= kMaterialCount - 1 ? 0 : s.materialIndex + 1;
            break;
        case 27:  // Escape
            postQuitMessage(0);
            break;
        case ' ':
            s.activeShader = s.activeShader >= kShaderCount - 1 ? 0 : s.activeShader + 1;
            break;
        case 'A':
            raiseIntensity(s.ambientIntensity);
            break;
        case 'Z':
            lowerIntensity(s.ambientIntensity);
            break;
        case 'O':
            raiseIntensity(s.light.intensity);
            break;
        case 'L':
            lowerIntensity(s.light.intensity);
            break;
        case 'W':  // forwards, along the viewing direction -z
            s.light.position.z -= kLightZStep;
            break;
        case 'S':
            s.light.position.z += kLightZStep;
            break;
        default:
            break;
    }
}

// A press at the bound itself sets the bound again, and so changes nothing; one that has
// overshot it sets it exactly.
const char* unchangedAtLimit(unsigned char key) {
    const SceneSettings& s = g_settings;
    switch (toUpperClassic(key)) {
        case 'A':
            return s.ambientIntensity == kHighestIntensity
                       ? "Ambient intensity is already at its highest."
                       : nullptr;
        case 'Z':
            return s.ambientIntensity == kLowestIntensity
                       ? "Ambient intensity is already at its lowest."
                       : nullptr;
        case 'O':
            return s.light.intensity == kHighestIntensity
                       ? "Light intensity is already at its highest."
                       : nullptr;
        case 'L':
            return s.light.intensity == kLowestIntensity
                       ? "Light intensity is already at its lowest."
                       : nullptr;
        default:
            return nullptr;
    }
}

void onSpecialKey(int key, int /*mouseX*/, int /*mouseY*/) {
    if (key == GLUT_KEY_F2) {
        g_settings.wireframe = !g_settings.wireframe;
    }
}

void onMouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN) {
        return;
    }
    g_settings.light.position.x = static_cast<float>(x - kClickOriginX);
    g_settings.light.position.y = static_cast<float>(kClickOriginY - y);
}
