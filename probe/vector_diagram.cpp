/*
 * Turns the last point written in a pixel's history into an SVG string. vectorDiagramSvg leaves
 * early through noVectors when the shader computes no L or the pixel has no point. Otherwise
 * planeOf builds two axes from N and L, and screenX and screenY carry each vector through them to
 * the page. Captions are appended under a running line number, while arrows are gathered in a list
 * that is gone through twice, for their heads and then for their lines and labels. The order of
 * that list matters: placeLabel records each box it takes, and later labels must keep clear of it.
 */
#include "probe/vector_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "render/shader_quantities.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

// The drawing: a title line, the vectors about the point, and under them a line per angle.
constexpr double kWidth = 480.0;
constexpr double kTitleY = 18.0;     // the title's baseline
constexpr double kCaptionY = 262.0;  // the first angle line's baseline
constexpr double kLineStep = 18.0;   // between the angle lines
// Room for five angle lines, the number that a Phong point with N, L and R fills: the last
// baseline is 262 + 4 * 18 = 334, with 8 px below it.
constexpr double kHeight = kCaptionY + 4 * kLineStep + 8.0;
constexpr double kOriginX = kWidth / 2;
constexpr double kOriginY = 134.0;
// A unit vector straight up ends at y = 49 and one straight down at y = 219, which leaves room for
// labels between the title and the angle lines.
constexpr double kScale = 85.0;  // pixels per unit of length

// A line of text as the drawing lays it out, 13 px sans-serif: at most this wide a
// character, this far above and below its baseline.
constexpr double kCharWidth = 7.5;
constexpr double kAscent = 11.0;
constexpr double kDescent = 3.0;

struct V3 {
    double x, y, z;
};

// Drops w, which would otherwise count in every dot product and length.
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
// A zero vector comes back unchanged rather than divided by zero, so callers can still test its
// length.
V3 unit(const V3& a) {
    const double l = length(a);
    return l > 0.0 ? times(1.0 / l, a) : a;
}

// Rounding can carry the cosine of two parallel unit vectors just past 1, where acos has no value;
// hence the clamp.
double degrees(double cosine) {
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180.0 / std::numbers::pi;
}

// The angle between two vectors, in degrees.
double angleBetween(const V3& a, const V3& b) {
    const double la = length(a), lb = length(b);
    return la > 0.0 && lb > 0.0 ? degrees(dot(a, b) / (la * lb)) : 0.0;
}

// Six significant digits with no trailing zeros, for coordinates and cosines: 0.8 stays "0.8".
// fixed is for the angles, where 36.87 becomes "36.9".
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
    // Takes from L its part along N, so that what is left lies across N. For N = (0, 0, 1) and L =
    // (0.6, 0, 0.8) this leaves (0.6, 0, 0), so e2 is (1, 0, 0) and L is drawn 0.6 across and 0.8
    // up, with its tip at (291, 66).
    V3 e2 = minus(L, times(dot(L, e1), e1));
    if (!(length(e2) > 1e-12)) {  // L along N, or none: any direction across N
        // The x axis serves unless N lies nearly along it, when little would be left after the
        // subtraction; then the y axis does.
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
};

double screenX(const Plane& p, const V3& v) {
    return kOriginX + kScale * p.across(v);
}
// Page y grows downwards, so up is subtracted.
double screenY(const Plane& p, const V3& v) {
    return kOriginY - kScale * p.up(v);
}

// A text's box on the page.
struct Box {
    double left, top, right, bottom;

