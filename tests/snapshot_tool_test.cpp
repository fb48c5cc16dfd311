// Runs the real prismadel-snapshot binary: exit status, messages and what it leaves on disk.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "tools/snapshot_options.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How the tool is started: through a wrapper command, if any, and with DISPLAY as the test
// has it, or unset (""), or set to the display named.
struct Launch {
    std::vector<std::string> wrapper;
    std::optional<std::string> display;
};

// An entry a case starts from in the test's directory: a file holding its own name, a
// directory, or a link to target.
struct Made {
    enum Kind { kFile, kDirectory, kSymlink, kHardLink } kind;
    std::string name;
    std::string target = {};
};

// A fresh, empty directory per test, so that leftovers of any kind show.
class SnapshotTool : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/snapshot-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        char io[] = "/tmp/snapshot-test-io.XXXXXX";
        ASSERT_NE(mkdtemp(io), nullptr);
        capture_ = io;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        fs::remove_all(capture_);
    }

    ToolRun run(const std::vector<std::string>& args, const Launch& launch = {}) {
        std::vector<std::string> all = launch.wrapper;
        all.push_back(PRISMADEL_SNAPSHOT_BINARY);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string out = (capture_ / "out").string(), err = (capture_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Relative names land in the test's directory.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!launch.display || std::string_view(*e).rfind("DISPLAY=", 0) != 0) {
                env.push_back(*e);
            }
        }
        std::string display = "DISPLAY=" + launch.display.value_or("");
        if (launch.display && !launch.display->empty()) {
            env.push_back(display.data());
        }
        env.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        ToolRun r = {-1, "", ""};
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }

    // Empties the directory and makes the entries in it.
    void startFrom(const std::vector<Made>& made) {
        for (const auto& e : fs::directory_iterator(dir_)) {
            fs::remove_all(e.path());
        }
        for (const Made& m : made) {
            const fs::path path = dir_ / m.name;
            switch (m.kind) {
                case Made::kFile:
                    std::ofstream(path) << m.name;
                    break;
                case Made::kDirectory:
                    fs::create_directory(path);
                    break;
                case Made::kSymlink:
                    fs::create_symlink(m.target, path);
                    break;
                case Made::kHardLink:
                    fs::create_hard_link(dir_ / m.target, path);
                    break;
            }
        }
    }

    // Every entry under the directory with what it holds: a link's target, a file's bytes.
    std::vector<std::string> contents() const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = fs::relative(e.path(), dir_).string();
            if (e.is_symlink()) {
                found.push_back(name + " -> " + fs::read_symlink(e.path()).string());
            } else if (e.is_regular_file()) {
                found.push_back(name + ": " + readAll(e.path()));
            } else {
                found.push_back(name + "/");
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    fs::path capture_;  // the tool's stdout and stderr, outside dir_
};

