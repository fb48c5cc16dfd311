// The probe through the tool: histories against the points and the picture, JSON, shaders side by
// side, the vector drawing.
#include "tests/snapshot_tool_fixture.h"

namespace {

// Runs the snapshot tool with probe options and holds its answers against other evidence: the
// picture and points written by the same run, the output of single-shader runs, or angles worked
// out again from the JSON terms. Each test passes arguments to run(), checks the exit status, then
// parses standard output, one JSON object a line, or reads files back from dir_. Probes are given
// in picture coordinates, counted from the top left, while the points file is keyed by window
// coordinates, counted from the bottom left, so the two meet only through a flip of y.
TEST_F(SnapshotTool, ProbesAgreeWithThePointsAndThePicture) {
    // A grid over the pyramid and around it, the apex's neighbour (written three times)
    // and a corner of the picture, after a replayed key and a click.
    std::vector<std::string> args = {
        "--keys", "TAB F2",         "--click", "480,380", "-o",      "a.png",   "--points",
        "p.txt",  "--probe-format", "json",    "--probe", "511,399", "--probe", "0,0"};
    // x takes 20 values, 350 to 787, and y takes 22, 150 to 549. The count at the end of the test
    // depends on these bounds and steps, so change them together.
    for (int x = 350; x < 800; x += 23) {
        for (int y = 150; y < 560; y += 19) {
            args.insert(args.end(), {"--probe", std::to_string(x) + "," + std::to_string(y)});
        }
    }
    const ToolRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    png_image image;
    const std::vector<uint8_t> picture = readPng(dir_ / "a.png", image);
    // Three bytes a pixel, 2457600 in all. This has to stop the test on a mismatch, because the
    // index worked out for each probe below is not checked again.
    ASSERT_EQ(picture.size(), 1024u * 800u * 3u);
    const auto plotted = readPoints(readAll(dir_ / "p.txt"));
    std::istringstream lines(r.out);
    std::string line;
    int probes = 0, points = 0, outlines = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json probe = nlohmann::json::parse(line);
        const int px = probe["picture"][0], py = probe["picture"][1];
        const int x = probe["window"][0], y = probe["window"][1];
        EXPECT_EQ(x, px);
        // The picture is 800 rows high, so picture row 399 is window row 400 and row 0 is window
        // row 799.
        EXPECT_EQ(y, 799 - py);
        EXPECT_EQ(probe["shader"], "Phong");
        // With no inputs the tool probes Brass, as the next test shows, so Bronze also proves that
        // the replayed inputs took effect before the probe.
        EXPECT_EQ(probe["material"], "Bronze");
        const std::string where = std::to_string(px) + "," + std::to_string(py);
        // Rows run from the top, 1024 pixels each: pixel 511,399 starts at byte (399 * 1024 + 511)
        // * 3 = 1227261.
        const size_t at = (static_cast<size_t>(py) * 1024 + px) * 3;
        EXPECT_EQ(probe["stored"],
                  (std::vector<int>{picture[at], picture[at + 1], picture[at + 2]}))
            << where;
        // Ends on the last point write, since a later write to a pixel replaces the colour of an
        // earlier one. It points into probe, so it is good only within this pass of the outer
        // loop.
        const nlohmann::json* lastPoint = nullptr;
        int count = 0;
        for (const nlohmann::json& w : probe["writes"]) {
            if (w["kind"] == "point") {
                lastPoint = &w;
                ++count;
            }
            outlines += w["kind"] == "outline";
        }
        // Looked up by window coordinates, unlike the picture bytes above.
        const auto found = plotted.find({x, y});
        // The number of writes must match too, not just the final colour. Stopping here also
        // protects the lines below: once a point was seen, count is at least 1, so passing means
        // found is a real entry.
        ASSERT_EQ(count, found == plotted.end() ? 0 : found->second.count) << where;
        if (lastPoint != nullptr) {
            const nlohmann::json& c = (*lastPoint)["plotted"];
            // Compared exactly, with no tolerance: the JSON number is narrowed to float first, so
            // both sides have the same precision.
            EXPECT_EQ(c[0].get<float>(), found->second.r) << where;
            EXPECT_EQ(c[1].get<float>(), found->second.g) << where;
            EXPECT_EQ(c[2].get<float>(), found->second.b) << where;
            // Counts pixels that have a point, not point writes, so a pixel written three times
            // adds one.
            ++points;
        }
        ++probes;
    }
    // Two single probes and the grid make 442 objects. The two lower bounds after it keep the test
    // from passing on pixels that are nearly all background or that no outline crosses.
    EXPECT_EQ(probes, 2 + 20 * 22);
    EXPECT_GT(points, 150);
    EXPECT_GT(outlines, 0);
}

