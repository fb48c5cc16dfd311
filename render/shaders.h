// The pixel shaders: each turns a fragment into the colour its point is plotted with.
// Nothing is clamped; OpenGL clamps each channel to 0..1. The formulas run in single
// precision, as fast as the hot path allows; double intermediates would change only the
// last bits of a colour.
#pragma once

#include <cmath>

#include "render/fragment.h"
#include "scene/materials.h"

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

namespace shading {

// The normalised direction from p to target, on x, y and z.
inline Vec4 directionTo(const Vec4& target, const Vec4& p) {
    Vec4 v = {target.x - p.x, target.y - p.y, target.z - p.z, 1.0f};
    normalize(v);
    return v;
}

// Il * (d * diffuse) + Ia * ambient, per channel.
inline Colour ambientAndDiffuse(const Lighting& l, float d) {
    const Material& m = *l.material;
    const float il = l.lightIntensity, ia = l.ambientIntensity;
    return {il * (d * m.diffuse[0]) + ia * m.ambient[0],
            il * (d * m.diffuse[1]) + ia * m.ambient[1],
            il * (d * m.diffuse[2]) + ia * m.ambient[2]};
}

}  // namespace shading

inline Colour shadePlain(const Lighting& l) {
    const float ia = l.ambientIntensity;
    const float* a = l.material->ambient;
    return {ia * a[0], ia * a[1], ia * a[2]};
}

// The same colour for every pixel of a triangle: the mean of the vertices' diffuse factors.
inline Colour shadeFlat(const Lighting& l, const TriangleVertices& tri) {
    float d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = dot3(tri.normals[i], shading::directionTo(l.lightPosition, tri.positions[i]));
    }
    const float t = (d[0] + d[1] + d[2]) / 3.0f;
    return shading::ambientAndDiffuse(l, t);
}

inline Colour shadeGouraud(const Lighting& l, const Fragment& f) {
    const float d = dot3(f.normal, shading::directionTo(l.lightPosition, f.position));
    return shading::ambientAndDiffuse(l, d);
}

// Diffuse and ambient as Gouraud, plus a specular term that does not depend on the
// diffuse factor, so faces turned from the light can still show a highlight.
inline Colour shadePhong(const Lighting& l, const Fragment& f) {
    const Vec4& n = f.normal;
    const Vec4 toLight = shading::directionTo(l.lightPosition, f.position);
    const float d = dot3(n, toLight);
    const Vec4 toEye = shading::directionTo(l.eye, f.position);
    const Vec4 incident = {-toLight.x, -toLight.y, -toLight.z, 1.0f};
    const float k = -2.0f * dot3(incident, n);
    Vec4 reflected = {incident.x + k * n.x, incident.y + k * n.y, incident.z + k * n.z, 1.0f};
    normalize(reflected);
    const float s = dot3(reflected, toEye);
    const float p = s > 0.0f ? std::pow(s, l.material->shininess) : 0.0f;  // NaN gives 0

    const Material& m = *l.material;
    const float il = l.lightIntensity, ia = l.ambientIntensity;
    return {(il * (d * m.diffuse[0]) + ia * m.ambient[0]) + il * (p * m.specular[0]),
            (il * (d * m.diffuse[1]) + ia * m.ambient[1]) + il * (p * m.specular[1]),
            (il * (d * m.diffuse[2]) + ia * m.ambient[2]) + il * (p * m.specular[2])};
}

inline Colour shadeNormalMap(const Fragment& f) {
    return {f.normal.x, f.normal.y, f.normal.z};
}

inline Colour shadeLightDirection(const Lighting& l, const Fragment& f) {
    const Vec4 toLight = shading::directionTo(l.lightPosition, f.position);
    return {toLight.x, toLight.y, toLight.z};
}
