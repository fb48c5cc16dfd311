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
#include "render/shader_kind.h"
#include "render/shaders-inl.h"
#include "render/vector_target.h"

HWY_BEFORE_NAMESPACE();
namespace lanes {
namespace HWY_NAMESPACE {
namespace {

using DF = hn::ScalableTag<float>;

#if HWY_HAVE_FLOAT64
namespace dl = hn;  // the lanes of the double-precision interpolation
using DD = hn::ScalableTag<double>;
using DHalf = hn::Rebind<float, DD>;  // as many floats as a vector holds doubles
#else
// Highway has no double lanes on this target (WASM): there the interpolation takes one
// pixel at a time through the few operations it needs, named as Highway names them.
using DHalf = hn::CappedTag<float, 1>;
namespace dl {
struct DD {};
struct VD {
    double v;
};
inline VD Set(DD, double x) {
    return {x};
}
inline VD Zero(DD) {
    return {0.0};
}
inline VD Add(VD a, VD b) {
    return {a.v + b.v};
}
inline VD Mul(VD a, VD b) {
    return {a.v * b.v};
}
inline VD Div(VD a, VD b) {
    return {a.v / b.v};
}
inline VD PromoteTo(DD, hn::Vec<DHalf> f) {
    return {hn::GetLane(f)};
}
inline hn::Vec<DHalf> DemoteTo(DHalf d, VD x) {
    return hn::Set(d, static_cast<float>(x.v));
}
inline size_t Lanes(DD) {
    return 1;
}
}  // namespace dl
using DD = dl::DD;
#endif

using VD = decltype(dl::Zero(DD()));
using VHalf = hn::Vec<DHalf>;
using DColumns = hn::Rebind<int32_t, DHalf>;

// Pixels interpolated before they are shaded: whole vectors of every target.
constexpr size_t kBatch = HWY_MAX(64, hn::MaxLanes(DF()));

// Three channels (x, y, z or r, g, b) of up to kBatch pixels.
struct Channels {
    HWY_ALIGN float c[3][kBatch];
};

// What the span's pixels are interpolated from, in every lane.
struct SpanLanes {
    VHalf left;
    VD width;
    VD percent;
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
            dl::Set(dd, s.width),
            dl::Set(dd, kPercentScale),
            {dl::Set(dd, p.x), dl::Set(dd, p.y), dl::Set(dd, p.z)},
            {dl::Set(dd, dp[0]), dl::Set(dd, dp[1]), dl::Set(dd, dp[2])},
            {dl::Set(dd, n.x), dl::Set(dd, n.y), dl::Set(dd, n.z)},
            {dl::Set(dd, dn[0]), dl::Set(dd, dn[1]), dl::Set(dd, dn[2])},
            s.reversed,
            s.width == 0.0};
}

// The span parameter u of the pixels in the given columns, from a percentage rounded to
// single precision. A difference of two floats is taken in single precision: a double
// has more than twice a float's digits, so rounding the double difference to a float
// gives the very same value.
// Ends that coincide off a whole column leave no parameter to form; such a pixel takes
// the long edge's values.
VD spanParameter(const SpanLanes& s, hn::Vec<DColumns> columns) {
    const DD dd;
    const DHalf dh;
    if (s.degenerate) {
        return dl::Zero(dd);
    }
    const VHalf x = hn::ConvertTo(dh, columns);  // the column in single precision
    const VHalf d = hn::Sub(x, s.left);
    VHalf t = dl::DemoteTo(dh, dl::Mul(dl::Div(dl::PromoteTo(dd, d), s.width), s.percent));
    if (s.reversed) {
        t = hn::Sub(hn::Set(dh, static_cast<float>(kPercentScale)), t);
    }
    return dl::Div(dl::PromoteTo(dd, t), s.percent);
}

// from + u * delta for each channel, rounded to single precision.
void storeInterpolated(const VD (&from)[3], const VD (&delta)[3], VD u, Channels& out, size_t i) {
    const DHalf dh;
    for (int k = 0; k < 3; ++k) {
        hn::StoreU(dl::DemoteTo(dh, dl::Add(from[k], dl::Mul(u, delta[k]))), dh, out.c[k] + i);
    }
}

// Positions and normals (not yet normalised) of count pixels from column on, in double
// lanes, as far as the shader reads them; rounded up to whole float vectors, so that
// shading reads only values set here.
template <bool kPositions, bool kNormals>
void interpolate(const SpanLanes& s, int32_t column, size_t count, Channels& positions,
                 Channels& normals) {
    const DD dd;
    const size_t padded = hwy::RoundUpTo(count, hn::Lanes(DF()));
    for (size_t i = 0; i < padded; i += dl::Lanes(dd)) {
        const VD u = spanParameter(s, hn::Iota(DColumns(), column + static_cast<int32_t>(i)));
        if constexpr (kPositions) {
            storeInterpolated(s.position, s.positionDelta, u, positions, i);
        }
        if constexpr (kNormals) {
            storeInterpolated(s.normal, s.normalDelta, u, normals, i);
        }
    }
}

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
constexpr bool kReadsPosition = kShader != kNormalMapShader;
template <ShaderKind kShader>
constexpr bool kReadsNormal = kShader != kLightDirectionShader;

// The colours of the pixels at i, from their interpolated values.
template <ShaderKind kShader>
ColourLanes<DF> shadeAt(const LightingLanes<DF>& l, const Channels& positions,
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
    const SpanLanes lanes = spanLanes(s);
    const int32_t row = windowY(s.y);
    Channels positions, normals, colours;
    PlotPoint* out = appendRoom(points, s.count);
    for (uint32_t done = 0; done < s.count; done += kBatch) {
        const size_t count = std::min<size_t>(kBatch, s.count - done);
        const int32_t column = s.firstColumn + static_cast<int32_t>(done);
        interpolate<kReadsPosition<kShader>, kReadsNormal<kShader>>(lanes, column, count, positions,
                                                                    normals);
        for (size_t i = 0; i < count; i += hn::Lanes(df)) {
            storeFinite(shadeAt<kShader>(l, positions, normals, i), colours, i);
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
    const ColourLanes<DF> c = shader == kFlatShader ? shadeFlat(df, l, tri) : shadePlain(l);
    return {hn::GetLane(finiteChannel(c.r)), hn::GetLane(finiteChannel(c.g)),
            hn::GetLane(finiteChannel(c.b))};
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

int64_t activeVectorTarget() {
    using namespace lanes;
    return HWY_DYNAMIC_DISPATCH(activeVectorTarget)();
}

const char* vectorTargetName(int64_t target) {
    return hwy::TargetName(target);
}
#endif  // HWY_ONCE
