// Spans in vector lanes. This file is compiled once per target (Highway's foreach_target),
// and every call picks the best target the processor runs; where only one target is
// compiled, as on the web, the call goes to it directly.
#include "render/span.h"

#include <algorithm>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render/span.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "render/screen_offset.h"
#include "render/shader_quantities.h"
#include "render/shaders-inl.h"
#include "render/vector_target.h"
#include "scene/shader_kind.h"

HWY_BEFORE_NAMESPACE();
namespace lanes {
namespace HWY_NAMESPACE {
namespace {

using DF = hn::ScalableTag<float>;

// Pixels interpolated before they are shaded: whole vectors of every target.
constexpr size_t kBatch = HWY_MAX(64, hn::MaxLanes(DF()));

// Three channels (x, y, z or r, g, b) of up to kBatch pixels.
struct Channels {
    HWY_ALIGN float c[3][kBatch];
};

// interpolate fills the positions and normals (not yet normalised) of count pixels from
// column on, as far as the shader reads them, rounded up to whole float vectors so that
// shading reads only values set here. A pixel's span parameter u comes from a percentage
// rounded to single precision; each value is the long edge's + u x the difference,
// rounded to single precision. Ends that coincide off a whole column leave no parameter
// to form; such a pixel takes the long edge's values.
#if HWY_HAVE_FLOAT64
using DD = hn::ScalableTag<double>;   // the lanes of the double-precision interpolation
using DHalf = hn::Rebind<float, DD>;  // as many floats as a vector holds doubles
using DColumns = hn::Rebind<int32_t, DHalf>;
using VD = hn::Vec<DD>;
using VHalf = hn::Vec<DHalf>;

// What the span's pixels are interpolated from, in every lane.
struct SpanLanes {
    VHalf left;
    VD width;
    VD hundred;  // kPercentScale, which turns a fraction of the width into a percentage
    VD position[3];
    VD positionDelta[3];
    VD normal[3];
    VD normalDelta[3];
    bool reversed;
    bool degenerate;  // the ends coincide: no parameter to form
};

SpanLanes spanLanes(const Span& s) {
    const DD dd;
    const Vec4 &p = s.longPosition, &n = s.longNormal;
    const double(&dp)[3] = s.positionDelta;
    const double(&dn)[3] = s.normalDelta;
    return {hn::Set(DHalf(), s.left),
            hn::Set(dd, s.width),
            hn::Set(dd, kPercentScale),
            {hn::Set(dd, p.x), hn::Set(dd, p.y), hn::Set(dd, p.z)},
            {hn::Set(dd, dp[0]), hn::Set(dd, dp[1]), hn::Set(dd, dp[2])},
            {hn::Set(dd, n.x), hn::Set(dd, n.y), hn::Set(dd, n.z)},
            {hn::Set(dd, dn[0]), hn::Set(dd, dn[1]), hn::Set(dd, dn[2])},
            s.reversed,
            s.width == 0.0};
}

// The span percentage of the pixels in the given columns, after the reversal. A
// difference of two floats is taken in single precision: a double has more than twice a
// float's digits, so rounding the double difference to a float gives the very same value.
VHalf spanPercent(const SpanLanes& s, hn::Vec<DColumns> columns) {
    const DD dd;
    const DHalf dh;
    if (s.degenerate) {
        return hn::Zero(dh);
    }
    const VHalf x = hn::ConvertTo(dh, columns);  // the column in single precision
    const VHalf d = x - s.left;
    const VHalf t = hn::DemoteTo(dh, hn::PromoteTo(dd, d) / s.width * s.hundred);
    return s.reversed ? hn::Set(dh, static_cast<float>(kPercentScale)) - t : t;
}

// The span parameter u of the pixels in the given columns.
VD spanParameter(const SpanLanes& s, hn::Vec<DColumns> columns) {
    return hn::PromoteTo(DD(), spanPercent(s, columns)) / s.hundred;
}

void parameterAt(const Span& span, int32_t column, float& t, double& u) {
    const SpanLanes s = spanLanes(span);
    const hn::Vec<DColumns> columns = hn::Set(DColumns(), column);
    t = hn::GetLane(spanPercent(s, columns));
    u = hn::GetLane(spanParameter(s, columns));
}

// from + u * delta for each channel, rounded to single precision.
void storeInterpolated(const VD (&from)[3], const VD (&delta)[3], VD u, Channels& out, size_t i) {
    const DHalf dh;
    for (int k = 0; k < 3; ++k) {
        hn::StoreU(hn::DemoteTo(dh, hn::Add(from[k], hn::Mul(u, delta[k]))), dh, out.c[k] + i);
    }
}

// As many pixels at a time as a vector holds doubles.
template <bool kPositions, bool kNormals>
void interpolate(const Span& span, int32_t column, size_t count, Channels& positions,
                 Channels& normals) {
    const DD dd;
    const SpanLanes s = spanLanes(span);
    const size_t padded = hwy::RoundUpTo(count, hn::Lanes(DF()));
    for (size_t i = 0; i < padded; i += hn::Lanes(dd)) {
        const VD u = spanParameter(s, hn::Iota(DColumns(), column + static_cast<int32_t>(i)));
        if constexpr (kPositions) {
            storeInterpolated(s.position, s.positionDelta, u, positions, i);
        }
        if constexpr (kNormals) {
            storeInterpolated(s.normal, s.normalDelta, u, normals, i);
        }
    }
}
#else
// Highway has no double lanes on this target (WASM): one pixel at a time, rounded where
// the lanes round.
float spanPercent(const Span& s, int32_t column) {
    if (s.width == 0.0) {
        return 0.0f;
    }
    const float d = static_cast<float>(column) - s.left;
    const float t = static_cast<float>(d / s.width * kPercentScale);
    return s.reversed ? static_cast<float>(kPercentScale) - t : t;
}

double spanParameter(const Span& s, int32_t column) {
    return spanPercent(s, column) / kPercentScale;
}

void parameterAt(const Span& span, int32_t column, float& t, double& u) {
    t = spanPercent(span, column);
    u = spanParameter(span, column);
}

void storeInterpolated(const Vec4& from, const double (&delta)[3], double u, Channels& out,
                       size_t i) {
    out.c[0][i] = static_cast<float>(from.x + u * delta[0]);
    out.c[1][i] = static_cast<float>(from.y + u * delta[1]);
    out.c[2][i] = static_cast<float>(from.z + u * delta[2]);
}

template <bool kPositions, bool kNormals>
void interpolate(const Span& s, int32_t column, size_t count, Channels& positions,
                 Channels& normals) {
    const size_t padded = hwy::RoundUpTo(count, hn::Lanes(DF()));
    for (size_t i = 0; i < padded; ++i) {
        const double u = spanParameter(s, column + static_cast<int32_t>(i));
        if constexpr (kPositions) {
            storeInterpolated(s.longPosition, s.positionDelta, u, positions, i);
        }
        if constexpr (kNormals) {
            storeInterpolated(s.longNormal, s.normalDelta, u, normals, i);
        }
    }
}
#endif

Vec3<DF> load(const Channels& from, size_t i) {
    const DF df;
    return {hn::Load(df, from.c[0] + i), hn::Load(df, from.c[1] + i), hn::Load(df, from.c[2] + i)};
}

// Mesa shows a NaN channel at full intensity; an undefined colour is plotted black, and
// an infinite one as the clamp would show it.
hn::Vec<DF> finiteChannel(hn::Vec<DF> c) {
    const DF df;
    return hn::IfThenElse(hn::IsFinite(c), c,
                          hn::IfThenElseZero(hn::Gt(c, hn::Zero(df)), hn::Set(df, 1.0f)));
}

void storeFinite(const ColourLanes<DF>& colour, Channels& out, size_t i) {
    const DF df;
    hn::Store(finiteChannel(colour.r), df, out.c[0] + i);
    hn::Store(finiteChannel(colour.g), df, out.c[1] + i);
    hn::Store(finiteChannel(colour.b), df, out.c[2] + i);
}

template <ShaderKind kShader>
constexpr bool kReadsPosition = shaderUse(kShader).position;
template <ShaderKind kShader>
constexpr bool kReadsNormal = shaderUse(kShader).normal;

// The shader's quantities at the pixels at i, from their interpolated values. Inlined
// with the shaders and the power, so that the frame's spans work out and keep only the
// colour: the whole record handed back from a call cost AVX2 a sixth of a Gouraud frame.
template <ShaderKind kShader>
HWY_INLINE auto shadeAt(const LightingLanes<DF>& l, const Channels& positions,
                        const Channels& normals, size_t i) {
    if constexpr (kShader == kGouraudShader) {
        return shadeGouraud(l, load(positions, i), normalize(load(normals, i)));
    } else if constexpr (kShader == kPhongShader) {
        return shadePhong(l, load(positions, i), normalize(load(normals, i)));
    } else if constexpr (kShader == kNormalMapShader) {
        return shadeNormalMap(normalize(load(normals, i)));
    } else {
        return shadeLightDirection(l, load(positions, i));
    }
}

// Room for count more points at the end of points, whose storage is kept across frames.
PlotPoint* appendRoom(PlotPoints& points, size_t count) {
    const size_t start = points.size();
    points.resize(start + count);
    return points.data() + start;
}

template <ShaderKind kShader>
void fillShadedSpan(const Span& s, const Lighting& lighting, PlotPoints& points) {
    const DF df;
    const LightingLanes<DF> l = broadcast(df, lighting);
    const int32_t row = windowY(s.y);
    Channels positions, normals, colours;
    PlotPoint* out = appendRoom(points, s.count);
    for (uint32_t done = 0; done < s.count; done += kBatch) {
        const size_t count = std::min<size_t>(kBatch, s.count - done);
        const int32_t column = s.firstColumn + static_cast<int32_t>(done);
        interpolate<kReadsPosition<kShader>, kReadsNormal<kShader>>(s, column, count, positions,
                                                                    normals);
        for (size_t i = 0; i < count; i += hn::Lanes(df)) {
            storeFinite(shadeAt<kShader>(l, positions, normals, i).colour, colours, i);
        }
        for (size_t i = 0; i < count; ++i) {
            const float x = static_cast<float>(column + static_cast<int32_t>(i));
            out[done + i] = {windowX(x), row, colours.c[0][i], colours.c[1][i], colours.c[2][i]};
        }
    }
}

void fillUniformSpan(const Span& s, const Colour& c, PlotPoints& points) {
    const int32_t row = windowY(s.y);
    PlotPoint* out = appendRoom(points, s.count);
    for (uint32_t i = 0; i < s.count; ++i) {
        const float x = static_cast<float>(s.firstColumn + static_cast<int32_t>(i));
        out[i] = {windowX(x), row, c.r, c.g, c.b};
    }
}

float first(hn::Vec<DF> v) {
    return hn::GetLane(v);
}

Colour first(const ColourLanes<DF>& c) {
    return {first(c.r), first(c.g), first(c.b)};
}

Vec4 first(const Vec3<DF>& v) {
    return {first(v.x), first(v.y), first(v.z), 1.0f};
}

// Lane 0 of each shader's quantities and terms.
ColourTerm term(ColourTermKind kind, const ColourLanes<DF>& value) {
    return {kind, first(value)};
}

void keepQuantities(const PlainLanes<DF>& r, PointShading& out) {
    out.colourTerms = {term(ColourTermKind::kAmbient, r.ambient)};
}

void keepDiffuseTerms(const DiffuseTerms<DF>& r, PointShading& out) {
    out.colourTerms = {term(ColourTermKind::kDiffuse, r.diffuse),
                       term(ColourTermKind::kAmbient, r.ambient)};
}

void keepQuantities(const FlatLanes<DF>& r, PointShading& out) {
    ShaderValues& v = out.values;
    for (int k = 0; k < 3; ++k) {
        v.vertexD[k] = r.d[k];
    }
    v.mean = r.t;
    keepDiffuseTerms(r.terms, out);
}

void keepQuantities(const GouraudLanes<DF>& r, PointShading& out) {
    out.values.L = first(r.L);
    out.values.d = first(r.d);
    keepDiffuseTerms(r.terms, out);
}

void keepQuantities(const PhongLanes<DF>& r, PointShading& out) {
    keepQuantities(r.gouraud, out);
    ShaderValues& v = out.values;
    v.V = first(r.V);
    v.I = first(r.I);
    v.k = first(r.k);
    v.R = first(r.R);
    v.s = first(r.s);
    v.p = first(r.p);
    out.colourTerms.push_back(term(ColourTermKind::kSpecular, r.specular));
}

void keepQuantities(const NormalMapLanes<DF>&, PointShading&) {}  // N is the normal

void keepQuantities(const LightDirectionLanes<DF>& r, PointShading& out) {
    out.values.L = first(r.L);
}

template <class Quantities>
void keepShading(const Quantities& r, PointShading& out) {
    keepQuantities(r, out);
    out.colour = first(r.colour);
    out.plotted = {first(finiteChannel(r.colour.r)), first(finiteChannel(r.colour.g)),
                   first(finiteChannel(r.colour.b))};
}

}  // namespace

void fillSpan(const Span& span, const Lighting& lighting, int32_t shader, const Colour& uniform,
              PlotPoints& points) {
    switch (shader) {
        case kGouraudShader:
            return fillShadedSpan<kGouraudShader>(span, lighting, points);
        case kPhongShader:
            return fillShadedSpan<kPhongShader>(span, lighting, points);
        case kNormalMapShader:
            return fillShadedSpan<kNormalMapShader>(span, lighting, points);
        case kLightDirectionShader:
            return fillShadedSpan<kLightDirectionShader>(span, lighting, points);
        default:  // Plain and Flat
            return fillUniformSpan(span, uniform, points);
    }
}

Colour triangleColour(const Lighting& lighting, int32_t shader, const TriangleVertices& tri) {
    const DF df;
    const LightingLanes<DF> l = broadcast(df, lighting);
    const ColourLanes<DF> c =
        shader == kFlatShader ? shadeFlat(df, l, tri).colour : shadePlain(l).colour;
    return {hn::GetLane(finiteChannel(c.r)), hn::GetLane(finiteChannel(c.g)),
            hn::GetLane(finiteChannel(c.b))};
}

PointShading shadePoint(const Span& span, int32_t column, const Lighting& lighting, int32_t shader,
                        const TriangleVertices& tri) {
    const DF df;
    const LightingLanes<DF> l = broadcast(df, lighting);
    // A batch from the pixel's own column: each lane depends on its column alone.
    Channels positions, normals;
    interpolate<true, true>(span, column, 1, positions, normals);
    PointShading out = {};
    parameterAt(span, column, out.t, out.u);
    out.position = first(load(positions, 0));
    out.blendedNormal = first(load(normals, 0));
    out.normal = first(normalize(load(normals, 0)));
    switch (shader) {
        case kPlainShader:
            keepShading(shadePlain(l), out);
            break;
        case kFlatShader:
            keepShading(shadeFlat(df, l, tri), out);
            break;
        case kGouraudShader:
            keepShading(shadeAt<kGouraudShader>(l, positions, normals, 0), out);
            break;
        case kPhongShader:
            keepShading(shadeAt<kPhongShader>(l, positions, normals, 0), out);
            break;
        case kNormalMapShader:
            keepShading(shadeAt<kNormalMapShader>(l, positions, normals, 0), out);
            break;
        default:
            keepShading(shadeAt<kLightDirectionShader>(l, positions, normals, 0), out);
            break;
    }
    return out;
}

int64_t activeVectorTarget() {
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace lanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lanes {
HWY_EXPORT(fillSpan);
HWY_EXPORT(triangleColour);
HWY_EXPORT(shadePoint);
HWY_EXPORT(activeVectorTarget);
}  // namespace lanes

void fillSpan(const Span& span, const Lighting& lighting, int32_t shader, const Colour& uniform,
              PlotPoints& points) {
    using namespace lanes;
    HWY_DYNAMIC_DISPATCH(fillSpan)(span, lighting, shader, uniform, points);
}

Colour triangleColour(const Lighting& lighting, int32_t shader, const TriangleVertices& tri) {
    using namespace lanes;
    return HWY_DYNAMIC_DISPATCH(triangleColour)(lighting, shader, tri);
}

PointShading shadePoint(const Span& span, int32_t column, const Lighting& lighting, int32_t shader,
                        const TriangleVertices& tri) {
    using namespace lanes;
    return HWY_DYNAMIC_DISPATCH(shadePoint)(span, column, lighting, shader, tri);
}

int64_t activeVectorTarget() {
    using namespace lanes;
    return HWY_DYNAMIC_DISPATCH(activeVectorTarget)();
}

const char* vectorTargetName(int64_t target) {
    return hwy::TargetName(target);
}
#endif  // HWY_ONCE
