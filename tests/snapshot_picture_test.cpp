// The picture: the window drawn through OpenGL, the replayed inputs, and what the file says of
// itself.
#include "tests/snapshot_tool_fixture.h"

namespace {

TEST_F(SnapshotTool, WindowWithoutAUsableDisplaySaysWhyAndLeavesNoFile) {
    const struct {
        Launch launch;
        std::string message;  // must appear in the one-line error
    } cases[] = {
        {{{}, ""}, "prismadel-snapshot: --window draws on an X display: DISPLAY is not set\n"},
        {{{}, ":59535"},
         "prismadel-snapshot: --window draws on an X display: \":59535\" cannot be used: failed "
         "to open display ':59535'\n"},
        // The server answers, but the toolkit finds no OpenGL there.
        {{{PRISMADEL_WITH_XVFB, "-extension", "GLX", "--"}, std::nullopt},
         "\" cannot be used: OpenGL GLX extension not supported by display ':"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run({"--window", "-o", "a.png"}, c.launch);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err << ": not one line";
        EXPECT_TRUE(entries().empty()) << c.message;
    }
}

// Inputs replayed through the window's handlers give the very frame that the settings they
// lead to give as flags: the same picture and the same points, bit for bit.
TEST_F(SnapshotTool, ReplayedInputsEqualTheSettingsTheyLeadTo) {
    const struct {
        std::vector<std::string> inputs;
        std::vector<std::string> settings;
    } cases[] = {
        {{"--keys", "SPACE"}, {"--shader", "4"}},
        {{"--keys", "space SPACE Space"}, {"--shader", "0"}},
        {{"--keys", "TAB TAB"}, {"--material", "3"}},
        {{"--keys", "TAB TAB TAB TAB TAB TAB TAB TAB TAB"}, {}},  // all the way round
        {{"--keys", "F2"}, {"--wireframe"}},
        {{"--keys", "f2 F2"}, {}},
        {{"--keys", "z Z z"}, {"--ambient", "0"}},
        {{"--keys", "a A a a a a a a a"}, {"--ambient", "1"}},  // past 1 by a little, then 1
        {{"--keys", "o O o"}, {"--light-intensity", "1"}},
        {{"--keys", "w W w s"}, {"--light", "500,300,1490"}},
        {{"--click", "512,400"}, {"--light", "200,200,1500"}},
        {{"--click", "0,0", "--click", "1023,799"}, {"--light", "711,-199,1500"}},
        // Keys without a binding do nothing, whichever handler they reach.
        {{"--keys", "F1 F3 F12 UP DOWN LEFT RIGHT HOME END PAGEUP PAGEDOWN INSERT DELETE q 1 ~"},
         {}},
        // Interleaved in command-line order, after every settings flag.
        {{"--keys", "SPACE TAB", "--click", "0,0", "--keys", "s F2", "--shader", "5"},
         {"--shader", "0", "--material", "2", "--light", "-312,600,1505", "--wireframe"}},
        {{"--light", "1,2,3", "--keys", "w", "--click", "100,100"}, {"--light", "-212,500,-2"}},
    };
    for (const auto& c : cases) {
        const std::string joined = quoted(c.inputs);
        std::vector<std::string> replayed = c.inputs, flagged = c.settings;
        replayed.insert(replayed.end(), {"-o", "r.png", "--points", "r.txt"});
        flagged.insert(flagged.end(), {"-o", "f.png", "--points", "f.txt"});
        const ToolRun r = run(replayed), f = run(flagged);
        ASSERT_EQ(r.status, 0) << joined << ": " << r.err;
        ASSERT_EQ(f.status, 0) << joined << ": " << f.err;
        EXPECT_TRUE(r.err.empty()) << joined << ": " << r.err;
        EXPECT_TRUE(readAll(dir_ / "r.txt") == readAll(dir_ / "f.txt")) << joined;
        EXPECT_TRUE(readAll(dir_ / "r.png") == readAll(dir_ / "f.png")) << joined;
    }
    // The cases are not all one picture.
    const ToolRun a = run({"-o", "a.png"}), b = run({"--keys", "SPACE", "-o", "b.png"});
    ASSERT_EQ(a.status + b.status, 0);
    EXPECT_NE(readAll(dir_ / "a.png"), readAll(dir_ / "b.png"));
}

TEST_F(SnapshotTool, EscEndsTheReplayAndSaysSo) {
    const ToolRun r = run({"--keys", "TAB ESC TAB", "--click", "0,0", "-o", "r.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "prismadel-snapshot: ESC closes the window, so the replay ends there; 2 later "
              "input(s) ignored\n");
    const ToolRun f = run({"--material", "2", "-o", "f.png"});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_TRUE(readAll(dir_ / "r.png") == readAll(dir_ / "f.png"));
}

TEST_F(SnapshotTool, ThePictureSaysHowToDrawItAgain) {
    const ToolRun r = run({"--keys", "SPACE TAB F2 o", "--click", "100,200", "--probe", "5,6",
                           "--probe", "7,8", "-o", "a.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = readAll(dir_ / "a.png");
    const std::map<std::string, std::string> texts = pngTexts(png);
    const std::string command =
        "build/release/prismadel-snapshot --shader 'Normal Map' --material Bronze --ambient 0.2 "
        "--light-intensity 0.8 --light -212,400,1500 --wireframe -o "
        "build/prismadel-normal-map-bronze.png --probe 5,6";
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Comment", command},
                                                         {"Software", "Prismadel"}}));
    // Run as it says, but for the program's path and the picture's name: the same pixels,
    // the same first probe, and the same words in its own picture.
    std::vector<std::string> words = shellWords(texts.at("Comment"));
    ASSERT_EQ(words.front(), "build/release/prismadel-snapshot");
    words.erase(words.begin());
    const auto o = std::find(words.begin(), words.end(), "-o");
    ASSERT_NE(o, words.end());
    *(o + 1) = "b.png";
    const ToolRun again = run(words);
    ASSERT_EQ(again.status, 0) << again.err;
    png_image a, b;
    EXPECT_EQ(readPng(dir_ / "a.png", a), readPng(dir_ / "b.png", b));
    EXPECT_EQ(again.out, r.out.substr(0, again.out.size()));
    EXPECT_EQ(pngTexts(readAll(dir_ / "b.png")), texts);
}

// A map reads alone: under the window's rows, a band with the colour map from its low end
// to its high, and text chunks that name the quantity and the range the tool printed; a
// quantity of one value says so.
TEST_F(SnapshotTool, AMapCarriesItsLegend) {
    const struct {
        std::vector<std::string> args;
        std::string quantity;
        bool bar;
        std::string range;  // empty: the one the summary gives
    } cases[] = {
        {{"--map", "d"}, "d", true, ""},
        {{"--map", "writes", "--map-range", "0,4"}, "writes", true, ""},
        // Gouraud at start-up clips no channel: d <= 1 and 0.7 x 0.78 + 0.07 < 1.
        {{"--map", "clipped", "--shader", "Gouraud"}, "clipped", true, "constant 0"},
        {{"--map", "N"}, "N", false, "-1 to 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "m.png"});
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        png_image image;
        const std::vector<uint8_t> pixels = readPng(dir_ / "m.png", image);
        ASSERT_EQ(image.width, 1024u) << c.quantity;
        ASSERT_EQ(image.height, 800u + 72u) << c.quantity;
        const auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
            return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
        };
        const std::array<int, 3> left = at(10, 816), right = at(1013, 816);
        if (c.bar && c.range.empty()) {
            EXPECT_EQ(left,
                      (std::array<int, 3>{kColourMap[0][0], kColourMap[0][1], kColourMap[0][2]}));
            EXPECT_EQ(right, (std::array<int, 3>{kColourMap[255][0], kColourMap[255][1],
                                                 kColourMap[255][2]}));
        } else {
            EXPECT_EQ(left, right) << c.quantity << ": one colour, or no bar";
        }
        const std::map<std::string, std::string> texts = pngTexts(readAll(dir_ / "m.png"));
        EXPECT_EQ(texts.at("Quantity"), c.quantity);
        // "d: 0.35 to 1 (the frame's own range), ..." on standard error.
        const std::string printed =
            r.err.substr(c.quantity.size() + 2, r.err.find(" (") - c.quantity.size() - 2);
        EXPECT_EQ(texts.at("Range"), c.range.empty() ? printed : c.range) << r.err;
    }
}

}  // namespace
