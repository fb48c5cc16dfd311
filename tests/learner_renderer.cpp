/*
 * Draws the mesh in software, one triangle and one screen row at a time, shading each covered
 * pixel in double precision. renderLearner projects the vertices, walks each row between two
 * edges, interpolates point and normal, and takes a colour from Learner, whose byte() makes the
 * stored value. The planted map is consulted at the step a code alters, so several plants combine
 * in one pass. Flips, shifts and the channel swap come last, while copying into the LearnerPicture
 * that learnerPpm and learnerTga turn into file contents.
 */
#include "tests/learner_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "scene/camera.h"
#include "scene/materials.h"
#include "scene/mesh.h"
#include "scene/settings.h"

namespace {

constexpr int kWidth = 1024, kHeight = 800;

struct V3 {
    double x, y, z;
};

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(double k, V3 v) {
    return {k * v.x, k * v.y, k * v.z};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector comes back unchanged instead of being divided by its length.
V3 unit(V3 v) {
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? (1.0 / length) * v : v;
}
V3 lerp(V3 a, V3 b, double s) {
    return a + s * (b - a);
}
V3 of(const Vec4& v) {
    return {v.x, v.y, v.z};
}

// The shading rules with the plants applied. It holds references to the plants and the material,
// so both must outlive it, and renderLearner fills it by position, so the order of the fields
// matters.
struct Learner {
    const Planted& planted;
    double Il, Ia;
    V3 light, eye;
    const Material& m;
    int shader;

    bool has(const char* code) const { return planted.count(code) > 0; }
    // Gives -1 for a code that is not planted, so a caller need only compare with 0 or 1.
    int form(const char* code) const {
        const auto it = planted.find(code);
        return it == planted.end() ? -1 : it->second;
    }

    V3 toLight(V3 P) const { return unit(has("reversed-light") ? P - light : light - P); }
    // lit() and diffuse() take N as given, so callers pass a normal through here once; a second
    // pass would undo the flip.
    V3 normal(V3 N) const { return has("flipped-normals") ? -1.0 * N : N; }

    // The sum is left unclamped, and a negative d takes light away from the ambient term; the
    // callers bring it into range. Form 0 of intensity-twice squares Il and form 1 squares Ia, so
    // 0.7 would act as 0.49.
    V3 colour(double d, double p, bool specular) const {
        const double il = form("intensity-twice") == 0 ? Il * Il : Il;
        const double ia = form("intensity-twice") == 1 ? Ia * Ia : Ia;
        const bool ambient = !has("no-ambient");
        const float* highlight = has("specular-by-diffuse-colour") ? m.diffuse : m.specular;
        double c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = il * d * m.diffuse[i] + (ambient ? ia * m.ambient[i] : 0.0) +
                   (specular ? il * p * highlight[i] : 0.0);
        }
        return {c[0], c[1], c[2]};
    }

    double diffuse(V3 N, V3 L) const {
        const double d = dot(N, L);
        return has("clamped-diffuse") ? std::max(0.0, d) : d;
    }

    // Shaders 4 and 5 return a direction itself as the colour and 2 stops before the highlight;
    // any other value goes on to the specular term.
    V3 lit(V3 P, V3 N) const {
        const V3 L = toLight(P);
        const double d = diffuse(N, L);
        if (shader == 4) {
            return N;
        }
        if (shader == 5) {
            return L;
        }
        if (shader == 2) {
            return colour(d, 0.0, false);
        }
        const V3 V = has("eye-at-infinity") ? V3{0, 0, 1}
                     : has("eye-at-origin") ? unit(-1.0 * P)
                                            : unit(eye - P);
        V3 R;
        // With N = (0, 0, 1) and L = (0.6, 0, 0.8) the default gives (-0.6, 0, 0.8), L mirrored
        // about N. Form 0 reflects L instead of -L and so gives the opposite vector, (0.6, 0,
        // -0.8).
        switch (form("reflection-formula")) {
            case 0:
                R = unit(L - 2.0 * dot(L, N) * N);
                break;
            case 1:
                R = unit(2.0 * dot(N, L) * (N - L));
                break;
            default:
                R = unit(-1.0 * L - 2.0 * dot(-1.0 * L, N) * N);
        }
        const double s = has("blinn-half-vector") ? dot(N, unit(L + V)) : dot(R, V);
        double e = m.shininess;
        // Form 0 shrinks the exponent, which spreads the highlight; form 1 drops its fraction, so
        // 27.8974 becomes 27.
        e = form("shininess-scale") == 0   ? e / 128.0
            : form("shininess-scale") == 1 ? std::floor(e)
                                           : e;
        // pow of a negative base and a fractional exponent is NaN, so s at or below zero means no
        // highlight. The sign of dot(N, L) plays no part here: a surface turned from the light can
        // still shine unless gated-specular is planted.
        double p = s > 0.0 ? std::pow(s, e) : 0.0;
        if (has("gated-specular") && !(dot(N, L) > 0.0)) {
            p = 0.0;
        }
        return colour(d, p, true);
    }

    uint8_t byte(double c) const {
        // Casting NaN to an integer is undefined. One can arrive from a row whose two ends
        // coincide, where u divides by zero.
        if (std::isnan(c)) {
            return 0;
        }
        if (has("gamma")) {
            c = std::pow(std::clamp(c, 0.0, 1.0), 1.0 / 2.2);
        }
        // Only the low eight bits of the rounded value survive: 1.2 scales to 306 and is stored as
        // 50. Gamma clamps first, so with both planted nothing is left to wrap.
        if (has("wrapped-bytes")) {
            return static_cast<uint8_t>(static_cast<int64_t>(std::floor(c * 255.0 + 0.5)) & 0xff);
        }
        c = std::clamp(c, 0.0, 1.0) * 255.0;
        // 0.5 scales to 127.5, which truncates to 127 but rounds to 128.
        return static_cast<uint8_t>(has("truncated-bytes") ? std::floor(c) : std::floor(c + 0.5));
    }
};

struct Write {
    std::array<uint8_t, 3> rgb;
    double depth;
};

}  // namespace

