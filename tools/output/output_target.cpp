#include "tools/output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

namespace {

constexpr int kMaxSymlinks = 40;  // as Linux follows

// Where the symlink at leads, of st.st_size bytes; false, errno set, where it cannot be read.
bool nextLink(fs::path& at, const struct stat& st) {
    std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
    const ssize_t length = readlink(at.c_str(), target.data(), target.size());
    if (length < 0) {
        return false;
    }
    // An absolute target replaces the whole path; a relative one is read from the link's own
    // directory.
    at = at.parent_path() / std::string(target.data(), static_cast<size_t>(length));
    return true;
}

// The descriptor that a link of this process's /proc/PID/fd (or a thread's) stands for, or
// -1 for any other link. Such a link is no name of a file: it is the descriptor itself.
int descriptorOfLink(const fs::path& link) {
    const fs::path parent = link.has_parent_path() ? link.parent_path() : fs::path(".");
    char* const real = realpath(parent.c_str(), nullptr);
    if (real == nullptr) {
        return -1;
    }
    const std::string directory(real);
    std::free(real);
    const std::string ours = "/proc/" + std::to_string(getpid()) + "/";
    const std::string number = link.filename().string();
    const bool inFdDirectory = directory.rfind(ours, 0) == 0 && directory.size() >= 3 &&
                               directory.compare(directory.size() - 3, 3, "/fd") == 0;
    if (!inFdDirectory || number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::atoi(number.c_str());
}

}  // namespace

bool followSymlinks(const std::string& name, std::string& path) {
    fs::path at(name);
    for (int i = 0; i <= kMaxSymlinks; ++i) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            path = at.string();
            return true;
        }
        if (!nextLink(at, st)) {
            return false;
        }
    }
    errno = ELOOP;
    return false;
}

int descriptorNamed(const std::string& name) {
    fs::path at(name);
    for (int i = 0; i <= kMaxSymlinks; ++i) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return -1;
        }
        if (const int fd = descriptorOfLink(at); fd >= 0) {
            return fd;
        }
        if (!nextLink(at, st)) {
            return -1;
        }
    }
    return -1;
}

namespace {

// A descriptor takes the bytes where it was opened for writing.
bool inspectDescriptor(int fd, OutputTarget& target) {
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fstat(fd, &st) != 0) {
        return false;
    }
    target.kind = TargetKind::kDescriptor;
    target.descriptor = fd;
    target.existed = true;
    target.mode = st.st_mode;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return false;
    }
    return true;
}

}  // namespace

bool inspectTarget(const std::string& name, OutputTarget& target, std::string& error) {
    target = {name, name, TargetKind::kReplaced, false, 0, 0, 0, -1};
    // stat follows every link, /proc's for /dev/stdout too, to what would be opened.
    struct stat st;
    bool fine = true;
    if (const int fd = descriptorNamed(name); fd >= 0) {
        fine = inspectDescriptor(fd, target);
    } else if (stat(name.c_str(), &st) == 0) {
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
