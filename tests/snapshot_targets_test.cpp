// The files the tool writes: every kind of target, streams, signals, and failures to write.
#include "tests/snapshot_tool_fixture.h"

namespace {

// Each kind of target as it should be written, or refused before anything is written.
TEST_F(SnapshotTool, EveryKindOfTargetIsWrittenAsItShouldBeOrNothingIs) {
    rememberTheDefaultFiles();
    const std::string longest = std::string(251, 'n') + ".png";  // 255 bytes, NAME_MAX
    const std::string points = "<points>", picture = "<picture>";
    const passwd* const nobody = getpwnam("nobody");
    const int nobodyId = nobody != nullptr ? static_cast<int>(nobody->pw_uid) : -1;
    const std::string byNobody = " owner " + std::to_string(nobodyId);
    const struct {
        std::vector<Made> made;
        std::vector<std::string> args;
        int status;
        std::string message;  // the whole error after "prismadel-snapshot: ", if any
        std::vector<std::string> after;
        // Run as nobody, from a directory of this mode, which anyone may write.
        int asNobodyIn = 0;
    } cases[] = {
        // A file replaced keeps its mode, and its owner where the tool may set it.
        {{{Made::kFile, "p.txt", "", 0600}},
         {"-o", "a.png", "--points", "p.txt"},
         0,
         "",
         {"a.png: " + picture, "p.txt: " + points + " mode 600"}},
        {{{Made::kFile, "p.txt", "", 0640, 4321}},
         {"-o", "a.png", "--points", "p.txt"},
         0,
         "",
         {"a.png: " + picture, "p.txt: " + points + " mode 640 owner 4321"}},
        // Root may replace a file that no one may write; anyone else must be able to write the
        // file, as the shell's > would, or nothing is written.
        {{{Made::kFile, "ro.png", "", 0444}},
         {"-o", "ro.png"},
         0,
         "",
         {"ro.png: " + picture + " mode 444"}},
        {{{Made::kFile, "root.png", "", 0644}},
         {"-o", "root.png"},
         1,
         "cannot write root.png: Permission denied",
         {"root.png: root.png"},
         0777},
        {{{Made::kFile, "p.txt", "", 0644}},
         {"-o", "a.png", "--points", "p.txt"},
         1,
         "cannot write p.txt: Permission denied",
         {"p.txt: p.txt"},
         0777},
        {{{Made::kFile, "own.png", "", 0444, nobodyId}},
         {"-o", "own.png"},
         1,
         "cannot write own.png: Permission denied",
         {"own.png: own.png mode 444" + byNobody},
         0777},
        {{}, {"-o", "new.png"}, 0, "", {"new.png: " + picture + byNobody}, 0777},
        // A hard link is replaced, so the other name keeps what it had.
        {{{Made::kFile, "f.txt"}, {Made::kHardLink, "h.txt", "f.txt"}},
         {"-o", "a.png", "--points", "h.txt"},
         0,
         "",
         {"a.png: " + picture, "f.txt: f.txt", "h.txt: " + points}},
        // A symlink is written through and stays, whether its target is there or not.
        {{{Made::kFile, "real.png"}, {Made::kSymlink, "link.png", "real.png"}},
         {"-o", "link.png"},
         0,
         "",
         {"link.png -> real.png", "real.png: " + picture}},
        {{{Made::kDirectory, "sub"}, {Made::kSymlink, "link.png", "sub/new.png"}},
         {"-o", "link.png"},
         0,
         "",
         {"link.png -> sub/new.png", "sub/", "sub/new.png: " + picture}},
        {{{Made::kDirectory, "sub"},
          {Made::kSymlink, "sub/l2.txt", "p.txt"},
          {Made::kSymlink, "l1.txt", "sub/l2.txt"}},
         {"-o", "a.png", "--points", "l1.txt"},
         0,
         "",
         {"a.png: " + picture, "l1.txt -> sub/l2.txt", "sub/", "sub/l2.txt -> p.txt",
          "sub/p.txt: " + points}},
        {{{Made::kSymlink, "loop.txt", "loop.txt"}},
         {"-o", "a.png", "--points", "loop.txt"},
         1,
         "cannot write loop.txt: Too many levels of symbolic links",
         {"loop.txt -> loop.txt"}},
        // A FIFO, a socket and a device are written as they are.
        {{{Made::kFifo, "p.fifo"}},
         {"-o", "a.png", "--points", "p.fifo"},
         0,
         "",
         {"a.png: " + picture, "p.fifo: FIFO, read " + points}},
        {{{Made::kSocket, "s.png"}}, {"-o", "s.png"}, 0, "", {"s.png: socket, sent " + picture}},
        {{{Made::kDevice, "null", "null"}},
         {"-o", "a.png", "--points", "null"},
         0,
         "",
         {"a.png: " + picture, "null: device"}},
        // The picture waits for the points, which the device cannot take.
        {{{Made::kDevice, "full", "full"}},
         {"-o", "a.png", "--points", "full"},
         1,
         "cannot write full: No space left on device",
         {"full: device"}},
        // Refused before anything is written.
        {{{Made::kDirectory, "d.png"}, {Made::kFile, "p.txt"}},
         {"-o", "d.png", "--points", "p.txt"},
         1,
         "cannot write d.png: Is a directory",
         {"d.png/", "p.txt: p.txt"}},
        {{{Made::kDirectory, "d"}, {Made::kSymlink, "l.png", "d"}},
         {"-o", "l.png"},
         1,
         "cannot write l.png: Is a directory",
         {"d/", "l.png -> d"}},
        {{},
         {"-o", "missing/a.png"},
         1,
         "cannot write missing/a.png: No such file or directory",
         {}},
        {{{Made::kFile, "p.txt"}},
         {"-o", "a.png", "--points", "p.txt/p.txt"},
         1,
         "cannot write p.txt/p.txt: Not a directory",
         {"p.txt: p.txt"}},
        {{{Made::kReadOnlyFilesystem, "ro"}},
         {"-o", "a.png", "--points", "ro/p.txt"},
         1,
         "cannot write ro/p.txt: Read-only file system",
         {"ro/"}},
        // The longest name a file may have still gets a temporary name beside it.
        {{}, {"-o", longest}, 0, "", {longest + ": " + picture}},
        {{}, {"-o", "n" + longest}, 1, "cannot write n" + longest + ": File name too long", {}},
        {{{Made::kImmutableFile, "p.txt"}},
         {"-o", "a.png", "--points", "p.txt"},
         1,
         "cannot write p.txt: Operation not permitted",
         {"p.txt: p.txt"}},
        // The points cannot replace their target, which nobody may write but, in a directory
        // with the sticky bit, not remove; the picture has been renamed already.
        {{{Made::kFile, "p.txt", "", 0666}},
         {"-o", "a.png", "--points", "p.txt"},
         1,
         "cannot write p.txt: Operation not permitted; a.png was written",
         {"a.png: " + picture + byNobody, "p.txt: p.txt mode 666"},
         01777},
        // A full disk: the cause is named, and neither file is written.
        {{{Made::kFullFilesystem, "full"}},
         {"-o", "full/a.png"},
         1,
         "cannot write full/a.png: No space left on device",
         {"full/"}},
        {{{Made::kFullFilesystem, "full"}},
         {"-o", "a.png", "--points", "full/p.txt"},
         1,
         "cannot write full/p.txt: No space left on device",
         {"full/"}},
    };
    std::string skipped;
    for (const auto& c : cases) {
        const std::string joined = quoted(c.args);
        std::string why = startFrom(c.made);
        if (why.empty() && c.asNobodyIn != 0 && (geteuid() != 0 || nobodyId < 0)) {
            why = "runs as nobody, which needs root and a user nobody";
        }
        if (!why.empty()) {
            skipped += "\n " + joined + ": " + why;
            continue;
        }
        fs::permissions(dir_, static_cast<fs::perms>(c.asNobodyIn != 0 ? c.asNobodyIn : 0700));
        const ToolRun r = run(c.args, c.asNobodyIn != 0 ? asNobody() : readersOf(c.made));
        EXPECT_EQ(r.status, c.status) << joined;
        EXPECT_EQ(r.err, c.message.empty() ? "" : "prismadel-snapshot: " + c.message + "\n")
            << joined;
        std::vector<std::string> after = c.after;
        std::sort(after.begin(), after.end());
        EXPECT_EQ(contents(), after) << joined;
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << "cases not run:" << skipped;
    }
}

// A name that leads to one of the tool's own descriptors is written through it where it
// stands: what the descriptor's file held before stays, an appending one appends, and no
// file is made or replaced for it. Each case is a shell script in which "$@" is the tool.
TEST_F(SnapshotTool, StreamsAreWrittenThroughNeverReplaced) {
    rememberTheDefaultFiles();
    const std::string points = readAll(capture_ / "default.txt");
    const ToolRun probed = run({"--probe", "569,339", "--probe-svg", "v.svg"});
    ASSERT_EQ(probed.status, 0) << probed.err;
    const std::string probe = probed.out, svg = readAll(dir_ / "v.svg");
    const std::string before = "precious\n";
    const struct {
        std::string script;
        std::string file;  // what it holds after, of the test's directory
        std::string holds;
        int status = 0;
        std::string message = "";
    } cases[] = {
        {"printf 'precious\\n' > log.txt; \"$@\" -o a.png --points /dev/stdout >> log.txt",
         "log.txt", before + points},
        // The file behind the descriptor is gone from the directory: nothing is made there.
        {"exec 3> gone.txt 4< gone.txt; rm gone.txt; \"$@\" -o a.png --points /dev/fd/3; "
         "cat <&4 > got.txt",
         "got.txt", points},
        {"printf 'precious\\n' > log.txt; \"$@\" -o a.png --points /proc/self/fd/5 5>> log.txt",
         "log.txt", before + points},
        {"ln -s /dev/stdout out.txt; printf 'precious\\n' > log.txt; "
         "\"$@\" -o a.png --points out.txt >> log.txt",
         "log.txt", before + points},
        {"\"$@\" -o a.png --points /dev/stdout | cat > piped.txt", "piped.txt", points},
        // In the order --help gives: the probe's text, the points, the drawing.
        {"printf 'precious\\n' > log.txt; \"$@\" --probe 569,339 -o a.png --points /dev/stdout "
         "--probe-svg /dev/stdout >> log.txt",
         "log.txt", before + probe + points + svg},
        // A descriptor open for reading only takes nothing: nothing is written at all.
        {"printf 'precious\\n' > log.txt; \"$@\" -o a.png --points /dev/fd/4 4< log.txt", "log.txt",
         before, 1, "cannot write /dev/fd/4: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(startFrom({}), "");
        const ToolRun r = run({}, {{"/bin/sh", "-c", c.script, "sh"}, {}});
        EXPECT_EQ(r.status, c.status) << c.script << ": " << r.err;
        EXPECT_EQ(r.err, c.message.empty() ? "" : "prismadel-snapshot: " + c.message + "\n")
            << c.script;
        EXPECT_TRUE(readAll(dir_ / c.file) == c.holds) << c.script;
        std::vector<std::string> left = entries();
        EXPECT_EQ(std::count(left.begin(), left.end(), "a.png"), c.status == 0 ? 1 : 0) << c.script;
        EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                                 [](const std::string& e) { return e[0] == '.'; }))
            << c.script << ": a temporary file is left";
    }
    // A stream and a name of the file behind it, which the name would replace, are refused:
    // the stream's bytes would go to the file replaced.
    ASSERT_EQ(startFrom({}), "");
    const ToolRun r = run({}, {{"/bin/sh", "-c",
                                "\"$@\" --probe 1,1 -o a.png --points /dev/stdout --probe-svg "
                                "log.txt >> log.txt",
                                "sh"},
                               {}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "prismadel-snapshot: --probe-svg: \"log.txt\" is not a file other than the "
              "--points file\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"log.txt"});
}

// A signal that ends the tool removes its temporary files first. The tool is caught with
// its picture complete under the temporary name, waiting to open a FIFO that nobody reads.
TEST_F(SnapshotTool, SignalsThatEndTheToolLeaveNoTemporaryFile) {
    for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGVTALRM,
                             SIGRTMIN, SIGRTMAX}) {
        ASSERT_EQ(startFrom({{Made::kFifo, "p.fifo"}}), "");
        const pid_t pid = spawn({"-o", "a.png", "--points", "p.fifo"});
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (entries().size() < 2 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(entries().size(), 2u) << "no temporary file seen";
        kill(pid, signal);
        const ToolRun r = finish(pid);
        EXPECT_EQ(r.signal, signal) << strsignal(signal);
        EXPECT_EQ(entries(), std::vector<std::string>{"p.fifo"}) << strsignal(signal);
    }
    // One from the kernel: the file size limit (in 512-byte blocks), hit in the picture.
    ASSERT_EQ(startFrom({}), "");
    const ToolRun r = run({"-o", "a.png"},
                          {{"/bin/sh", "-c", "ulimit -c 0; ulimit -f 16; exec \"$@\"", "sh"}, {}});
    EXPECT_EQ(r.signal, SIGXFSZ);
    EXPECT_TRUE(entries().empty());
}

TEST_F(SnapshotTool, PrintingFailsLoudlyWhenStandardOutputCannotBeWritten) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--list", "materials"}}) {
        const ToolRun r = run(args, {{}, {}, "/dev/full"});
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err,
                  "prismadel-snapshot: cannot write standard output: No space left on device\n");
    }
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

// Every output at once: the picture, the points and the drawing are all written, and none is
// left half done, as with any two of them.
TEST_F(SnapshotTool, EveryOutputAskedForIsWrittenTogether) {
    const ToolRun r =
        run({"--probe", "569,339", "--probe-svg", "v.svg", "-o", "a.png", "--points", "p.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.png", "p.txt", "v.svg"}));
    EXPECT_EQ(readAll(dir_ / "v.svg").rfind("<svg ", 0), 0u);
}

}  // namespace
