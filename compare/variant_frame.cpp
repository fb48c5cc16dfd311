/*
 * Turns one walk of the frame into records, and those records into the picture of any variant.
 * walkFrameWrites reads the global settings and camera; the other functions work only from the
 * FrameWrites it returns. Colours and stored bytes keep the order of its points, so an index held
 * in last or nearest serves all three lists. A picture is made in stages: colours per point, then
 * bytes per point, then for each pixel the write that stays there, read from another place if the
 * variant moves pixels.
 */
#include "compare/variant_frame.h"

#include <cmath>
#include <limits>
#include <utility>

#include "render/frame_picture.h"
#include "render/screen_offset.h"
#include "render/span.h"
#include "render/window_line.h"
#include "scene/camera.h"
#include "scene/settings.h"
#include "scene/window_geometry.h"

namespace {

using enum Mistake;

// Gives black where the shader has no term of this kind, so a missing term adds nothing.
Colour term(const PointShading& s, ColourTermKind kind) {
    for (const ColourTerm& t : s.colourTerms) {
        if (t.kind == kind) {
            return t.value;
        }
    }
    return {0.0f, 0.0f, 0.0f};
}

// Left unrooted, as distances are only compared with one another. Widening to double before
// subtracting keeps close depths apart.
double squaredDistance(const Vec4& a, const Vec4& b) {
    const double x = static_cast<double>(a.x) - b.x, y = static_cast<double>(a.y) - b.y,
                 z = static_cast<double>(a.z) - b.z;
    return x * x + y * y + z * z;
}

// Whether an entry shades anew, or keeps the frame's colours and only stores or places them
// otherwise.
bool shadesAnew(int entry) {
    const Changes c = mistakeEntry(static_cast<Mistake>(entry)).changes;
    return c == Changes::kQuantity || c == Changes::kColour || c == Changes::kPosition;
}

// Lets shadedColours skip the shading when each mistake present only stores, picks or places.
bool reshades(const Variant& v) {
    for (int i = 0; i < kMistakeCount; ++i) {
        if (v.forms[i] >= 0 && shadesAnew(i)) {
            return true;
        }
    }
    return false;
}

}  // namespace

FrameWrites walkFrameWrites() {
    FrameWrites f;
    f.lighting = currentLighting();
    f.shader = g_settings.activeShader;
    const size_t size = static_cast<size_t>(kWindowWidth) * kWindowHeight;
    // A pixel that no point or outline reaches keeps kNoWrite, which later reads as background.
    f.last.assign(size, kNoWrite);
    f.nearest.assign(size, kNoWrite);
    // Starting at infinity lets the first point with a finite distance become the nearest.
    std::vector<double> depth(size, std::numeric_limits<double>::infinity());
    FramePlot plot;
    computeFrame(plot);
    f.ours = paintFrame(plot);
    for (int t = 0; t < kTriangleCount; ++t) {
        f.triangles[t] = meshTriangle(g_camera.viewProjection, t);
    }
    walkFrame(
        g_camera.viewProjection, f.shader, g_settings.wireframe,
        [&](int triangle, const TriangleVertices& tri, const RowScan& r) {
            // The index is taken before the push, so it names the row about to be added. Rows
            // outside the window are recorded too, though they get no points.
            const uint32_t row = static_cast<uint32_t>(f.rows.size());
            f.rows.push_back({r.span.y, r.span.reversed, r.edges});
            const int32_t y = windowY(r.span.y);
            if (y < 0 || y >= kWindowHeight) {
                return;
            }
            for (uint32_t i = 0; i < r.span.count; ++i) {
                const int32_t column = r.span.firstColumn + static_cast<int32_t>(i);
                const int32_t x = windowX(static_cast<float>(column));
                // Goes on to the next column instead of leaving the loop, as a span that starts
                // left of the window can still enter it.
                if (x < 0 || x >= kWindowWidth) {
                    continue;
                }
                const PointShading s = shadePoint(r.span, column, f.lighting, f.shader, tri);
                const int32_t index = static_cast<int32_t>(f.points.size());
                f.points.push_back({.x = x,
                                    .y = y,
                                    .triangle = triangle,
                                    .row = row,
                                    .column = column,
                                    .u = s.u,
                                    .position = s.position,
                                    .blendedNormal = s.blendedNormal,
                                    .normal = s.normal,
                                    .d = s.values.d,
                                    .s = s.values.s,
                                    .p = s.values.p,
                                    .colour = s.colour,
                                    .ambient = term(s, ColourTermKind::kAmbient),
                                    .diffuse = term(s, ColourTermKind::kDiffuse),
                                    .specular = term(s, ColourTermKind::kSpecular)});
                // Points keep window coordinates, while last and nearest are in the picture's
                // order, so the position is converted here.
                const size_t at = pictureIndex(x, y);
                // Overwrites whatever was there, so after the walk the entry names the latest
                // write.
                f.last[at] = index;
                // The strict comparison keeps the earlier point on a tie: squared distances 9, 4,
                // 4 in walk order leave the second point as nearest, while last names the third.
                if (const double d = squaredDistance(s.position, f.lighting.eye); d < depth[at]) {
                    depth[at] = d;
                    f.nearest[at] = index;
                }
            }
        },
        [&](int, const TriangleOutline& outline, bool shown) {
            if (!shown) {
                return;
            }
            forEachOutlineLine(outline, [&](const OutlineLine& l) {
                // An outline marks last but leaves nearest alone, so a pixel can hold
                // kOutlineWrite and still know its nearest point.
                forEachLinePixel(
                    windowLine(l.x0, l.y0, l.x1, l.y1), kWindowWidth, kWindowHeight,
                    [&](int32_t x, int32_t y) { f.last[pictureIndex(x, y)] = kOutlineWrite; });
            });
        });
    return f;
}

