// Runs the real prismadel-snapshot binary: exit status, messages and what it leaves on disk.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

    ToolRun run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {PRISMADEL_SNAPSHOT_BINARY};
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
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

TEST_F(SnapshotTool, BadInputNamesTheOptionAndLeavesNoFile) {
    const struct {
        std::vector<std::string> args;
        std::string message;  // must appear in the one-line error
    } cases[] = {
        {{"--shader", "6", "-o", "a.png"}, "--shader takes 0..5 or a shader name"},
        {{"--shader", "-1", "-o", "a.png"}, "--shader takes 0..5"},
        {{"--shader=Phongg", "-o", "a.png"}, "Light Direction Map), not \"Phongg\""},
        {{"-o", "a.png", "--shader"},
         "--shader takes 0..5 or a shader name in any case (Plain, "
         "Flat, Gouraud, Phong, Normal Map, Light Direction Map), "
         "but no value was given"},
        {{"--material", "9", "-o", "a.png"}, "--material takes 0..8 or a material name"},
        {{"--material", "Brass metal", "-o", "a.png"}, "Polished Silver), not \"Brass metal\""},
        {{"--ambient", "0.2x", "-o", "a.png"}, "--ambient takes a finite number"},
        {{"--ambient", "nan", "-o", "a.png"}, "--ambient takes a finite number"},
        {{"--light-intensity", "inf", "-o", "a.png"}, "--light-intensity takes a finite number"},
        {{"--light", "1,2", "-o", "a.png"}, "--light takes X,Y,Z"},
        {{"--light", "1,2,3,4", "-o", "a.png"}, "--light takes X,Y,Z"},
        {{"--light", "1,,3", "-o", "a.png"}, "--light takes X,Y,Z"},
        {{"--wireframe=yes", "-o", "a.png"}, "--wireframe takes no value"},
        {{"-o", "a.jpg"}, "-o takes the name of the PNG file to write, ending in .png"},
        {{"--shader", "1"}, "-o FILE.png is required"},
        {{"-o", "a.png", "--points", "a.png"}, "--points takes a file other than the -o"},
        {{"-o", "a.png", "--points", ""}, "--points takes the name of the file"},
        {{"-o", "a.png", "--bogus"}, "unknown option \"--bogus\""},
        {{"-o", "a.png", "stray"}, "unexpected argument \"stray\""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += " '" + a + "'";
        }
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << "\n  said: " << r.err;
        EXPECT_EQ(r.err.rfind("prismadel-snapshot: ", 0), 0u) << joined;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << joined << ": not one line";
        EXPECT_TRUE(entries().empty()) << joined;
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

TEST_F(SnapshotTool, HelpSaysHowLinesMayDiffer) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("may differ from OpenGL's by a pixel"), std::string::npos);
    EXPECT_TRUE(entries().empty());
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

}  // namespace
