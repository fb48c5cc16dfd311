#include "probe/quantity_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "overlay/number_text.h"
#include "probe/colour_map.h"  // generated from matplotlib's table at build time
#include "probe/word_list.h"
#include "render/lighting.h"
#include "render/rasterizer.h"
#include "render/screen_offset.h"
#include "render/shader_quantities.h"
#include "render/span.h"
#include "render/window_line.h"
#include "scene/camera.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

enum MapQuantity { kD, kS, kP, kU, kT, kWrites, kTriangle, kClipped, kN, kL };

bool isVector(size_t q) {
    return q == kN || q == kL;
}

// The shader's own quantity that the map shows, where it is one.
std::optional<Quantity> shaderQuantity(size_t q) {
    switch (q) {
        case kD:
            return Quantity::kD;
        case kS:
            return Quantity::kS;
        case kP:
            return Quantity::kP;
        case kL:
            return Quantity::kL;
        default:
            return std::nullopt;
    }
}

// Every shader has the others: the point's own numbers.
bool computedBy(size_t q, int32_t shader) {
    const std::optional<Quantity> own = shaderQuantity(q);
    return own ? computes(shader, *own) : isShader(shader);
}

// "Gouraud and Phong work it out".
std::string computedByText(size_t q) {
    const std::optional<Quantity> own = shaderQuantity(q);
    if (!own) {
        return "every shader has it";
    }
    std::vector<std::string> names;
    for (int32_t shader = 0; shader < kShaderCount; ++shader) {
        if (computes(shader, *own)) {
            names.emplace_back(kShaderNames[shader]);
        }
    }
    return joined(names) + (names.size() == 1 ? " works it out" : " work it out");
}

