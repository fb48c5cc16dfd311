/*
 * Output goes to a hidden temporary file in the target's directory, and a successful commit
 * renames it over the target. Meanwhile the file holds a slot in a static table that the signal
 * handler reads, so an interrupted process can delete it. A file once opened must end in a commit
 * or a discard, which frees its slot.
 */
#include "tools/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The temporary names a signal handler must remove; plain storage, safe to read there.
constexpr size_t kMaxPath = 4096;
char s_tempPaths[kMaxPendingFiles][kMaxPath];
// A path in s_tempPaths means something only while the flag at the same index is set.
volatile std::sig_atomic_t s_used[kMaxPendingFiles];

extern "C" void removeTempsAndDie(int signal) {
    for (int i = 0; i < kMaxPendingFiles; ++i) {
        if (s_used[i]) {
            unlink(s_tempPaths[i]);
        }
    }
    // With the default action restored, raising the signal again ends the process by that signal,
    // so its parent sees the true cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void guardAgainstSignals() {
    static bool installed = false;
    if (!installed) {
        std::signal(SIGINT, removeTempsAndDie);
        std::signal(SIGTERM, removeTempsAndDie);
        std::signal(SIGHUP, removeTempsAndDie);
        installed = true;
    }
}

int claimSlot(const std::string& temp) {
    for (int i = 0; i < kMaxPendingFiles; ++i) {
        if (!s_used[i]) {
            // The name goes in before the flag, because the handler unlinks whatever path a set
            // flag stands for. The NUL fits, since openPendingFile turns away names of 4096 bytes
            // or more.
            std::memcpy(s_tempPaths[i], temp.c_str(), temp.size() + 1);
            s_used[i] = 1;
            return i;
        }
    }
    return -1;
}

void releaseSlot(const std::string& temp) {
    for (int i = 0; i < kMaxPendingFiles; ++i) {
        if (s_used[i] && temp == s_tempPaths[i]) {
            s_used[i] = 0;
        }
    }
}

std::string reason(const std::string& path) {
    return "cannot write " + path + ": " + std::strerror(errno);
}

}  // namespace

bool openPendingFile(const std::string& target, PendingFile& pending, std::string& error) {
    // Same directory, so the rename stays within one file system and is atomic.
    std::filesystem::path beside(target);
    // For out/a.png this gives out/.a.png.XXXXXX; mkstemp replaces the X's in place, so the length
    // checked below does not change.
    beside.replace_filename(std::string(1, '.').append(beside.filename()).append(".XXXXXX"));
    std::string temp = beside.string();
    if (temp.size() >= kMaxPath) {
        error = "cannot write " + target + ": the name is too long";
        return false;
    }
    guardAgainstSignals();
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = reason(target);
        return false;
    }
    temp = name.data();
    // mkstemp makes the file private; the result should be as open as any new file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. With 022 the file gets
    // mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    if (claimSlot(temp) < 0) {
        close(fd);
        unlink(temp.c_str());
        error = "cannot write " + target + ": too many files at once";
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // The message is made first, since close and unlink may change errno.
        error = reason(target);
        close(fd);
        unlink(temp.c_str());
        releaseSlot(temp);
        return false;
    }
    pending = {target, temp, file};
    return true;
}

bool commitPendingFile(PendingFile& pending, std::string& error) {
    const bool written = std::fflush(pending.file) == 0 && std::ferror(pending.file) == 0;
    // A statement of its own, so that the file is closed even after a failed flush.
    const bool closed = std::fclose(pending.file) == 0;
    pending.file = nullptr;
    if (!written || !closed || std::rename(pending.temp.c_str(), pending.target.c_str()) != 0) {
        error = reason(pending.target);
        unlink(pending.temp.c_str());
        releaseSlot(pending.temp);
        return false;
    }
    releaseSlot(pending.temp);
    return true;
}

void discardPendingFile(PendingFile& pending) {
    if (pending.file != nullptr) {
        std::fclose(pending.file);
        pending.file = nullptr;
    }
    unlink(pending.temp.c_str());
    releaseSlot(pending.temp);
}
