#include "tools/learner_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "compare/learner_picture.h"
#include "tools/output/output_target.h"
#include "tools/png_file.h"

namespace {

// What a name leads to that holds no picture, in words; empty for a regular file.
std::string notAFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    return S_ISDIR(mode)    ? fileFault(true, 0)
           : S_ISFIFO(mode) ? "a FIFO, not a picture file"
           : S_ISSOCK(mode) ? "a socket, not a picture file"
                            : "a device, not a picture file";
}

// A name is opened only once it is known to lead to a regular file, so that a FIFO with no
// writer cannot hold the open, and no device is opened at all; and without blocking, in case
// it was swapped for another kind since. A descriptor of the tool's own is read as it is.
// Returns the descriptor (owned where it was opened), or -1 with the cause in error.
int openPicture(const std::string& path, bool& owned, std::string& error) {
    if (const int own = descriptorNamed(path); own >= 0) {
        owned = false;
        struct stat st;
        if (fstat(own, &st) != 0) {
            error = std::strerror(errno);
            return -1;
        }
        if (S_ISDIR(st.st_mode) || isatty(own)) {
            error = S_ISDIR(st.st_mode) ? notAFile(st.st_mode) : "a terminal, not a picture";
            return -1;
        }
        return own;
    }
    owned = true;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (error = notAFile(st.st_mode); !error.empty()) {
        return -1;
    }
    if (error = fileFault(false, static_cast<uint64_t>(st.st_size)); !error.empty()) {
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = notAFile(st.st_mode);
        close(fd);
        return -1;
    }
    return fd;
}

// Up to want bytes more into bytes; false with the read's own cause where it fails.
bool readUpTo(int fd, size_t want, std::string& bytes, std::string& error) {
    char buffer[1 << 16];
    while (want > 0) {
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, want));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<size_t>(got));
        want -= static_cast<size_t>(got);
    }
    return true;
}

// The file, read no further than its form allows: bytes that are no picture's are refused
// from the first few, and any picture's from past the largest.
bool readBounded(int fd, std::string& bytes, std::string& error) {
    if (!readUpTo(fd, kFormPrefix, bytes, error)) {
        return false;
    }
    if (pictureForm(bytes) == PictureForm::kUnknown) {
        error = unknownFormFault(bytes);
        return false;
    }
    if (!readUpTo(fd, kLargestPictureFile + 1 - bytes.size(), bytes, error)) {
        return false;
    }
    // A stream's length is known only once read: one byte past the largest tells.
    error = fileFault(false, bytes.size());
    return error.empty();
}

bool readFile(const std::string& path, std::string& bytes, std::string& error) {
    bool owned = false;
    const int fd = openPicture(path, owned, error);
    if (fd < 0) {
        return false;
    }
    const bool read = readBounded(fd, bytes, error);
    if (owned) {
        close(fd);
    }
    return read;
}

bool decode(const std::string& bytes, RgbImage& picture, std::string& error) {
    switch (decodeLearnerPicture(bytes, picture, error)) {
        case Decoded::kPicture:
            return true;
        case Decoded::kPngPixelsToDecode:
            return decodePng(bytes, picture, error);
        case Decoded::kRefused:
            break;
    }
    return false;
}

}  // namespace

bool readOpenPicture(int fd, std::string& bytes, RgbImage& picture, std::string& error) {
    return readBounded(fd, bytes, error) && decode(bytes, picture, error);
}

bool readLearnerPicture(const std::string& path, RgbImage& picture, std::string& error) {
    std::string bytes, fault;
    if (!readFile(path, bytes, fault) || !decode(bytes, picture, fault)) {
        error = "--compare " + path + ": " + fault;
        return false;
    }
    return true;
}
