// The snapshot tool's tests run the real binary: its exit status, its messages and what it
// leaves on disk. Each test has a fresh directory of its own (SnapshotTool), and these helpers
// read what the tool wrote.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <png.h>

#include <nlohmann/json.hpp>

#include "probe/colour_map.h"
#include "scene/shader_kind.h"
#include "tools/snapshot_options.h"

extern char** environ;

namespace fs = std::filesystem;

struct ToolRun {
    int status;  // exit status, or -1 when the process did not exit normally
    int signal;  // the signal that ended it, or 0
    std::string out;
    std::string err;
    double seconds = 0;  // from its start to its end
};

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string quoted(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& a : args) {
        joined += " '" + a + "'";
    }
    return joined;
}

// How the tool is started: through a wrapper command, if any; with DISPLAY as the test
// has it, or unset (""), or set to the display named; with its standard output into a
// file of the test's, or into the file named.
struct Launch {
    std::vector<std::string> wrapper;
    std::optional<std::string> display;
    std::string out = {};
    std::string tool = {};  // the binary, where not the build's own
};

// An entry a case starts from in the test's directory: a file holding its own name (which
// may be made immutable), a directory, a link to target, a FIFO, a listening socket, the
// device /dev/target, or a directory with a small tmpfs mounted on it that is full or
// read-only.
struct Made {
    enum Kind {
        kFile,
        kImmutableFile,
        kDirectory,
        kSymlink,
        kHardLink,
        kFifo,
        kSocket,
        kDevice,
        kFullFilesystem,
        kReadOnlyFilesystem,
    } kind;
    std::string name;
    std::string target = {};
    int mode = -1;   // a file's mode, where not as made
    int owner = -1;  // a file's owner, where not this process
};

inline bool needsRoot(const Made& m) {
    return m.kind == Made::kImmutableFile || m.kind == Made::kDevice ||
           m.kind == Made::kFullFilesystem || m.kind == Made::kReadOnlyFilesystem || m.owner >= 0;
}

