/*
 * Opens a student's picture for each test, compares it with our frame in that test's state and
 * turns the diagnosis into a score, a message and tags. gradeStudent goes through the assignment's
 * tests in order, and gradeTest does the work for one: openInside, the read, the reference frame,
 * the diagnosis, then passes for the verdict. The state is the global g_settings, which each test
 * that gets as far as a comparison overwrites and gradeStudent puts back at the end. Frames are
 * kept in the caller's References and used again from one test or student to the next.
 */
#include "tools/grade/grading.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "compare/comparison_report.h"
#include "compare/learner_picture.h"
#include "compare/mistakes.h"
#include "scene/settings.h"
#include "tools/learner_file.h"

namespace {

// Opens file inside folder only: no symbolic link on the way, nothing that leads out, and
// at first as a path alone, so that a FIFO or a device is looked at but never opened.
int openInside(int folder, const std::string& file, std::string& error) {
    // Zeroed first, as openat2 refuses a mode other than 0 where no file is created.
    open_how how = {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int path = static_cast<int>(syscall(SYS_openat2, folder, file.c_str(), &how, sizeof how));
    if (path < 0) {
        error = errno == ELOOP    ? "a symbolic link, refused and not read"
                : errno == EXDEV  ? "leads out of the student's folder, refused and not read"
                : errno == ENOENT ? "missing: no such file in the student's folder"
                                  : std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file, refused and not read";
        close(path);
        return -1;
    }
    // An empty text means no fault, and leaves error empty for the open below.
    if (error = fileFault(false, static_cast<uint64_t>(st.st_size)); !error.empty()) {
        close(path);
        return -1;
    }
    // Opening by way of /proc reaches the very file that fstat looked at, even if its name has
    // since come to lead elsewhere. path must therefore stay open until open() returns.
    const std::string self = "/proc/self/fd/" + std::to_string(path);
    const int fd = open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
    }
    close(path);
    return fd;
}

// Whether a PNG says it is ours: a tEXt chunk "Software" of "Prismadel", as the tool and
// the page write.
bool saysItIsOurs(std::string_view bytes) {
    // The length is given because the literal holds a NUL, at which it would otherwise end: 4 + 8
    // + 1 + 9 = 22 bytes.
    constexpr std::string_view kOurs("tEXtSoftware\0Prismadel", 22);
    return bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n" && bytes.find(kOurs) != std::string_view::npos;
}

// A match passes; so does a picture whose every cause is a convention or accepted.
bool passes(const Diagnosis& d, const Assignment& a) {
    // Without causes the pixel counts decide; with any, the causes alone do, and one that is not
    // accepted is enough to fail.
    if (d.causes.empty()) {
        return picturesMatch(d.counts);
    }
    for (const Cause& c : d.causes) {
        const MistakeEntry& entry = mistakeEntry(c.found.mistake);
        bool accepted = entry.kind == MistakeKind::kConvention;
        for (const std::string& code : a.accept) {
            accepted = accepted || code == entry.code;
        }
        if (!accepted) {
            return false;
        }
    }
    return true;
}

// r starts as a failed test with 0 points and a null comparison, and is returned so, with the
// reason as its message, where the picture cannot be read.
TestResult gradeTest(const Assignment& assignment, const GradedTest& test, int folder,
                     References& references) {
    TestResult r = {test.name, 0, test.points, false, "", "", {}, nullptr, false};
    std::string error, bytes;
    RgbImage theirs;
    const int fd = openInside(folder, test.file, error);
    // The && keeps readOpenPicture away from a failed descriptor, so error still holds
    // openInside's reason.
    const bool read = fd >= 0 && readOpenPicture(fd, bytes, theirs, error);
    if (fd >= 0) {
        close(fd);
    }
    if (!read) {
        r.message = test.file + ": " + error;
        return r;
    }
    // Set even where the frame is already known, so that the comparison runs in the test's state
    // too; it must come before walkFrameWrites, which takes no state as an argument.
    g_settings = test.state;
    // Tests with the same query share one frame, so a query has to stand for the whole of its
    // state.
    auto reference = references.find(test.query);
    if (reference == references.end()) {
        reference = references.emplace(test.query, walkFrameWrites()).first;
    }
    const FrameWrites& frame = reference->second;
    const Diagnosis d = diagnose(frame, theirs, test.file);
    const std::vector<WorstPixel> worst = worstPixels(frame, d, theirs, kWorstPixels);
    r.passed = passes(d, assignment);
    r.score = r.passed ? test.points : 0;
    r.message = diagnosisHeadline(d);
    r.report = comparisonText(d, worst, test.file);
    r.comparison = nlohmann::ordered_json::parse(comparisonJson(d, worst));
    for (const Cause& c : d.causes) {
        r.tags.emplace_back(mistakeEntry(c.found.mistake).code);
    }
    const PixelCounts& c = d.counts;
    // All four counts must be zero: a picture with pixels off by one is not identical by this
    // measure, even if it passes.
    r.identical = (c.differing == 0 && c.offByOne == 0 && c.onlyOurs == 0 && c.onlyTheirs == 0) ||
                  saysItIsOurs(bytes);
    // Takes back a pass given above. The report, the comparison and the tags stay as they are.
    if (r.identical && !assignment.identicalPasses) {
        r.passed = false;
        r.score = 0;
        r.message =
            "The picture is identical to the reference, which this assignment does not "
            "pass.";
    }
    return r;
}

}  // namespace

// Both ELOOP and ENOTDIR can come from a link, given O_NOFOLLOW together with O_DIRECTORY. The
// caller closes the descriptor.
int openStudentFolder(int parent, const std::string& path, std::string& error) {
    const int fd = openat(parent, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ELOOP || errno == ENOTDIR ? "not a folder (a link or a file)"
                                                   : std::strerror(errno);
    }
    return fd;
}

// Gives one result for each test, in the assignment's order, failed reads included; the class
// summary counts by that position. folder stays open and is the caller's to close.
StudentResults gradeStudent(const Assignment& assignment, int folder, const std::string& name,
                            References& references) {
    const SceneSettings kept = g_settings;
    StudentResults results = {name, {}};
    for (const GradedTest& test : assignment.tests) {
        results.tests.push_back(gradeTest(assignment, test, folder, references));
    }
    g_settings = kept;
    return results;
}
