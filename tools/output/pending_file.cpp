#include "tools/output/pending_file.h"

#include <fcntl.h>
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
constexpr size_t kMaxPath = 4096;  // Linux's PATH_MAX, the closing NUL included
char s_tempPaths[kMaxPendingFiles][kMaxPath];
volatile std::sig_atomic_t s_used[kMaxPendingFiles];

// Every signal whose default action ends the process and that a handler can catch: all
// but SIGKILL, which nothing can catch.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                        SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                        SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS}) {
        sigaddset(&set, s);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        sigaddset(&set, s);
    }
    return set;
}

extern "C" void removeTempsAndDie(int signal) {
    for (int i = 0; i < kMaxPendingFiles; ++i) {
        if (s_used[i]) {
            unlink(s_tempPaths[i]);
        }
    }
    // Held until the handler returns, then delivered with its default action.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void guardAgainstSignals() {
    static bool installed = false;
    if (installed) {
        return;
    }
    const sigset_t ending = endingSignals();
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction was;
        if (sigismember(&ending, s) != 1 || sigaction(s, nullptr, &was) != 0) {
            continue;
        }
        // A signal ignored from the start stays ignored, and a sanitizer's handler stays.
        if ((was.sa_flags & SA_SIGINFO) == 0 && was.sa_handler == SIG_DFL) {
            struct sigaction catching = {};
            catching.sa_handler = removeTempsAndDie;
            catching.sa_mask = ending;
            sigaction(s, &catching, nullptr);
        }
    }
    installed = true;
}

sigset_t holdSignals() {
    const sigset_t ending = endingSignals();
    sigset_t was;
    sigprocmask(SIG_BLOCK, &ending, &was);
    return was;
}

// Leaves errno as it was, so that callers can still report the failure before this.
void releaseSignals(const sigset_t& was) {
    const int error = errno;
    sigprocmask(SIG_SETMASK, &was, nullptr);
    errno = error;
}

// The caller holds the signals, so that a handler never sees half a name.
bool claimSlot(const std::string& temp) {
    for (int i = 0; i < kMaxPendingFiles; ++i) {
        if (!s_used[i]) {
            std::memcpy(s_tempPaths[i], temp.c_str(), temp.size() + 1);
            s_used[i] = 1;
            return true;
        }
    }
    return false;
}

void releaseSlot(const std::string& temp) {
    for (int i = 0; i < kMaxPendingFiles; ++i) {
        if (s_used[i] && temp == s_tempPaths[i]) {
            s_used[i] = 0;
        }
    }
}

// Creates a file from a mkstemp template, which then holds the name made.
int makeTemp(std::string& temp) {
    if (temp.size() >= kMaxPath) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        temp = name.data();
    }
    return fd;
}

// mkstemp makes the file private; it should be as open as the file it replaces, or as
// any new file.
bool takeModeAndOwner(int fd, const OutputTarget& target) {
    if (!target.existed) {
        const mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask) == 0;
    }
    // Only a privileged process may give a file away; any other keeps it as its own.
    if (fchown(fd, target.owner, target.group) != 0 && errno != EPERM) {
        return false;
    }
    return fchmod(fd, target.mode & 07777) == 0;
}

}  // namespace

bool createPendingFile(const OutputTarget& target, PendingFile& pending) {
    guardAgainstSignals();
    const std::filesystem::path path(target.path), directory = path.parent_path();
    // Built by appending: g++ 12 warns wrongly of overlap in "." + name.
    std::string temp =
        (directory / std::string(1, '.').append(path.filename()).append(".XXXXXX")).string();
    const sigset_t was = holdSignals();
    int fd = makeTemp(temp);
    if (fd < 0 && errno == ENAMETOOLONG) {
        // Still in the target's directory, so that the rename stays on one file system.
        temp = (directory / ".prismadel-snapshot.XXXXXX").string();
        fd = makeTemp(temp);
    }
    if (fd >= 0 && !claimSlot(temp)) {
        close(fd);
        unlink(temp.c_str());
        fd = -1;
        errno = EMFILE;
    }
    releaseSignals(was);
    if (fd < 0) {
        return false;
    }
    pending = {target.path, temp, fd};
    if (!takeModeAndOwner(fd, target)) {
        const int error = errno;
        discardPendingFile(pending);
        errno = error;
        return false;
    }
    return true;
}

bool finishPendingFile(PendingFile& pending) {
    const bool synced = fsync(pending.fd) == 0;
    const int error = errno;
    const bool closed = close(pending.fd) == 0;
    pending.fd = -1;
    if (!synced) {
        errno = error;
    }
    return synced && closed;
}

size_t renamePendingFiles(std::span<PendingFile> files) {
    const sigset_t was = holdSignals();
    size_t renamed = 0;
    while (renamed < files.size() &&
           std::rename(files[renamed].temp.c_str(), files[renamed].target.c_str()) == 0) {
        releaseSlot(files[renamed].temp);
        ++renamed;
    }
    releaseSignals(was);
    return renamed;
}

void discardPendingFile(PendingFile& pending) {
    if (pending.fd >= 0) {
        close(pending.fd);
        pending.fd = -1;
    }
    const sigset_t was = holdSignals();
    unlink(pending.temp.c_str());
    releaseSlot(pending.temp);
    releaseSignals(was);
}