TEST_F(SnapshotTool, ProbeAloneWritesNoFileAndTellsTheFormulas) {
    const ToolRun r = run({"--probe", "569,339", "--probe", "0,0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    // With no -o and no other output file named, the probe must leave the test's directory as it
    // was.
    EXPECT_TRUE(entries().empty());
    // The highlight's centre, as the guide describes it, then a pixel nothing covers.
    for (const char* expected :
         {"Picture pixel (569, 339), window pixel (569, 460): the picture counts from the top "
          "left, the window from the bottom left\nPhong, Brass: ",
          "Stored (255, 255, 166) after 1 write:\nWrite 1, a point of triangle 0\nWhy: clipped, ",
          "  R = normalise(I + k N) = (", "  colour = diffuse + ambient + specular, per channel:",
          ", stored as 166\n\nPicture pixel (0, 0), window pixel (0, 799): ",
          "Stored (99, 148, 235), the background: nothing is drawn here\n"}) {
        // Each piece is searched for from the start of the output, so their order is not checked,
        // only that each is there word for word.
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n  in:\n" << r.out;
    }
}

// Every value the probe can meet, finite or not, gives JSON that a strict parser reads:
// null stands where a value is not finite.
TEST_F(SnapshotTool, ProbeJsonIsValidUnderExtremeSettings) {
    struct Case {
        std::vector<std::string> settings;
        int nulls;  // colour channels written as null at the highlight's centre
    };
    // The settings are finite floats themselves, 3.4028235e38 being the largest there is, so a
    // value that is not finite comes from arithmetic on them: 3e38 + 3e38, for one, is past the
    // limit. A count of 2 means that one colour channel still stays finite.
    const std::vector<Case> cases = {
        {{}, 0},
        {{"--ambient", "3e38", "--light-intensity", "3e38"}, 2},
        {{"--ambient", "-3e38", "--light-intensity", "-3e38"}, 2},
        {{"--ambient", "3e38", "--light-intensity", "-3e38"}, 2},
        {{"--ambient", "3.4028235e38", "--light-intensity", "3.4028235e38", "--shader", "Flat"}, 0},
        {{"--light", "257,260,115.91505", "--shader", "Light Direction Map", "--wireframe"}, 0},
        // A map's summary goes to standard error, out of the way of the objects.
        {{"--map", "d", "-o", "m.png"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.settings;
        args.insert(args.end(), {"--probe-format", "json", "--probe", "569,339", "--probe",
                                 "511,399", "--probe", "512,400", "--probe", "0,0"});
        const ToolRun r = run(args);
        const std::string what = ::testing::PrintToString(c.settings);
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        // Compares two truths, so the summary must be there for the map and must be absent for
        // every other case. The size is tested first because the first case has no settings to
        // index.
        EXPECT_EQ(r.err.rfind("d: ", 0) == 0, c.settings.size() > 0 && c.settings[0] == "--map")
            << what << ": " << r.err;
        std::istringstream lines(r.out);
        std::string line;
        int objects = 0;
        while (std::getline(lines, line)) {
            // nlohmann's parser rejects inf, nan and every other extension.
            const nlohmann::json probe = nlohmann::json::parse(line, nullptr, false);
            // The false given to parse turns its exceptions off. A bad line then comes back as a
            // discarded value, and the failure can show the settings and the line that caused it.
            ASSERT_FALSE(probe.is_discarded()) << what << ": " << line;
            ASSERT_TRUE(probe["verdict"].is_string()) << what;
            for (const nlohmann::json& w : probe["writes"]) {
                ASSERT_TRUE(w["notes"].is_array()) << what;
                for (const nlohmann::json& n : w["notes"]) {
                    EXPECT_TRUE(n["code"].is_string() && n["text"].is_string()) << what;
                }
            }
            // Relies on the objects coming out in the order the probes were given, 569,339 being
            // the first. Its first write is the one whose channels are counted.
            if (objects == 0) {  // the highlight's centre
                int nulls = 0;
                for (const nlohmann::json& v : probe["writes"][0]["colour"]) {
                    nulls += v.is_null();
                }
                EXPECT_EQ(nulls, c.nulls) << what << ": " << line;
            }
            ++objects;
        }
        // A background pixel still gets its object, so four probes give four lines even where
        // there is no write to check.
        EXPECT_EQ(objects, 4) << what;
    }
}

// --probe-shaders all prints, for each pixel, a table and then the six histories that six
// single-shader probes print, in the order given, and the same objects in JSON.
TEST_F(SnapshotTool, ProbeShadersAllEqualsSixSingleShaderProbes) {
    // The loops below pick the pixels out by position, as probes[4 + 2 * p]: indices 4, 6 and 8.
    // An option added before the first --probe would shift them.
    const std::vector<std::string> probes = {"--keys",  "TAB",     "--wireframe",
                                             "--probe", "569,339", "--probe",
                                             "453,427", "--probe", "0,0"};
    std::vector<std::string> args = probes;
    args.insert(args.end(), {"--probe-shaders", "all"});
    const ToolRun all = run(args);
    ASSERT_EQ(all.status, 0) << all.err;
    args.insert(args.end(), {"--probe-format", "json"});
    const ToolRun allJson = run(args);
    ASSERT_EQ(allJson.status, 0) << allJson.err;
    // Each pixel's histories, text and JSON, shader by shader.
    std::vector<std::vector<std::string>> texts(3), objects(3);
    // Each pass runs the tool afresh for one shader and one pixel, in both forms: 36 runs in all.
    for (int s = 0; s < 6; ++s) {
        for (int p = 0; p < 3; ++p) {
            std::vector<std::string> one = {
                "--keys",          "TAB",     "--wireframe",    "--shader",
                std::to_string(s), "--probe", probes[4 + 2 * p]};
            const ToolRun text = run(one);
            ASSERT_EQ(text.status, 0) << text.err;
            texts[p].push_back(text.out);
            one.insert(one.end(), {"--probe-format", "json"});
            const ToolRun json = run(one);
            ASSERT_EQ(json.status, 0) << json.err;
            objects[p].push_back(json.out);
        }
    }
    std::string expectedJson, expectedText;
    // Pixel outside, shader inside, the order in which the combined run must print. Each stored
    // output keeps its own line ending, so plain joining gives the 18 lines exactly.
    for (int p = 0; p < 3; ++p) {
        for (int s = 0; s < 6; ++s) {
            expectedJson += objects[p][s];
        }
    }
    EXPECT_EQ(allJson.out, expectedJson);
    // The text: each pixel's table, then its six histories, blank lines between.
    size_t at = 0;
    // The variable at is a cursor through the whole text. Every piece recognised moves it on, so
    // anything extra, missing or out of order makes a later comparison fail.
    for (int p = 0; p < 3; ++p) {
        const size_t table = all.out.find("\n\n", at);
        ASSERT_NE(table, std::string::npos);
        const std::string heading = all.out.substr(at, table - at);
        const std::string& xy = probes[4 + 2 * p];
        // Only x goes into the prefix, because the option writes 569,339 where the heading writes
        // (569, 339) with a space.
        const std::string pixel =
            std::string("Picture pixel (").append(xy.substr(0, xy.find(','))).append(", ");
        EXPECT_EQ(heading.rfind(pixel, 0), 0u) << heading;
        EXPECT_NE(heading.find(" under 6 shaders"), std::string::npos) << heading;
        at = table + 2;
        for (int s = 0; s < 6; ++s) {
            // A row per shader, naming its stored bytes, in the order given.
            const nlohmann::json probe = nlohmann::json::parse(objects[p][s]);
            char stored[24];
            // snprintf takes variable arguments and cannot convert a JSON value by itself, so each
            // one is made an int first.
            std::snprintf(stored, sizeof stored, "(%d, %d, %d)", int{probe["stored"][0]},
                          int{probe["stored"][1]}, int{probe["stored"][2]});
            std::istringstream rows(heading);
            std::string row;
            // Two lines stand above the rows, so shader 0 is on the third line and shader 5 on the
            // eighth.
            for (int skip = 0; skip < 2 + s; ++skip) {
                std::getline(rows, row);
            }
            std::getline(rows, row);
            EXPECT_EQ(row.rfind(std::string("  ").append(kShaderNames[s]), 0), 0u) << row;
            EXPECT_NE(row.find(stored), std::string::npos) << row << " against " << stored;
            // A row must name the note codes of the last write. A pixel with no writes gives an
            // empty array instead, since back() must not be called on an empty one.
            for (const nlohmann::json& w : probe["writes"].empty()
                                               ? nlohmann::json::array()
                                               : probe["writes"].back()["notes"]) {
                EXPECT_NE(row.find(w["code"].get<std::string>()), std::string::npos) << row;
            }
            const std::string& history = texts[p][s];
            ASSERT_EQ(all.out.compare(at, history.size(), history), 0)
                << kShaderNames[s] << " at " << probes[4 + 2 * p] << ":\n"
                << all.out.substr(at, history.size());
            at += history.size();
            // The separator comes between histories, not after the last; the gap before the next
            // pixel's table is checked after this loop.
            if (s < 5) {
                ASSERT_EQ(all.out.compare(at, 1, "\n"), 0);
                ++at;
            }
        }
        if (p < 2) {
            ASSERT_EQ(all.out.compare(at, 1, "\n"), 0);
            ++at;
        }
    }
    // Nothing may follow the last history, not even a blank line.
    EXPECT_EQ(at, all.out.size());
    // Names and numbers in any order; a repeat is shown twice.
    const ToolRun some = run(
        {"--probe", "569,339", "--probe-shaders", "phong,0,GOURAUD,0", "--probe-format", "json"});
    ASSERT_EQ(some.status, 0) << some.err;
    std::istringstream lines(some.out);
    std::string line;
    std::vector<std::string> shaders;
    while (std::getline(lines, line)) {
        shaders.push_back(nlohmann::json::parse(line)["shader"]);
    }
    // Names match in either case but are printed in their usual spelling, and 0 selects Plain.
    EXPECT_EQ(shaders, (std::vector<std::string>{"Phong", "Plain", "Gouraud", "Plain"}));
}

// The diagram's arrows: the angle between N and L is acos(d), V's label gives acos(s).
TEST_F(SnapshotTool, ProbeSvgDrawsTheVectorsAtTheirTrueAngles) {
    struct Case {
        std::vector<std::string> settings;
        const char* pixel;
        std::vector<std::string> vectors;
    };
    const std::vector<Case> cases = {
        {{}, "569,339", {"N", "L", "R", "V"}},
        {{"--shader", "Phong", "--light", "320,-170,-320"}, "564,538", {"N", "L", "R", "V"}},
        {{"--shader", "Gouraud"}, "600,328", {"N", "L"}},
        {{"--shader", "Light Direction Map", "--light", "350,350,100"}, "512,399", {"N", "L"}},
        {{"--shader", "Phong"}, "431,174", {"N", "L", "R", "V"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.settings;
        args.insert(args.end(), {"--probe", c.pixel, "--probe-format", "json"});
        const ToolRun probe = run(args);
        ASSERT_EQ(probe.status, 0) << probe.err;
        const nlohmann::json h = nlohmann::json::parse(probe.out);
        // The last write to the pixel is the one the angles are checked against. This is a
        // reference into h, which must outlive it.
        const nlohmann::json& w = h["writes"].back();
        args.insert(args.end(), {"--probe-svg", "v.svg"});
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Asking for the drawing must not change what the probe prints.
        EXPECT_EQ(r.out, probe.out);
        const std::string svg = readAll(dir_ / "v.svg");
        // Each arrow from the point: its direction on the page.
        std::map<std::string, std::array<double, 2>> direction;
        for (const std::string& v : c.vectors) {
            const std::string tag = "<line data-vector=\"" + v + "\" ";
            const size_t at = svg.find(tag);
            ASSERT_NE(at, std::string::npos) << v << " in\n" << svg;
            double x1, y1, x2, y2;
            ASSERT_EQ(
                std::sscanf(svg.c_str() + at + tag.size(),
                            "x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\"", &x1, &y1, &x2, &y2),
                4)
                << svg.substr(at, 120);
            // SVG's y grows downwards, so y is subtracted the other way round to make up positive.
            direction[v] = {x2 - x1, y1 - y2};
        }
        // The dot product over both lengths, through acos: (1, 0) and (0, 1) give 90 degrees.
        // Arrow lengths cancel out, and the result does not tell which side an arrow lies on. A
        // name not read above would be added as (0, 0) and give NaN, which fails the checks.
        const auto angle = [&](const std::string& a, const std::string& b) {
            const auto& p = direction[a];
            const auto& q = direction[b];
            return std::acos((p[0] * q[0] + p[1] * q[1]) /
                             (std::hypot(p[0], p[1]) * std::hypot(q[0], q[1]))) *
                   180.0 / M_PI;
        };
        const nlohmann::json& terms = w["terms"];
        const std::vector<float> N = w["normal"], L = terms["L"];
        // Where the terms carry no d, it is worked out from the two vectors instead, which gives
        // the cosine only if both have length 1.
        const double d = terms.contains("d") ? terms["d"].get<double>()
                                             : double{N[0] * L[0] + N[1] * L[1] + N[2] * L[2]};
        EXPECT_NEAR(angle("N", "L"), std::acos(d) * 180.0 / M_PI, 0.01) << c.pixel;
        char degrees[32];
        std::snprintf(degrees, sizeof degrees, "%.1f°", std::acos(d) * 180.0 / M_PI);
        EXPECT_NE(svg.find(degrees), std::string::npos) << degrees << " in\n" << svg;
        // V's arrow has to be present, but its angle is checked only through the label, while R's
        // is measured on the page as well.
        if (terms.contains("s")) {
            const std::vector<float> R = terms["R"];
            const double nr = std::acos(double{N[0] * R[0] + N[1] * R[1] + N[2] * R[2]});
            EXPECT_NEAR(angle("N", "R"), nr * 180.0 / M_PI, 0.01) << c.pixel;
            std::snprintf(degrees, sizeof degrees, "%.1f° from R",
                          std::acos(terms["s"].get<double>()) * 180.0 / M_PI);
            EXPECT_NE(svg.find(degrees), std::string::npos) << degrees << " in\n" << svg;
        }
    }
    // A shader with no vectors gets a drawing that says so; the diagram is of one pixel.
    const ToolRun plain = run({"--shader", "Plain", "--probe", "569,339", "--probe-svg", "p.svg"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(readAll(dir_ / "p.svg").find("No vectors"), std::string::npos);
    const ToolRun two = run({"--probe", "1,1", "--probe", "2,2", "--probe-svg", "t.svg"});
    // Status 2 is a refusal of the options themselves, made before any drawing is written.
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("--probe-svg: draws the vectors of one pixel"), std::string::npos)
        << two.err;
    EXPECT_FALSE(fs::exists(dir_ / "t.svg"));
}

}  // namespace