// Works backwards, from the pixel shown to the pixel read. With form 0 of kColumnShift, (10, 20)
// reads (11, 20); with form 1 it reads (9, 20). The flip comes before the row shift, so the shift
// counts in rows of the unflipped picture. The result is not clipped; callers must check it before
// indexing.
PicturePoint placedFrom(const Variant& v, PicturePoint at) {
    // Moved left, each pixel shows the one to its right; moved up, the one below it.
    const int32_t dx = v.formOf(kColumnShift) == 0 ? 1 : v.formOf(kColumnShift) == 1 ? -1 : 0;
    const int32_t dy = v.formOf(kRowShift) == 0 ? 1 : v.formOf(kRowShift) == 1 ? -1 : 0;
    const int32_t y = v.has(kFlippedY) ? flippedRow(at.y) : at.y;
    return {at.x + dx, y + dy};
}

// Entries that only store, pick or place stay at -1, so variants that differ in those alone give
// equal results here and can share one list of colours.
Variant shadingOf(const Variant& v) {
    Variant shading;
    for (int i = 0; i < kMistakeCount; ++i) {
        if (shadesAnew(i)) {
            shading.forms[i] = v.forms[i];
        }
    }
    return shading;
}

std::vector<Colour> shadedColours(const FrameWrites& frame, const Variant& variant) {
    std::vector<Colour> colours(frame.points.size());
    const bool shaded = reshades(variant);
    for (size_t i = 0; i < frame.points.size(); ++i) {
        const WrittenPoint& pt = frame.points[i];
        // Without a shading mistake the colour from the walk is copied, which keeps the frame's
        // exact bits and saves the work.
        colours[i] = shaded ? shadeVariantPoint(frame, pt, variant).colour : pt.colour;
    }
    return colours;
}

// Channels go in unclamped, since variantByte decides what happens outside 0 to 1. The kBgr swap
// is not made here but in keptAt, where outline pixels get it too.
std::vector<Rgb8> storedPoints(const std::vector<Colour>& colours, const Variant& variant) {
    std::vector<Rgb8> stored(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        const Colour& c = colours[i];
        stored[i] = {variantByte(c.r, variant), variantByte(c.g, variant),
                     variantByte(c.b, variant)};
    }
    return stored;
}

namespace {

// What the unmoved picture shows at index j.
ShownPixel keptAt(const FrameWrites& frame, const Variant& variant, const std::vector<Rgb8>& stored,
                  size_t j) {
    const int32_t last = frame.last[j];
    if (last == kNoWrite) {
        return {false, storedBackground()};
    }
    // Only a pixel whose last write is a point can go back to its nearest one. An outline stays,
    // even with points beneath it.
    const int32_t kept = variant.has(kFirstWriteWins) && last >= 0 ? frame.nearest[j] : last;
    // A negative index has no entry in stored, so the byte values come from our own picture.
    Rgb8 c = kept >= 0 ? stored[static_cast<size_t>(kept)] : frame.ours.pixels[j];  // or an outline
    // The background has already returned above, so only drawn pixels are swapped: (200, 100, 50)
    // becomes (50, 100, 200).
    if (variant.has(kBgr)) {
        std::swap(c.r, c.b);
    }
    return {true, c};
}

}  // namespace

bool movesPixels(const Variant& v) {
    return v.has(kColumnShift) || v.has(kRowShift) || v.has(kFlippedY);
}

ShownPixel shownPixel(const FrameWrites& frame, const Variant& variant,
                      const std::vector<Rgb8>& stored, size_t i) {
    if (!movesPixels(variant)) {
        return keptAt(frame, variant, stored, i);
    }
    const PicturePoint from = placedFrom(
        variant, {static_cast<int32_t>(i % kWindowWidth), static_cast<int32_t>(i / kWindowWidth)});
    // Both coordinates are tested before they are joined into an index. Otherwise an x of
    // kWindowWidth would read the first pixel of the next row.
    if (from.x < 0 || from.x >= kWindowWidth || from.y < 0 || from.y >= kWindowHeight) {
        return {false, storedBackground()};
    }
    return keptAt(frame, variant, stored, static_cast<size_t>(from.y) * kWindowWidth + from.x);
}

VariantImage variantImage(const FrameWrites& frame, const Variant& variant) {
    // No mistake means no shading or storing: the picture is copied as painted, and only the
    // coverage is worked out.
    if (variant.empty()) {
        VariantImage out = {frame.ours, std::vector<uint8_t>(frame.last.size())};
        for (size_t i = 0; i < frame.last.size(); ++i) {
            // Outlines count as covered, since kOutlineWrite differs from kNoWrite.
            out.covered[i] = frame.last[i] != kNoWrite;
        }
        return out;
    }
    return variantImage(frame, variant, shadedColours(frame, variant));
}

// The colours must come from this frame's points under the same shading part, one for each point
// in their order, as the indices in last and nearest look them up.
VariantImage variantImage(const FrameWrites& frame, const Variant& variant,
                          const std::vector<Colour>& colours) {
    // The copy of our picture only sets the size; the loop replaces each pixel.
    VariantImage out = {frame.ours, std::vector<uint8_t>(frame.last.size())};
    const std::vector<Rgb8> stored = storedPoints(colours, variant);
    for (size_t i = 0; i < frame.last.size(); ++i) {
        const ShownPixel shown = shownPixel(frame, variant, stored, i);
        out.covered[i] = shown.covered;
        out.picture.pixels[i] = shown.colour;
    }
    return out;
}
