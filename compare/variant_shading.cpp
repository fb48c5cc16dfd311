// The shaders' formulas once more, in scalar code and with the mistakes that a variant plants
// in them. Without a mistake each step is the frame's own single-precision step, in the
// same order, so an untouched point comes out with the frame's own colour; where a mistake
// leaves the power's base and exponent as they were, the frame's own power is kept.
#include <algorithm>
#include <cmath>

#include "compare/variant_frame.h"
#include "render/stored_colour.h"
#include "scene/shader_kind.h"

namespace {

using enum Mistake;

Vec4 minus(const Vec4& v) {
    return {-v.x, -v.y, -v.z, 1.0f};
}

Vec4 scaled(float k, const Vec4& v) {
    return {k * v.x, k * v.y, k * v.z, 1.0f};
}

Vec4 sum(const Vec4& a, const Vec4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f};
}

Vec4 normalised(Vec4 v) {
    normalize(v);
    return v;
}

Colour clamped(const Colour& c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}

// What the shading reads at a point: its position and normal, and where the frame kept them,
// its own s and p, so that an unchanged power is the frame's.
struct Surface {
    Vec4 P;
    Vec4 N;
    const WrittenPoint* own;  // null at a vertex
};

struct Shading {
    const FrameWrites& frame;
    const Variant& v;

    const Material& m() const { return *frame.lighting.material; }
    float Il() const {
        const float Il = frame.lighting.lightIntensity;
        return v.formOf(kIntensityTwice) == 0 ? Il * Il : Il;
    }
    float Ia() const {
        const float Ia = frame.lighting.ambientIntensity;
        return v.formOf(kIntensityTwice) == 1 ? Ia * Ia : Ia;
    }

    Vec4 lightVector(const Vec4& P) const {
        const Vec4& Lp = frame.lighting.lightPosition;
        return normalised(v.has(kReversedLight) ? difference(P, Lp) : difference(Lp, P));
    }

    Vec4 normal(const Vec4& N) const { return v.has(kFlippedNormals) ? minus(N) : N; }

    float diffuseFactor(const Vec4& N, const Vec4& L) const {
        const float d = dot3(N, L);
        return v.has(kClampedDiffuse) ? std::max(0.0f, d) : d;
    }

    // colour_c = (diffuse + ambient) + specular, each term as the variant has it; Phong's
    // alone adds the specular term.
    Colour colour(float d, float p, bool specular) const {
        const Material& mat = m();
        const float Il = this->Il(), Ia = this->Ia();
        const bool ambient = !v.has(kNoAmbient);
        const float(&highlight)[3] = v.has(kSpecularByDiffuseColour) ? mat.diffuse : mat.specular;
        float c[3];
        for (int i = 0; i < 3; ++i) {
            float diffuseAmbient = Il * (d * mat.diffuse[i]);
            if (ambient) {
                diffuseAmbient = diffuseAmbient + Ia * mat.ambient[i];
            }
            c[i] = specular ? diffuseAmbient + Il * (p * highlight[i]) : diffuseAmbient;
        }
        return {c[0], c[1], c[2]};
    }

    float exponent() const {
        const float e = m().shininess;
        switch (v.formOf(kShininessScale)) {
            case 0:
                return e / 128.0f;
            case 1:
                return std::trunc(e);
            default:
                return e;
        }
    }

    float power(float s, const Surface& at) const {
        if (!(s > 0.0f)) {
            return 0.0f;
        }
        const float e = exponent();
        if (at.own && at.own->s == s && e == m().shininess) {
            return at.own->p;
        }
        return static_cast<float>(std::exp(std::log(static_cast<double>(s)) * e));
    }

    VariantPoint phong(const Surface& at, bool specular) const {
        VariantPoint out = {};
        out.position = at.P;
        out.normal = at.N;
        const Vec4& N = at.N;
        out.L = lightVector(at.P);
        const float rawD = dot3(N, out.L);
        out.d = diffuseFactor(N, out.L);
        if (!specular) {
            out.colour = colour(out.d, 0.0f, false);
            return out;
        }
        if (v.has(kEyeAtInfinity)) {
            out.V = {0.0f, 0.0f, 1.0f, 1.0f};
        } else {
            const Vec4 eye =
                v.has(kEyeAtOrigin) ? Vec4{0.0f, 0.0f, 0.0f, 1.0f} : frame.lighting.eye;
            out.V = normalised(difference(eye, at.P));
        }
        switch (v.formOf(kReflectionFormula)) {
            case 0:  // reflect(L) = L - 2 (L · N) N
                out.R = normalised(sum(out.L, scaled(-2.0f * dot3(out.L, N), N)));
                break;
            case 1: {
                const float twice = 2.0f * dot3(N, out.L);
                out.R = normalised(scaled(twice, difference(N, out.L)));
                break;
            }
            default: {
                const Vec4 I = minus(out.L);
                out.R = normalised(sum(I, scaled(-2.0f * dot3(I, N), N)));
            }
        }
        out.s =
            v.has(kBlinnHalfVector) ? dot3(N, normalised(sum(out.L, out.V))) : dot3(out.R, out.V);
        out.p = v.has(kGatedSpecular) && !(rawD > 0.0f) ? 0.0f : power(out.s, at);
        out.colour = colour(out.d, out.p, true);
        return out;
    }

