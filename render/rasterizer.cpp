#include "render/rasterizer.h"

#include <cmath>

#include "app/settings.h"
#include "render/screen_offset.h"
#include "render/shader_kind.h"
#include "scene/camera.h"

namespace {

// Interpolation parameters are formed as percentages, rounded, then scaled back.
constexpr double kPercentScale = 100.0;

struct EdgeSample {
    float x;
    Vec4 position;
    Vec4 normal;  // normalised
};

float lerp(float from, float to, double s) {
    return static_cast<float>(from + s * (static_cast<double>(to) - from));
}

// Where the edge from start to end crosses the scan line y, through its slope.
float edgeCrossing(const Vec4& start, const Vec4& end, float y) {
    const float slope = static_cast<float>((static_cast<double>(end.y) - start.y) /
                                           (static_cast<double>(end.x) - start.x));
    return static_cast<float>(
        (static_cast<double>(slope) * start.x + (static_cast<double>(y) - start.y)) / slope);
}

EdgeSample sampleEdge(const TriangleVertices& tri, int start, int end, float x, float t) {
    const double s = t / kPercentScale;
    const Vec4 &p0 = tri.positions[start], &p1 = tri.positions[end];
    const Vec4 &n0 = tri.normals[start], &n1 = tri.normals[end];
    EdgeSample e = {x,
                    {lerp(p0.x, p1.x, s), lerp(p0.y, p1.y, s), lerp(p0.z, p1.z, s), 1.0f},
                    {lerp(n0.x, n1.x, s), lerp(n0.y, n1.y, s), lerp(n0.z, n1.z, s), 1.0f}};
    normalize(e.normal);
    return e;
}

// Mesa shows a NaN channel at full intensity; an undefined colour is plotted black, and
// an infinite one as the clamp would show it.
float finiteChannel(float c) {
    return std::isfinite(c) ? c : (c > 0.0f ? 1.0f : 0.0f);
}

// Inlined, as spanFragment below: a call per pixel costs more than the work it wraps.
[[gnu::always_inline]] inline void plot(std::vector<PlotPoint>& points, float x, float y,
                                        const Colour& c) {
    points.push_back(
        {windowX(x), windowY(y), finiteChannel(c.r), finiteChannel(c.g), finiteChannel(c.b)});
}

// Everything a span needs to interpolate one pixel.
struct Span {
    EdgeSample longEdge;
    double width;
    double positionDelta[3];  // short minus long
    double normalDelta[3];
    float left;
    float right;
    bool reversed;
};

[[gnu::always_inline]] inline Fragment spanFragment(const Span& span, float x, float y) {
    const float d = static_cast<float>(static_cast<double>(x) - span.left);
    // Ends that coincide off a whole column leave no parameter to form; such a pixel
    // takes the long edge's values.
    double u = 0.0;
    if (span.width != 0.0) {
        float t = static_cast<float>(d / span.width * kPercentScale);
        if (span.reversed) {
            t = static_cast<float>(kPercentScale - t);
        }
        u = t / kPercentScale;
    }
    const Vec4& p = span.longEdge.position;
    const Vec4& n = span.longEdge.normal;
    Fragment f = {x,
                  y,
                  {static_cast<float>(p.x + u * span.positionDelta[0]),
                   static_cast<float>(p.y + u * span.positionDelta[1]),
                   static_cast<float>(p.z + u * span.positionDelta[2]), 1.0f},
                  {static_cast<float>(n.x + u * span.normalDelta[0]),
                   static_cast<float>(n.y + u * span.normalDelta[1]),
                   static_cast<float>(n.z + u * span.normalDelta[2]), 1.0f}};
    normalize(f.normal);
    return f;
}

template <ShaderKind kShader>
Colour shadeFragment(const Lighting& l, const Fragment& f, const Colour& flat) {
    if constexpr (kShader == kPlainShader) {
        return shadePlain(l);
    } else if constexpr (kShader == kFlatShader) {
        return flat;
    } else if constexpr (kShader == kGouraudShader) {
        return shadeGouraud(l, f);
    } else if constexpr (kShader == kPhongShader) {
        return shadePhong(l, f);
    } else if constexpr (kShader == kNormalMapShader) {
        return shadeNormalMap(f);
    } else {
        return shadeLightDirection(l, f);
    }
}

template <ShaderKind kShader>
void fillSpan(const Span& span, float y, const Lighting& l, const Colour& flat,
              std::vector<PlotPoint>& points) {
    // Interpolating a batch of pixels before shading them keeps more independent work in
    // flight than one pixel at a time: a fifth faster for Phong.
    constexpr int kBatch = 16;
    Fragment batch[kBatch];
    int32_t column = static_cast<int32_t>(std::floor(span.left));
    for (bool more = true; more;) {
        int n = 0;
        for (; n < kBatch; ++n, ++column) {
            const float x = static_cast<float>(column);
            if (!(x < span.right)) {
                more = false;
                break;
            }
            batch[n] = spanFragment(span, x, y);
        }
        for (int i = 0; i < n; ++i) {
            plot(points, batch[i].x, y, shadeFragment<kShader>(l, batch[i], flat));
        }
    }
}

template <ShaderKind kShader>
void fillRows(const Vec4 projected[3], const TriangleVertices& tri, const YOrder& o,
              const Lighting& l, std::vector<PlotPoint>& points) {
    const Vec4& lowest = projected[o.lowest];
    const Vec4& middle = projected[o.middle];
    const Vec4& highest = projected[o.highest];
    const double height = static_cast<double>(highest.y) - lowest.y;
    // Equal y leave no middle vertex; an undefined or endless height has no rows to walk.
    if (!(height > 0.0) || !(height < 4294967295.0)) {
        return;
    }
    const uint32_t lastRow = static_cast<uint32_t>(height);
    // Flat's colour depends on the triangle alone.
    const Colour flat = kShader == kFlatShader ? shadeFlat(l, tri) : Colour{};

    for (uint32_t row = 0; row <= lastRow; ++row) {
        const float rowY = static_cast<float>(row);
        const float y = lowest.y + rowY;

        const float xLong = edgeCrossing(lowest, highest, y);
        const bool lower = y <= middle.y;
        const int start = lower ? o.lowest : o.middle;
        const int end = lower ? o.middle : o.highest;
        const float xShort = edgeCrossing(projected[start], projected[end], y);

        Span span;
        span.reversed = xShort < xLong;
        span.left = span.reversed ? xShort : xLong;
        span.right = span.reversed ? std::trunc(xLong) : xShort;
        // Also keeps an infinite end from making the span endless.
        if (!std::isfinite(span.left) || !std::isfinite(span.right)) {
            continue;
        }
        const float x0 = std::floor(span.left);
        if (!(x0 < span.right)) {
            continue;
        }

        const float tLong = static_cast<float>(rowY / height * kPercentScale);
        span.longEdge = sampleEdge(tri, o.lowest, o.highest, xLong, tLong);
        const Vec4& s0 = projected[start];
        const float tShort =
            static_cast<float>((static_cast<double>(xShort) - s0.x) /
                               (static_cast<double>(projected[end].x) - s0.x) * kPercentScale);
        const EdgeSample shortEdge = sampleEdge(tri, start, end, xShort, tShort);

        span.width = static_cast<double>(span.right) - span.left;
        const Vec4 &lp = span.longEdge.position, &sp = shortEdge.position;
        const Vec4 &ln = span.longEdge.normal, &sn = shortEdge.normal;
        span.positionDelta[0] = static_cast<double>(sp.x) - lp.x;
        span.positionDelta[1] = static_cast<double>(sp.y) - lp.y;
        span.positionDelta[2] = static_cast<double>(sp.z) - lp.z;
        span.normalDelta[0] = static_cast<double>(sn.x) - ln.x;
        span.normalDelta[1] = static_cast<double>(sn.y) - ln.y;
        span.normalDelta[2] = static_cast<double>(sn.z) - ln.z;

        fillSpan<kShader>(span, y, l, flat, points);
    }
}

// The vertex after the perspective divide; a w of exactly 0 leaves it undivided.
Vec4 project(const Mat4& viewProjection, Vec4 v) {
    transformPoint(viewProjection, v);
    if (v.w != 0.0f) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return v;
}

TriangleOutline outlineOf(const Vec4 projected[3]) {
    TriangleOutline o;
    for (int k = 0; k < 3; ++k) {
        o.x[k] = windowX(projected[k].x);
        o.y[k] = windowY(projected[k].y);
    }
    return o;
}

}  // namespace

