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
#include "render/lighting.h"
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

// The three-vector and colour arithmetic of the formulas, component by component.
template <class D>
Vec3<D> operator+(const Vec3<D>& a, const Vec3<D>& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class D>
Vec3<D> operator-(const Vec3<D>& a, const Vec3<D>& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class D>
Vec3<D> operator*(hn::Vec<D> k, const Vec3<D>& v) {
    return {k * v.x, k * v.y, k * v.z};
}
template <class D>
Vec3<D> negated(const Vec3<D>& v) {
    return {hn::Neg(v.x), hn::Neg(v.y), hn::Neg(v.z)};
}
template <class D>
ColourLanes<D> operator+(const ColourLanes<D>& a, const ColourLanes<D>& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
template <class D>
ColourLanes<D> operator*(hn::Vec<D> k, const ColourLanes<D>& c) {
    return {k * c.r, k * c.g, k * c.b};
}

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
    return {.light = broadcast(d, l.lightPosition),
            .eye = broadcast(d, l.eye),
            .ambientIntensity = hn::Set(d, l.ambientIntensity),
            .lightIntensity = hn::Set(d, l.lightIntensity),
            .shininess = hn::Set(d, m.shininess),
            .ambient = broadcast(d, m.ambient),
            .diffuse = broadcast(d, m.diffuse),
            .specular = broadcast(d, m.specular)};
}

// a.x b.x + a.y b.y + a.z b.z, summed in that order.
template <class D>
hn::Vec<D> dot3(const Vec3<D>& a, const Vec3<D>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Unit length where the length is positive; a zero or NaN length leaves the vector be.
template <class D>
Vec3<D> normalize(const Vec3<D>& v) {
    const hn::Vec<D> length = hn::Sqrt(dot3(v, v));
    const auto positive = hn::Gt(length, hn::Zero(D()));
    return {hn::IfThenElse(positive, v.x / length, v.x),
            hn::IfThenElse(positive, v.y / length, v.y),
            hn::IfThenElse(positive, v.z / length, v.z)};
}

// base (> 0) raised to the power e, formed in double precision and rounded once, as
// std::pow's is. Single precision would leave it up to 1e-5 relative off at the larger
// exponents: the rounding of log(base) * e alone is half an ulp of a product near -60.
template <class D>
HWY_INLINE hn::Vec<D> powerOfPositive(D d, hn::Vec<D> base, hn::Vec<D> e) {
    HWY_ALIGN float b[hn::MaxLanes(D())];
    HWY_ALIGN float x[hn::MaxLanes(D())];
    hn::Store(base, d, b);
    hn::Store(e, d, x);
#if HWY_HAVE_FLOAT64
    const hn::CappedTag<double, hn::MaxLanes(D())> dd;
    const hn::Rebind<float, decltype(dd)> dh;  // as many floats as a vector holds doubles
    for (size_t i = 0; i < hn::Lanes(d); i += hn::Lanes(dd)) {
        const hn::Vec<decltype(dd)> power =
            hn::Exp(dd, hn::Log(dd, hn::PromoteTo(dd, hn::LoadU(dh, b + i))) *
                            hn::PromoteTo(dd, hn::LoadU(dh, x + i)));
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
HWY_INLINE hn::Vec<D> positivePower(D d, hn::Vec<D> s, hn::Vec<D> e) {
    const auto positive = hn::Gt(s, hn::Zero(d));
    const hn::Vec<D> base = hn::IfThenElse(positive, s, hn::Set(d, 1.0f));
    return hn::IfThenElseZero(positive, powerOfPositive(d, base, e));
}

// Each shader gives its named quantities as well as the colour: the frame keeps the
// colour, a pixel's history all of them. Inlined, so that the frame's spans compute and
// store only what the colour needs.

template <class D>
struct PlainLanes {
    ColourLanes<D> ambient;  // Ia x ambient
    ColourLanes<D> colour;
};

template <class D>
HWY_INLINE PlainLanes<D> shadePlain(const LightingLanes<D>& l) {
    const ColourLanes<D> ambient = l.ambientIntensity * l.ambient;
    return {.ambient = ambient, .colour = ambient};
}

// The diffuse and ambient terms of a diffuse factor d.
template <class D>
struct DiffuseTerms {
    ColourLanes<D> diffuse;  // Il x (d x diffuse)
    ColourLanes<D> ambient;  // Ia x ambient
};

template <class D>
HWY_INLINE DiffuseTerms<D> diffuseTerms(const LightingLanes<D>& l, hn::Vec<D> d) {
    return {.diffuse = l.lightIntensity * (d * l.diffuse),
            .ambient = l.ambientIntensity * l.ambient};
}

template <class D>
struct FlatLanes {
    float d[3];  // the vertices' diffuse factors
    float t;     // their mean
    DiffuseTerms<D> terms;
    ColourLanes<D> colour;  // diffuse + ambient
};

// The same colour for every pixel of a triangle: the mean of the vertices' diffuse
// factors, each vertex worked out in every lane.
template <class D>
FlatLanes<D> shadeFlat(D df, const LightingLanes<D>& l, const TriangleVertices& tri) {
    float d[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3<D> P = broadcast(df, tri.positions[i]), N = broadcast(df, tri.normals[i]);
        d[i] = hn::GetLane(dot3(N, normalize(l.light - P)));
    }
    const float t = (d[0] + d[1] + d[2]) / 3.0f;
    const DiffuseTerms<D> terms = diffuseTerms(l, hn::Set(df, t));
    return {
        .d = {d[0], d[1], d[2]}, .t = t, .terms = terms, .colour = terms.diffuse + terms.ambient};
}

template <class D>
struct GouraudLanes {
    Vec3<D> L;     // to the light
    hn::Vec<D> d;  // the diffuse factor
    DiffuseTerms<D> terms;
    ColourLanes<D> colour;  // diffuse + ambient
};

template <class D>
HWY_INLINE GouraudLanes<D> shadeGouraud(const LightingLanes<D>& l, const Vec3<D>& P,
                                        const Vec3<D>& N) {
    const Vec3<D> L = normalize(l.light - P);
    const hn::Vec<D> d = dot3(N, L);
    const DiffuseTerms<D> terms = diffuseTerms(l, d);
    return {.L = L, .d = d, .terms = terms, .colour = terms.diffuse + terms.ambient};
}

template <class D>
struct PhongLanes {
    GouraudLanes<D> gouraud;  // L, d and the diffuse and ambient terms
    Vec3<D> V;                // to the eye
    Vec3<D> I;                // from the light
    hn::Vec<D> k;
    Vec3<D> R;  // I reflected about N
    hn::Vec<D> s;
    hn::Vec<D> p;             // the specular factor
    ColourLanes<D> specular;  // Il x (p x specular)
    ColourLanes<D> colour;    // (diffuse + ambient) + specular
};

// Diffuse and ambient as Gouraud, plus a specular term that does not depend on the
// diffuse factor, so faces turned from the light can still show a highlight.
template <class D>
HWY_INLINE PhongLanes<D> shadePhong(const LightingLanes<D>& l, const Vec3<D>& P, const Vec3<D>& N) {
    const D df;
    const GouraudLanes<D> gouraud = shadeGouraud(l, P, N);
    const Vec3<D> V = normalize(l.eye - P);
    const Vec3<D> I = negated(gouraud.L);
    const hn::Vec<D> k = hn::Set(df, -2.0f) * dot3(I, N);
    const Vec3<D> R = normalize(I + k * N);
    const hn::Vec<D> s = dot3(R, V);
    const hn::Vec<D> p = positivePower(df, s, l.shininess);
    const ColourLanes<D> specular = l.lightIntensity * (p * l.specular);
    return {.gouraud = gouraud,
            .V = V,
            .I = I,
            .k = k,
            .R = R,
            .s = s,
            .p = p,
            .specular = specular,
            .colour = gouraud.colour + specular};
}

template <class D>
struct NormalMapLanes {
    Vec3<D> N;
    ColourLanes<D> colour;  // N
};

template <class D>
HWY_INLINE NormalMapLanes<D> shadeNormalMap(const Vec3<D>& N) {
    return {.N = N, .colour = {N.x, N.y, N.z}};
}

template <class D>
struct LightDirectionLanes {
    Vec3<D> L;
    ColourLanes<D> colour;  // L
};

template <class D>
HWY_INLINE LightDirectionLanes<D> shadeLightDirection(const LightingLanes<D>& l, const Vec3<D>& P) {
    const Vec3<D> L = normalize(l.light - P);
    return {.L = L, .colour = {L.x, L.y, L.z}};
}

}  // namespace HWY_NAMESPACE
}  // namespace lanes
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