LearnerPicture renderLearner(const Planted& planted, double lightIntensity) {
    const SceneSettings& s = g_settings;
    // A negative lightIntensity selects the one in g_settings; zero counts as given and puts out
    // the diffuse and specular terms.
    const Learner l = {planted,
                       lightIntensity >= 0.0 ? lightIntensity : s.light.intensity,
                       s.ambientIntensity,
                       of(s.light.position),
                       of(g_camera.eye),
                       g_materials[s.materialIndex],
                       s.activeShader};
    std::vector<std::array<uint8_t, 3>> rgb(
        static_cast<size_t>(kWidth) * kHeight,
        {kLearnerBackground[0], kLearnerBackground[1], kLearnerBackground[2]});
    std::vector<double> depth(rgb.size(), std::numeric_limits<double>::infinity());
    std::vector<bool> written(rgb.size());
    const Mat4& M = g_camera.viewProjection;
    for (int t = 0; t < kTriangleCount; ++t) {
        const Triangle& row = g_triangles[t];
        const int index[3] = {row.i0, row.i1, row.i2};
        V3 P[3], N[3], Q[3];
        double W[3];
        for (int k = 0; k < 3; ++k) {
            P[k] = of(g_vertices[index[k]]);
            N[k] = of(g_vertexNormals[index[k]]);
            double q[4];
            for (int r = 0; r < 4; ++r) {
                q[r] = M.m[r][0] * P[k].x + M.m[r][1] * P[k].y + M.m[r][2] * P[k].z + M.m[r][3];
            }
            W[k] = q[3];
            // Q is in pixels from the middle of the picture, hence the 512 and 400 added below. W
            // keeps the divisor for the perspective-correct weights.
            Q[k] = q[3] != 0.0 ? V3{q[0] / q[3], q[1] / q[3], q[2] / q[3]} : V3{q[0], q[1], q[2]};
        }
        int lo = 0, hi = 0;
        for (int k = 1; k < 3; ++k) {
            lo = Q[k].y < Q[lo].y ? k : lo;
            hi = Q[k].y > Q[hi].y ? k : hi;
        }
        // The three indices add up to 3, so with lo 2 and hi 0 the one left over is 1.
        const int mid = 3 - lo - hi;
        const double height = Q[hi].y - Q[lo].y;
        V3 vertexColour[3];
        for (int k = 0; k < 3; ++k) {
            const V3 c = l.lit(P[k], l.normal(N[k]));
            // Clamped before interpolation, as a colour stored at a vertex would be; the order
            // shows wherever a highlight exceeds 1.
            vertexColour[k] = {std::clamp(c.x, 0.0, 1.0), std::clamp(c.y, 0.0, 1.0),
                               std::clamp(c.z, 0.0, 1.0)};
        }
        // One diffuse value for the whole triangle, the mean over its corners. Clamping acts on
        // each corner before the mean: 0.6, 0.3 and -0.3 give 0.2, or 0.3 with clamped-diffuse.
        double flat = 0.0;
        for (int k = 0; k < 3; ++k) {
            flat += l.diffuse(l.normal(N[k]), l.toLight(P[k])) / 3.0;
        }
        // Rows start at the lowest vertex's own y, not at a whole number, and include both ends: a
        // height of 10.6 gives 11 rows.
        for (int r = 0; r <= static_cast<int>(height); ++r) {
            const double y = Q[lo].y + r;
            // The x where edge a-b meets this row: from (10, 0) to (20, 5) the slope is 0.5, and y
            // = 2 gives 14. A vertical or horizontal edge gives no finite x, and the row is then
            // skipped below.
            const auto crossing = [&](int a, int b) {
                const double slope = (Q[b].y - Q[a].y) / (Q[b].x - Q[a].x);
                return (slope * Q[a].x + (y - Q[a].y)) / slope;
            };
            const bool lower = y <= Q[mid].y;
            const int a = lower ? lo : mid, b = lower ? mid : hi;
            const double xLong = crossing(lo, hi), xShort = crossing(a, b);
            const bool reversed = xShort < xLong;
            const double left = reversed ? xShort : xLong;
            // Only the long edge is truncated when it ends the row. From 10.4 to 20.7 the loop
            // covers 10 to 19 if the long edge is on the right, but 10 to 20 if the short one is.
            const double right = reversed ? std::trunc(xLong) : xShort;
            if (!std::isfinite(left) || !std::isfinite(right)) {
                continue;
            }
            const double sLong = r / height, sShort = (xShort - Q[a].x) / (Q[b].x - Q[a].x);
            const V3 pl = lerp(P[lo], P[hi], sLong), ps = lerp(P[a], P[b], sShort);
            // These are unit length at the row's ends whatever is planted; unnormalised-normal
            // leaves out only the later step at the pixel.
            const V3 nl = unit(lerp(N[lo], N[hi], sLong)), ns = unit(lerp(N[a], N[b], sShort));
            const V3 cl = lerp(vertexColour[lo], vertexColour[hi], sLong);
            const V3 cs = lerp(vertexColour[a], vertexColour[b], sShort);
            for (double x = std::floor(left); x < right; ++x) {
                const int X = static_cast<int>(std::trunc(x + 512.0));
                // Truncation goes toward zero, so a y of -400.5 still lands on row 0.
                const int Y = static_cast<int>(std::trunc(y + 400.0));
                if (X < 0 || X >= kWidth || Y < 0 || Y >= kHeight) {
                    continue;
                }
                // u runs from the long edge to the short one, as the lerps expect, so it is turned
                // round when the short edge is on the left. It can fall a little below 0, since x
                // starts at the floor of left.
                double u = (x - left) / (right - left);
                u = reversed ? 1.0 - u : u;
                V3 p = lerp(pl, ps, u), n = lerp(nl, ns, u);
                if (l.has("perspective-correct")) {
                    const double area = (Q[1].y - Q[2].y) * (Q[0].x - Q[2].x) +
                                        (Q[2].x - Q[1].x) * (Q[0].y - Q[2].y);
                    // The pixel's screen-space weights for the three vertices, which sum to 1.
                    double w[3] = {
                        ((Q[1].y - Q[2].y) * (x - Q[2].x) + (Q[2].x - Q[1].x) * (y - Q[2].y)) /
                            area,
                        ((Q[2].y - Q[0].y) * (x - Q[2].x) + (Q[0].x - Q[2].x) * (y - Q[2].y)) /
                            area,
                        0.0};
                    w[2] = 1.0 - w[0] - w[1];
                    // Dividing each weight by its vertex's W favours the nearer one: halfway
                    // between W of 1 and 3 the shares are 0.75 and 0.25. Only p and n are
                    // replaced, so vertex-lighting colours still blend linearly on screen.
                    const double total = w[0] / W[0] + w[1] / W[1] + w[2] / W[2];
                    p = (1.0 / total) *
                        ((w[0] / W[0]) * P[0] + (w[1] / W[1]) * P[1] + (w[2] / W[2]) * P[2]);
                    n = (1.0 / total) *
                        ((w[0] / W[0]) * N[0] + (w[1] / W[1]) * N[1] + (w[2] / W[2]) * N[2]);
                }
                if (!l.has("unnormalised-normal")) {
                    n = unit(n);
                }
                n = l.normal(n);
                V3 c;
                if (l.shader == 0) {
                    c = l.colour(0.0, 0.0, false);
                } else if (l.shader == 1) {
                    c = l.colour(flat, 0.0, false);
                } else if (l.has("vertex-lighting") && (l.shader == 2 || l.shader == 3)) {
                    c = lerp(cl, cs, u);
                } else {
                    c = l.lit(p, n);
                }
                // Y grows upward while rows are stored top first, so Y = 0 goes to row 799.
                const size_t i = static_cast<size_t>(kHeight - 1 - Y) * kWidth + X;
                const double dist = dot(p - l.eye, p - l.eye);
                // Without this plant the triangle drawn last wins. With it a nearer point still
                // replaces a farther one, and at equal distance the earlier stays; squared
                // distances are enough to compare.
                if (l.has("first-write-wins") && written[i] && dist >= depth[i]) {
                    continue;
                }
                rgb[i] = {l.byte(c.x), l.byte(c.y), l.byte(c.z)};
                depth[i] = dist;
                written[i] = true;
            }
        }
    }
    LearnerPicture out;
    out.width = kWidth;
    out.height = kHeight;
    out.rgb.resize(rgb.size() * 3);
    // The shift is added to the source position, so 1 moves the picture one column left and leaves
    // the last column as background.
    const int dx = l.form("column-shift") == 0 ? 1 : l.form("column-shift") == 1 ? -1 : 0;
    const int dy = l.form("row-shift") == 0 ? 1 : l.form("row-shift") == 1 ? -1 : 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int sx = x + dx, sy = (l.has("flipped-y") ? kHeight - 1 - y : y) + dy;
            std::array<uint8_t, 3> c = {kLearnerBackground[0], kLearnerBackground[1],
                                        kLearnerBackground[2]};
            if (sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight) {
                c = rgb[static_cast<size_t>(sy) * kWidth + sx];
            }
            if (l.has("bgr")) {
                std::swap(c[0], c[2]);
            }
            std::copy(c.begin(), c.end(),
                      out.rgb.begin() + (static_cast<ptrdiff_t>(y) * kWidth + x) * 3);
        }
    }
    return out;
}

