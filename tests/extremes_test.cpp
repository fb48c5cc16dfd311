// Settings a user can reach that stress the numbers (the input tests show the keys and
// clicks that lead there). Under every material and every shader, no frame may hand
// OpenGL a channel that is not a finite number.
#include <cmath>

#include <gtest/gtest.h>

#include "render/rasterizer.h"
#include "scene/materials.h"
#include "scene/mesh.h"
#include "scene/shader_kind.h"
#include "settings_fixture.h"

namespace {

struct Extreme {
    const char* what;
    void (*set)(SceneSettings&);
};

const Extreme kExtremes[] = {
    {"light held forwards until it stops",
     [](SceneSettings& s) { s.light.position.z = -134217728.0f; }},
    {"light held backwards until it stops",
     [](SceneSettings& s) { s.light.position.z = 134217728.0f; }},
    {"light at a base vertex",
     [](SceneSettings& s) {
         s.light.position = {455.0f, 297.0f, 0.0f, 1.0f};
     }},
    {"light at the apex",
     [](SceneSettings& s) {
         s.light.position = {200.0f, 200.0f, 200.0f, 1.0f};
     }},
    {"ambient just above 1, light intensity just below 0",
     [](SceneSettings& s) {
         s.ambientIntensity = kAmbientJustAboveOne;
         s.light.intensity = kLightIntensityJustBelowZero;
     }},
};

class Extremes : public SettingsTest {};

TEST_F(Extremes, EveryShaderAndMaterialPlotsFiniteChannels) {
    computeMeshNormals();
    FramePlot frame;
    for (const Extreme& e : kExtremes) {
        g_settings = kLoadSettings;
        e.set(g_settings);
        for (uint32_t m = 0; m < kMaterialCount; ++m) {
            for (int32_t s = 0; s < kShaderCount; ++s) {
                g_settings.materialIndex = m;
                g_settings.activeShader = s;
                computeFrame(frame);
                ASSERT_GT(frame.points.size(), 80000u);
                for (const PlotPoint& p : frame.points) {
                    ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b))
                        << e.what << ", " << g_materials[m].name << ", " << kShaderNames[s]
                        << ", at " << p.x << "," << p.y;
                }
            }
        }
    }
}

}  // namespace
