#include "tools/output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// As the effective user, who writes the files.
bool mayWrite(const std::string& path, int how) {
    return faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0;
}

// A new file is made in the directory that holds path, so that must be writable. With "."
// appended, a parent that is missing or no directory fails as such, and "a.png", which
// names no parent, stands in the working directory.
bool directoryTakesFiles(const std::string& path) {
    return mayWrite((fs::path(path).parent_path() / ".").string(), W_OK | X_OK);
}

// A file replaced is one the caller could have written in place, as the shell's > would:
// opened for writing, which truncates nothing and writes nothing, and closed. That takes in
// the mode as it applies to this process (root may write anything), and an immutable or
// append-only file, or a read-only file system.
bool mayOpenForWriting(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

}  // namespace

std::string cannotWrite(const std::string& name, int error) {
    return "cannot write " + name + ": " + std::strerror(error);
}

bool followSymlinks(const std::string& name, std::string& path) {
    constexpr int kMaxSymlinks = 40;  // as Linux follows
    fs::path at(name);
    for (int i = 0; i <= kMaxSymlinks; ++i) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            path = at.string();
            return true;
        }
        std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
        const ssize_t length = readlink(at.c_str(), target.data(), target.size());
        if (length < 0) {
            return false;
        }
        // An absolute target replaces the whole path; a relative one is read from the
        // link's own directory.
        at = at.parent_path() / std::string(target.data(), static_cast<size_t>(length));
    }
    errno = ELOOP;
    return false;
}

bool inspectTarget(const std::string& name, OutputTarget& target, std::string& error) {
    target = {name, name, TargetKind::kReplaced, false, 0, 0, 0};
    // stat follows every link, /proc's for /dev/stdout too, to what would be opened.
    struct stat st;
    bool fine = true;
    if (stat(name.c_str(), &st) == 0) {
        target.existed = true;
        target.mode = st.st_mode;
        target.owner = st.st_uid;
        target.group = st.st_gid;
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            fine = false;
        } else if (!S_ISREG(st.st_mode)) {
            target.kind = TargetKind::kWrittenInPlace;
            fine = mayWrite(name, W_OK);
        } else {
            fine = mayOpenForWriting(name) && followSymlinks(name, target.path) &&
                   directoryTakesFiles(target.path);
        }
    } else if (errno == ENOENT) {  // not there yet, or a symlink to a name not there yet
        fine = followSymlinks(name, target.path) && directoryTakesFiles(target.path);
    } else {
        fine = false;
    }
    if (!fine) {
        error = cannotWrite(name, errno);
    }
    return fine;
}