std::string learnerPpm(const LearnerPicture& p, bool plain) {
    std::string text = std::string(plain ? "P3" : "P6") + "\n# a learner's picture\n" +
                       std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    if (!plain) {
        return text + std::string(p.rgb.begin(), p.rgb.end());
    }
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        // Twelve values, four pixels, to a line.
        text += std::to_string(p.rgb[i]) + ((i + 1) % 12 == 0 ? "\n" : " ");
    }
    return text;
}

// Writes an 18-byte header, low byte first in the sizes (1024 is 0, 4), then the pixels. bits must
// be 24 or 32, since anything but 32 writes three bytes a pixel.
std::string learnerTga(const LearnerPicture& p, bool runLength, bool topFirst, int bits) {
    std::string out(18, '\0');
    out[2] = static_cast<char>(runLength ? 10 : 2);
    out[12] = static_cast<char>(p.width & 0xff);
    out[13] = static_cast<char>(p.width >> 8);
    out[14] = static_cast<char>(p.height & 0xff);
    out[15] = static_cast<char>(p.height >> 8);
    out[16] = static_cast<char>(bits);
    out[17] = static_cast<char>((topFirst ? 0x20 : 0) | (bits == 32 ? 8 : 0));
    const auto pixel = [&](int x, int y) {
        const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        std::string b = {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0])};
        return bits == 32 ? b + '\xff' : b;
    };
    for (int row = 0; row < p.height; ++row) {
        // The row order must agree with the 0x20 flag in the header, or a reader shows the picture
        // upside down.
        const int y = topFirst ? row : p.height - 1 - row;
        for (int x = 0; x < p.width;) {
            if (!runLength) {
                out += pixel(x++, y);
                continue;
            }
            // Runs of one colour as run packets, anything else one raw pixel at a time.
            int run = 1;
            // A packet keeps its length less one in seven bits, hence the limit of 128, and a run
            // stops at the end of its row. Five equal pixels give 0x84 and one colour.
            while (x + run < p.width && run < 128 && pixel(x + run, y) == pixel(x, y)) {
                ++run;
            }
            out += static_cast<char>(run > 1 ? 0x80 | (run - 1) : 0);
            out += pixel(x, y);
            x += run;
        }
    }
    return out;
}
