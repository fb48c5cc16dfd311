#include "probe/vector_diagram.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "render/shader_kind.h"
#include "render/shader_quantities.h"
#include "scene/window_geometry.h"

namespace {

constexpr double kWidth = 480.0;
constexpr double kHeight = 300.0;
constexpr double kOriginX = kWidth / 2;
constexpr double kOriginY = kHeight / 2 + 25.0;
constexpr double kScale = 100.0;  // pixels per unit of length

struct V3 {
    double x, y, z;
};

V3 v3(const Vec4& v) {
    return {v.x, v.y, v.z};
}
double dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 minus(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 times(double k, const V3& a) {
    return {k * a.x, k * a.y, k * a.z};
}
double length(const V3& a) {
    return std::sqrt(dot(a, a));
}
V3 unit(const V3& a) {
    const double l = length(a);
    return l > 0.0 ? times(1.0 / l, a) : a;
}

double degrees(double cosine) {
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180.0 / std::numbers::pi;
}

// The angle between two vectors, in degrees.
double angleBetween(const V3& a, const V3& b) {
    const double la = length(a), lb = length(b);
    return la > 0.0 && lb > 0.0 ? degrees(dot(a, b) / (la * lb)) : 0.0;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// The plane of N and L, N up: e1 along N, e2 across, towards L.
struct Plane {
    V3 e1, e2;

    double across(const V3& v) const { return dot(v, e2); }
    double up(const V3& v) const { return dot(v, e1); }
};

Plane planeOf(const V3& N, const V3& L) {
    const V3 e1 = length(N) > 0.0 ? unit(N) : V3{0, 0, 1};
    V3 e2 = minus(L, times(dot(L, e1), e1));
    if (!(length(e2) > 1e-12)) {  // L along N, or none: any direction across N
        e2 = std::fabs(e1.x) < 0.9 ? minus(V3{1, 0, 0}, times(e1.x, e1))
                                   : minus(V3{0, 1, 0}, times(e1.y, e1));
    }
    return {e1, unit(e2)};
}

struct Arrow {
    const char* name;
    const char* colour;
    V3 v;
    std::string label;
    double away;  // the label's distance beyond the tip, apart from its neighbours'
};

double screenX(const Plane& p, const V3& v) {
    return kOriginX + kScale * p.across(v);
}
double screenY(const Plane& p, const V3& v) {
    return kOriginY - kScale * p.up(v);
}

std::string arrowSvg(const Plane& p, const Arrow& a) {
    const double x = screenX(p, a.v), y = screenY(p, a.v);
    // The label a little beyond the tip, along the arrow.
    const double dx = x - kOriginX, dy = y - kOriginY, l = std::hypot(dx, dy);
    const double lx = l > 0 ? x + a.away * dx / l : x;
    const double ly = l > 0 ? y + a.away * dy / l : y - a.away;
    const char* anchor = dx < -1.0 ? "end" : dx > 1.0 ? "start" : "middle";
    return "<line data-vector=\"" + std::string(a.name) + "\" x1=\"" + number(kOriginX) +
           "\" y1=\"" + number(kOriginY) + "\" x2=\"" + number(x) + "\" y2=\"" + number(y) +
           "\" stroke=\"" + a.colour + "\" stroke-width=\"2.5\" marker-end=\"url(#head-" + a.name +
           ")\"/>\n<text data-label=\"" + a.name + "\" x=\"" + number(lx) + "\" y=\"" +
           number(ly + 4.0) + "\" text-anchor=\"" + anchor + "\" fill=\"" + a.colour + "\">" +
           a.label + "</text>\n";
}

// An arc between two arrows at radius r, and the angle's label beside it.
std::string arcSvg(const Plane& p, const V3& from, const V3& to, double r, const char* name,
                   const std::string& label, double labelY) {
    const double a0 = std::atan2(p.up(from), p.across(from));
    const double a1 = std::atan2(p.up(to), p.across(to));
    double sweep = a1 - a0;
    while (sweep > std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    while (sweep < -std::numbers::pi)
        sweep += 2 * std::numbers::pi;
    const double x0 = kOriginX + r * std::cos(a0), y0 = kOriginY - r * std::sin(a0);
    const double x1 = kOriginX + r * std::cos(a0 + sweep), y1 = kOriginY - r * std::sin(a0 + sweep);
    return "<path data-angle=\"" + std::string(name) + "\" d=\"M " + number(x0) + " " + number(y0) +
           " A " + number(r) + " " + number(r) + " 0 0 " + (sweep > 0 ? "0" : "1") + " " +
           number(x1) + " " + number(y1) + "\" fill=\"none\" stroke=\"#555\"/>\n" +
           "<text data-angle=\"" + name + "\" x=\"8\" y=\"" + number(labelY) + "\" fill=\"#222\">" +
           label + "</text>\n";
}

std::string markerSvg(const char* name, const char* colour) {
    return "<marker id=\"head-" + std::string(name) +
           "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" "
           "orient=\"auto-start-reverse\"><path d=\"M 0 0 L 10 5 L 0 10 z\" fill=\"" +
           colour + "\"/></marker>";
}

std::string svgOpen(const std::string& title) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
           number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
           "\" role=\"img\" aria-labelledby=\"vectors-title\" font-family=\"sans-serif\" "
           "font-size=\"13\">\n<title id=\"vectors-title\">" +
           title + "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
}

std::string pixelName(const PixelHistory& h) {
    return "picture pixel (" + std::to_string(h.pixel.x) + ", " +
           std::to_string(flippedRow(h.pixel.y)) + ")";
}

std::string noVectors(const PixelHistory& h, const std::string& why) {
    const std::string title = "No vectors at " + pixelName(h) + ": " + why;
    return svgOpen(title) + "<text x=\"8\" y=\"24\" fill=\"#222\">No vectors to draw at " +
           pixelName(h) + ":</text>\n<text x=\"8\" y=\"44\" fill=\"#222\">" + why +
           ".</text>\n</svg>\n";
}

}  // namespace

std::string vectorDiagramSvg(const PixelHistory& h) {
    if (!computes(h.shader, Quantity::kL)) {
        return noVectors(
            h, std::string(shaderNameOrNone(h.shader)) + " works with no light vector at a point");
    }
    const PixelWrite* w = lastPoint(h);
    if (w == nullptr) {
        return noVectors(h, "no point of the mesh is drawn here");
    }
    const PointShading& s = w->point.shading;
    const V3 N = v3(s.normal);
    const V3 L = v3(s.values.L);
    const Plane plane = planeOf(N, L);
    const bool hasD = computes(h.shader, Quantity::kD);
    const double cosNL = hasD ? s.values.d : dot(unit(N), unit(L));
    const double nl = degrees(cosNL);

    std::vector<Arrow> arrows = {{"N", "#1f4e9c", N, "N", 14.0}, {"L", "#a33d00", L, "L", 14.0}};
    std::string arcs = arcSvg(plane, N, L, 34.0, "N-L",
                              (hasD ? "N to L: " : "N to L (N · L = ") +
                                  std::string(hasD ? "acos(d) = acos(" : "") + number(cosNL) +
                                  ") = " + fixed(nl, 1) + "°",
                              kHeight - 64.0);
    if (computes(h.shader, Quantity::kR)) {
        const V3 r = v3(s.values.R), v = v3(s.values.V);
        const double vr = degrees(s.values.s);
        arrows.push_back({"R", "#6b2380", r, "R", 14.0});
        arrows.push_back({"V", "#1b6e2a", v, "V, " + fixed(vr, 1) + "° from R", 14.0});
        arcs += arcSvg(plane, N, r, 52.0, "N-R", "N to R: " + fixed(angleBetween(N, r), 1) + "°",
                       kHeight - 46.0);
        arcs += "<text data-angle=\"V-R\" x=\"8\" y=\"" + number(kHeight - 28.0) +
                "\" fill=\"#222\">V to R: acos(s) = acos(" + number(s.values.s) +
                ") = " + fixed(vr, 1) + "° (V drawn as its shadow)</text>\n";
    }
    std::string defs = "<defs>";
    for (const Arrow& a : arrows) {
        defs += markerSvg(a.name, a.colour);
    }
    defs += "</defs>\n";
    std::string body;
    for (const Arrow& a : arrows) {
        body += arrowSvg(plane, a);
    }
    const std::string title = std::string(kShaderNames[h.shader]) + " vectors at " + pixelName(h) +
                              ", write " + std::to_string(w - h.writes.data() + 1) +
                              ", drawn in the plane of N and L: N to L " + fixed(nl, 1) + "°";
    return svgOpen(title) + defs + "<text x=\"8\" y=\"20\" fill=\"#222\">" +
           kShaderNames[h.shader] + " at " + pixelName(h) + ", in the plane of N and L</text>\n" +
           arcs + body + "<circle cx=\"" + number(kOriginX) + "\" cy=\"" + number(kOriginY) +
           "\" r=\"3\" fill=\"#222\"/>\n</svg>\n";
}
