// Where a learner's picture differs from ours, as a picture of the window's size: the page
// lays it over its canvas, and the snapshot tool writes it with a legend under it.
#pragma once

#include "compare/picture_diagnosis.h"

// Within 1: dark grey; larger differences through the maps' colour map over this range;
// covered in ours alone: magenta; in theirs alone: cyan; in neither: black.
inline constexpr int kLeastShownDifference = 2;
inline constexpr int kMostShownDifference = 64;
inline constexpr Rgb8 kMatchedGrey = {64, 64, 64};
inline constexpr Rgb8 kOnlyOursMagenta = {255, 0, 255};
inline constexpr Rgb8 kOnlyTheirsCyan = {0, 255, 255};
inline constexpr Rgb8 kNeitherBlack = {0, 0, 0};

// What the map's colours stand for, as its legend says it, on the tool's picture and the page.
inline constexpr const char* kComparisonMapTitle =
    "where their picture differs from ours: the largest difference of a channel";
struct MapKey {
    Rgb8 colour;
    const char* meaning;
};
inline constexpr MapKey kComparisonMapKeys[] = {{kMatchedGrey, "within 1"},
                                                {kOnlyOursMagenta, "ours alone"},
                                                {kOnlyTheirsCyan, "theirs alone"},
                                                {kNeitherBlack, "neither"}};

RgbImage comparisonMap(const FrameWrites& frame, const Diagnosis& diagnosis,
                       const RgbImage& theirs);

// The colour of a difference from 2 up; beyond 64, the colour of 64.
Rgb8 differenceColour(int difference);