    VariantPoint flat(const TriangleVertices& tri) const {
        float d[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = diffuseFactor(normal(tri.normals[i]), lightVector(tri.positions[i]));
        }
        VariantPoint out = {};
        out.d = (d[0] + d[1] + d[2]) / 3.0f;
        out.colour = colour(out.d, 0.0f, false);
        return out;
    }

    VariantPoint plain() const {
        const Material& mat = m();
        const float Ia = this->Ia();
        const bool ambient = !v.has(kNoAmbient);
        VariantPoint out = {};
        out.colour = {ambient ? Ia * mat.ambient[0] : 0.0f, ambient ? Ia * mat.ambient[1] : 0.0f,
                      ambient ? Ia * mat.ambient[2] : 0.0f};
        return out;
    }

    // The shader at a surface point, but Flat and Plain, which read no point.
    VariantPoint atSurface(const Surface& at) const {
        switch (frame.shader) {
            case kGouraudShader:
                return phong(at, false);
            case kPhongShader:
                return phong(at, true);
            case kNormalMapShader: {
                VariantPoint out = {};
                out.position = at.P;
                out.normal = at.N;
                out.colour = {at.N.x, at.N.y, at.N.z};
                return out;
            }
            default: {
                VariantPoint out = {};
                out.position = at.P;
                out.L = lightVector(at.P);
                out.colour = {out.L.x, out.L.y, out.L.z};
                return out;
            }
        }
    }

    // The position and normal that the variant blends at the point.
    Surface surface(const WrittenPoint& pt) const {
        Vec4 P = pt.position, N = v.has(kUnnormalisedNormal) ? pt.blendedNormal : pt.normal;
        if (v.has(kPerspectiveCorrect)) {
            perspectiveCorrect(pt, P, N);
        }
        return {P, normal(N), &pt};
    }

    // Barycentric weights at the pixel from the projected vertices, each divided by its w.
    void perspectiveCorrect(const WrittenPoint& pt, Vec4& P, Vec4& N) const {
        const MeshTriangle& m = frame.triangles[pt.triangle];
        const Vec4* q = m.projected;
        const double px = pt.column, py = frame.rows[pt.row].y;
        const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y, x2 = q[2].x, y2 = q[2].y;
        const double area = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        double w[3] = {((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / area,
                       ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / area, 0.0};
        w[2] = 1.0 - w[0] - w[1];
        double total = 0.0;
        for (int i = 0; i < 3; ++i) {
            w[i] /= q[i].w;
            total += w[i];
        }
        const auto blend = [&](const Vec4* v, float Vec4::*c) {
            return static_cast<float>((w[0] * (v[0].*c) + w[1] * (v[1].*c) + w[2] * (v[2].*c)) /
                                      total);
        };
        const Vec4* p = m.tri.positions;
        const Vec4* n = m.tri.normals;
        P = {blend(p, &Vec4::x), blend(p, &Vec4::y), blend(p, &Vec4::z), 1.0f};
        N = {blend(n, &Vec4::x), blend(n, &Vec4::y), blend(n, &Vec4::z), 1.0f};
        if (!v.has(kUnnormalisedNormal)) {
            normalize(N);
        }
    }

    // Lit at the three vertices, each colour clamped as a vertex colour is, then blended along
    // the row's two edges and across its span, as the frame blends positions.
    Colour vertexLit(const WrittenPoint& pt) const {
        const TriangleVertices& tri = frame.triangles[pt.triangle].tri;
        Colour c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = clamped(atSurface({tri.positions[i], normal(tri.normals[i]), nullptr}).colour);
        }
        const RowEdges& e = frame.rows[pt.row].edges;
        const auto lerp = [](float from, float to, double s) {
            return static_cast<float>(from + s * (static_cast<double>(to) - from));
        };
        const auto blend = [&](float Colour::*ch) {
            const float longEnd = lerp(c[e.longStart].*ch, c[e.longEnd].*ch, e.tLong / 100.0);
            const float shortEnd = lerp(c[e.shortStart].*ch, c[e.shortEnd].*ch, e.tShort / 100.0);
            return lerp(longEnd, shortEnd, pt.u);
        };
        return {blend(&Colour::r), blend(&Colour::g), blend(&Colour::b)};
    }
};

}  // namespace

VariantPoint shadeVariantPoint(const FrameWrites& frame, const WrittenPoint& point,
                               const Variant& variant) {
    const Shading shading{frame, variant};
    switch (frame.shader) {
        case kPlainShader:
            return shading.plain();
        case kFlatShader:
            return shading.flat(frame.triangles[point.triangle].tri);
        default:
            break;
    }
    VariantPoint out = shading.atSurface(shading.surface(point));
    if (variant.has(kVertexLighting)) {
        out.colour = shading.vertexLit(point);
    }
    return out;
}

uint8_t variantByte(float c, const Variant& variant) {
    if (!variant.has(kGamma) && !variant.has(kWrappedBytes) && !variant.has(kTruncatedBytes)) {
        return channelToByte(c);  // as ours are stored
    }
    if (std::isnan(c)) {
        return 0;
    }
    double v = c;
    if (variant.has(kGamma)) {
        v = std::pow(std::clamp(v, 0.0, 1.0), 1.0 / 2.2);
    }
    if (variant.has(kWrappedBytes) && std::isfinite(v)) {
        return static_cast<uint8_t>(static_cast<int64_t>(std::floor(v * 255.0 + 0.5)) & 0xff);
    }
    v = std::clamp(v, 0.0, 1.0) * 255.0;
    return static_cast<uint8_t>(variant.has(kTruncatedBytes) ? std::floor(v) : v + 0.5);
}
