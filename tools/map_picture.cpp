/*
 * Turns quantity maps and comparison maps into pictures that carry their own legend. Each public
 * function fills a Legend with a title, colours, end values and keys, and hands it to withLegend,
 * which does the drawing. mapPicture gets its Legend from legendOf, which tells vector, constant
 * and ranged maps apart, and then adds text entries that describe the same range.
 */
#include "tools/map_picture.h"

#include "compare/comparison_map.h"
#include "probe/colour_map.h"  // generated from matplotlib's table at build time
#include "tools/map_legend.h"

namespace {

Legend legendOf(const QuantityMap& map) {
    const std::vector<std::pair<Rgb8, std::string>> none = {{kNoValueGrey, "no point is drawn"}};
    if (map.vector) {
        // The values follow the order of Legend's fields. The empty bar is what makes withLegend
        // print the words instead.
        Legend legend = {map.name + ", " + map.about,
                         {},
                         "",
                         "",
                         "",
                         none,
                         "each of x, y, z from -1 to 1 as its channel from 0 to 255"};
        legend.keys.push_back({kNoNumberBlack, "no length, so no direction"});
        return legend;
    }
    Legend legend = {map.name + ", " + map.about +
                         (map.ownRange ? ", over the frame's own range" : ", over --map-range"),
                     {},
                     map.low,
                     map.high,
                     "",
                     none,
                     ""};
    legend.keys.push_back({kNoNumberBlack, "not a number"});
    for (int i = 0; i < kColourMapSize; ++i) {
        legend.bar.push_back({kColourMap[i][0], kColourMap[i][1], kColourMap[i][2]});
    }
    if (map.constant) {
        // Drawn in the colour map's middle, which says nothing of a middle value.
        const Rgb8 middle = legend.bar[legend.bar.size() / 2];
        // The colour is copied out first because assign may not take a reference into the vector
        // it overwrites. With one colour left, withLegend paints the whole bar in it.
        legend.bar.assign(1, middle);
        // With the ends blank and middle set, the value stands alone under the bar and the title
        // moves down to the keys' row.
        legend.low = legend.high = "";
        legend.middle = "constant: every point's value is " + map.low;
    }
    return legend;
}

}  // namespace

bool mapPicture(const QuantityMap& map, RgbImage& picture,
                std::vector<std::array<std::string, 2>>& texts, std::string& error) {
    if (!withLegend(map.picture, legendOf(map), picture, error)) {
        return false;
    }
    // Added only once the picture is made, after whatever texts already holds; a failure leaves
    // texts as it was. A map from 0 to 1 gets the range "0 to 1".
    texts.push_back({"Quantity", map.name});
    texts.push_back({"Range", map.vector     ? "-1 to 1"
                              : map.constant ? "constant " + map.low
                                             : map.low + " to " + map.high});
    return true;
}

bool comparisonMapPicture(const RgbImage& map, RgbImage& picture, std::string& error) {
    Legend legend = {
        "where their picture differs from ours: the largest difference of a "
        "channel",
        {},
        std::to_string(kLeastShownDifference),
        std::to_string(kMostShownDifference) + " or more",
        "",
        {{kMatchedGrey, "within 1"},
         {kOnlyOursMagenta, "ours alone"},
         {kOnlyTheirsCyan, "theirs alone"},
         {kNeitherBlack, "neither"}},
        ""};
    // One colour for each whole difference, both ends included, so that the bar's last colour is
    // the one labelled "or more".
    for (int d = kLeastShownDifference; d <= kMostShownDifference; ++d) {
        legend.bar.push_back(differenceColour(d));
    }
    return withLegend(map, legend, picture, error);
}
