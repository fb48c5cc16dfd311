// The atomic outputs against a write that takes nothing: the test binary is linked with
// write wrapped (-Wl,--wrap=write), so that such a write can be made on demand.
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tools/output/output_files.h"
#include "tools/output/output_target.h"

extern "C" ssize_t __real_write(int fd, const void* data, size_t size);

namespace {

bool s_writesTakeNothing = false;

}  // namespace

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    return s_writesTakeNothing ? 0 : __real_write(fd, data, size);
}

namespace {

namespace fs = std::filesystem;

TEST(WriteOutputFiles, AWriteThatTakesNothingFailsNamingTheFileAndLeavesNone) {
    char name[] = "/tmp/output-files-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    // A file to be replaced, written under a temporary name; and a device, written in place.
    for (const std::string& target : {(dir / "a.png").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(target);
        OutputFile file = {{}, "some bytes"};
        std::string error;
        ASSERT_TRUE(inspectTarget(target, file.target, error)) << error;
        s_writesTakeNothing = true;
        const bool written = writeOutputFiles({&file, 1}, error);
        s_writesTakeNothing = false;
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "cannot write " + target + ": Input/output error");
        EXPECT_TRUE(fs::is_empty(dir));  // no temporary file left, nothing renamed
    }
    fs::remove_all(dir);
}

}  // namespace