// The point's value as a float: u is kept as the percentage t it is formed from.
float storedScalar(size_t q, int triangle, const PointShading& s) {
    if (const std::optional<Quantity> own = shaderQuantity(q)) {
        return quantityValue(s, *own)[0];
    }
    switch (q) {
        case kU:
        case kT:
            return s.t;
        case kTriangle:
            return triangle;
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

// A vector of no length has no direction to show: black, which no unit vector takes.
Rgb8 vectorColour(size_t q, const PointShading& s) {
    const Vec4& v = q == kN ? s.normal : s.values.L;
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) {
        return kNoNumberBlack;
    }
    return {vectorByte(v.x), vectorByte(v.y), vectorByte(v.z)};
}

// What each quantity is, in the order of mapQuantityNames.
constexpr const char* kAbout[] = {
    "the diffuse factor N · L",
    "R · V, the reflected light's cosine to the eye",
    "the specular factor s ^ shininess",
    "the span parameter u, 0 on the long edge, 1 on the short",
    "the span percentage t",
    "the writes to the pixel, outlines too",
    "the triangle of the last point",
    "the channels clipped, outside 0 to 1",
    "the normal N, x, y, z as red, green, blue",
    "the light vector L, x, y, z as red, green, blue",
};

Rgb8 mapped(double v, const MapRange& r) {
    const double span = r.high - r.low;
    const double f = span > 0.0 ? std::clamp((v - r.low) / span, 0.0, 1.0) : 0.5;
    const uint8_t(&c)[3] = kColourMap[std::lround(f * (kColourMapSize - 1))];
    return {c[0], c[1], c[2]};
}

// The value a map shows, from the one stored.
double shownScalar(size_t q, float stored) {
    return q == kU ? stored / kPercentScale : stored;
}

// What the frame's walk leaves at each window pixel, row by row from the bottom: the last
// point's value, or for the writes their count (outlines too), NaN where no point is or its
// value is none; a vector is painted straight into the picture.
struct Walked {
    std::vector<float> values;
    std::vector<bool> pointed;
};

size_t at(int32_t x, int32_t y) {
    return static_cast<size_t>(y) * kWindowWidth + x;
}

// One walk of the frame as g_settings has it, each point shaded as the frame shades it, no
// history kept.
Walked walkForMap(size_t q, RgbImage& picture) {
    const size_t size = static_cast<size_t>(kWindowWidth) * kWindowHeight;
    Walked w = {std::vector<float>(isVector(q) ? 0 : size, q == kWrites ? 0.0f : NAN),
                std::vector<bool>(size)};
    const Lighting lighting = currentLighting();
    const int32_t shader = g_settings.activeShader;
    bool plotted = false;
    walkFrame(
        g_camera.viewProjection, shader, g_settings.wireframe,
        [&](int triangle, const TriangleVertices& tri, const RowScan& r) {
            plotted = true;  // a row handed on plots its span, inside the window or not
            const int32_t y = windowY(r.span.y);
            if (y < 0 || y >= kWindowHeight) {
                return;
            }
            for (uint32_t i = 0; i < r.span.count; ++i) {
                const int32_t column = r.span.firstColumn + static_cast<int32_t>(i);
                const int32_t x = windowX(static_cast<float>(column));
                if (x < 0 || x >= kWindowWidth) {
                    continue;
                }
                w.pointed[at(x, y)] = true;
                if (q == kWrites) {
                    ++w.values[at(x, y)];
                    continue;
                }
                const PointShading s = shadePoint(r.span, column, lighting, shader, tri);
                if (isVector(q)) {
                    plotWindowPixel(picture, x, y, vectorColour(q, s));
                } else {
                    w.values[at(x, y)] = storedScalar(q, triangle, s);
                }
            }
        },
        [&](int, const TriangleOutline& outline, bool shown) {
            if (!shown || q != kWrites) {
                return;
            }
            forEachOutlineLine(outline, [&](const OutlineLine& l) {
                forEachLinePixel(windowLine(l.x0, l.y0, l.x1, l.y1), kWindowWidth, kWindowHeight,
                                 [&](int32_t x, int32_t y) { ++w.values[at(x, y)]; });
            });
        });
    recordShaderName(plotted, shader);
    if (q == kWrites) {
        for (size_t i = 0; i < size; ++i) {
            w.values[i] = w.pointed[i] ? w.values[i] : NAN;
        }
    }
    return w;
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
        error = "--map " + name + ": " + shaderNameOrNone(shader) + " does not work " + name +
                " out; " + computedByText(q);
        return false;
    }
    map.picture = makeImage(kWindowWidth, kWindowHeight, kNoValueGrey);
    map.name = name;
    map.about = kAbout[q];
    map.vector = isVector(q);
    const Walked walked = walkForMap(q, map.picture);
    if (map.vector) {
        map.summary = name +
                      ": x, y, z from -1 to 1 as red, green, blue from 0 to 255; grey "
                      "where no point is drawn, black where it has no length";
        return true;
    }
    double low = INFINITY, high = -INFINITY;
    for (const float stored : walked.values) {
        if (const double v = shownScalar(q, stored); std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    const MapRange r = range ? *range : low <= high ? MapRange{low, high} : MapRange{0.0, 0.0};
    for (int32_t y = 0; y < kWindowHeight; ++y) {
        for (int32_t x = 0; x < kWindowWidth; ++x) {
            const double v = shownScalar(q, walked.values[at(x, y)]);
            if (walked.pointed[at(x, y)]) {
                plotWindowPixel(map.picture, x, y, std::isnan(v) ? kNoNumberBlack : mapped(v, r));
            }
        }
    }
    map.range = r;
    map.ownRange = !range;
    map.constant = !range && r.low == r.high;
    map.low = rangeEnd(r.low);
    map.high = rangeEnd(r.high);
    map.summary =
        name + ": " + (map.constant ? "constant, " + map.low : map.low + " to " + map.high) +
        (range ? " (--map-range)" : " (the frame's own range)") + ", colour map " + kColourMapName +
        ", dark to light; grey where no point is drawn, black where "
        "its value is not a number";
    return true;
}
