/*
 * Finds the pixels where another picture differs most from ours and tells, for each, what the
 * first diagnosed cause does there. worstPixels compares and ranks, fetches the histories of the
 * chosen pixels in one call, and joins both by their shared order. changedText then words the
 * effect of the first cause, shading the pixel's point again only where the cause alters a
 * position, a colour or a quantity. The histories are asked for without the frame, so the frame
 * must still match the scene they are taken from.
 */
#include <algorithm>
#include <span>

#include "compare/comparison_report.h"
#include "probe/colour_text.h"
#include "render/shader_quantities.h"
#include "scene/window_geometry.h"

namespace {

// The variant's own value of a shader quantity.
std::span<const float> variantValue(const VariantPoint& v, Quantity q) {
    // The span points into v, so v must outlive it. For a vector it covers x, y and z and leaves w
    // out, which relies on the three lying side by side in Vec4.
    switch (q) {
        case Quantity::kL:
            return {&v.L.x, 3};
        case Quantity::kV:
            return {&v.V.x, 3};
        case Quantity::kR:
            return {&v.R.x, 3};
        case Quantity::kN:
            return {&v.normal.x, 3};
        case Quantity::kS:
            return {&v.s, 1};
        case Quantity::kP:
            return {&v.p, 1};
        default:
            return {&v.d, 1};  // d, and Flat's mean
    }
}

// The first cause alone, as every line about it speaks of it alone.
Variant firstCause(const Diagnosis& d) {
    // Needs at least one cause; both callers test for an empty list first.
    const MistakeForm f = d.causes.front().found;
    return Variant().with(f.mistake, f.form);
}

// The picture with the first cause alone, where it changes only the bytes.
VariantImage firstCauseBytes(const FrameWrites& frame, const Diagnosis& d) {
    // The empty test must stay first, as front() needs an element. The empty image returned
    // otherwise has no pixels, and changedText indexes it only under this same kBytes condition.
    if (d.causes.empty() ||
        mistakeEntry(d.causes.front().found.mistake).changes != Changes::kBytes) {
        return {};
    }
    return variantImage(frame, firstCause(d));
}

// What the first cause changes at the pixel, in the numbers of its history.
std::string changedText(const FrameWrites& frame, const Diagnosis& d, const PixelHistory& h,
                        PicturePoint at, const VariantImage& firstBytes) {
    if (d.causes.empty()) {
        return "";
    }
    const MistakeForm f = d.causes.front().found;
    const MistakeEntry& e = mistakeEntry(f.mistake);
    const std::string who(e.code);
    const size_t i = static_cast<size_t>(at.y) * kWindowWidth + at.x;
    // Place and byte changes are handled before any point is looked up, because they can also
    // affect a pixel where an outline or the background shows.
    if (e.changes == Changes::kPlace) {
        // The source may lie outside the window, for example x = -1 at the left edge, and is
        // printed as it is.
        const PicturePoint from = placedFrom(firstCause(d), at);
        return who + " shows here what ours has at " + std::to_string(from.x) + "," +
               std::to_string(from.y);
    }
    if (e.changes == Changes::kBytes) {
        return who + " changes the stored bytes here: ours " + storedText(h.stored) + ", with it " +
               storedText(firstBytes.picture.pixels[i]);
    }
    const PixelWrite* last = lastPoint(h);
    // The history may hold a point that an outline later covered, so last is tested as well. A
    // negative value there is no index into points.
    if (!last || frame.last[i] < 0) {
        return who + " changes nothing drawn here: no point of ours stays at this pixel";
    }
    const Variant alone = firstCause(d);
    const WrittenPoint& point = frame.points[static_cast<size_t>(frame.last[i])];
    if (e.changes == Changes::kWrite) {
        // With a single point at the pixel, nearest and last are the same index and the first
        // wording applies.
        const int32_t nearer = frame.nearest[i];
        return nearer == frame.last[i]
                   ? who + " keeps the same write here, triangle " +
                         std::to_string(point.triangle) + "'s"
                   : who + " keeps the nearer write here, triangle " +
                         std::to_string(frame.points[static_cast<size_t>(nearer)].triangle) +
                         "'s, not triangle " + std::to_string(point.triangle) + "'s";
    }
    // Shaded with the first cause alone, not with the whole diagnosis, so the numbers match the
    // one code that the sentence names.
    const VariantPoint v = shadeVariantPoint(frame, point, alone);
    const PointShading& ours = last->point.shading;
    if (e.changes == Changes::kPosition) {
        return who + " changes P here: ours " + vectorText(ours.position) + ", with it " +
               vectorText(v.position);
    }
    if (e.changes == Changes::kColour) {
        return who + " changes the colour here: ours " + colourText(ours.colour) + ", with it " +
               colourText(v.colour);
    }
    // Read without a check, so an entry that gets this far must name a quantity.
    Quantity q = *e.quantity;
    // If this shader does not work out the quantity, the text falls back to its diffuse factor, or
    // to N where it has none.
    if (q != Quantity::kN && !computes(h.shader, q)) {
        q = shaderUse(h.shader).diffuseFactor.value_or(Quantity::kN);
    }
    return who + " changes " + quantityName(q).name + " here: ours " +
           valuesText(quantityValue(ours, q)) + ", with it " + valuesText(variantValue(v, q));
}

}  // namespace

