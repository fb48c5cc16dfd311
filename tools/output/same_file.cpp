#include "tools/output/same_file.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "tools/output/output_target.h"

namespace fs = std::filesystem;

namespace {

// Where a name leads: symlinks followed, even one whose target does not exist yet, and the
// rest made absolute and normalised.
fs::path resolved(const fs::path& name) {
    std::string followed;
    fs::path path = followSymlinks(name, followed) ? fs::path(followed) : name;
    std::error_code error;
    path = fs::absolute(path, error);
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

}  // namespace

bool targetsClash(const fs::path& a, const fs::path& b) {
    return sameFile(a, b) && !(descriptorNamed(a) >= 0 && descriptorNamed(b) >= 0);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    // By device and inode, which every kind of file has: std::filesystem::equivalent
    // reports FIFOs, devices and sockets as not supported.
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return resolved(a) == resolved(b);
}