YOrder orderByY(const float y[3]) {
    int lowest = 0, highest = 0;
    for (int k = 1; k < 3; ++k) {
        if (y[k] < y[lowest]) {
            lowest = k;
        }
        if (y[k] > y[highest]) {
            highest = k;
        }
    }
    return {lowest, 3 - lowest - highest, highest};
}

void fillTriangle(const Vec4 projected[3], const TriangleVertices& tri, const Lighting& lighting,
                  int32_t activeShader, std::vector<PlotPoint>& points) {
    const float y[3] = {projected[0].y, projected[1].y, projected[2].y};
    const YOrder o = orderByY(y);
    // Compared as unsigned, so negative values are out of range too. Out of range, the
    // walk would plot nothing and leave no other trace, so it is not made.
    switch (static_cast<uint32_t>(activeShader)) {
        case kPlainShader:
            return fillRows<kPlainShader>(projected, tri, o, lighting, points);
        case kFlatShader:
            return fillRows<kFlatShader>(projected, tri, o, lighting, points);
        case kGouraudShader:
            return fillRows<kGouraudShader>(projected, tri, o, lighting, points);
        case kPhongShader:
            return fillRows<kPhongShader>(projected, tri, o, lighting, points);
        case kNormalMapShader:
            return fillRows<kNormalMapShader>(projected, tri, o, lighting, points);
        case kLightDirectionShader:
            return fillRows<kLightDirectionShader>(projected, tri, o, lighting, points);
        default:
            return;
    }
}

void computeFrame(FramePlot& frame) {
    frame.points.clear();
    const Mat4 viewProjection = g_camera.viewProjection;
    const Lighting lighting = currentLighting();
    const int32_t shader = g_settings.activeShader;

    for (int t = 0; t < kTriangleCount; ++t) {
        const Triangle& row = g_triangles[t];
        const int index[3] = {row.i0, row.i1, row.i2};
        TriangleVertices tri;
        Vec4 projected[3];
        for (int k = 0; k < 3; ++k) {
            tri.positions[k] = g_vertices[index[k]];
            tri.normals[k] = g_vertexNormals[index[k]];
            projected[k] = project(viewProjection, tri.positions[k]);
        }
        fillTriangle(projected, tri, lighting, shader, frame.points);
        frame.triangleEnd[t] = static_cast<uint32_t>(frame.points.size());
        frame.outlined[t] = g_settings.wireframe;
        frame.outlines[t] = outlineOf(projected);
    }
    // Every plotted pixel records its shader's name; the overlay reads the last one.
    if (!frame.points.empty()) {
        g_settings.shaderName = kShaderNames[shader];
    }
}
