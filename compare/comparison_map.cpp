/*
 * Paints each pixel by who covers it and, where both do, by how far the colours differ; ours is
 * rebuilt from the frame's writes and shares one index with theirs, so the two must have the same
 * size.
 */
#include "compare/comparison_map.h"

#include <algorithm>
#include <cmath>

#include "probe/colour_map.h"  // generated from matplotlib's table at build time

// The range is spread over the whole table: 33 gives 31 / 62 = 0.5, the middle, and 200 is clamped
// to 64, the last entry.
Rgb8 differenceColour(int difference) {
    const double f = (std::clamp(difference, kLeastShownDifference, kMostShownDifference) -
                      kLeastShownDifference) /
                     static_cast<double>(kMostShownDifference - kLeastShownDifference);
    const uint8_t(&c)[3] = kColourMap[std::lround(f * (kColourMapSize - 1))];
    return {c[0], c[1], c[2]};
}

RgbImage comparisonMap(const FrameWrites& frame, const Diagnosis& diagnosis,
                       const RgbImage& theirs) {
    const VariantImage ours = variantImage(frame, Variant());
    RgbImage map = makeImage(theirs.width, theirs.height, kNeitherBlack);
    for (size_t i = 0; i < map.pixels.size(); ++i) {
        const bool mine = ours.covered[i];
        // Coverage is told by colour alone, so a point drawn in exactly the background colour
        // counts as uncovered.
        const bool their = theirs.pixels[i] != diagnosis.theirBackground;
        if (mine && their) {
            const int d = colourDifference(ours.picture.pixels[i], theirs.pixels[i]);
            map.pixels[i] = d <= kMatchTolerance ? kMatchedGrey : differenceColour(d);
        } else if (mine || their) {
            map.pixels[i] = mine ? kOnlyOursMagenta : kOnlyTheirsCyan;
        }
    }
    return map;
}
