// A learner's picture compared through the tool: every form it takes, the report in text and
// JSON, the map of differences, the pictures refused with nothing written, --state and the
// test vectors.
#include "tests/snapshot_tool_fixture.h"

#include <optional>

#include "app/share_link.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "tests/learner_renderer.h"
#include "tools/png_file.h"

#include <zlib.h>

namespace {

constexpr const char* kLightBehind =
    "shader=3&material=1&ambient=0.2&light-intensity=0.7&light=320,-170,-320&outlines=off";

class SnapshotCompare : public SnapshotTool {
  protected:
    // Their picture in the state of the query, with the plants, as a PNG.
    static std::string theirPng(const std::string& query, const Planted& planted) {
        const LearnerPicture p = learnerIn(query, planted);
        RgbImage image = {p.width, p.height, std::vector<Rgb8>(p.rgb.size() / 3)};
        std::memcpy(image.pixels.data(), p.rgb.data(), p.rgb.size());
        std::string bytes, error;
        EXPECT_TRUE(encodePng(image, bytes, error)) << error;
        return bytes;
    }

    static LearnerPicture learnerIn(const std::string& query, const Planted& planted) {
        const SceneSettings kept = g_settings;
        std::string error;
        const std::optional<SharedState> state = readShareQuery(query, error);
        EXPECT_TRUE(state) << error;
        g_settings = state ? state->settings : kLoadSettings;
        computeMeshNormals();
        LearnerPicture p = renderLearner(planted);
        g_settings = kept;
        return p;
    }

    // A PNG chunk: length, type, data, CRC.
    static std::string pngChunk(const std::string& type, const std::string& data) {
        const std::string body = type + data;
        std::string chunk;
        for (const uLong n :
             {static_cast<uLong>(data.size()), crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))}) {
            chunk += {static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                      static_cast<char>(n >> 8), static_cast<char>(n)};
            if (chunk.size() == 4) {
                chunk += body;
            }
        }
        return chunk;
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
};

