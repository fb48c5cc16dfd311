// What a comparison says: the counts, the diagnosis and the worst pixels with their
// histories, as text for people and as JSON for programs. The snapshot tool prints these
// and the page shows the very same text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare/picture_diagnosis.h"
#include "probe/pixel_history.h"

// The worst pixels a report shows unless told otherwise.
inline constexpr size_t kWorstPixels = 5;

// A pixel where ours and theirs differ most, with ours once the diagnosis is applied.
struct WorstPixel {
    PicturePoint at;
    Rgb8 ours, theirs, diagnosed;
    bool oursCovered, theirsCovered, diagnosedCovered;  // or each the background
    PixelHistory history;                               // ours
    std::string changed;  // what the first cause changes there, or empty
};

// The n pixels of the largest difference, the largest first, ties in picture order.
std::vector<WorstPixel> worstPixels(const FrameWrites& frame, const Diagnosis& diagnosis,
                                    const RgbImage& theirs, size_t n);

// One line for a live region: how many pixels differ, and what explains them.
std::string diagnosisHeadline(const Diagnosis& diagnosis);

std::string comparisonText(const Diagnosis& diagnosis, const std::vector<WorstPixel>& worst,
                           const std::string& theirsName);

// One object: "pixels", "diagnosis", "next_state" and "worst", each worst pixel with the
// probe's own JSON of it.
std::string comparisonJson(const Diagnosis& diagnosis, const std::vector<WorstPixel>& worst);

// The guide's place for an entry: "docs/how-it-works.md#mistake-gamma".
std::string mistakeGuide(Mistake m);

// A share as a percentage with two decimals, cut down and never rounded up: "99.94 %".
std::string percentText(double share);