TEST_F(SnapshotTool, BadInputNamesTheOptionAndTouchesNoFile) {
    const std::string oneFile = "is not a file other than the -o picture";
    const struct {
        std::vector<std::string> args;
        std::string message;          // must appear in the one-line error
        std::vector<Made> made = {};  // what the directory holds before and after
    } cases[] = {
        {{"--shader", "6", "-o", "a.png"},
         "--shader: Check 6 value in {Plain->0,Flat->1,Gouraud->2,Phong->3,Normal Map->4,Light "
         "Direction Map->5} OR {0,1,2,3,4,5} FAILED"},
        {{"--shader", "-1", "-o", "a.png"}, "--shader: Check -1 value in {Plain->0,"},
        {{"--shader=Phongg", "-o", "a.png"}, "--shader: Check Phongg value in {Plain->0,"},
        {{"-o", "a.png", "--shader"}, "--shader: 1 required SHADER:value in {Plain->0,"},
        {{"--material", "9", "-o", "a.png"},
         "--material: Check 9 value in {Black Plastic->0,Brass->1,"},
        {{"--material", "Brass metal", "-o", "a.png"},
         "--material: Check Brass metal value in {Black Plastic->0,"},
        {{"--ambient", "0.2x", "-o", "a.png"}, "--ambient: 0.2x is not a finite number"},
        {{"--ambient", "nan", "-o", "a.png"}, "--ambient: nan is not a finite number"},
        {{"--light-intensity", "inf", "-o", "a.png"},
         "--light-intensity: inf is not a finite number"},
        {{"--light", "1e39,0,0", "-o", "a.png"}, "--light: 1e39 is not a finite number"},
        // A list is one argument: the next one is never taken into it.
        {{"--light", "1,2", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,2\""},
        {{"--light", "1,,3", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,,3\""},
        {{"--light", "1", "2", "3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1\""},
        {{"-o", "a.png", "--light", "1,2"}, "--light: takes three numbers x,y,z"},
        {{"--light", "1,2,3,4", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,2,"},
        {{"-o", "a.png", "--light"}, "--light: 1 required X,Y,Z:FINITE missing"},
        {{"--wireframe=yes", "-o", "a.png"}, "wireframe was given a disallowed flag override"},
        {{"--window=no", "-o", "a.png"}, "window was given a disallowed flag override"},
        {{"-o", "a.jpg"}, "-o: a.jpg does not end in .png"},
        {{"-o", "dir.png/"}, "-o: dir.png/ does not end in .png"},
        {{"--shader", "1"}, "-o is required: FILE:ending in .png"},
        {{"-o", "a.png", "--points", "a.png"}, "--points: \"a.png\" " + oneFile},
        {{"--points", "a.png", "-o", "a.png"}, "--points: \"a.png\" " + oneFile},
        {{"-o", "a.png", "--points", ""}, "--points: \"\" " + oneFile},
        // One file under two names, whether it exists or not.
        {{"-o", "o.png", "--points", "./o.png"}, oneFile},
        {{"-o", "o.png", "--points", (dir_ / "o.png").string()}, oneFile},
        {{"-o", "o.png", "--points", "sub/../o.png"}, oneFile, {{Made::kDirectory, "sub"}}},
        {{"-o", "o.png", "--points", "here/o.png"}, oneFile, {{Made::kSymlink, "here", "."}}},
        {{"-o", "o.png", "--points", "p.txt"}, oneFile, {{Made::kSymlink, "p.txt", "o.png"}}},
        {{"-o", "o.png", "--points", "./o.png"}, oneFile, {{Made::kFile, "o.png"}}},
        {{"-o", "l.png", "--points", "o.txt"},
         oneFile,
         {{Made::kFile, "o.txt"}, {Made::kSymlink, "l.png", "o.txt"}}},
        {{"-o", "o.png", "--points", "h.txt"},
         oneFile,
         {{Made::kFile, "o.png"}, {Made::kHardLink, "h.txt", "o.png"}}},
        {{"-o", "a.png", "--bogus"},
         "The following argument was not expected: --bogus; --help lists the options"},
        {{"-o", "a.png", "stray"}, "not expected: stray; --help lists the options"},
        // A bad word is named by itself, before what --keys takes.
        {{"--keys", "SPACE FOO w", "-o", "a.png"},
         "--keys: \"FOO\" names no key; keys are blank-separated: a printable character (case "
         "kept), or SPACE, TAB, ESC, F1..F12, UP, DOWN, LEFT, RIGHT, HOME, END, PAGEUP, "
         "PAGEDOWN, INSERT, DELETE in any case"},
        {{"--keys", "ww", "-o", "a.png"}, "--keys: \"ww\" names no key; keys are"},
        {{"--keys", "F13", "-o", "a.png"}, "--keys: \"F13\" names no key"},
        {{"--keys", "ESCAPE", "-o", "a.png"}, "--keys: \"ESCAPE\" names no key"},
        {{"--keys", "\x7f", "-o", "a.png"}, "--keys: \"\x7f\" names no key"},  // not printable
        {{"--keys", " ", "-o", "a.png"}, "--keys: \" \" names no key"},
        {{"-o", "a.png", "--keys"}, "--keys: 1 required KEYS:blank-separated: a printable"},
        {{"--click", "1024,0", "-o", "a.png"}, "--click: Value 1024 not in range 0 to 1023"},
        {{"--click", "0,800", "-o", "a.png"}, "--click: Value 800 not in range 0 to 799"},
        {{"--click", "-1,0", "-o", "a.png"}, "--click: -1 is not a whole number in plain digits"},
        {{"--click", "+1,0", "-o", "a.png"}, "--click: +1 is not a whole number in plain digits"},
        {{"--click", "0x1,0", "-o", "a.png"}, "--click: 0x1 is not a whole number"},
        {{"--click", "1,2,3", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1,2,3\""},
        {{"--click", "1.5,2", "-o", "a.png"}, "--click: 1.5 is not a whole number"},
        {{"--click", "12", "-o", "a.png"}, "--click: takes two numbers x,y, not \"12\""},
        {{"--click", "1", "2", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1\""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += " '" + a + "'";
        }
        startFrom(c.made);
        const std::vector<std::string> before = contents();
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << "\n  said: " << r.err;
        EXPECT_EQ(r.err.rfind("prismadel-snapshot: ", 0), 0u) << joined;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << joined << ": not one line";
        EXPECT_EQ(contents(), before) << joined;
    }
}

TEST_F(SnapshotTool, UnwritableTargetFailsWithStatus1AndLeavesNothing) {
    const ToolRun r = run({"-o", "missing/a.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write missing/a.png"), std::string::npos) << r.err;
    EXPECT_TRUE(entries().empty());
}

TEST_F(SnapshotTool, WritesThePictureAndThePointsUnderTheirOwnNamesOnly) {
    const ToolRun r =
        run({"--shader", "normal MAP", "--wireframe", "-o", "a.png", "--points=p.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.png", "p.txt"}));
    EXPECT_EQ(readAll(dir_ / "a.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Each outline follows its own triangle's points, so outline 3 ends the file.
    std::istringstream lines(readAll(dir_ / "p.txt"));
    std::vector<std::string> outlines;
    std::string line, last;
    while (std::getline(lines, line)) {
        if (line.rfind("outline ", 0) == 0) {
            outlines.push_back(line.substr(0, 9));
        }
        last = line;
    }
    EXPECT_EQ(outlines,
              (std::vector<std::string>{"outline 0", "outline 1", "outline 2", "outline 3"}));
    EXPECT_EQ(last.rfind("outline 3 ", 0), 0u) << last;
}

TEST_F(SnapshotTool, HelpListsEveryOptionAndWhatItTakes) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_TRUE(entries().empty());
    // Words of the help are broken across lines; compare them with the line breaks gone.
    std::string text;
    for (const char c : r.out) {
        if (c != ' ' && c != '\n') {
            text.push_back(c);
        }
    }
    for (const char* expected : {
             "--shader",
             "--material",
             "--ambient",
             "--light-intensity",
             "--light",
             "--keys",
             "--click",
             "-o",
             "--points",
             "--wireframe",
             "--window",
             "--help",
             "{Plain->0,Flat->1,Gouraud->2,Phong->3,NormalMap->4,LightDirectionMap->5}OR{0,1,2,3,"
             "4,5}=3",
             "PolishedSilver->8}OR{0,1,2,3,4,5,6,7,8}=1",
             "--ambientFLOAT:FINITE=0.2",
             "--light-intensityFLOAT:FINITE=0.7",
             "X,Y,Z:FINITE=[500,300,1500]",
             "F1..F12",
             "PAGEUP,PAGEDOWN,INSERT,DELETEinanycase",
             "X,Y:INTin[0-1023]:INTin[0-799]",
             "FILE:endingin.pngREQUIRED",
             "maydifferfromOpenGL'slinebyapixel",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in\n" << r.out;
    }
}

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
        std::string joined;
        for (const std::string& a : c.inputs) {
            joined += " '" + a + "'";
        }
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

TEST(SnapshotOptions, AcceptedFormsAndDefaults) {
    const struct {
        std::vector<const char*> args;
        int32_t shader;
        uint32_t material;
        float ambient;
        float lightIntensity;
        float light[3];
        bool wireframe;
    } cases[] = {
        {{"-o", "a.png"}, 3, 1, 0.2f, 0.7f, {500, 300, 1500}, false},
        {{"--shader", "0", "-o", "a.png"}, 0, 1, 0.2f, 0.7f, {500, 300, 1500}, false},
        {{"--shader=light direction map", "-o", "a.png"},
         5,
         1,
         0.2f,
         0.7f,
         {500, 300, 1500},
         false},
        {{"--shader", "GOURAUD", "--shader", "flat", "-o", "a.png"},  // the last one counts
         1,
         1,
         0.2f,
         0.7f,
         {500, 300, 1500},
         false},
        {{"--material", "polished silver", "-o", "x.PNG"},
         3,
         8,
         0.2f,
         0.7f,
         {500, 300, 1500},
         false},
        {{"--material=0", "--ambient", "-0.5", "--light-intensity=1e-3", "-o", "a.png"},
         3,
         0,
         -0.5f,
         0.001f,
         {500, 300, 1500},
         false},
        {{"--light", "-312,600,-2.5", "--wireframe", "-o", "a.png"},
         3,
         1,
         0.2f,
         0.7f,
         {-312, 600, -2.5f},
         true},
        // CLI11 drops the empty piece after a trailing comma.
        {{"--light", "1,2,3,", "-o", "a.png"}, 3, 1, 0.2f, 0.7f, {1, 2, 3}, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"prismadel-snapshot"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SnapshotOptions o = defaultSnapshotOptions();
        std::string error;
        const std::string first = c.args.front();
        ASSERT_EQ(parseSnapshotOptions(static_cast<int>(argv.size()), argv.data(), o, error),
                  ParseOutcome::kRun)
            << first << ": " << error;
        EXPECT_EQ(o.shader, c.shader) << first;
        EXPECT_EQ(o.material, c.material) << first;
        EXPECT_EQ(o.ambient, c.ambient) << first;
        EXPECT_EQ(o.lightIntensity, c.lightIntensity) << first;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(o.light[k], c.light[k]) << first << " light " << k;
        }
        EXPECT_EQ(o.wireframe, c.wireframe) << first;
    }
}

// Keys and clicks in command-line order; a click's numbers are decimal even with a leading 0.
TEST(SnapshotOptions, InputsInCommandLineOrder) {
    const char* argv[] = {"prismadel-snapshot", "--click", "010,7",       "--keys", "a F2 delete",
                          "--shader",           "1",       "--click=0,0", "-o",     "a.png"};
    SnapshotOptions o = defaultSnapshotOptions();
    std::string error;
    ASSERT_EQ(parseSnapshotOptions(10, argv, o, error), ParseOutcome::kRun) << error;
    const std::vector<std::vector<int>> expected = {
        {int(InputKind::kClick), 0, 10, 7},
        {int(InputKind::kKey), 'a', 0, 0},
        {int(InputKind::kSpecialKey), GLUT_KEY_F2, 0, 0},
        {int(InputKind::kKey), 127, 0, 0},
        {int(InputKind::kClick), 0, 0, 0}};
    std::vector<std::vector<int>> got;
    for (const ReplayInput& i : o.inputs) {
        got.push_back({int(i.kind), i.code, i.x, i.y});
    }
    EXPECT_EQ(got, expected);
}

}  // namespace
