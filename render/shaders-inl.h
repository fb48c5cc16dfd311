// The pixel shaders over vector lanes, one pixel per lane. Each formula is written once
// and compiled for every instruction set; the baseline target, with no SIMD instructions
// (SCALAR under GCC, EMU128 under clang), is the scalar form. The arithmetic is single
// precision, in the order the formulas give; only the power comes from polynomials (exp
// of log, in double precision) instead of std::pow. Nothing is clamped: OpenGL clamps
// each channel to 0..1.

// Included once per target, as Highway's per-target headers are.
#if defined(PRISMADEL_RENDER_SHADERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef PRISMADEL_RENDER_SHADERS_INL_H_
#undef PRISMADEL_RENDER_SHADERS_INL_H_
#else
#define PRISMADEL_RENDER_SHADERS_INL_H_
#endif

#include <cmath>
#include <cstddef>

#include "hwy/contrib/math/math-inl.h"
#include "hwy/highway.h"
#include "render/shaders.h"
#include "render/triangle_vertices.h"

HWY_BEFORE_NAMESPACE();
namespace lanes {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// x, y and z of one vector per lane.
template <class D>
struct Vec3 {
    hn::Vec<D> x, y, z;
};

template <class D>
struct ColourLanes {
    hn::Vec<D> r, g, b;
};

// What the shaders read, the same in every lane.
template <class D>
struct LightingLanes {
    Vec3<D> light;
    Vec3<D> eye;
    hn::Vec<D> ambientIntensity, lightIntensity, shininess;
    ColourLanes<D> ambient, diffuse, specular;
};

template <class D>
Vec3<D> broadcast(D d, const Vec4& v) {
    return {hn::Set(d, v.x), hn::Set(d, v.y), hn::Set(d, v.z)};
}

template <class D>
ColourLanes<D> broadcast(D d, const float (&c)[3]) {
    return {hn::Set(d, c[0]), hn::Set(d, c[1]), hn::Set(d, c[2])};
}

template <class D>
LightingLanes<D> broadcast(D d, const Lighting& l) {
    const Material& m = *l.material;
    return {broadcast(d, l.lightPosition), broadcast(d, l.eye),     hn::Set(d, l.ambientIntensity),
            hn::Set(d, l.lightIntensity),  hn::Set(d, m.shininess), broadcast(d, m.ambient),
            broadcast(d, m.diffuse),       broadcast(d, m.specular)};
}

template <class D>
hn::Vec<D> dot3(const Vec3<D>& a, const Vec3<D>& b) {
    return hn::Add(hn::Add(hn::Mul(a.x, b.x), hn::Mul(a.y, b.y)), hn::Mul(a.z, b.z));
}

// Unit length where the length is positive; a zero or NaN length leaves the vector be.
template <class D>
Vec3<D> normalize(const Vec3<D>& v) {
    const hn::Vec<D> length = hn::Sqrt(dot3(v, v));
    const auto positive = hn::Gt(length, hn::Zero(D()));
    return {hn::IfThenElse(positive, hn::Div(v.x, length), v.x),
            hn::IfThenElse(positive, hn::Div(v.y, length), v.y),
            hn::IfThenElse(positive, hn::Div(v.z, length), v.z)};
}

// The normalised direction from p to target.
template <class D>
Vec3<D> directionTo(const Vec3<D>& target, const Vec3<D>& p) {
    return normalize(
        Vec3<D>{hn::Sub(target.x, p.x), hn::Sub(target.y, p.y), hn::Sub(target.z, p.z)});
}

// base (> 0) raised to the power e, formed in double precision and rounded once, as
// std::pow's is. Single precision would leave it up to 1e-5 relative off at the larger
// exponents: the rounding of log(base) * e alone is half an ulp of a product near -60.
template <class D>
hn::Vec<D> powerOfPositive(D d, hn::Vec<D> base, hn::Vec<D> e) {
    HWY_ALIGN float b[hn::MaxLanes(D())];
    HWY_ALIGN float x[hn::MaxLanes(D())];
    hn::Store(base, d, b);
    hn::Store(e, d, x);
#if HWY_HAVE_FLOAT64
    const hn::CappedTag<double, hn::MaxLanes(D())> dd;
    const hn::Rebind<float, decltype(dd)> dh;  // as many floats as a vector holds doubles
    for (size_t i = 0; i < hn::Lanes(d); i += hn::Lanes(dd)) {
        const hn::Vec<decltype(dd)> power =
            hn::Exp(dd, hn::Mul(hn::Log(dd, hn::PromoteTo(dd, hn::LoadU(dh, b + i))),
                                hn::PromoteTo(dd, hn::LoadU(dh, x + i))));
        hn::StoreU(hn::DemoteTo(dh, power), dh, b + i);
    }
#else
    // Highway has no double lanes on this target (WASM): one lane at a time.
    for (size_t i = 0; i < hn::Lanes(d); ++i) {
        b[i] = static_cast<float>(std::exp(std::log(static_cast<double>(b[i])) * x[i]));
    }
#endif
    return hn::Load(d, b);
}

// s raised to the power e where s > 0; 0 where it is not, NaN included. Those lanes
// take the power of 1 instead, so that no logarithm sees them.
template <class D>
hn::Vec<D> positivePower(D d, hn::Vec<D> s, hn::Vec<D> e) {
    const auto positive = hn::Gt(s, hn::Zero(d));
    const hn::Vec<D> base = hn::IfThenElse(positive, s, hn::Set(d, 1.0f));
    return hn::IfThenElseZero(positive, powerOfPositive(d, base, e));
}

// Ia * ambient, per channel.
template <class D>
ColourLanes<D> ambientTerm(const LightingLanes<D>& l) {
    return {hn::Mul(l.ambientIntensity, l.ambient.r), hn::Mul(l.ambientIntensity, l.ambient.g),
            hn::Mul(l.ambientIntensity, l.ambient.b)};
}

// Il * (d * diffuse) + Ia * ambient, per channel.
template <class D>
ColourLanes<D> ambientAndDiffuse(const LightingLanes<D>& l, hn::Vec<D> d) {
    const ColourLanes<D> a = ambientTerm(l);
    const hn::Vec<D>& il = l.lightIntensity;
    return {hn::Add(hn::Mul(il, hn::Mul(d, l.diffuse.r)), a.r),
            hn::Add(hn::Mul(il, hn::Mul(d, l.diffuse.g)), a.g),
            hn::Add(hn::Mul(il, hn::Mul(d, l.diffuse.b)), a.b)};
}

template <class D>
ColourLanes<D> shadePlain(const LightingLanes<D>& l) {
    return ambientTerm(l);
}

// The same colour for every pixel of a triangle: the mean of the vertices' diffuse
// factors, each vertex worked out in every lane.
template <class D>
ColourLanes<D> shadeFlat(D d, const LightingLanes<D>& l, const TriangleVertices& tri) {
    float factor[3];
    for (int i = 0; i < 3; ++i) {
        factor[i] = hn::GetLane(dot3(broadcast(d, tri.normals[i]),
                                     directionTo(l.light, broadcast(d, tri.positions[i]))));
    }
    const float t = (factor[0] + factor[1] + factor[2]) / 3.0f;
    return ambientAndDiffuse(l, hn::Set(d, t));
}

template <class D>
ColourLanes<D> shadeGouraud(const LightingLanes<D>& l, const Vec3<D>& p, const Vec3<D>& n) {
    return ambientAndDiffuse(l, dot3(n, directionTo(l.light, p)));
}

// Diffuse and ambient as Gouraud, plus a specular term that does not depend on the
// diffuse factor, so faces turned from the light can still show a highlight.
template <class D>
ColourLanes<D> shadePhong(const LightingLanes<D>& l, const Vec3<D>& p, const Vec3<D>& n) {
    const D df;
    const Vec3<D> toLight = directionTo(l.light, p);
    const hn::Vec<D> d = dot3(n, toLight);
    const Vec3<D> toEye = directionTo(l.eye, p);
    const Vec3<D> incident = {hn::Neg(toLight.x), hn::Neg(toLight.y), hn::Neg(toLight.z)};
    const hn::Vec<D> k = hn::Mul(hn::Set(df, -2.0f), dot3(incident, n));
    const Vec3<D> reflected = normalize(Vec3<D>{hn::Add(incident.x, hn::Mul(k, n.x)),
                                                hn::Add(incident.y, hn::Mul(k, n.y)),
                                                hn::Add(incident.z, hn::Mul(k, n.z))});
    const hn::Vec<D> s = dot3(reflected, toEye);
    const hn::Vec<D> power = positivePower(df, s, l.shininess);

    const ColourLanes<D> c = ambientAndDiffuse(l, d);
    const hn::Vec<D>& il = l.lightIntensity;
    return {hn::Add(c.r, hn::Mul(il, hn::Mul(power, l.specular.r))),
            hn::Add(c.g, hn::Mul(il, hn::Mul(power, l.specular.g))),
            hn::Add(c.b, hn::Mul(il, hn::Mul(power, l.specular.b)))};
}

template <class D>
ColourLanes<D> shadeNormalMap(const Vec3<D>& n) {
    return {n.x, n.y, n.z};
}

template <class D>
ColourLanes<D> shadeLightDirection(const LightingLanes<D>& l, const Vec3<D>& p) {
    const Vec3<D> toLight = directionTo(l.light, p);
    return {toLight.x, toLight.y, toLight.z};
}

}  // namespace HWY_NAMESPACE
}  // namespace lanes
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
