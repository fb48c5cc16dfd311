#include "tools/output/same_file.h"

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

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        return fs::equivalent(a, b, error);
    }
    return resolved(a) == resolved(b);
}
