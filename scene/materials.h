// The nine built-in surface materials, in the order TAB steps through them.
#pragma once

struct Material {
    const char* name;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;  // specular exponent
};

inline constexpr int kMaterialCount = 9;

extern const Material g_materials[kMaterialCount];
