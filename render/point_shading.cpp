/*
 * Finds a value by its enumerator and returns a view of it, not a copy. The spans point into the
 * PointShading and the array reference into the Material, so neither result may outlive its
 * argument.
 */
#include "render/point_shading.h"

namespace {

std::span<const float> vector(const Vec4& v) {
    // Relies on x, y and z lying next to each other in Vec4; w is left out.
    return {&v.x, 3};
}

// Takes a reference because a span over a by-value parameter would dangle.
std::span<const float> scalar(const float& v) {
    return {&v, 1};
}

}  // namespace

std::span<const float> quantityValue(const PointShading& shading, Quantity q) {
    const ShaderValues& v = shading.values;
    switch (q) {
        case Quantity::kVertexD0:
        case Quantity::kVertexD1:
        case Quantity::kVertexD2:
            // The three enumerators must stay consecutive: kVertexD2 gives index 2.
            return scalar(v.vertexD[static_cast<int>(q) - static_cast<int>(Quantity::kVertexD0)]);
        case Quantity::kMean:
            return scalar(v.mean);
        case Quantity::kL:
            return vector(v.L);
        case Quantity::kD:
            return scalar(v.d);
        case Quantity::kV:
            return vector(v.V);
        case Quantity::kI:
            return vector(v.I);
        case Quantity::kK:
            return scalar(v.k);
        case Quantity::kR:
            return vector(v.R);
        case Quantity::kS:
            return scalar(v.s);
        case Quantity::kP:
            return scalar(v.p);
        case Quantity::kN:
            return vector(shading.normal);
    }
    // Reached only by a value that matches no case; the span is then empty.
    return {};
}

const float (&scaledColour(const Material& material, ColourTermKind kind))[3] {
    switch (kind) {
        case ColourTermKind::kDiffuse:
            return material.diffuse;
        case ColourTermKind::kAmbient:
            return material.ambient;
        case ColourTermKind::kSpecular:
            break;
    }
    return material.specular;
}