std::vector<WorstPixel> worstPixels(const FrameWrites& frame, const Diagnosis& diagnosis,
                                    const RgbImage& theirs, size_t n) {
    const VariantImage ours = variantImage(frame, Variant());
    // This one applies the whole diagnosis together, to show what remains unexplained at each
    // pixel.
    const VariantImage diagnosed = variantImage(frame, diagnosis.applied);
    const Rgb8 background = diagnosis.theirBackground;
    std::vector<std::pair<int, uint32_t>> found;
    // theirs must have the window's size and the picture's order, since i also indexes our images.
    for (size_t i = 0; i < theirs.pixels.size(); ++i) {
        // Coverage of the other picture is judged by colour alone, so a drawn pixel in exactly the
        // background colour counts as not covered.
        const bool theirsCovered = theirs.pixels[i] != background;
        if (const int d = colourDifference(shownColour(ours, i, background), theirs.pixels[i]);
            (ours.covered[i] || theirsCovered) && d > kMatchTolerance) {
            // The negated difference makes an ascending sort put the worst first, with ties going
            // to the lower index. Differences of 40 at 7, 90 at 3 and 40 at 2 sort as 3, 2, 7.
            found.emplace_back(-d, static_cast<uint32_t>(i));
        }
    }
    const size_t kept = std::min(n, found.size());
    // Only the first kept entries are put in order; the rest are left unsorted and dropped by the
    // resize.
    std::partial_sort(found.begin(), found.begin() + static_cast<ptrdiff_t>(kept), found.end());
    found.resize(kept);
    std::vector<WindowPixel> pixels;
    for (const auto& [difference, i] : found) {
        // The index counts rows from the top, and flippedRow turns that into the window's own row.
        pixels.push_back({static_cast<int32_t>(i % kWindowWidth),
                          flippedRow(static_cast<int32_t>(i / kWindowWidth))});
    }
    std::vector<PixelHistory> histories = pixelHistories(pixels);
    // Drawn once before the loop, as it is a whole picture and serves each pixel listed.
    const VariantImage firstBytes = firstCauseBytes(frame, diagnosis);
    std::vector<WorstPixel> worst;
    for (size_t k = 0; k < found.size(); ++k) {
        const uint32_t i = found[k].second;
        const PicturePoint at = {static_cast<int32_t>(i % kWindowWidth),
                                 static_cast<int32_t>(i / kWindowWidth)};
        worst.push_back({at, ours.picture.pixels[i], theirs.pixels[i], diagnosed.picture.pixels[i],
                         ours.covered[i] != 0, theirs.pixels[i] != background,
                         diagnosed.covered[i] != 0, std::move(histories[k]), ""});
        // Filled in after the push, because the history has been moved into the new entry and
        // histories[k] must not be read again.
        worst.back().changed = changedText(frame, diagnosis, worst.back().history, at, firstBytes);
    }
    // Holds fewer than n entries, or none, when fewer pixels exceed the tolerance.
    return worst;
}