// A fresh, empty directory per test, so that leftovers of any kind show.
class SnapshotTool : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/snapshot-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        char io[] = "/tmp/snapshot-test-io.XXXXXX";
        ASSERT_NE(mkdtemp(io), nullptr);
        capture_ = io;
    }
    void TearDown() override {
        undo();
        fs::remove_all(dir_);
        fs::remove_all(capture_);
        if (!nobodysTool_.empty()) {
            fs::remove_all(nobodysTool_);
        }
    }

    // Starts the tool with every signal at its default action, whatever the test inherited.
    pid_t spawn(const std::vector<std::string>& args, const Launch& launch = {}) {
        std::vector<std::string> all = launch.wrapper;
        all.push_back(launch.tool.empty() ? PRISMADEL_SNAPSHOT_BINARY : launch.tool);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string out = launch.out.empty() ? (capture_ / "out").string() : launch.out;
        const std::string err = (capture_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Relative names land in the test's directory.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all_signals, none;
        sigfillset(&all_signals);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all_signals);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!launch.display || std::string_view(*e).rfind("DISPLAY=", 0) != 0) {
                env.push_back(*e);
            }
        }
        std::string display = "DISPLAY=" + launch.display.value_or("");
        if (launch.display && !launch.display->empty()) {
            env.push_back(display.data());
        }
        env.push_back(nullptr);
        pid_t pid = 0;
        started_ = std::chrono::steady_clock::now();
        const int spawned =
            posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return -1;
        }
        return pid;
    }

    ToolRun finish(pid_t pid) {
        ToolRun r = {-1, 0, "", ""};
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) {
            return r;
        }
        r.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        r.out = readAll(capture_ / "out");
        r.err = readAll(capture_ / "err");
        return r;
    }

    ToolRun run(const std::vector<std::string>& args, const Launch& launch = {}) {
        return finish(spawn(args, launch));
    }

    // Empties the directory and makes the entries in it. Returns why it could not, where a
    // case needs what this process may not make.
    std::string startFrom(const std::vector<Made>& made) {
        undo();
        for (const auto& e : fs::directory_iterator(dir_)) {
            fs::remove_all(e.path());
        }
        for (const Made& m : made) {
            if (needsRoot(m) && geteuid() != 0) {
                return "needs root";
            }
            if (const std::string why = make(m); !why.empty()) {
                return why;
            }
        }
        return "";
    }

    // The FIFOs among made, each read to its end by a cat started before the tool, into a
    // file that contents() shows.
    Launch readersOf(const std::vector<Made>& made) const {
        std::string readers;
        for (const Made& m : made) {
            if (m.kind == Made::kFifo) {
                // A tool that replaced the FIFO would leave cat waiting for ever.
                readers +=
                    "timeout 20 cat '" + m.name + "' > '" + (capture_ / m.name).string() + "' & ";
            }
        }
        if (readers.empty()) {
            return {};
        }
        return {{"/bin/sh", "-c", readers + "\"$@\"; status=$?; wait; exit $status", "sh"}, {}};
    }

    // Started as the user nobody, with no groups but nogroup, from a copy of the tool that
    // nobody may run wherever the build is.
    Launch asNobody() {
        if (nobodysTool_.empty()) {
            char name[] = "/tmp/snapshot-tool.XXXXXX";
            if (mkdtemp(name) == nullptr) {
                ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
                return {};
            }
            nobodysTool_ = name;
            fs::permissions(nobodysTool_, static_cast<fs::perms>(0755));
            fs::copy_file(PRISMADEL_SNAPSHOT_BINARY, nobodysTool_ / "prismadel-snapshot");
        }
        return {{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"},
                {},
                "",
                (nobodysTool_ / "prismadel-snapshot").string()};
    }

    // What the tool writes with no settings, for contents() to name.
    void rememberTheDefaultFiles() {
        const std::string png = (capture_ / "default.png").string();
        const std::string txt = (capture_ / "default.txt").string();
        ASSERT_EQ(run({"-o", png, "--points", txt}).status, 0);
        defaultPicture_ = readAll(png);
        defaultPoints_ = readAll(txt);
    }

    // Every entry under the directory with what it holds: a link's target, a file's bytes
    // and its mode and owner where they are not a new file's, what a FIFO's reader or a
    // socket's listener was sent.
    std::vector<std::string> contents() {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = e.path().lexically_relative(dir_).string();
            struct stat st;
            lstat(e.path().c_str(), &st);
            if (S_ISLNK(st.st_mode)) {
                found.push_back(name + " -> " + fs::read_symlink(e.path()).string());
            } else if (S_ISREG(st.st_mode)) {
                found.push_back(name + ": " + named(readAll(e.path())) + modeAndOwner(st));
            } else if (S_ISDIR(st.st_mode)) {
                found.push_back(name + "/");
            } else if (S_ISFIFO(st.st_mode)) {
                const fs::path read = capture_ / name;
                found.push_back(name + ": FIFO" +
                                (fs::exists(read) ? ", read " + named(readAll(read)) : ""));
            } else if (S_ISSOCK(st.st_mode)) {
                const std::string sent = received(name);
                found.push_back(name + ": socket" + (sent.empty() ? "" : ", sent " + named(sent)));
            } else {
                found.push_back(name + ": device");
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    fs::path capture_;                               // the tool's stdout and stderr, outside dir_
    std::chrono::steady_clock::time_point started_;  // of the last tool spawned
    fs::path nobodysTool_;

  private:
    std::string make(const Made& m) {
        const fs::path path = dir_ / m.name;
        switch (m.kind) {
            case Made::kFile:
                std::ofstream(path) << m.name;
                break;
            case Made::kImmutableFile:
                std::ofstream(path) << m.name;
                if (!setImmutable(path, true)) {
                    return std::string("making a file immutable: ") + std::strerror(errno);
                }
                immutable_.push_back(path);
                break;
            case Made::kDirectory:
                fs::create_directory(path);
                break;
            case Made::kSymlink:
                fs::create_symlink(m.target, path);
                break;
            case Made::kHardLink:
                fs::create_hard_link(dir_ / m.target, path);
                break;
            case Made::kFifo:
                if (mkfifo(path.c_str(), 0644) != 0) {
                    return std::string("mkfifo: ") + std::strerror(errno);
                }
                break;
            case Made::kSocket:
                return listenAt(path, m.name);
            case Made::kDevice: {
                struct stat st;
                if (stat(("/dev/" + m.target).c_str(), &st) != 0 ||
                    mknod(path.c_str(), S_IFCHR | 0666, st.st_rdev) != 0) {
                    return "mknod like /dev/" + m.target + ": " + std::strerror(errno);
                }
                break;
            }
            case Made::kFullFilesystem:
            case Made::kReadOnlyFilesystem:
                fs::create_directory(path);
                // 16 KiB: room for less than the picture and far less than the points.
                if (mount("tmpfs", path.c_str(), "tmpfs",
                          m.kind == Made::kReadOnlyFilesystem ? MS_RDONLY : 0, "size=16k") != 0) {
                    return std::string("mount: ") + std::strerror(errno);
                }
                mounts_.push_back(path);
                break;
        }
        if (m.owner >= 0 && chown(path.c_str(), m.owner, m.owner) != 0) {
            return std::string("chown: ") + std::strerror(errno);
        }
        if (m.mode >= 0) {
            fs::permissions(path, static_cast<fs::perms>(m.mode));
        }
        return "";
    }

    std::string listenAt(const fs::path& path, const std::string& name) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd, 1) != 0) {
            return std::string("socket: ") + std::strerror(errno);
        }
        listening_[name] = fd;
        return "";
    }

    // What the one connection to the socket sent, once it has closed.
    std::string received(const std::string& name) {
        const int fd = accept(listening_.at(name), nullptr, nullptr);
        std::string sent;
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);  // wait for the end, which the tool gives as it exits
            char buffer[65536];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                sent.append(buffer, static_cast<size_t>(n));
            }
            close(fd);
        }
        return sent;
    }

    std::string named(const std::string& bytes) const {
        if (!defaultPicture_.empty() && bytes == defaultPicture_) {
            return "<picture>";
        }
        if (!defaultPoints_.empty() && bytes == defaultPoints_) {
            return "<points>";
        }
        return bytes;
    }

    static std::string modeAndOwner(const struct stat& st) {
        const mode_t mask = umask(0);
        umask(mask);
        std::ostringstream s;
        if ((st.st_mode & 07777) != (0666 & ~mask)) {
            s << " mode " << std::oct << (st.st_mode & 07777) << std::dec;
        }
        if (st.st_uid != geteuid()) {
            s << " owner " << st.st_uid;
        }
        return s.str();
    }

    // Where the file system has the flag (ext4, xfs, btrfs; tmpfs since Linux 6.0).
    static bool setImmutable(const fs::path& path, bool on) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (set) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return set;
    }

    // Unmounts, closes and frees what make() set up, so that it can be removed.
    void undo() {
        for (const fs::path& f : immutable_) {
            setImmutable(f, false);
        }
        immutable_.clear();
        for (const fs::path& m : mounts_) {
            umount(m.c_str());
        }
        mounts_.clear();
        for (const auto& [name, fd] : listening_) {
            close(fd);
        }
        listening_.clear();
    }

    std::vector<fs::path> mounts_;
    std::vector<fs::path> immutable_;
    std::map<std::string, int> listening_;
    std::string defaultPicture_;
    std::string defaultPoints_;
};

