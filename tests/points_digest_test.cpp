// The start-up frame's --points file under each shader, pinned by its SHA-256 digest: a
// change to the last bit of any plotted colour fails here, where a picture, which keeps
// 8 bits a channel, may not change at all.
//
// When a change to the colours is meant, renew the table from the new build with
//   for i in 0 1 2 3 4 5; do
//     build/test/prismadel-snapshot --shader $i -o /tmp/p.png --points /tmp/p$i.txt
//   done; sha256sum /tmp/p?.txt
// and say in the commit why the bits moved.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct PointsDigest {
    const char* shader;
    const char* sha256;
};

// In the order of --list shaders, whose numbers the runs use.
constexpr PointsDigest kDigests[] = {
    {"Plain", "25c09cd0e3abfca21e03d76e9548b3074de518e6dd7bc531673bf15e35a0bf21"},
    {"Flat", "20eabfc68966f133cc4c42debb3a4751ff1459e897d7ed8deb0955075e3623c4"},
    {"Gouraud", "7ef9c9256dd0d812748c5572a4439bad1b09598a620634f13333f9a24077a943"},
    {"Phong", "64cdffb74e689b9470909f0f89c779ff2f1c2467076b3678eb7290019abcab24"},
    {"Normal Map", "15a28d638ab43f45e7b4626c9e24cf22d2239026627f655cfa27b7f9e4774d91"},
    {"Light Direction Map", "eec48f3082609cedfe5478dbacb36a29421106a010711c0f8d837b062bfe6610"},
};

// The first word sha256sum prints for the file; empty if it fails.
std::string sha256(const fs::path& file) {
    const std::string command = "sha256sum '" + file.string() + "'";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return "";
    }
    char digest[65] = {};
    const bool read = std::fscanf(out, "%64s", digest) == 1;
    const int status = pclose(out);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? digest : "";
}

TEST(PointsDigest, StartUpPointsUnderEveryShaderKeepTheirBits) {
    char name[] = "/tmp/points-digest.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    for (int i = 0; i < static_cast<int>(std::size(kDigests)); ++i) {
        SCOPED_TRACE(kDigests[i].shader);
        const fs::path points = dir / ("points-" + std::to_string(i) + ".txt");
        const std::string command = std::string("'") + PRISMADEL_SNAPSHOT_BINARY + "' --shader " +
                                    std::to_string(i) + " -o '" + (dir / "p.png").string() +
                                    "' --points '" + points.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(sha256(points), kDigests[i].sha256);
    }
    fs::remove_all(dir);
}

}  // namespace
