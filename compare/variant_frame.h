// Our frame with known mistakes planted in it: the frame's own walk is taken once, each
// point shaded by the frame's own lanes and kept, and a variant re-shades those points in
// plain scalar code with its mistakes applied, then stores and places them. The frame's
// lanes never see a variant, so its speed and its bits stay as they are.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compare/mistakes.h"
#include "render/lighting.h"
#include "render/raster_image.h"
#include "render/rasterizer.h"

// Which form of each entry a variant applies: -1 none, else 0 or 1.
struct Variant {
    std::array<int8_t, kMistakeCount> forms;

    Variant() { forms.fill(-1); }
    int formOf(Mistake m) const { return forms[static_cast<int>(m)]; }
    bool has(Mistake m) const { return formOf(m) >= 0; }
    Variant with(Mistake m, int form) const {
        Variant v = *this;
        v.forms[static_cast<int>(m)] = static_cast<int8_t>(form);
        return v;
    }
    bool empty() const { return *this == Variant(); }
    bool operator==(const Variant&) const = default;
};

// A picture pixel, counted from the top left.
struct PicturePoint {
    int32_t x, y;
};

// One point the frame plotted inside the window, with what the lanes worked out for it.
struct WrittenPoint {
    int32_t x, y;  // window coordinates
    int32_t triangle;
    uint32_t row;  // into FrameWrites::rows
    int32_t column;
    double u;
    Vec4 position;
    Vec4 blendedNormal;
    Vec4 normal;
    float d, s, p;  // the shader's, where it works them out
    Colour colour;  // unclamped
    // The colour's terms, 0 where the shader has none of them.
    Colour ambient, diffuse, specular;
};

struct WalkedRow {
    float y;  // the scan line
    bool reversed;
    RowEdges edges;
};

// Per pixel: what the frame leaves there.
inline constexpr int32_t kNoWrite = -1;
inline constexpr int32_t kOutlineWrite = -2;

struct FrameWrites {
    Lighting lighting;
    int32_t shader;
    std::vector<WrittenPoint> points;
    std::vector<WalkedRow> rows;
    MeshTriangle triangles[kTriangleCount];
    // Per pixel, in the picture's order (rows top first): the last write, a point's index,
    // an outline or none; and the point nearest to the eye, or none.
    std::vector<int32_t> last;
    std::vector<int32_t> nearest;
    RgbImage ours;  // the frame's own picture
};

// The frame as g_settings, g_camera and the mesh tables stand, walked once.
FrameWrites walkFrameWrites();

// What a variant gives one point, before it is stored: the quantities its history shows.
struct VariantPoint {
    Vec4 position;
    Vec4 normal;
    Vec4 L, V, R;
    float d, s, p;
    Colour colour;
};

VariantPoint shadeVariantPoint(const FrameWrites& frame, const WrittenPoint& point,
                               const Variant& variant);

// The picture a variant draws, and which of its pixels a write covers, in the picture's
// order. A background is a learner's own choice and is not compared, so only what is
// drawn takes the variant's bytes. The variant of no mistake is the frame's own picture.
struct VariantImage {
    RgbImage picture;
    std::vector<uint8_t> covered;
};

VariantImage variantImage(const FrameWrites& frame, const Variant& variant);

// The part of a variant that shades the points anew; the rest stores or places them.
Variant shadingOf(const Variant& variant);

// The colours of the points under a variant, as computed, in the order of
// FrameWrites::points: those of its shading part alone, which many variants share.
std::vector<Colour> shadedColours(const FrameWrites& frame, const Variant& variant);

// The variant's picture from its points' colours as shadedColours gives them.
VariantImage variantImage(const FrameWrites& frame, const Variant& variant,
                          const std::vector<Colour>& colours);

// The points' colours stored as the variant stores them.
std::vector<Rgb8> storedPoints(const std::vector<Colour>& colours, const Variant& variant);

// What a variant shows at one pixel of the picture (an index in its order), from its stored
// points: a pixel at a time, for a score that looks at some pixels only.
struct ShownPixel {
    bool covered;
    Rgb8 colour;
};

// Whether the variant moves pixels to other places, or keeps each where it was drawn.
bool movesPixels(const Variant& variant);

ShownPixel shownPixel(const FrameWrites& frame, const Variant& variant,
                      const std::vector<Rgb8>& stored, size_t i);

// The pixel of the unmoved picture that the variant shows at a pixel, which may lie outside.
PicturePoint placedFrom(const Variant& variant, PicturePoint at);

// A channel as the variant stores it; c as computed, unclamped.
uint8_t variantByte(float c, const Variant& variant);
