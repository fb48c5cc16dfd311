// Settings a user can reach that stress the numbers. Under every material and every
// shader, no frame may hand OpenGL a channel that is not a finite number.
#include <GL/freeglut.h>

#include <cmath>

#include <gtest/gtest.h>

#include "app/input.h"
#include "render/frame_plot.h"
#include "render/shader_kind.h"
#include "scene/materials.h"
#include "scene/mesh.h"
#include "settings_fixture.h"

namespace {

void press(unsigned char key, int times) {
    for (int i = 0; i < times; ++i) {
        onKeyboard(key, 0, 0);
    }
}

// Holds a z key down until single precision stops the light moving.
void pressUntilStill(unsigned char key) {
    float z;
    do {
        z = g_settings.light.position.z;
        onKeyboard(key, 0, 0);
    } while (g_settings.light.position.z != z);
}

void clickAt(int x, int y) {
    onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
}

struct Extreme {
    const char* what;
    void (*reach)();
    Vec4 light;  // where the light ends up, to show the row reached its extreme
};

const Extreme kExtremes[] = {
    {"light pressed forwards until it stops",
     [] { pressUntilStill('w'); },
     {500, 300, -134217728, 1}},
    {"light pressed backwards until it stops",
     [] { pressUntilStill('s'); },
     {500, 300, 134217728, 1}},
    {"light at a base vertex",
     [] {
         clickAt(767, 303);
         press('w', 300);
     },
     {455, 297, 0, 1}},
    {"light at the apex",
     [] {
         clickAt(512, 400);
         press('W', 260);
     },
     {200, 200, 200, 1}},
    {"ambient just above 1, light intensity just below 0",
     [] {
         press('a', 8);
         press('l', 7);
     },
     {500, 300, 1500, 1}},
};

class Extremes : public SettingsTest {};

TEST_F(Extremes, EveryShaderAndMaterialPlotsFiniteChannels) {
    computeMeshNormals();
    FramePlot frame;
    for (const Extreme& e : kExtremes) {
        g_settings = kLoadSettings;
        e.reach();
        const Vec4& light = g_settings.light.position;
        ASSERT_EQ(light.x, e.light.x) << e.what;
        ASSERT_EQ(light.y, e.light.y) << e.what;
        ASSERT_EQ(light.z, e.light.z) << e.what;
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
