// How the options go together, as plain rules over options already read: each case a change
// from the load values and the first rule it breaks, or none.
#include "tools/snapshot_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Checks brokenRule() directly on option values, with no tool run and no files. Each case changes
// a fresh set of defaults and states the whole message expected back, so the wording is fixed
// along with the rule. Where a rule about one option is the subject, the case also sets whatever
// keeps the earlier rules content, or a different message would come back first.
struct RuleCase {
    const char* what;
    std::function<void(SnapshotOptions&)> change;
    std::string broken;  // the message, or empty where every rule holds
};

TEST(SnapshotRules, EachCombinationKeepsOrBreaksItsRule) {
    const RuleCase cases[] = {
        {"a picture", [](SnapshotOptions& o) { o.output = "a.png"; }, ""},
        {"nothing to do", [](SnapshotOptions&) {},
         "-o is required: the FILE to write the picture to, ending in .png"},
        {"a probe alone",
         [](SnapshotOptions& o) {
             // A probe is enough to do by itself, so no picture is required.
             o.probes = {{1, 2}};
         },
         ""},
        {"a comparison alone", [](SnapshotOptions& o) { o.compare = "theirs.ppm"; }, ""},
        {"test vectors alone", [](SnapshotOptions& o) { o.exportTests = 3; }, ""},
        {"points with no picture",
         [](SnapshotOptions& o) {
             // A comparison needs no -o, as shown above, but asking for points brings the need
             // back.
             o.compare = "theirs.ppm";
             o.points = "p.txt";
         },
         "-o is required: the FILE to write the picture to, ending in .png"},
        {"a map with no picture",
         [](SnapshotOptions& o) {
             o.map = 0;
             // The probe gives the tool something to do, so the map's own rule answers and not the
             // general one about -o. Map 0 counts as a map asked for.
             o.probes = {{1, 2}};
         },
         "--map: draws the -o picture as a map, so needs -o"},
        {"a range the wrong way round",
         [](SnapshotOptions& o) {
             o.output = "a.png";
             o.map = 0;
             // The message prints these as 2,1, without decimals.
             o.mapRange = std::array<double, 2>{2.0, 1.0};
         },
         "--map-range: takes lo,hi with lo below hi, not 2,1"},
        {"a drawing of two probes",
         [](SnapshotOptions& o) {
             o.probes = {{1, 2}, {3, 4}};
             o.probeSvg = "v.svg";
         },
         "--probe-svg: draws the vectors of one pixel, so needs one --probe, not 2"},
        {"a state and a setting",
         [](SnapshotOptions& o) {
             o.output = "a.png";
             o.state = "shader=2";
             // One flag stands for all the options the message lists, so it does not say which was
             // given.
             o.settingsGiven = true;
         },
         "--state: sets every setting itself, so not with --shader, --material, --ambient, "
         "--light-intensity, --light or --wireframe"},
        {"a state and keys",
         [](SnapshotOptions& o) {
             o.output = "a.png";
             o.state = "shader=2";
             // Inputs may go with a state: only the setting options clash with it.
             o.inputs = {{InputKind::kKey, 'a', 0, 0}};
         },
         ""},
        {"a comparison of the window",
         [](SnapshotOptions& o) {
             o.compare = "theirs.ppm";
             o.window = true;
         },
         "--compare: compares the mesh layer drawn without OpenGL, so not with --window"},
        {"worst pixels with no comparison",
         [](SnapshotOptions& o) {
             o.output = "a.png";
             o.compareWorst = 2;
         },
         "--compare-worst: goes with a --compare, so needs --compare"},
        {"a difference map over the picture",
         [](SnapshotOptions& o) {
             o.output = "a.png";
             o.compare = "theirs.ppm";
             // The same name as the output, which the map would otherwise overwrite.
             o.compareMap = "a.png";
         },
         "--compare-map: \"a.png\" is not a file other than the -o picture"},
        {"a format with no test vectors",
         [](SnapshotOptions& o) {
             o.output = "a.png";
             o.exportFormat = "csv";
         },
         "--format: the form of --export-tests, so needs --export-tests"},
        {"test vectors of the window",
         [](SnapshotOptions& o) {
             o.exportTests = 1;
             o.window = true;
         },
         "--export-tests: tells the mesh layer drawn without OpenGL, so not with --window"},
    };
    for (const RuleCase& c : cases) {
        // Made anew for each case, so no change carries over into the next.
        SnapshotOptions o = defaultSnapshotOptions();
        c.change(o);
        EXPECT_EQ(brokenRule(o), c.broken) << c.what;
    }
}

}  // namespace
