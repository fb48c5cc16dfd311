/*
 * Checks a filled SnapshotOptions for combinations that cannot go together and words the first one
 * found as a message. brokenRule runs its tests from top to bottom and returns at the first
 * failure, so their order decides which message appears when several rules are broken. Outputs
 * that would replace one another, or the picture being compared, are left to clashingTargets. In
 * both functions an empty string means no fault.
 */
#include "tools/snapshot_rules.h"

#include <string>

#include "overlay/number_text.h"
#include "tools/output/same_file.h"

namespace {

std::string listed(const std::array<double, 2>& range) {
    return numberText(range[0]) + "," + numberText(range[1]);
}

// The outputs that name files, with the words that name each in a message.
struct NamedTarget {
    // Borrowed from the options being checked, so a target must not outlive them.
    const std::string* name;
    const char* what;
};

// The first of the later outputs that names a file another would replace.
std::string clashingTargets(const SnapshotOptions& o) {
    const NamedTarget targets[] = {{&o.output, "the -o picture"},
                                   {&o.points, "the --points file"},
                                   {&o.probeSvg, "the --probe-svg drawing"},
                                   {&o.compareMap, "the --compare-map picture"}};
    // Runs parallel to targets: the same index picks the flag for a message, so a new output needs
    // its entry at the same place in both.
    const char* const options[] = {"-o", "--points", "--probe-svg", "--compare-map"};
    // Their picture is read, never written: not through a link, another name or a
    // descriptor of the tool's own either.
    for (size_t i = 0; i < std::size(targets) && !o.compare.empty(); ++i) {
        if (!targets[i].name->empty() && sameFile(*targets[i].name, o.compare)) {
            return std::string(options[i]) + ": \"" + *targets[i].name +
                   "\" is the --compare picture, which is read and never written";
        }
    }
    // Tries each pair once and blames the later option: if -o and --compare-map clash, later is 3
    // and earlier 0, so the message opens with --compare-map and ends with the -o picture. An
    // output left empty clashes with nothing.
    for (size_t later = 1; later < std::size(targets); ++later) {
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const std::string &a = *targets[later].name, &b = *targets[earlier].name;
            if (!a.empty() && !b.empty() && targetsClash(a, b)) {
                return std::string(options[later]) + ": \"" + a + "\" is not a file other than " +
                       targets[earlier].what;
            }
        }
    }
    return "";
}

}  // namespace

std::string brokenRule(const SnapshotOptions& o) {
    // Only probing, comparing and exporting need no picture; the points file goes with one.
    if (o.output.empty() &&
        (!o.points.empty() || (o.probes.empty() && o.compare.empty() && !o.exportTests))) {
        return "-o is required: the FILE to write the picture to, ending in .png";
    }
    // Without -o, this is reached only when --probe, --compare or --export-tests got past the rule
    // above; --map alone has already failed there.
    if (o.map && o.output.empty()) {
        return "--map: draws the -o picture as a map, so needs -o";
    }
    if (o.map && o.window) {
        return "--map: maps the mesh layer drawn without OpenGL, so not with --window";
    }
    if (o.mapRange && !o.map) {
        return "--map-range: sets the range of a --map, so needs --map";
    }
    // The negated less-than refuses equal ends such as 2,2 and also a NaN, for which less-than is
    // false.
    if (o.mapRange && !((*o.mapRange)[0] < (*o.mapRange)[1])) {
        return "--map-range: takes lo,hi with lo below hi, not " + listed(*o.mapRange);
    }
    if (!o.probeShaders.empty() && o.probes.empty()) {
        return "--probe-shaders: compares the shaders at the --probe pixels, so needs --probe";
    }
    if (!o.probeSvg.empty() && o.probes.size() != 1) {
        return "--probe-svg: draws the vectors of one pixel, so needs one --probe, not " +
               std::to_string(o.probes.size());
    }
    if (const std::string clash = clashingTargets(o); !clash.empty()) {
        return clash;
    }
    // The mesh layer is what a history, a comparison and a test vector tell.
    if (o.window && !o.probes.empty()) {
        return "--probe: tells the mesh layer drawn without OpenGL, so not with --window";
    }
    if (o.window && !o.compare.empty()) {
        return "--compare: compares the mesh layer drawn without OpenGL, so not with --window";
    }
    if (o.window && o.exportTests) {
        return "--export-tests: tells the mesh layer drawn without OpenGL, so not with --window";
    }
    if (!o.state.empty() && o.settingsGiven) {
        return "--state: sets every setting itself, so not with --shader, --material, --ambient, "
               "--light-intensity, --light or --wireframe";
    }
    // A --compare-worst of 0 would still count as given, since has_value asks whether a number is
    // set, not which.
    for (const auto& [given, option] : {std::pair{!o.compareFormat.empty(), "--compare-format"},
                                        std::pair{o.compareWorst.has_value(), "--compare-worst"},
                                        std::pair{!o.compareMap.empty(), "--compare-map"}}) {
        if (given && o.compare.empty()) {
            return std::string(option) + ": goes with a --compare, so needs --compare";
        }
    }
    // Even an explicit json is refused without --export-tests, as only the empty string means not
    // given.
    if (!o.exportFormat.empty() && !o.exportTests) {
        return "--format: the form of --export-tests, so needs --export-tests";
    }
    return "";
}
