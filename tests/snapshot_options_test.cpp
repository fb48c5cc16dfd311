// The command line: what each option takes, and what is refused before anything is touched.
#include "tests/snapshot_tool_fixture.h"

namespace {

// Tests the command line from two sides. The SnapshotTool tests run the tool through the fixture's
// run() and judge its exit status, both output streams and the directory it ran in; the
// SnapshotOptions tests call parseSnapshotOptions directly and compare the options it fills in.
// Refusals are a table in which a row's files are made, the directory is listed, the tool runs and
// the directory is listed again, in that order. The parser tests begin each parse from
// defaultSnapshotOptions(), so that a result depends on that command line alone.
TEST_F(SnapshotTool, BadInputNamesTheOptionAndTouchesNoFile) {
    // Shared tail of the refusal when -o and --points lead to one file. Rows that put the quoted
    // name in front also pin how the path is shown; rows that use it alone pin only the refusal.
    const std::string oneFile = "is not a file other than the -o picture";
    // The table is built inside the test body because one row spells its path from dir_, a member
    // of the fixture, which a table at namespace scope could not reach.
    const struct {
        // Each string is one whole argument, blanks, control characters and all: "Brass metal" is
        // refused as a single name, and an empty string still counts as the value given to
        // --points.
        std::vector<std::string> args;
        // Looked for anywhere in the error, so a row may give just the part that matters: the row
        // for 1,2,3,4 stops at "1,2," and leaves the rest of the line open.
        std::string message;          // in the one-line error; a closing \n ends it there
        // A hard link needs its target to exist, so rows list the target first: o.png, then h.txt.
        // A symbolic link may dangle, as p.txt does in the row where o.png was never made. Rows
        // that leave this out start from an empty list.
        std::vector<Made> made = {};  // what the directory holds before and after
    } cases[] = {
        {{"--shader", "gourad", "-o", "a.png"},
         "--shader: \"gourad\" is not a shader; one of Plain, Flat, Gouraud, Phong, Normal Map, "
         "Light Direction Map\n"},
        {{"--shader", "6", "-o", "a.png"}, "--shader: \"6\" is not a shader; one of Plain,"},
        {{"--shader", "-1", "-o", "a.png"}, "--shader: \"-1\" is not a shader"},
        {{"--shader", "03", "-o", "a.png"}, "--shader: \"03\" is not a shader"},
        {{"--shader=Phongg", "-o", "a.png"}, "--shader: \"Phongg\" is not a shader"},
        {{"-o", "a.png", "--shader"}, "--shader: 1 required SHADER missing"},
        {{"--material", "9", "-o", "a.png"},
         "--material: \"9\" is not a material; one of Black Plastic, Brass, Bronze, Chrome, "
         "Copper, Gold, Pewter, Silver, Polished Silver\n"},
        {{"--material", "Brass metal", "-o", "a.png"},
         "--material: \"Brass metal\" is not a material; one of Black Plastic,"},
        {{"--list", "shader", "-o", "a.png"},
         "--list: \"shader\" is not a list; one of shaders, materials, shader-file-words, "
         "material-file-words\n"},
        {{"--list", "0"}, "--list: \"0\" is not a list"},
        {{"--ambient", "0.2x", "-o", "a.png"}, "--ambient: 0.2x is not a finite number"},
        {{"--ambient", "nan", "-o", "a.png"}, "--ambient: nan is not a finite number"},
        {{"--light-intensity", "inf", "-o", "a.png"},
         "--light-intensity: inf is not a finite number"},
        // Finite, but beyond what the float it is stored in holds.
        {{"--light", "1e39,0,0", "-o", "a.png"},
         "--light: 1e39 is beyond a 32-bit float, whose range is -3.4028235e+38 to "
         "3.4028235e+38\n"},
        {{"--ambient", "-3.4028236e38", "-o", "a.png"},
         "--ambient: -3.4028236e38 is beyond a 32-bit float"},
        // Blanks alone are no number, wherever they stand.
        {{"--ambient", " ", "-o", "a.png"}, "--ambient: \" \" is not a finite number"},
        {{"--light", "1, ,3", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1, ,3\""},
        {{"--ambient", "0 .2", "-o", "a.png"}, "--ambient: 0 .2 is not a finite number"},
        // A list is one argument: the next one is never taken into it.
        {{"--light", "1,2", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,2\""},
        {{"--light", "1,,3", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,,3\""},
        // An empty item is no number, wherever it stands.
        {{"--light", "1,,2,3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1,,2,3\"\n"},
        {{"--light", "1,2,3,", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1,2,3,\""},
        {{"--light", ",1,2,3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \",1,2,3\""},
        {{"--click", "1,", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1,\""},
        {{"--click", ",", "-o", "a.png"}, "--click: takes two numbers x,y, not \",\""},
        {{"--light", "1", "2", "3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1\""},
        {{"-o", "a.png", "--light", "1,2"}, "--light: takes three numbers x,y,z"},
        {{"--light", "1,2,3,4", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,2,"},
        {{"-o", "a.png", "--light"}, "--light: 1 required X,Y,Z missing\n"},
        {{"--wireframe=yes", "-o", "a.png"}, "wireframe was given a disallowed flag override"},
        {{"--window=no", "-o", "a.png"}, "window was given a disallowed flag override"},
        {{"-o", "a.jpg"}, "-o: a.jpg does not end in .png"},
        {{"-o", "dir.png/"}, "-o: dir.png/ does not end in .png"},
        {{"--shader", "1"}, "-o is required: the FILE to write the picture to, ending in .png\n"},
        {{"-o", "a.png", "--points", "a.png"}, "--points: \"a.png\" " + oneFile},
        {{"--points", "a.png", "-o", "a.png"}, "--points: \"a.png\" " + oneFile},
        {{"-o", "a.png", "--points", ""}, "--points: \"\" names no file"},
        {{"--probe", "1,1", "--probe-svg", ""}, "--probe-svg: \"\" names no file"},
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
        // By device and inode, whatever kind of file is named twice.
        {{"-o", "f.png", "--points", "f.txt"},
         oneFile,
         {{Made::kFifo, "f.png"}, {Made::kSymlink, "f.txt", "f.png"}}},
        {{"-o", "f.png", "--points", "h.txt"},
         oneFile,
         {{Made::kFifo, "f.png"}, {Made::kHardLink, "h.txt", "f.png"}}},
        {{"-o", "f.png", "--points", "here/f.png"},
         oneFile,
         {{Made::kFifo, "f.png"}, {Made::kSymlink, "here", "."}}},
        {{"-o", "s.png", "--points", "s.txt"},
         oneFile,
         {{Made::kSocket, "s.png"}, {Made::kSymlink, "s.txt", "s.png"}}},
        {{"-o", "a.png", "--bogus"},
         "The following argument was not expected: --bogus; --help lists the options"},
        {{"-o", "a.png", "stray"}, "not expected: stray; --help lists the options"},
        // A bad word is named by itself, before what --keys takes.
        {{"--keys", "SPACE FOO w", "-o", "a.png"},
         "--keys: \"FOO\" names no key; keys are blank-separated: a printable character (case "
         "kept), or SPACE, TAB, ESC, DELETE, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, "
         "UP, DOWN, LEFT, RIGHT, HOME, END, PAGEUP, PAGEDOWN, INSERT in any case\n"},
        {{"--keys", "ww", "-o", "a.png"}, "--keys: \"ww\" names no key; keys are"},
        {{"--keys", "F13", "-o", "a.png"}, "--keys: \"F13\" names no key"},
        {{"--keys", "ESCAPE", "-o", "a.png"}, "--keys: \"ESCAPE\" names no key"},
        // Control characters are quoted as escapes, so that the message stays one line.
        {{"--keys", "\x7f", "-o", "a.png"}, "--keys: \"\\x7f\" names no key"},  // not printable
        {{"--keys", "\x1b[A", "-o", "a.png"}, "--keys: \"\\x1b[A\" names no key"},
        {{"--keys", "\n", "-o", "a.png"}, "--keys: \"\\n\" names no key"},
        {{"--shader", "Pho\tng\r", "-o", "a.png"}, "--shader: \"Pho\\tng\\r\" is not a shader"},
        {{"-o", "a\nb.jpg"}, "-o: a\\nb.jpg does not end in .png\n"},
        {{"-o", "a.png", "--bo\ngus"}, "not expected: --bo\\ngus; --help lists the options"},
        {{"-o", "a.png", "--points", "a\x01/../a.png"},
         "--points: \"a\\x01/../a.png\" is not a file other than the -o picture"},
        {{"--keys", " ", "-o", "a.png"}, "--keys: \" \" names no key"},
        {{"-o", "a.png", "--keys"}, "--keys: 1 required KEYS missing\n"},
        {{"--click", "1024,0", "-o", "a.png"}, "--click: 1024 is outside 0 to 1023\n"},
        {{"--click", "0,800", "-o", "a.png"}, "--click: 800 is outside 0 to 799\n"},
        {{"--click", "99999999999999999999,0", "-o", "a.png"},
         "--click: 99999999999999999999 is outside 0 to 1023"},
        {{"--click", "-1,0", "-o", "a.png"}, "--click: -1 is below 0\n"},
        {{"--click", "-0,0", "-o", "a.png"}, "--click: -0 is not a whole number in plain digits"},
        {{"--click", "+1,0", "-o", "a.png"}, "--click: +1 is not a whole number in plain digits"},
        {{"--click", "0x1,0", "-o", "a.png"}, "--click: 0x1 is not a whole number"},
        {{"--click", "1,2,3", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1,2,3\""},
        {{"--click", "1.5,2", "-o", "a.png"}, "--click: 1.5 is not a whole number"},
        {{"--click", "12", "-o", "a.png"}, "--click: takes two numbers x,y, not \"12\""},
        {{"--click", "1", "2", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1\""},
        {{"--probe", "1024,0"}, "--probe: 1024 is outside 0 to 1023\n"},
        {{"--probe", "0,800"}, "--probe: 800 is outside 0 to 799\n"},
        {{"--probe", "-1,5"}, "--probe: -1 is below 0\n"},
        {{"--probe", "5,-0010"}, "--probe: -0010 is below 0\n"},
        {{"--probe", "5"}, "--probe: takes two numbers x,y, not \"5\""},
        {{"--probe", "1,1", "--probe-format", "xml"}, "--probe-format: xml not in {text,json}"},
        {{"--probe", "1,1", "--points", "p.txt"}, "-o is required: the FILE"},
        {{"--probe", "1,1", "--window"},
         "--probe: tells the mesh layer drawn without OpenGL, so not with --window"},
        {{"--probe-shaders", "all", "-o", "a.png"},
         "--probe-shaders: compares the shaders at the --probe pixels, so needs --probe"},
        {{"--probe", "1,1", "--probe-shaders", "Phong,Shiny"},
         "--probe-shaders: \"Shiny\" is not a shader; one of Plain, Flat,"},
        {{"--probe", "1,1", "--probe-shaders", "1,,2"}, "--probe-shaders: \"\" is not a shader"},
        {{"--probe", "1,1", "--probe-shaders", "6"}, "--probe-shaders: \"6\" is not a shader"},
        {{"--map", "q", "-o", "a.png"}, "--map: q not in {d,s,p,u,t,writes,triangle,clipped,N,L}"},
        {{"--map", "d", "--probe", "1,1"}, "--map: draws the -o picture as a map, so needs -o"},
        {{"--map", "d", "--window", "-o", "a.png"},
         "--map: maps the mesh layer drawn without OpenGL, so not with --window"},
        {{"--map-range", "0,1", "-o", "a.png"}, "--map-range: sets the range of a --map"},
        {{"--map", "d", "--map-range", "1,1", "-o", "a.png"},
         "--map-range: takes lo,hi with lo below hi, not 1,1"},
        {{"--map", "d", "--map-range", "0", "-o", "a.png"},
         "--map-range: takes two numbers lo,hi, not \"0\""},
        {{"--map", "s", "--shader", "Plain", "-o", "a.png"},
         "--map s: Plain does not work s out; Phong works it out"},
        {{"--probe-svg", "v.svg", "-o", "a.png"},
         "--probe-svg: draws the vectors of one pixel, so needs one --probe, not 0"},
        {{"--probe", "1,1", "--probe-svg", "a.png", "-o", "a.png"},
         "--probe-svg: \"a.png\" is not a file other than the -o picture"},
    };
    for (const auto& c : cases) {
        // The checks in this loop mostly let it go on after a failure, so each one prints the
        // arguments to tell which row failed.
        const std::string joined = quoted(c.args);
        // An empty string means the files were made. ASSERT ends the whole test otherwise, since a
        // comparison from a half-made directory would prove nothing about the tool.
        ASSERT_EQ(startFrom(c.made), "") << joined;
        // Must come after startFrom and before run: taken earlier, it would count the row's own
        // files as changes; taken later, it would already hold whatever the tool did.
        const std::vector<std::string> before = contents();
        const ToolRun r = run(c.args);
        // The exact value matters: success, a crash or some other failure status must not pass for
        // a refusal.
        EXPECT_EQ(r.status, 2) << joined;
        // Matters most for the --probe rows, whose results go to standard output: a refused
        // command must not leave part of an answer there.
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << "\n  said: " << r.err;
        // With a start position of 0, rfind can only match at index 0, so this asks whether the
        // error begins with the tool's name; a match further along would not count.
        EXPECT_EQ(r.err.rfind("prismadel-snapshot: ", 0), 0u) << joined;
        // The first line break has to be the last character. For "a\n" the find gives 1, which is
        // 2 - 1; for "a\nb\n" it gives 1 but the size less one is 3. An empty error would make
        // both sides npos, so it is the prefix check above that rules that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << joined << ": not one line";
        // Comparing the whole listing catches a picture left behind as well as a prepared file or
        // link that has gone.
        EXPECT_EQ(contents(), before) << joined;
    }
}

// A name's place in the listing, counted from 0, is the number its option takes: Light Direction
// Map is the sixth line and shader 5, Polished Silver the ninth and material 8. Moving a name
// would therefore change what existing numbers mean.
TEST_F(SnapshotTool, ListsTheNamesOneALineInTheOrderOfTheirNumbers) {
    const struct {
        // One row writes "Materials" with a capital to show that case does not matter here; the
        // word must still be complete, as "shader" is refused in the test above.
        std::string list;
        // The entire standard output, compared exactly, so a heading, a blank line or a missing
        // last line break fails. The file words are the same names in the same order, in lower
        // case with hyphens for blanks.
        std::string names;
    } cases[] = {
        {"shaders", "Plain\nFlat\nGouraud\nPhong\nNormal Map\nLight Direction Map\n"},
        {"Materials",
         "Black Plastic\nBrass\nBronze\nChrome\nCopper\nGold\nPewter\nSilver\nPolished Silver\n"},
        {"shader-file-words", "plain\nflat\ngouraud\nphong\nnormal-map\nlight-direction-map\n"},
        {"material-file-words",
         "black-plastic\nbrass\nbronze\nchrome\ncopper\ngold\npewter\nsilver\npolished-silver\n"},
    };
    // Each run also gets --shader and -o, enough to draw a picture by themselves, so an empty
    // directory afterwards shows that --list takes precedence.
    for (const auto& c : cases) {
        // A list is all it prints: no file is written.
        const ToolRun r = run({"--shader", "Flat", "--list", c.list, "-o", "a.png"});
        EXPECT_EQ(r.status, 0) << c.list;
        EXPECT_EQ(r.out, c.names);
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_TRUE(entries().empty());
    }
}

TEST_F(SnapshotTool, HelpListsEveryOptionAndWhatItTakes) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // Help that was asked for is a result, not an error: it goes to standard output with status 0.
    EXPECT_TRUE(r.err.empty());
    EXPECT_TRUE(entries().empty());
    std::istringstream lines(r.out);
    // getline drops the line break, so the limit of 100 counts only the text of the line, and a
    // line of exactly 100 passes.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 100u) << line;
    }
    // Words of the help are broken across lines; compare them with the line breaks gone.
    std::string text;
    // Blanks go along with the line breaks, since wrapping and column padding may put any number
    // of them between two words. "--shader SHADER=Phong" becomes "--shaderSHADER=Phong".
    for (const char c : r.out) {
        if (c != ' ' && c != '\n') {
            text.push_back(c);
        }
    }
    // Entries must be written without blanks, or they can never match the stripped text. A bare
    // name may also be found inside a longer one, "--light" in "--light-intensity" for instance;
    // the entries that join an option to its value and default are the ones that pin it down.
    for (const char* expected : {
             "--list",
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
             "--listshaders|materials",
             "--shaderSHADER=Phong",
             "Plain,Flat,Gouraud,Phong,NormalMap,LightDirectionMap",
             "--materialMATERIAL=Brass",
             "BlackPlastic,Brass,Bronze,Chrome,Copper,Gold,Pewter,Silver,PolishedSilver",
             "--ambientFLOAT=0.2",
             "--light-intensityFLOAT=0.7",
             "--lightX,Y,Z=500,300,1500",
             "SPACE,TAB,ESC,DELETE,F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,F11,F12,UP,DOWN,LEFT,RIGHT,"
             "HOME,END,PAGEUP,PAGEDOWN,INSERTinanycase",
             "0<=X<1024,0<=Y<800",
             "-oFILE",
             "--probeX,Y",
             "--probe-formatFORMAT",
             "maydifferfromOpenGL'slinebyapixel",
             "ahardlinktothatfileisbroken",
             "SIGKILLcannotbecaught",
             "Standardoutputgetstheprobes'textfirst,thenthe--comparereport,thenthe"
             "--export-testsvectors,thenthe--pointsfile,the--probe-svgdrawingandthe"
             "--compare-mappicture",
             "--stateQUERY",
             "--compareTHEIRS",
             "--compare-formatFORMAT",
             "--compare-worstN",
             "--compare-mapFILE",
             "--export-testsN",
             "--formatFORMAT",
             "docs/snapshot-tool.md",
         }) {
        // The failure prints the help as the tool wrote it, not the stripped text, which would be
        // hard to read.
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in\n" << r.out;
    }
}

// The first row gives only -o, so its values are the defaults: shader 3, material 1, ambient 0.2,
// light intensity 0.7, light at 500,300,1500. Later rows repeat the defaults for whatever they do
// not set, which also shows that one option leaves the others alone.
TEST(SnapshotOptions, AcceptedFormsAndDefaults) {
    const struct {
        std::vector<const char*> args;
        // Names and digits both end as a number, with case ignored: GOURAUD followed by flat
        // leaves 1.
        int32_t shader;
        uint32_t material;
        // Written as float literals because the comparison is exact: 0.2f is the float nearest to
        // 0.2, and the double 0.2 would not equal it. The row with -0.5 shows that a leading minus
        // is read as part of the value, not as another option.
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
        // Blanks around a number count for nothing, on either side; the largest float is one.
        {{"--ambient", " 0.5", "--light-intensity", "0.25\t", "--light", " 1, 2 ,3 ", "-o",
          "a.png"},
         3,
         1,
         0.5f,
         0.25f,
         {1, 2, 3},
         false},
        {{"--ambient", "3.4028235e38", "--light", "-3.4028235e38,0,0", "-o", "a.png"},
         3,
         1,
         std::numeric_limits<float>::max(),
         0.7f,
         {-std::numeric_limits<float>::max(), 0, 0},
         false},
    };
    for (const auto& c : cases) {
        // argv[0] is the program's name, as main would receive it, so the case's own arguments
        // start at index 1.
        std::vector<const char*> argv = {"prismadel-snapshot"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Made anew for each row; otherwise a value set by one, such as material 8, could turn up
        // in the next.
        SnapshotOptions o = defaultSnapshotOptions();
        std::string error;
        // Labels failures by the first argument alone. Some rows share it, two begin with
        // "--ambient", so the expected value in the message is needed to tell them apart.
        const std::string first = c.args.front();
        // Stops at a refusal, because the fields compared below mean something only after a parse
        // that succeeded.
        ASSERT_EQ(parseSnapshotOptions(static_cast<int>(argv.size()), argv.data(), o, error),
                  ParseOutcome::kRun)
            << first << ": " << error;
        EXPECT_EQ(o.shader, c.shader) << first;
        EXPECT_EQ(o.material, c.material) << first;
        // Exact on purpose: 3.4028235e38 has to arrive as the largest float itself, neither
        // rounded to infinity nor refused as out of range.
        EXPECT_EQ(o.ambient, c.ambient) << first;
        EXPECT_EQ(o.lightIntensity, c.lightIntensity) << first;
        for (int k = 0; k < 3; ++k) {
            // Compared one by one, since c.light is a plain array and comparing arrays directly
            // would compare their addresses.
            EXPECT_EQ(o.light[k], c.light[k]) << first << " light " << k;
        }
        EXPECT_EQ(o.wireframe, c.wireframe) << first;
    }
}

// Keys and clicks in command-line order; a click's numbers are decimal even with a leading 0,
// and blanks around them count for nothing.
TEST(SnapshotOptions, InputsInCommandLineOrder) {
    // Mixes "--click 010,7" with "--click=0,0" and puts --shader between the inputs: both
    // spellings must join the same sequence, and a setting must add nothing to it. Read as octal,
    // 010 would give 8 instead of the expected 10.
    const char* argv[] = {
        "prismadel-snapshot", "--click", "010,7", "--keys",  "a F2 delete", "--shader", "1",
        "--click=0,0",        "-o",      "a.png", "--click", " 3 , 04 "};
    SnapshotOptions o = defaultSnapshotOptions();
    std::string error;
    // 12 is the number of entries in argv, program name included; it has to change with the array,
    // or the last arguments are not seen.
    ASSERT_EQ(parseSnapshotOptions(12, argv, o, error), ParseOutcome::kRun) << error;
    // Each row is kind, code, x, y, with 0 where a kind has no use for the field. The single
    // argument "a F2 delete" gives three inputs: 'a' as an ordinary key, F2 as a special key with
    // its GLUT code, and delete as ordinary key 127, not a special one.
    const std::vector<std::vector<int>> expected = {
        {int(InputKind::kClick), 0, 10, 7},
        {int(InputKind::kKey), 'a', 0, 0},
        {int(InputKind::kSpecialKey), GLUT_KEY_F2, 0, 0},
        {int(InputKind::kKey), 127, 0, 0},
        {int(InputKind::kClick), 0, 0, 0},
        {int(InputKind::kClick), 0, 3, 4}};
    // Turning each input into plain ints lets the test compare and print them without ReplayInput
    // needing an equality or output operator.
    std::vector<std::vector<int>> got;
    for (const ReplayInput& i : o.inputs) {
        got.push_back({int(i.kind), i.code, i.x, i.y});
    }
    // Comparing the whole lists checks the count and the order along with the values, so a lost,
    // doubled or swapped input fails.
    EXPECT_EQ(got, expected);
}

}  // namespace
