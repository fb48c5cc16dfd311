/*
 * Writes a set of outputs in three passes, ordered so that what cannot be undone comes late.
 * Replacements are first prepared under temporary names, then the other targets are written
 * directly, and last the temporary files are renamed into place. An error in any pass goes through
 * the fail lambda, which builds the message and discards the temporary files not yet renamed. The
 * helpers report their cause in errno, so they keep it across their own clean-up.
 */
#include "tools/output/output_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/output/pending_file.h"

namespace {

// A write that takes nothing and names no error would be tried for ever: it fails, as EIO.
bool writeAll(int fd, const std::string& bytes) {
    // A write may take only part: if 4 of 10 bytes go, the next call starts at offset 4 and asks
    // for 6. Empty bytes succeed without a call.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n == 0) {
            errno = EIO;
            return false;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
        // A negative n here can only be EINTR, which adds nothing and tries again.
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return true;
}

// A socket cannot be opened, only connected to.
int connectTo(const std::string& path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since the copy below includes the terminating
    // null.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool writeInPlace(const OutputFile& file) {
    const OutputTarget& t = file.target;
    if (t.kind == TargetKind::kDescriptor) {
        // What this process has buffered for the descriptor goes before.
        return std::fflush(nullptr) == 0 && writeAll(t.descriptor, file.bytes);
    }
    // Opened without O_CREAT or O_TRUNC: the target must already be there.
    const int fd = S_ISSOCK(t.mode) ? connectTo(t.path)
                                    : open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, file.bytes);
    const int error = errno;
    // An error may show only at close, so it counts as a failure. If the write failed first, its
    // errno is put back over whatever close left.
    const bool closed = close(fd) == 0;
    if (!written) {
        errno = error;
    }
    return written && closed;
}

// The failure, and what was written before it and stays so.
std::string failure(const std::string& name, int error, const std::vector<std::string>& written) {
    // With two files already written this reads "cannot write a.png: No space left on device;
    // b.png, c.png were written".
    std::string message = cannotWrite(name, error);
    for (size_t i = 0; i < written.size(); ++i) {
        message += (i == 0 ? "; " : ", ") + written[i];
    }
    if (!written.empty()) {
        message += written.size() == 1 ? " was written" : " were written";
    }
    return message;
}

// The file complete under its temporary name; on failure removed, errno kept.
bool prepareReplacement(const OutputFile& file, PendingFile& pending) {
    if (!createPendingFile(file.target, pending)) {
        return false;
    }
    if (!writeAll(pending.fd, file.bytes) || !finishPendingFile(pending)) {
        const int error = errno;
        discardPendingFile(pending);
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

bool writeOutputFiles(std::span<const OutputFile> files, std::string& error) {
    std::vector<PendingFile> pending;
    std::vector<std::string> pendingNames, written;
    // Every temporary file from renamed on is removed.
    const auto fail = [&](const std::string& name, int cause, size_t renamed) {
        // Built before the temporary files are discarded, from a cause passed by value, so
        // clean-up cannot change the error reported.
        error = failure(name, cause, written);
        for (PendingFile& p : std::span(pending).subspan(renamed)) {
            discardPendingFile(p);
        }
        return false;
    };
    for (const OutputFile& f : files) {
        if (f.target.kind != TargetKind::kReplaced) {
            continue;
        }
        PendingFile p;
        if (!prepareReplacement(f, p)) {
            // The file that failed was never added to pending, as prepareReplacement cleans up
            // after itself; only the earlier ones are discarded here.
            return fail(f.target.name, errno, 0);
        }
        pending.push_back(p);
        // Kept in step with pending, so that an index from the rename pass finds the right name.
        pendingNames.push_back(f.target.name);
    }
    for (const OutputFile& f : files) {
        if (f.target.kind == TargetKind::kReplaced) {
            continue;
        }
        if (!writeInPlace(f)) {
            return fail(f.target.name, errno, 0);
        }
        // Bytes written in place cannot be taken back, so a later failure must name this target.
        written.push_back(f.target.name);
    }
    const size_t renamed = renamePendingFiles(pending);
    if (renamed < pending.size()) {
        const int cause = errno;
        // If the second of three renames fails, renamed is 1: the first name joins written, the
        // second is reported, and the last two temporary files are removed. errno is saved before
        // this because the insertion may change it.
        written.insert(written.end(), pendingNames.begin(), pendingNames.begin() + renamed);
        return fail(pendingNames[renamed], cause, renamed);
    }
    return true;
}