// The picture's pixels, RGB, row 0 at the top.
inline std::vector<uint8_t> readPng(const fs::path& path, png_image& image) {
    image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&image, path.c_str()) != 0) {
        image.format = PNG_FORMAT_RGB;
        pixels.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    }
    return pixels;
}

// What --points says was plotted at one window pixel: how often, and the last colour.
struct PlottedAt {
    int count = 0;
    float r = 0, g = 0, b = 0;
};

inline std::map<std::pair<int, int>, PlottedAt> readPoints(const std::string& text) {
    std::map<std::pair<int, int>, PlottedAt> plotted;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int x = 0, y = 0;
        char r[32], g[32], b[32];
        if (std::sscanf(line.c_str(), "%d %d %31s %31s %31s", &x, &y, r, g, b) == 5) {
            PlottedAt& at = plotted[{x, y}];
            ++at.count;
            at = {at.count, std::strtof(r, nullptr), std::strtof(g, nullptr),
                  std::strtof(b, nullptr)};
        }
    }
    return plotted;
}

// The tEXt chunks of a PNG file, keyword to text.
inline std::map<std::string, std::string> pngTexts(const std::string& png) {
    std::map<std::string, std::string> texts;
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto byte = [&png](size_t i) { return static_cast<uint32_t>(uint8_t(png[i])); };
        const uint32_t length =
            byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const std::string type = png.substr(at + 4, 4);
        if (type == "tEXt") {
            const std::string body = png.substr(at + 8, length);
            const size_t nul = body.find('\0');
            texts[body.substr(0, nul)] = body.substr(nul + 1);
        }
        at += 12 + length;
    }
    return texts;
}

// The words of a command as a POSIX shell splits them, for commands of blanks and single
// quotes only.
inline std::vector<std::string> shellWords(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char c : command) {
        if (c == '\'') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}
