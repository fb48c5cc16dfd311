#include "probe/quantity_map.h"

#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "overlay/number_text.h"
#include "probe/colour_map.h"  // generated from matplotlib's table at build time
#include "probe/pixel_history.h"
#include "probe/pixel_notes.h"
#include "render/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

enum Quantity { kD, kS, kP, kU, kT, kWrites, kTriangle, kClipped, kN, kL };

bool isVector(size_t q) {
    return q == kN || q == kL;
}

// The shaders that work the quantity out: every one, unless listed here.
bool computedBy(size_t q, int32_t shader) {
    switch (q) {
        case kD:
            return shader == kGouraudShader || shader == kPhongShader;
        case kS:
        case kP:
            return shader == kPhongShader;
        case kL:
            return shader == kGouraudShader || shader == kPhongShader ||
                   shader == kLightDirectionShader;
        default:
            return static_cast<uint32_t>(shader) < kShaderCount;
    }
}

const char* computedByText(size_t q) {
    switch (q) {
        case kD:
            return "Gouraud and Phong work it out";
        case kS:
        case kP:
            return "Phong works it out";
        case kL:
            return "Gouraud, Phong and Light Direction Map work it out";
        default:
            return "every shader has it";
    }
}

const PixelWrite* lastPoint(const PixelHistory& h) {
    for (auto w = h.writes.rbegin(); w != h.writes.rend(); ++w) {
        if (w->kind == WriteKind::kPoint) {
            return &*w;
        }
    }
    return nullptr;
}

double scalarOf(size_t q, const PixelHistory& h, const PixelWrite& w) {
    const PointShading& s = w.point.shading;
    const auto term = [&s](const char* name) {
        const ShaderTerm* t = findShaderTerm(s, name);
        return t == nullptr ? NAN : double{t->value[0]};
    };
    switch (q) {
        case kD:
            return term("d");
        case kS:
            return term("s");
        case kP:
            return term("p");
        case kU:
            return s.u;
        case kT:
            return s.t;
        case kWrites:
            return static_cast<double>(h.writes.size());
        case kTriangle:
            return w.triangle;
        default: {  // kClipped
            int clipped = 0;
            for (float c : {s.colour.r, s.colour.g, s.colour.b}) {
                clipped += c > 1.0f || c < 0.0f;
            }
            return clipped;
        }
    }
}

uint8_t vectorByte(float c) {
    const double v = std::clamp((double{c} + 1.0) / 2.0, 0.0, 1.0) * 255.0;
    return static_cast<uint8_t>(std::lround(v));
}

Rgb8 vectorColour(size_t q, const PixelWrite& w) {
    const PointShading& s = w.point.shading;
    if (q == kN) {
        return {vectorByte(s.normal.x), vectorByte(s.normal.y), vectorByte(s.normal.z)};
    }
    const ShaderTerm* L = findShaderTerm(s, "L");
    return {vectorByte(L->value[0]), vectorByte(L->value[1]), vectorByte(L->value[2])};
}

Rgb8 mapped(double v, const MapRange& r) {
    const double span = r.high - r.low;
    const double f = span > 0.0 ? std::clamp((v - r.low) / span, 0.0, 1.0) : 0.5;
    const uint8_t(&c)[3] = kColourMap[std::lround(f * (kColourMapSize - 1))];
    return {c[0], c[1], c[2]};
}

// Every pixel's history, a band of rows at a time, so that the histories of a whole
// window are never held at once. Hands each to consume.
template <typename Consume>
void forEveryPixel(Consume&& consume) {
    constexpr int32_t kBand = 100;
    for (int32_t y0 = 0; y0 < kWindowHeight; y0 += kBand) {
        std::vector<WindowPixel> pixels;
        for (int32_t y = y0; y < std::min(y0 + kBand, kWindowHeight); ++y) {
            for (int32_t x = 0; x < kWindowWidth; ++x) {
                pixels.push_back({x, y});
            }
        }
        for (const PixelHistory& h : pixelHistories(pixels)) {
            consume(h);
        }
    }
}

// An end of the range, as the quantity has it: most are floats, u a double.
std::string rangeEnd(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) == v ? numberText(f) : numberText(v);
}

}  // namespace

const std::vector<std::string>& mapQuantityNames() {
    static const std::vector<std::string> names = {"d",      "s",        "p",       "u", "t",
                                                   "writes", "triangle", "clipped", "N", "L"};
    return names;
}

bool quantityMap(size_t q, const std::optional<MapRange>& range, QuantityMap& map,
                 std::string& error) {
    const std::string& name = mapQuantityNames()[q];
    const int32_t shader = g_settings.activeShader;
    if (!computedBy(q, shader)) {
        const bool known = static_cast<uint32_t>(shader) < kShaderCount;
        error = "--map " + name + ": " + (known ? kShaderNames[shader] : "no shader") +
                " does not work " + name + " out; " + computedByText(q);
        return false;
    }
    map.picture = makeImage(kWindowWidth, kWindowHeight, kNoValueGrey);
    if (isVector(q)) {
        forEveryPixel([&](const PixelHistory& h) {
            if (const PixelWrite* w = lastPoint(h)) {
                plotWindowPixel(map.picture, h.pixel.x, h.pixel.y, vectorColour(q, *w));
            }
        });
        map.summary = name +
                      ": x, y, z from -1 to 1 as red, green, blue from 0 to 255; grey "
                      "where no point is drawn";
        return true;
    }
    std::vector<double> values(static_cast<size_t>(kWindowWidth) * kWindowHeight, NAN);
    double low = INFINITY, high = -INFINITY;
    forEveryPixel([&](const PixelHistory& h) {
        if (const PixelWrite* w = lastPoint(h)) {
            const double v = scalarOf(q, h, *w);
            values[static_cast<size_t>(h.pixel.y) * kWindowWidth + h.pixel.x] = v;
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    });
    const MapRange r = range ? *range : low <= high ? MapRange{low, high} : MapRange{0.0, 0.0};
    for (int32_t y = 0; y < kWindowHeight; ++y) {
        for (int32_t x = 0; x < kWindowWidth; ++x) {
            const double v = values[static_cast<size_t>(y) * kWindowWidth + x];
            if (!std::isnan(v)) {
                plotWindowPixel(map.picture, x, y, mapped(v, r));
            }
        }
    }
    map.summary = name + ": " + rangeEnd(r.low) + " to " + rangeEnd(r.high) +
                  (range ? " (--map-range)" : " (the frame's own range)") + ", colour map " +
                  kColourMapName + ", dark to light; grey where no point is drawn";
    return true;
}
