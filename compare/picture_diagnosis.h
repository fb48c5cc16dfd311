// A learner's picture against ours: how many pixels differ, and which known mistakes, when
// planted in our frame, explain the difference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/mistakes.h"
#include "compare/variant_frame.h"
#include "render/raster_image.h"

// Within this much per channel, a pixel matches.
inline constexpr int kMatchTolerance = 1;

// So few pixels off that no cause need explain them: at most this share of those covered
// in either, as a right renderer computing in double leaves a few.
inline constexpr double kMatchShare = 0.0001;

// Entries whose share of the domain matched is this close to a cause's tie with it.
inline constexpr double kTieShare = 0.0005;

struct PixelCounts {
    int64_t ours, theirs;  // covered, each in its own picture
    int64_t both, onlyOurs, onlyTheirs;
    int64_t domain;     // covered in either
    int64_t differing;  // in the domain, by more than 1 in some channel
    int64_t offByOne;   // by exactly 1 at most, and 1 in some channel
    int worst;          // the largest difference of a channel
    PicturePoint worstAt;
};

// One form of one entry.
struct MistakeForm {
    Mistake mistake;
    int form;

    bool operator==(const MistakeForm&) const = default;
};

// How a cause was found: by its variant's score, by a pair's where neither alone explains
// anything, or by a rule over the few pixels it can change, where no score gains enough.
enum class FoundBy { kScore, kPair, kByteRule, kEdgeRule };

struct Cause {
    MistakeForm found;
    double explains;  // the share of the domain matched once it is applied, 0 to 1
    FoundBy by;
};

// What the differences of -1 and +1, on pixels that match within 1, say of how their
// bytes are rounded: as ours, truncated (theirs equal ours truncated), rounded up
// (one-sided +1), or both ways, as a GPU's may be, which cannot be told.
enum class ByteVerdict { kSame, kTruncated, kRoundedUp, kTwoSided, kNothingToTell };

struct ByteRule {
    ByteVerdict verdict;
    int64_t channels;   // compared
    int64_t below;      // theirs one below ours
    int64_t above;      // one above
    int64_t truncated;  // equal to ours truncated
    bool withCauses;    // counted on ours with the scored causes applied
};

// On the pixels that two triangles write, where keeping the nearer write rather than the
// later changes the colour: how many of theirs keep which.
struct EdgeRule {
    int64_t pixels;
    int64_t nearer;
    int64_t later;
};

// Their colour as a sum of our terms, each scaled: 1, 1, 1 where their constants are ours.
struct TermFit {
    bool fitted;
    int64_t pixels;
    std::vector<ColourTermKind> terms;  // the shader's
    std::vector<double> scales;         // one a term
    // The root mean square of their channels less the sum, in bytes, with every scale 1
    // and with the scales fitted.
    double rmsOurs, rmsFitted;
};

// Whether their terms are ours: with every scale 1 their channels are within a byte of the
// sum on average, as the rounding to bytes alone leaves them.
bool termsAreOurs(const TermFit& fit);

// A canned state in which tied entries tell apart.
struct NextState {
    std::string query;
    std::string command;
    std::vector<MistakeForm> tied;  // the best and its ties
    int64_t pixels;                 // the fewest pixels in which two of them differ there
};

struct Diagnosis {
    int32_t shader;  // ours, as compared
    std::string material;
    Lighting lighting;
    Rgb8 theirBackground;
    bool theirBackgroundAgreed;  // their four corners agree; else ours is taken
    PixelCounts counts;
    double matchedBefore;  // the share matched with no cause
    std::vector<Cause> causes;
    std::vector<MistakeForm> ties;    // within 0.05 % of a cause's score
    std::vector<Mistake> untestable;  // change no pixel here
    ByteRule bytes;
    EdgeRule edges;
    TermFit fit;
    std::optional<NextState> next;  // where there are ties
    Variant applied;                // every cause
};

// Whether the pictures match: no pixel, or no more than kMatchShare of the domain, off by
// more than kMatchTolerance.
bool picturesMatch(const PixelCounts& counts);

// Their picture against our frame as g_settings stands; theirs is the window's size. The
// command to compare again names their picture as theirsName.
Diagnosis diagnose(const FrameWrites& frame, const RgbImage& theirs, const std::string& theirsName);

// What a variant's picture shows at pixel i, as compared with theirs: their background
// where it draws nothing, as backgrounds are compared as one.
Rgb8 shownColour(const VariantImage& v, size_t i, Rgb8 theirBackground);

// The largest difference of a channel between two colours.
int colourDifference(Rgb8 a, Rgb8 b);