// The tool's own picture differs nowhere and has no cause.
TEST_F(SnapshotCompare, ItsOwnPictureDiffersNowhere) {
    ASSERT_EQ(run({"-o", "ours.png"}).status, 0);
    const ToolRun r = run({"--compare", "ours.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n0 pixels differ by more than 1 and 0 by exactly 1"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Diagnosis: none needed"), std::string::npos) << r.out;
}

// Three planted pictures, one in each form a learner's code writes, each found.
TEST_F(SnapshotCompare, PlantedPicturesInEachFormAreExplained) {
    const std::string load = shareQuery(std::nullopt);
    write("flipped.png", theirPng(kLightBehind, {{"flipped-normals", 0}}));
    write("gamma.ppm", learnerPpm(learnerIn(load, {{"gamma", 0}}), true));
    write("blinn.tga", learnerTga(learnerIn(load, {{"blinn-half-vector", 0}}), true, false, 32));
    const struct {
        const char* file;
        std::string state;
        const char* code;
    } cases[] = {{"flipped.png", kLightBehind, "flipped-normals"},
                 {"gamma.ppm", "?" + load, "gamma"},
                 {"blinn.tga", load, "blinn-half-vector"}};
    for (const auto& c : cases) {
        const ToolRun r = run({"--state", c.state, "--compare", c.file});
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_NE(r.out.find(std::string("  1. ") + c.code + ", a mistake"), std::string::npos)
            << c.file << ":\n"
            << r.out;
    }
}

// JSON: one object, each cause with its guide, each worst pixel with the probe's own JSON;
// the map of differences with its legend and the command that makes it again.
TEST_F(SnapshotCompare, JsonAndTheMapTellTheSame) {
    write("theirs.png", theirPng(kLightBehind, {{"reversed-light", 0}}));
    const ToolRun r = run({"--state", kLightBehind, "--compare", "theirs.png", "--compare-format",
                           "json", "--compare-worst", "2", "--compare-map", "map.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    const nlohmann::json& cause = j["diagnosis"]["causes"][0];
    EXPECT_EQ(cause["code"], "reversed-light");
    EXPECT_EQ(cause["kind"], "mistake");
    EXPECT_EQ(cause["guide"], "docs/how-it-works.md#mistake-reversed-light");
    EXPECT_GT(cause["explains"].get<double>(), 0.99);
    ASSERT_EQ(j["worst"].size(), 2u);
    const nlohmann::json& worst = j["worst"][0];
    EXPECT_EQ(worst["probe"]["picture"], worst["picture"]);
    EXPECT_EQ(worst["probe"]["stored"], worst["ours"]);
    EXPECT_EQ(worst["diagnosed"].size(), 3u);
    EXPECT_EQ(j["pixels"]["differing"].get<int64_t>() > 0, true);
    png_image image;
    const std::vector<uint8_t> map = readPng(dir_ / "map.png", image);
    EXPECT_EQ(image.width, 1024u);
    EXPECT_GT(image.height, 800u);  // the legend under it
    const std::map<std::string, std::string> texts = pngTexts(readAll(dir_ / "map.png"));
    EXPECT_EQ(texts.at("Comment"), "build/release/prismadel-snapshot --state '" +
                                       std::string(kLightBehind) +
                                       "' --compare theirs.png --compare-map map.png");
}

// A picture the comparison cannot take is refused with one line that says why, exit 2, and
// nothing written: not the map, not the picture, and what was there is kept.
TEST_F(SnapshotCompare, BadPicturesAreRefusedAndNothingIsWritten) {
    const std::string good = theirPng(shareQuery(std::nullopt), {});
    const auto pngOf = [](int width, int height, png_uint_32 format) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = format;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image), 40);
        size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        std::string bytes(size, '\0');
        png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
        return bytes;
    };
    const struct {
        const char* file;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"grey.png", pngOf(1024, 800, PNG_FORMAT_GRAY), "a grey PNG; takes RGB or RGBA"},
        {"deep.png", pngOf(1024, 800, PNG_FORMAT_LINEAR_RGB), "16 bits per channel; takes 8"},
        {"small.png", pngOf(640, 480, PNG_FORMAT_RGB), "640 x 480 pixels; takes 1024 x 800"},
        {"cut.png", good.substr(0, good.size() / 2), "the file is cut short"},
        {"notes.txt", "not a picture\n", "not a PNG, PPM or TGA picture"},
        {"missing.png", "", "No such file or directory"},
    };
    write("keep.png", "kept");
    for (const auto& c : cases) {
        if (std::string(c.file) != "missing.png") {
            write(c.file, c.bytes);
        }
        const ToolRun r = run({"--compare", c.file, "--compare-map", "map.png", "-o", "keep.png"});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_NE(r.err.find(std::string("--compare ") + c.file + ": "), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(fs::exists(dir_ / "map.png")) << c.file;
        EXPECT_EQ(readAll(dir_ / "keep.png"), "kept") << c.file;
    }
}

// Input that means harm: each case is refused with one line and exit 2, within a bounded
// time and memory, and nothing is written or replaced: their picture least of all.
TEST_F(SnapshotCompare, HostileInputIsRefusedAtOnceAndNothingIsWritten) {
    const std::string theirs = theirPng(shareQuery(std::nullopt), {});
    // Image data that inflates to 9.8 GB: one flushed block of 16 MiB of zeros, repeated.
    const std::string bomb = theirs.substr(0, 33) + pngChunk("IDAT", [] {
                                 z_stream z = {};
                                 deflateInit(&z, 9);
                                 std::string zeros(16 << 20, '\0'), block(1 << 16, '\0');
                                 z.next_in = reinterpret_cast<Bytef*>(zeros.data());
                                 z.avail_in = static_cast<uInt>(zeros.size());
                                 z.next_out = reinterpret_cast<Bytef*>(block.data());
                                 z.avail_out = static_cast<uInt>(block.size());
                                 deflate(&z, Z_FULL_FLUSH);
                                 block.resize(block.size() - z.avail_out);
                                 deflateEnd(&z);
                                 std::string data = block.substr(0, 2);  // the zlib header, once
                                 for (int i = 0; i < 600; ++i) {
                                     data += block.substr(2);
                                 }
                                 return data;
                             }());
    const std::string pixels(1024 * 800 * 3, '\x20');
    // Apart from the test's directory, whose every file is read to see that it is kept.
    const fs::path sparse = capture_ / "sparse.ppm";
    std::ofstream(sparse) << "P6\n";
    fs::resize_file(sparse, 3ull << 30);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string says;
        std::string shell = {};  // run through sh -c with this before the tool
    } cases[] = {
        {"map over theirs",
         {"--compare", "theirs.png", "--compare-map", "theirs.png"},
         "--compare-map: \"theirs.png\" is the --compare picture, which is read and never "
         "written"},
        {"picture over theirs",
         {"--compare", "theirs.png", "-o", "theirs.png"},
         "-o: \"theirs.png\" is the --compare picture"},
        {"points through a link",
         {"--compare", "theirs.png", "-o", "a.png", "--points", "link"},
         "--points: \"link\" is the --compare picture"},
        {"through a descriptor",
         {"--compare", "theirs.png", "-o", "/dev/stdout"},
         "-o: \"/dev/stdout\" is the --compare picture",
         "exec >>theirs.png; "},
        {"a device", {"--compare", "/dev/zero"}, "--compare /dev/zero: a device, not a picture"},
        {"an endless stream",
         {"--compare", "/dev/stdin"},
         "not a PNG, PPM or TGA picture",
         "yes | "},
        {"an endless P3",
         {"--compare", "/dev/stdin"},
         "more than 16777216 bytes, longer than any picture the comparison takes (16 MiB)",
         "{ printf 'P3\\n1024 800\\n255\\n'; yes '0 0 0'; } | "},
        {"a file of 3 GB",
         {"--compare", sparse.string()},
         "3221225472 bytes, longer than any picture the comparison takes"},
        {"a FIFO with no writer", {"--compare", "fifo"}, "--compare fifo: a FIFO, not a picture"},
        {"a folder", {"--compare", "folder"}, "--compare folder: a folder, not a picture"},
        {"its own memory", {"--compare", "/proc/self/mem"}, "Input/output error"},
        {"a PNG bomb",
         {"--compare", "bomb.png"},
         "a PNG whose data inflates past the 2458400 bytes its header declares"},
        {"a CRLF header", {"--compare", "crlf.ppm"}, "a P6 whose header ends in CR LF"},
        {"a P6 too long", {"--compare", "long.ppm"}, "a P6 with 3 bytes after its pixels"},
        {"a huge PPM", {"--compare", "huge.ppm"}, "4000000000 x 4000000000 pixels; takes"},
        {"a huge P3 value",
         {"--compare", "value.ppm"},
         "a PPM value of 99999999999999, above its maxval"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(startFrom({{Made::kDirectory, "folder"}, {Made::kFifo, "fifo"}}), "");
        write("theirs.png", theirs);
        fs::create_symlink("theirs.png", dir_ / "link");
        write("bomb.png", bomb);
        write("crlf.ppm", "P6\r\n1024 800\r\n255\r\n" + pixels);
        write("long.ppm", "P6\n1024 800\n255\n" + pixels + "abc");
        write("huge.ppm", "P6\n4000000000 4000000000\n255\n");
        write("value.ppm", "P3\n1024 800\n255\n99999999999999 0 0\n");
        const std::vector<std::string> before = contents();
        // GNU time forks the tool, so its peak is the tool's own, not this process's.
        const std::string peak = (capture_ / "peak").string();
        Launch launch;
        launch.wrapper = {"/usr/bin/time", "-f", "%M", "-o", peak, "timeout", "20"};
        if (!c.shell.empty()) {
            launch.wrapper.insert(launch.wrapper.end(),
                                  {"/bin/sh", "-c", c.shell + "exec \"$@\"", "sh"});
        }
        const ToolRun r = run(c.args, launch);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_LT(r.seconds, 10) << c.what;
        // time's last line; a line before it says the tool's status.
        const std::string timed = readAll(peak);
        const size_t last = timed.find_last_of('\n', timed.size() - 2);
        EXPECT_LT(std::stol(timed.substr(last == std::string::npos ? 0 : last + 1)), 256 * 1024)
            << c.what << ": KiB at the peak";
        EXPECT_EQ(contents(), before) << c.what;
    }
}

// A descriptor of the tool's own takes the picture or the map whatever its name.
TEST_F(SnapshotCompare, DescriptorsTakeThePictureAndTheMap) {
    write("theirs.png", theirPng(shareQuery(std::nullopt), {}));
    for (const char* option : {"-o", "--compare-map"}) {
        const ToolRun r = run({"--compare", "theirs.png", option, "/dev/stdout"});
        EXPECT_EQ(r.status, 0) << option << ": " << r.err;
        EXPECT_NE(r.out.find("\x89PNG\r\n\x1a\n"), std::string::npos) << option;
    }
    EXPECT_NE(run({"-o", "/dev/null"}).err.find("/dev/null does not end in .png"),
              std::string::npos);
}

// --state is read as strictly as the page reads it, and not with the settings flags; its
// pin is a --probe.
TEST_F(SnapshotCompare, StateIsAShareLinksQuery) {
    const ToolRun bad = run({"--state", "shader=9", "-o", "a.png"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--state"), std::string::npos) << bad.err;
    const ToolRun both = run({"--state", "shader=2", "--shader", "Flat", "-o", "a.png"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--state: sets every setting itself"), std::string::npos) << both.err;
    const ToolRun pinned = run({"--state", "?shader=2&pin=512,400"});
    ASSERT_EQ(pinned.status, 0) << pinned.err;
    EXPECT_NE(pinned.out.find("Gouraud"), std::string::npos) << pinned.out;
    const ToolRun flags = run({"--shader", "Gouraud", "--probe", "512,400"});
    EXPECT_EQ(pinned.out, flags.out);
    EXPECT_FALSE(fs::exists(dir_ / "a.png"));
}

// Test vectors: each pixel's expected stages are its probe's own numbers; CSV has a value or
// an empty cell under every heading.
TEST_F(SnapshotCompare, TestVectorsAreTheProbesOwnNumbers) {
    const ToolRun json = run({"--export-tests", "12"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["pixels"].size(), 12u);
    EXPECT_EQ(j["pixels"][0]["why"], "the highlight's centre");
    for (const nlohmann::json& p : j["pixels"]) {
        const std::string at = std::to_string(p["picture"][0].get<int>()) + "," +
                               std::to_string(p["picture"][1].get<int>());
        const ToolRun probe = run({"--probe", at, "--probe-format", "json"});
        const nlohmann::json h = nlohmann::json::parse(probe.out);
        EXPECT_EQ(p["stored"], h["stored"]) << at;
        const nlohmann::json& last = p["writes"].back();
        const nlohmann::json& own = h["writes"].back();
        EXPECT_EQ(last["stages"]["P"], own["position"]) << at;
        EXPECT_EQ(last["stages"]["N"], own["normal"]) << at;
        EXPECT_EQ(last["stages"]["p"], own["terms"]["p"]) << at;
        EXPECT_EQ(last["inputs"]["u"], own["u"]) << at;
        EXPECT_EQ(last["stages"]["colour"], own["colour"]) << at;
    }
    const ToolRun csv = run({"--export-tests", "12", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::istringstream lines(csv.out);
    std::string header, line;
    std::getline(lines, header);
    const auto columns = std::count(header.begin(), header.end(), ',');
    int rows = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
        ++rows;
    }
    EXPECT_GE(rows, 12);
}

}  // namespace
