/*
 * Pins the material table and the initial settings to literal values. Floats are compared exactly,
 * so a constant retyped to a neighbouring float fails however small the difference. Both tests
 * only read the globals.
 */
#include "scene/materials.h"

#include <string>

#include <gtest/gtest.h>

#include "scene/settings.h"
#include "scene/shader_kind.h"

namespace {

TEST(Materials, RowsHoldTheirValuesInTableOrder) {
    const char* names[kMaterialCount] = {"Black Plastic", "Brass",  "Bronze",
                                         "Chrome",        "Copper", "Gold",
                                         "Pewter",        "Silver", "Polished Silver"};
    for (int i = 0; i < kMaterialCount; ++i) {
        // Building a string makes this a comparison of characters, not of addresses, and the row
        // number in the message tells which entry is out of place.
        EXPECT_EQ(std::string(g_materials[i].name), names[i]) << "row " << i;
    }
    EXPECT_EQ(g_materials[6].ambient[0], 0.10588f);  // five decimals, not six
    EXPECT_EQ(g_materials[1].specular[2], 0.807843f);
    EXPECT_EQ(g_materials[1].shininess, 27.8974f);
    EXPECT_EQ(g_materials[8].diffuse[1], 0.2775f);
    for (float a : g_materials[0].ambient) {
        EXPECT_EQ(a, 0.0f);
    }
}

// Expects g_settings untouched, so a test that changes it in the same process must put it back.
TEST(Settings, LoadValues) {
    EXPECT_EQ(g_settings.materialIndex, 1u);
    EXPECT_EQ(g_settings.ambientIntensity, 0.2f);
    EXPECT_EQ(g_settings.activeShader, kPhongShader);
    EXPECT_EQ(g_settings.shaderName, kShaderNames[kPhongShader]);  // the very same text
    EXPECT_FALSE(g_settings.wireframe);
    EXPECT_EQ(g_settings.light.position.x, 500.0f);
    EXPECT_EQ(g_settings.light.position.y, 300.0f);
    EXPECT_EQ(g_settings.light.position.z, 1500.0f);
    EXPECT_EQ(g_settings.light.position.w, 1.0f);
    EXPECT_EQ(g_settings.light.intensity, 0.7f);
    EXPECT_EQ(g_settings.light.colour[0], 255.0f);
}

}  // namespace