    // Strict comparisons: boxes that merely share an edge do not overlap.
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Characters, not bytes: "°" is one.
size_t characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // In UTF-8 each byte after a character's first has the form 10xxxxxx and is skipped.
        // "90.0°" has six bytes but counts as five characters, so its box is not made too wide.
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// anchor: -1 the text ends at x, 0 it is centred there, 1 it starts there.
Box textBox(const std::string& text, double x, double baseline, int anchor) {
    const double width = kCharWidth * static_cast<double>(characters(text));
    const double left = anchor < 0 ? x - width : anchor == 0 ? x - width / 2 : x;
    return {left, baseline - kAscent, left + width, baseline + kDescent};
}

// Where an arrow's label goes: near its tip, along the arrow and across it, at the first
// place that keeps clear of every text placed before and of the title and angle lines.
struct Placed {
    double x, baseline;
    int anchor;
};

Placed placeLabel(const Arrow& a, const Plane& p, std::vector<Box>& taken) {
    const double x = screenX(p, a.v), y = screenY(p, a.v);
    const double dx = x - kOriginX, dy = y - kOriginY, l = std::hypot(dx, dy);
    // An arrow of a pixel or less has no usable direction on the page, so its label is placed as
    // if it pointed straight up.
    const double ux = l > 1.0 ? dx / l : 0.0, uy = l > 1.0 ? dy / l : -1.0;
    // The text runs away from the arrow: it ends at the chosen place when the arrow leans left,
    // starts there when it leans right, and is centred when the arrow is near vertical.
    const int anchor = ux < -0.1 ? -1 : ux > 0.1 ? 1 : 0;
    const Box page = {2.0, kTitleY + kDescent + 2.0, kWidth - 2.0, kCaptionY - kAscent - 2.0};
    const auto fits = [&](const Box& b) {
        return b.left >= page.left && b.right <= page.right && b.top >= page.top &&
               b.bottom <= page.bottom &&
               std::none_of(taken.begin(), taken.end(),
                            [&](const Box& t) { return t.overlaps(b); });
    };
    // Places on the arrow's own line come first at each distance, then those to either side. If L
    // lies along N, both tips are at (240, 49) and the N label holds the first place, so L's goes
    // 16 px to the right.
    for (double along = 14.0; along <= 200.0; along += 16.0) {
        for (const double across : {0.0, 16.0, -16.0, 32.0, -32.0, 48.0, -48.0}) {
            const double lx = x + along * ux - across * uy, ly = y + along * uy + across * ux;
            // The box reaches 11 px above the baseline and 3 below, so lowering the baseline by 4
            // centres the text on ly.
            const Placed at = {lx, ly + 4.0, anchor};
            const Box b = textBox(a.label, at.x, at.baseline, anchor);
            if (fits(b)) {
                taken.push_back(b);
                return at;
            }
        }
    }
    // Crowded about the tip: the first free place down the left of the drawing.
    for (double baseline = page.top + kAscent; baseline <= page.bottom - kDescent;
         baseline += kAscent + kDescent) {
        const Box b = textBox(a.label, page.left, baseline, 1);
        if (fits(b)) {
            taken.push_back(b);
            return {page.left, baseline, 1};
        }
    }
    // With no free place left, the label goes to the top of that column over whatever is there,
    // and its box is not recorded.
    return {page.left, page.top + kAscent, 1};
}

std::string arrowSvg(const Plane& p, const Arrow& a, const Placed& at) {
    const double x = screenX(p, a.v), y = screenY(p, a.v);
    const char* anchor = at.anchor < 0 ? "end" : at.anchor > 0 ? "start" : "middle";
    // The marker named here must be defined in the defs by markerSvg under the same arrow name, or
    // the line has no head.
    return "<line data-vector=\"" + std::string(a.name) + "\" x1=\"" + number(kOriginX) +
           "\" y1=\"" + number(kOriginY) + "\" x2=\"" + number(x) + "\" y2=\"" + number(y) +
           "\" stroke=\"" + a.colour + "\" stroke-width=\"2.5\" marker-end=\"url(#head-" + a.name +
           ")\"/>\n<text data-label=\"" + a.name + "\" x=\"" + number(at.x) + "\" y=\"" +
           number(at.baseline) + "\" text-anchor=\"" + anchor + "\" fill=\"" + a.colour + "\">" +
           a.label + "</text>\n";
}

// A line of the angles, under the drawing. Built by appending: g++ 12 warns wrongly of
// overlap in "<text" + text.
std::string captionSvg(const char* angle, const std::string& text, int line) {
    std::string svg = "<text";
    if (angle != nullptr) {
        svg.append(" data-angle=\"").append(angle).append("\"");
    }
    svg.append(" x=\"8\" y=\"").append(number(kCaptionY + line * kLineStep));
    return svg.append("\" fill=\"#222\">").append(text).append("</text>\n");
}

// An arc between two arrows at radius r.
std::string arcSvg(const Plane& p, const V3& from, const V3& to, double r, const char* name) {
    const double a0 = std::atan2(p.up(from), p.across(from));
    const double a1 = std::atan2(p.up(to), p.across(to));
    // Brought within half a turn either way, so the arc spans the smaller angle and the large-arc
    // flag can stay 0. From 170° to -170° the difference of -340° becomes 20°.
    double sweep = a1 - a0;
    while (sweep > std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    while (sweep < -std::numbers::pi)
        sweep += 2 * std::numbers::pi;
    const double x0 = kOriginX + r * std::cos(a0), y0 = kOriginY - r * std::sin(a0);
    const double x1 = kOriginX + r * std::cos(a0 + sweep), y1 = kOriginY - r * std::sin(a0 + sweep);
    // Angles grow anticlockwise on the page because y is flipped, which is SVG's sweep flag 0.
    // From N at 90° to L at 53.1° the sweep is negative, so the flag is 1 and the arc runs
    // clockwise.
    return "<path data-angle=\"" + std::string(name) + "\" d=\"M " + number(x0) + " " + number(y0) +
           " A " + number(r) + " " + number(r) + " 0 0 " + (sweep > 0 ? "0" : "1") + " " +
           number(x1) + " " + number(y1) + "\" fill=\"none\" stroke=\"#555\"/>\n";
}

// Each arrow has a marker of its own because the head's fill is set in the marker, not taken from
// the line.
std::string markerSvg(const char* name, const char* colour) {
    return "<marker id=\"head-" + std::string(name) +
           "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" "
           "orient=\"auto-start-reverse\"><path d=\"M 0 0 L 10 5 L 0 10 z\" fill=\"" +
           colour + "\"/></marker>";
}

// Leaves the svg element open: the caller adds the content and the closing tag. The white
// rectangle comes first so that everything later is painted over it.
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

// An exact test: a vector however short still counts as having a direction.
bool isZero(const V3& v) {
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

}  // namespace

std::string vectorDiagramSvg(const PixelHistory& h) {
    // This test comes before kShaderNames is indexed by h.shader further down; here the name still
    // goes through shaderNameOrNone.
    if (!computes(h.shader, Quantity::kL)) {
        return noVectors(
            h, std::string(shaderNameOrNone(h.shader)) + " works with no light vector at a point");
    }
    const PixelWrite* w = lastPoint(h);
    if (w == nullptr) {
        return noVectors(h, "no point of the mesh is drawn here");
    }
    const PointShading& s = w->point.shading;
    const V3 N = v3(s.normal), L = v3(s.values.L);
    const bool phong = computes(h.shader, Quantity::kR);
    const V3 R = v3(s.values.R), V = v3(s.values.V);
    const bool hasL = !isZero(L), hasN = !isZero(N), hasR = phong && !isZero(R);
    // With no direction to the light, the plane is N's and the eye's.
    const char* planeName = hasL ? "N and L" : phong ? "N and V" : "N";
    // For a shader without R and with no L, N is the only arrow, and it points up whatever the
    // second vector is.
    const Plane plane = planeOf(N, hasL ? L : V);

    std::vector<Arrow> arrows = {{"N", "#1f4e9c", N, "N"}};
    std::string arcs, captions;
    int line = 0;
    captions += captionSvg(nullptr, std::string("Drawn in the plane of ") + planeName, line++);
    std::string angles;
    if (!hasL) {
        captions += captionSvg(
            nullptr, "L = (0, 0, 0): no direction to the light, so no angle to it", line++);
        angles = "no direction to the light";
    } else {
        arrows.push_back({"L", "#a33d00", L, "L"});
        const bool hasD = computes(h.shader, Quantity::kD);
        // Where the shader computes d, the angle is taken from that very value, so the caption
        // agrees with the shading: d = 0.8 gives 36.9°. Otherwise the cosine is worked out from N
        // and L at unit length.
        const double cosNL = hasD ? s.values.d : dot(unit(N), unit(L));
        const std::string nl = fixed(degrees(cosNL), 1) + "°";
        if (hasN) {
            arcs += arcSvg(plane, N, L, 34.0, "N-L");
            captions += captionSvg("N-L",
                                   (hasD ? "N to L: acos(d) = acos(" : "N to L (N · L = ") +
                                       number(cosNL) + ") = " + nl,
                                   line++);
            angles = "N to L " + nl;
        } else {
            captions += captionSvg(nullptr, "N = (0, 0, 0): no normal, so no angle to it", line++);
            angles = "no normal";
        }
    }
    if (phong) {
        const double vr = degrees(s.values.s);
        if (hasR) {
            arrows.push_back({"R", "#6b2380", R, "R"});
            if (hasN) {
                // A wider radius than the 34 of the N to L arc keeps the two apart.
                arcs += arcSvg(plane, N, R, 52.0, "N-R");
                captions +=
                    captionSvg("N-R", "N to R: " + fixed(angleBetween(N, R), 1) + "°", line++);
            }
        }
        // V can look short, since its part out of the plane is lost: with N along z and the plane
        // across x, V = (0, 0.8, 0.6) is drawn 51 px long instead of 85. The label therefore
        // carries the angle from s, not one measured on the page.
        arrows.push_back({"V", "#1b6e2a", V, hasR ? "V, " + fixed(vr, 1) + "° from R" : "V"});
        if (hasR) {
            captions += captionSvg(
                "V-R", "V to R: acos(s) = acos(" + number(s.values.s) + ") = " + fixed(vr, 1) + "°",
                line++);
            captions += captionSvg(nullptr, "V is drawn as its shadow in the plane", line++);
        } else {
            captions += captionSvg(nullptr, "R = (0, 0, 0): nothing to reflect", line++);
        }
    }
    std::string defs = "<defs>";
    for (const Arrow& a : arrows) {
        defs += markerSvg(a.name, a.colour);
    }
    defs += "</defs>\n";
    const std::string heading = std::string(kShaderNames[h.shader]) + " at " + pixelName(h);
    std::vector<Box> taken = {textBox(heading, 8.0, kTitleY, 1)};
    std::string body;
    // Labels are placed in the order N, L, R, V, so the earlier ones get the places nearest their
    // tips.
    for (const Arrow& a : arrows) {
        body += arrowSvg(plane, a, placeLabel(a, plane, taken));
    }
    // w points into h.writes, so the difference is its index; writes are counted from 1 in the
    // text.
    const std::string title = std::string(kShaderNames[h.shader]) + " vectors at " + pixelName(h) +
                              ", write " + std::to_string(w - h.writes.data() + 1) +
                              ", drawn in the plane of " + planeName + ": " + angles;
    // Later elements cover earlier ones: the dot goes last to hide where the arrows start.
    return svgOpen(title) + defs + "<text x=\"8\" y=\"" + number(kTitleY) + "\" fill=\"#222\">" +
           heading + "</text>\n" + captions + arcs + body + "<circle cx=\"" + number(kOriginX) +
           "\" cy=\"" + number(kOriginY) + "\" r=\"3\" fill=\"#222\"/>\n</svg>\n";
}
