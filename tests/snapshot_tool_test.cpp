// Runs the real prismadel-snapshot binary: exit status, messages and what it leaves on disk.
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
#include "render/shader_kind.h"
#include "tools/snapshot_options.h"

// POSIX leaves it to the program to declare this variable. spawn() copies its entries so that it
// can take DISPLAY out or replace it for the tool alone.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// An exit sets status and leaves signal at 0; a death by signal sets signal and leaves status at
// -1. Both at their starting values, -1 and 0, mean that the tool was not started or could not be
// waited for.
struct ToolRun {
    int status;  // exit status, or -1 when the process did not exit normally
    int signal;  // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened gives an empty string and no error, so a test that
// compares two files needs another check that they were written.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Labels a case in failure messages. Quotes inside an argument are not escaped, so the result is
// for reading and not for a shell.
std::string quoted(const std::vector<std::string>& args) {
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
    // These words come before the tool's path, and the first one is what gets started. It must be
    // a path, since posix_spawn does not search PATH, and the wrapper has to start the words that
    // follow it.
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

// Setting the immutable flag, making a device, mounting and giving a file to another owner are
// kept for root. startFrom() asks this before it makes an entry, so that an ordinary user gets a
// reason to skip the case and not a failure halfway through. A mode alone needs no root, because
// the file is the test's own.
bool needsRoot(const Made& m) {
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
        // Output is captured in a second directory because contents() and entries() list
        // everything in dir_; a captured file there would look like something the tool left. Both
        // templates are arrays, since mkdtemp writes the final name into them.
        char io[] = "/tmp/snapshot-test-io.XXXXXX";
        ASSERT_NE(mkdtemp(io), nullptr);
        capture_ = io;
    }
    void TearDown() override {
        // Mounts and immutable flags have to go first: remove_all can delete neither a directory
        // that is a mount point nor a file with the flag set.
        undo();
        fs::remove_all(dir_);
        fs::remove_all(capture_);
        if (!nobodysTool_.empty()) {
            fs::remove_all(nobodysTool_);
        }
    }

    // Starts the tool with every signal at its default action, whatever the test inherited.
    pid_t spawn(const std::vector<std::string>& args, const Launch& launch = {}) {
        // Builds the wrapper's words, the tool and its arguments in one vector. argv then points
        // into these strings, so the vector must be complete before the first data() is taken and
        // must live until posix_spawn returns.
        std::vector<std::string> all = launch.wrapper;
        all.push_back(launch.tool.empty() ? PRISMADEL_SNAPSHOT_BINARY : launch.tool);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // Output goes to files and not to pipes, so nobody has to read while the tool runs and a
        // long output cannot block it before finish() waits. The file is truncated at each start,
        // so one run's text does not show up in the next.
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
        // Ignored and blocked signals are passed on through exec. Under a runner that ignores
        // SIGHUP, for instance, the tool would outlive the signal sent to it, so each action is
        // put back to the default and the mask is emptied.
        sigset_t all_signals, none;
        sigfillset(&all_signals);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all_signals);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // With no display given, each entry is copied, DISPLAY included. With one given, DISPLAY
        // is left out here and added again below unless the name is empty: "" ends with no DISPLAY
        // at all, ":59535" with exactly that one.
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!launch.display || std::string_view(*e).rfind("DISPLAY=", 0) != 0) {
                env.push_back(*e);
            }
        }
        // The environment holds a pointer into this string, so it is a named variable that lasts
        // until the process has been started.
        std::string display = "DISPLAY=" + launch.display.value_or("");
        if (launch.display && !launch.display->empty()) {
            env.push_back(display.data());
        }
        env.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns the error number itself and does not report it through errno. A
        // failed start is recorded as a test failure, and the -1 returned tells finish() that
        // there is nothing to wait for.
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

    // Waits for the process before reading its output, so the captured files are complete. It
    // reads capture_/out whatever the launch named: when standard output was sent elsewhere, such
    // as to /dev/full, r.out does not hold it and must not be checked.
    ToolRun finish(pid_t pid) {
        ToolRun r = {-1, 0, "", ""};
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) {
            return r;
        }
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
        // Cleans up after the case before, since one test runs many cases in the same directory.
        // undo() comes first for the same reason as in TearDown.
        undo();
        for (const auto& e : fs::directory_iterator(dir_)) {
            fs::remove_all(e.path());
        }
        // Entries are made in the order listed, so the target of a hard link, or the directory
        // that a name lies in, has to stand before it in the list.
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
        // For p.fifo the script becomes a background cat of 'p.fifo' into capture_/p.fifo,
        // followed by the tool. The name may be relative because spawn() starts the shell in dir_.
        // Names are put between single quotes as they stand, so they must hold none themselves.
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
        // The last "sh" fills $0, so that "$@" starts at the tool's path. The tool's status is
        // saved before wait, which would overwrite it, and wait makes sure the readers have
        // written everything before contents() looks at their files. The shell then exits with the
        // tool's own status.
        return {{"/bin/sh", "-c", readers + "\"$@\"; status=$?; wait; exit $status", "sh"}, {}};
    }

    // Started as the user nobody, with no groups but nogroup, from a copy of the tool that
    // nobody may run wherever the build is.
    Launch asNobody() {
        // The copy is made once per test and kept in nobodysTool_ for later cases; TearDown
        // removes it. When no directory can be made, the failure is recorded and a plain launch is
        // returned.
        if (nobodysTool_.empty()) {
            char name[] = "/tmp/snapshot-tool.XXXXXX";
            if (mkdtemp(name) == nullptr) {
                ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
                return {};
            }
            nobodysTool_ = name;
            // mkdtemp makes a directory that its owner alone may enter, so it is opened for others
            // to reach the copy inside.
            fs::permissions(nobodysTool_, static_cast<fs::perms>(0755));
            fs::copy_file(PRISMADEL_SNAPSHOT_BINARY, nobodysTool_ / "prismadel-snapshot");
        }
        // The fourth member names the copy, which spawn() then starts in place of the build's own
        // binary.
        return {{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"},
                {},
                "",
                (nobodysTool_ / "prismadel-snapshot").string()};
    }

    // What the tool writes with no settings, for contents() to name.
    void rememberTheDefaultFiles() {
        // Both files go to capture_, so dir_ stays empty. Later pictures can match this one byte
        // for byte under any -o name, because the command stored in a picture names a file made
        // from the settings and not the one given. A failed ASSERT leaves this function but not
        // the test that called it.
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
        // One line of text per entry lets a test compare the whole directory with a plain list.
        // lstat describes a link itself and not its target, and the iterator does not enter
        // directories through links, so a link to "." causes no endless walk.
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
                // Opening the FIFO here would block or take nothing, so its content comes from the
                // file that the reader from readersOf() wrote. Without such a file the entry reads
                // just "p.fifo: FIFO".
                const fs::path read = capture_ / name;
                found.push_back(name + ": FIFO" +
                                (fs::exists(read) ? ", read " + named(readAll(read)) : ""));
            } else if (S_ISSOCK(st.st_mode)) {
                // Reading takes the waiting connection off the socket, so a second call to
                // contents() would no longer show what was sent.
                const std::string sent = received(name);
                found.push_back(name + ": socket" + (sent.empty() ? "" : ", sent " + named(sent)));
            } else {
                found.push_back(name + ": device");
            }
        }
        // Directories are listed in no fixed order, so the lines are sorted; a list compared with
        // them has to be sorted as well.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Lists the top level by name alone and opens nothing, which makes it usable while the tool is
    // still running and waiting on a FIFO.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    fs::path capture_;  // the tool's stdout and stderr, outside dir_
    fs::path nobodysTool_;

  private:
    // Makes one entry and returns an empty string, or says why it could not. What needs undoing is
    // noted in immutable_, mounts_ or listening_ after the step has succeeded, so that undo()
    // touches just what is there.
    std::string make(const Made& m) {
        const fs::path path = dir_ / m.name;
        switch (m.kind) {
            case Made::kFile:
                // The file's own name as its content makes an untouched file easy to see:
                // contents() then shows "p.txt: p.txt".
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
                // The target is stored exactly as written and need not exist, so a case can make a
                // dangling link or one that points to itself.
                fs::create_symlink(m.target, path);
                break;
            case Made::kHardLink:
                // Here the target is a name in the test's directory and must already exist.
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
                // Copies the device number of /dev/target, so the new node behaves as that device
                // does: "null" swallows what is written and "full" refuses it with no space left.
                if (stat(("/dev/" + m.target).c_str(), &st) != 0 ||
                    mknod(path.c_str(), S_IFCHR | 0666, st.st_rdev) != 0) {
                    return "mknod like /dev/" + m.target + ": " + std::strerror(errno);
                }
                break;
            }
            case Made::kFullFilesystem:
            case Made::kReadOnlyFilesystem:
                // The new directory serves as the mount point, so the small file system appears
                // under the entry's own name.
                fs::create_directory(path);
                // 16 KiB: room for less than the picture and far less than the points.
                if (mount("tmpfs", path.c_str(), "tmpfs",
                          m.kind == Made::kReadOnlyFilesystem ? MS_RDONLY : 0, "size=16k") != 0) {
                    return std::string("mount: ") + std::strerror(errno);
                }
                mounts_.push_back(path);
                break;
        }
        // The owner is changed before the mode because chown may clear the set-ID bits of a mode.
        // An owner or mode of -1 leaves what the entry was made with.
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
        // The address starts as all zeros and one byte less than its size is copied, so the path
        // ends in a null even when it fills the field; a longer path would be cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // A listener that does not block lets received() find out at once that nobody connected.
        // The tool can connect and send without an accept, because the kernel queues the
        // connection until contents() asks for it.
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
        // Takes the first queued connection, or none, in which case the answer is empty. Call it
        // after the tool has ended: the loop below reads until the other end is closed. A socket
        // that make() did not set up has no entry in listening_, and at() throws.
        const int fd = accept(listening_.at(name), nullptr, nullptr);
        std::string sent;
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);  // wait for the end, which the tool gives as it exits
            char buffer[65536];
            // read() gives 0 at the end and -1 on an error, and either one stops the loop.
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                sent.append(buffer, static_cast<size_t>(n));
            }
            close(fd);
        }
        return sent;
    }

    // Puts a short name in place of bytes equal to the remembered files, so that expected lists
    // stay readable. The tests for empty matter before rememberTheDefaultFiles() has run: without
    // them an empty file would equal the empty defaultPicture_ and be called a picture.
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
        // The mask can be read just by setting it, so it is set to 0 and put back at once; no
        // other thread may create files in between.
        const mode_t mask = umask(0);
        umask(mask);
        std::ostringstream s;
        // A new file has mode 0666 less the mask. With a mask of 022 that is 0644, so a 0644 file
        // adds nothing here and a 0600 file adds " mode 600".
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
        // Opening for reading is enough to change the flag and is what works here in both
        // directions, since an immutable file cannot be opened for writing.
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (set) {
            // The flags are read, changed in one bit and written back, so that others the file
            // system has set are kept.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return set;
    }

    // Unmounts, closes and frees what make() set up, so that it can be removed.
    void undo() {
        // Each list is emptied once it has been dealt with, so a further call does nothing. That
        // matters because both startFrom() and TearDown() call this, in a test that may have made
        // nothing at all.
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
    // Descriptors of the listening sockets by entry name, open from listenAt() until undo() so
    // that contents() can still read what the tool sent.
    std::map<std::string, int> listening_;
    std::string defaultPicture_;
    std::string defaultPoints_;
};

TEST_F(SnapshotTool, BadInputNamesTheOptionAndTouchesNoFile) {
    const std::string oneFile = "is not a file other than the -o picture";
    const struct {
        std::vector<std::string> args;
        std::string message;          // in the one-line error; a closing \n ends it there
        std::vector<Made> made = {};  // what the directory holds before and after
    } cases[] = {
        {{"--shader", "gourad", "-o", "a.png"},
         "--shader: \"gourad\" is not a shader; one of Plain, Flat, Gouraud, Phong, Normal Map, "
         "Light Direction Map\n"},
        {{"--shader", "6", "-o", "a.png"}, "--shader: \"6\" is not a shader; one of Plain,"},
        {{"--shader", "-1", "-o", "a.png"}, "--shader: \"-1\" is not a shader"},
        {{"--shader", "03", "-o", "a.png"}, "--shader: \"03\" is not a shader"},
        {{"--shader=Phongg", "-o", "a.png"}, "--shader: \"Phongg\" is not a shader"},
        {{"-o", "a.png", "--shader"}, "--shader: 1 required SHADER missing"},
        {{"--material", "9", "-o", "a.png"},
         "--material: \"9\" is not a material; one of Black Plastic, Brass, Bronze, Chrome, "
         "Copper, Gold, Pewter, Silver, Polished Silver\n"},
        {{"--material", "Brass metal", "-o", "a.png"},
         "--material: \"Brass metal\" is not a material; one of Black Plastic,"},
        {{"--list", "shader", "-o", "a.png"},
         "--list: \"shader\" is not a list; one of shaders, materials, shader-file-words, "
         "material-file-words\n"},
        {{"--list", "0"}, "--list: \"0\" is not a list"},
        {{"--ambient", "0.2x", "-o", "a.png"}, "--ambient: 0.2x is not a finite number"},
        {{"--ambient", "nan", "-o", "a.png"}, "--ambient: nan is not a finite number"},
        {{"--light-intensity", "inf", "-o", "a.png"},
         "--light-intensity: inf is not a finite number"},
        // Finite, but beyond what the float it is stored in holds.
        {{"--light", "1e39,0,0", "-o", "a.png"},
         "--light: 1e39 is beyond a 32-bit float, whose range is -3.4028235e+38 to "
         "3.4028235e+38\n"},
        {{"--ambient", "-3.4028236e38", "-o", "a.png"},
         "--ambient: -3.4028236e38 is beyond a 32-bit float"},
        // Blanks alone are no number, wherever they stand.
        {{"--ambient", " ", "-o", "a.png"}, "--ambient: \" \" is not a finite number"},
        {{"--light", "1, ,3", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1, ,3\""},
        {{"--ambient", "0 .2", "-o", "a.png"}, "--ambient: 0 .2 is not a finite number"},
        // A list is one argument: the next one is never taken into it.
        {{"--light", "1,2", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,2\""},
        {{"--light", "1,,3", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,,3\""},
        // An empty item is no number, wherever it stands.
        {{"--light", "1,,2,3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1,,2,3\"\n"},
        {{"--light", "1,2,3,", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1,2,3,\""},
        {{"--light", ",1,2,3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \",1,2,3\""},
        {{"--click", "1,", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1,\""},
        {{"--click", ",", "-o", "a.png"}, "--click: takes two numbers x,y, not \",\""},
        {{"--light", "1", "2", "3", "-o", "a.png"},
         "--light: takes three numbers x,y,z, not \"1\""},
        {{"-o", "a.png", "--light", "1,2"}, "--light: takes three numbers x,y,z"},
        {{"--light", "1,2,3,4", "-o", "a.png"}, "--light: takes three numbers x,y,z, not \"1,2,"},
        {{"-o", "a.png", "--light"}, "--light: 1 required X,Y,Z missing\n"},
        {{"--wireframe=yes", "-o", "a.png"}, "wireframe was given a disallowed flag override"},
        {{"--window=no", "-o", "a.png"}, "window was given a disallowed flag override"},
        {{"-o", "a.jpg"}, "-o: a.jpg does not end in .png"},
        {{"-o", "dir.png/"}, "-o: dir.png/ does not end in .png"},
        {{"--shader", "1"}, "-o is required: the FILE to write the picture to, ending in .png\n"},
        {{"-o", "a.png", "--points", "a.png"}, "--points: \"a.png\" " + oneFile},
        {{"--points", "a.png", "-o", "a.png"}, "--points: \"a.png\" " + oneFile},
        {{"-o", "a.png", "--points", ""}, "--points: \"\" names no file"},
        {{"--probe", "1,1", "--probe-svg", ""}, "--probe-svg: \"\" names no file"},
        // One file under two names, whether it exists or not.
        {{"-o", "o.png", "--points", "./o.png"}, oneFile},
        {{"-o", "o.png", "--points", (dir_ / "o.png").string()}, oneFile},
        {{"-o", "o.png", "--points", "sub/../o.png"}, oneFile, {{Made::kDirectory, "sub"}}},
        {{"-o", "o.png", "--points", "here/o.png"}, oneFile, {{Made::kSymlink, "here", "."}}},
        {{"-o", "o.png", "--points", "p.txt"}, oneFile, {{Made::kSymlink, "p.txt", "o.png"}}},
        {{"-o", "o.png", "--points", "./o.png"}, oneFile, {{Made::kFile, "o.png"}}},
        {{"-o", "l.png", "--points", "o.txt"},
         oneFile,
         {{Made::kFile, "o.txt"}, {Made::kSymlink, "l.png", "o.txt"}}},
        {{"-o", "o.png", "--points", "h.txt"},
         oneFile,
         {{Made::kFile, "o.png"}, {Made::kHardLink, "h.txt", "o.png"}}},
        // By device and inode, whatever kind of file is named twice.
        {{"-o", "f.png", "--points", "f.txt"},
         oneFile,
         {{Made::kFifo, "f.png"}, {Made::kSymlink, "f.txt", "f.png"}}},
        {{"-o", "f.png", "--points", "h.txt"},
         oneFile,
         {{Made::kFifo, "f.png"}, {Made::kHardLink, "h.txt", "f.png"}}},
        {{"-o", "f.png", "--points", "here/f.png"},
         oneFile,
         {{Made::kFifo, "f.png"}, {Made::kSymlink, "here", "."}}},
        {{"-o", "s.png", "--points", "s.txt"},
         oneFile,
         {{Made::kSocket, "s.png"}, {Made::kSymlink, "s.txt", "s.png"}}},
        {{"-o", "a.png", "--bogus"},
         "The following argument was not expected: --bogus; --help lists the options"},
        {{"-o", "a.png", "stray"}, "not expected: stray; --help lists the options"},
        // A bad word is named by itself, before what --keys takes.
        {{"--keys", "SPACE FOO w", "-o", "a.png"},
         "--keys: \"FOO\" names no key; keys are blank-separated: a printable character (case "
         "kept), or SPACE, TAB, ESC, DELETE, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, "
         "UP, DOWN, LEFT, RIGHT, HOME, END, PAGEUP, PAGEDOWN, INSERT in any case\n"},
        {{"--keys", "ww", "-o", "a.png"}, "--keys: \"ww\" names no key; keys are"},
        {{"--keys", "F13", "-o", "a.png"}, "--keys: \"F13\" names no key"},
        {{"--keys", "ESCAPE", "-o", "a.png"}, "--keys: \"ESCAPE\" names no key"},
        // Control characters are quoted as escapes, so that the message stays one line.
        {{"--keys", "\x7f", "-o", "a.png"}, "--keys: \"\\x7f\" names no key"},  // not printable
        {{"--keys", "\x1b[A", "-o", "a.png"}, "--keys: \"\\x1b[A\" names no key"},
        {{"--keys", "\n", "-o", "a.png"}, "--keys: \"\\n\" names no key"},
        {{"--shader", "Pho\tng\r", "-o", "a.png"}, "--shader: \"Pho\\tng\\r\" is not a shader"},
        {{"-o", "a\nb.jpg"}, "-o: a\\nb.jpg does not end in .png\n"},
        {{"-o", "a.png", "--bo\ngus"}, "not expected: --bo\\ngus; --help lists the options"},
        {{"-o", "a.png", "--points", "a\x01/../a.png"},
         "--points: \"a\\x01/../a.png\" is not a file other than the -o picture"},
        {{"--keys", " ", "-o", "a.png"}, "--keys: \" \" names no key"},
        {{"-o", "a.png", "--keys"}, "--keys: 1 required KEYS missing\n"},
        {{"--click", "1024,0", "-o", "a.png"}, "--click: 1024 is outside 0 to 1023\n"},
        {{"--click", "0,800", "-o", "a.png"}, "--click: 800 is outside 0 to 799\n"},
        {{"--click", "99999999999999999999,0", "-o", "a.png"},
         "--click: 99999999999999999999 is outside 0 to 1023"},
        {{"--click", "-1,0", "-o", "a.png"}, "--click: -1 is below 0\n"},
        {{"--click", "-0,0", "-o", "a.png"}, "--click: -0 is not a whole number in plain digits"},
        {{"--click", "+1,0", "-o", "a.png"}, "--click: +1 is not a whole number in plain digits"},
        {{"--click", "0x1,0", "-o", "a.png"}, "--click: 0x1 is not a whole number"},
        {{"--click", "1,2,3", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1,2,3\""},
        {{"--click", "1.5,2", "-o", "a.png"}, "--click: 1.5 is not a whole number"},
        {{"--click", "12", "-o", "a.png"}, "--click: takes two numbers x,y, not \"12\""},
        {{"--click", "1", "2", "-o", "a.png"}, "--click: takes two numbers x,y, not \"1\""},
        {{"--probe", "1024,0"}, "--probe: 1024 is outside 0 to 1023\n"},
        {{"--probe", "0,800"}, "--probe: 800 is outside 0 to 799\n"},
        {{"--probe", "-1,5"}, "--probe: -1 is below 0\n"},
        {{"--probe", "5,-0010"}, "--probe: -0010 is below 0\n"},
        {{"--probe", "5"}, "--probe: takes two numbers x,y, not \"5\""},
        {{"--probe", "1,1", "--probe-format", "xml"}, "--probe-format: xml not in {text,json}"},
        {{"--probe", "1,1", "--points", "p.txt"}, "-o is required: the FILE"},
        {{"--probe", "1,1", "--window"},
         "--probe: tells the mesh layer drawn without OpenGL, so not with --window"},
        {{"--probe-shaders", "all", "-o", "a.png"},
         "--probe-shaders: compares the shaders at the --probe pixels, so needs --probe"},
        {{"--probe", "1,1", "--probe-shaders", "Phong,Shiny"},
         "--probe-shaders: \"Shiny\" is not a shader; one of Plain, Flat,"},
        {{"--probe", "1,1", "--probe-shaders", "1,,2"}, "--probe-shaders: \"\" is not a shader"},
        {{"--probe", "1,1", "--probe-shaders", "6"}, "--probe-shaders: \"6\" is not a shader"},
        {{"--map", "q", "-o", "a.png"}, "--map: q not in {d,s,p,u,t,writes,triangle,clipped,N,L}"},
        {{"--map", "d", "--probe", "1,1"}, "--map: draws the -o picture as a map, so needs -o"},
        {{"--map", "d", "--window", "-o", "a.png"},
         "--map: maps the mesh layer drawn without OpenGL, so not with --window"},
        {{"--map-range", "0,1", "-o", "a.png"}, "--map-range: sets the range of a --map"},
        {{"--map", "d", "--map-range", "1,1", "-o", "a.png"},
         "--map-range: takes lo,hi with lo below hi, not 1,1"},
        {{"--map", "d", "--map-range", "0", "-o", "a.png"},
         "--map-range: takes two numbers lo,hi, not \"0\""},
        {{"--map", "s", "--shader", "Plain", "-o", "a.png"},
         "--map s: Plain does not work s out; Phong works it out"},
        {{"--probe-svg", "v.svg", "-o", "a.png"},
         "--probe-svg: draws the vectors of one pixel, so needs one --probe, not 0"},
        {{"--probe", "1,1", "--probe-svg", "a.png", "-o", "a.png"},
         "--probe-svg: \"a.png\" is not a file other than the -o picture"},
    };
    for (const auto& c : cases) {
        const std::string joined = quoted(c.args);
        ASSERT_EQ(startFrom(c.made), "") << joined;
        const std::vector<std::string> before = contents();
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << "\n  said: " << r.err;
        EXPECT_EQ(r.err.rfind("prismadel-snapshot: ", 0), 0u) << joined;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << joined << ": not one line";
        EXPECT_EQ(contents(), before) << joined;
    }
}

// Each kind of target as it should be written, or refused before anything is written.
TEST_F(SnapshotTool, EveryKindOfTargetIsWrittenAsItShouldBeOrNothingIs) {
    // Has to run before the cases, because contents() writes <picture> and <points> just for bytes
    // it can compare with the remembered files.
    rememberTheDefaultFiles();
    const std::string longest = std::string(251, 'n') + ".png";  // 255 bytes, NAME_MAX
    const std::string points = "<points>", picture = "<picture>";
    const passwd* const nobody = getpwnam("nobody");
    // Without a user nobody the id is -1, which Made takes as "leave the owner alone". The cases
    // that would run as nobody are then skipped in the loop below.
    const int nobodyId = nobody != nullptr ? static_cast<int>(nobody->pw_uid) : -1;
    const std::string byNobody = " owner " + std::to_string(nobodyId);
    // Each row lists the entries made, the arguments, and then the status, the message and the
    // whole directory expected afterwards. Listing all of it also catches temporary files left
    // behind and neighbours changed by mistake.
    const struct {
        std::vector<Made> made;
        std::vector<std::string> args;
        int status;
        std::string message;  // the whole error after "prismadel-snapshot: ", if any
        // May be written in any order, since the loop sorts a copy before comparing.
        std::vector<std::string> after;
        // Run as nobody, from a directory of this mode, which anyone may write.
        int asNobodyIn = 0;
    } cases[] = {
        // A file replaced keeps its mode, and its owner where the tool may set it.
        {{{Made::kFile, "p.txt", "", 0600}},
         {"-o", "a.png", "--points", "p.txt"},
         0,
         "",
         {"a.png: " + picture, "p.txt: " + points + " mode 600"}},
        {{{Made::kFile, "p.txt", "", 0640, 4321}},
         {"-o", "a.png", "--points", "p.txt"},
         0,
         "",
         {"a.png: " + picture, "p.txt: " + points + " mode 640 owner 4321"}},
        // Root may replace a file that no one may write; anyone else must be able to write the
        // file, as the shell's > would, or nothing is written.
        {{{Made::kFile, "ro.png", "", 0444}},
         {"-o", "ro.png"},
         0,
         "",
         {"ro.png: " + picture + " mode 444"}},
        {{{Made::kFile, "root.png", "", 0644}},
         {"-o", "root.png"},
         1,
         "cannot write root.png: Permission denied",
         {"root.png: root.png"},
         0777},
        {{{Made::kFile, "p.txt", "", 0644}},
         {"-o", "a.png", "--points", "p.txt"},
         1,
         "cannot write p.txt: Permission denied",
         {"p.txt: p.txt"},
         0777},
        {{{Made::kFile, "own.png", "", 0444, nobodyId}},
         {"-o", "own.png"},
         1,
         "cannot write own.png: Permission denied",
         {"own.png: own.png mode 444" + byNobody},
         0777},
        {{}, {"-o", "new.png"}, 0, "", {"new.png: " + picture + byNobody}, 0777},
        // A hard link is replaced, so the other name keeps what it had.
        {{{Made::kFile, "f.txt"}, {Made::kHardLink, "h.txt", "f.txt"}},
         {"-o", "a.png", "--points", "h.txt"},
         0,
         "",
         {"a.png: " + picture, "f.txt: f.txt", "h.txt: " + points}},
        // A symlink is written through and stays, whether its target is there or not.
        {{{Made::kFile, "real.png"}, {Made::kSymlink, "link.png", "real.png"}},
         {"-o", "link.png"},
         0,
         "",
         {"link.png -> real.png", "real.png: " + picture}},
        {{{Made::kDirectory, "sub"}, {Made::kSymlink, "link.png", "sub/new.png"}},
         {"-o", "link.png"},
         0,
         "",
         {"link.png -> sub/new.png", "sub/", "sub/new.png: " + picture}},
        {{{Made::kDirectory, "sub"},
          {Made::kSymlink, "sub/l2.txt", "p.txt"},
          {Made::kSymlink, "l1.txt", "sub/l2.txt"}},
         {"-o", "a.png", "--points", "l1.txt"},
         0,
         "",
         {"a.png: " + picture, "l1.txt -> sub/l2.txt", "sub/", "sub/l2.txt -> p.txt",
          "sub/p.txt: " + points}},
        {{{Made::kSymlink, "loop.txt", "loop.txt"}},
         {"-o", "a.png", "--points", "loop.txt"},
         1,
         "cannot write loop.txt: Too many levels of symbolic links",
         {"loop.txt -> loop.txt"}},
        // A FIFO, a socket and a device are written as they are.
        {{{Made::kFifo, "p.fifo"}},
         {"-o", "a.png", "--points", "p.fifo"},
         0,
         "",
         {"a.png: " + picture, "p.fifo: FIFO, read " + points}},
        {{{Made::kSocket, "s.png"}}, {"-o", "s.png"}, 0, "", {"s.png: socket, sent " + picture}},
        {{{Made::kDevice, "null", "null"}},
         {"-o", "a.png", "--points", "null"},
         0,
         "",
         {"a.png: " + picture, "null: device"}},
        // The picture waits for the points, which the device cannot take.
        {{{Made::kDevice, "full", "full"}},
         {"-o", "a.png", "--points", "full"},
         1,
         "cannot write full: No space left on device",
         {"full: device"}},
        // Refused before anything is written.
        {{{Made::kDirectory, "d.png"}, {Made::kFile, "p.txt"}},
         {"-o", "d.png", "--points", "p.txt"},
         1,
         "cannot write d.png: Is a directory",
         {"d.png/", "p.txt: p.txt"}},
        {{{Made::kDirectory, "d"}, {Made::kSymlink, "l.png", "d"}},
         {"-o", "l.png"},
         1,
         "cannot write l.png: Is a directory",
         {"d/", "l.png -> d"}},
        {{},
         {"-o", "missing/a.png"},
         1,
         "cannot write missing/a.png: No such file or directory",
         {}},
        {{{Made::kFile, "p.txt"}},
         {"-o", "a.png", "--points", "p.txt/p.txt"},
         1,
         "cannot write p.txt/p.txt: Not a directory",
         {"p.txt: p.txt"}},
        {{{Made::kReadOnlyFilesystem, "ro"}},
         {"-o", "a.png", "--points", "ro/p.txt"},
         1,
         "cannot write ro/p.txt: Read-only file system",
         {"ro/"}},
        // The longest name a file may have still gets a temporary name beside it.
        {{}, {"-o", longest}, 0, "", {longest + ": " + picture}},
        {{}, {"-o", "n" + longest}, 1, "cannot write n" + longest + ": File name too long", {}},
        {{{Made::kImmutableFile, "p.txt"}},
         {"-o", "a.png", "--points", "p.txt"},
         1,
         "cannot write p.txt: Operation not permitted",
         {"p.txt: p.txt"}},
        // The points cannot replace their target, which nobody may write but, in a directory
        // with the sticky bit, not remove; the picture has been renamed already.
        {{{Made::kFile, "p.txt", "", 0666}},
         {"-o", "a.png", "--points", "p.txt"},
         1,
         "cannot write p.txt: Operation not permitted; a.png was written",
         {"a.png: " + picture + byNobody, "p.txt: p.txt mode 666"},
         01777},
        // A full disk: the cause is named, and neither file is written.
        {{{Made::kFullFilesystem, "full"}},
         {"-o", "full/a.png"},
         1,
         "cannot write full/a.png: No space left on device",
         {"full/"}},
        {{{Made::kFullFilesystem, "full"}},
         {"-o", "a.png", "--points", "full/p.txt"},
         1,
         "cannot write full/p.txt: No space left on device",
         {"full/"}},
    };
    std::string skipped;
    for (const auto& c : cases) {
        const std::string joined = quoted(c.args);
        // A reason from startFrom() or a missing nobody puts the case on the skipped list and the
        // loop goes on, so the cases that can run still do.
        std::string why = startFrom(c.made);
        if (why.empty() && c.asNobodyIn != 0 && (geteuid() != 0 || nobodyId < 0)) {
            why = "runs as nobody, which needs root and a user nobody";
        }
        if (!why.empty()) {
            skipped += "\n " + joined + ": " + why;
            continue;
        }
        // All cases share dir_, so its mode is set for each one: after a case that opened it to
        // everyone with 0777 or 01777, the next gets 0700 again.
        fs::permissions(dir_, static_cast<fs::perms>(c.asNobodyIn != 0 ? c.asNobodyIn : 0700));
        // A case run as nobody gets no FIFO readers, since there is room for one wrapper. A case
        // with a FIFO therefore has to run as the test's own user.
        const ToolRun r = run(c.args, c.asNobodyIn != 0 ? asNobody() : readersOf(c.made));
        EXPECT_EQ(r.status, c.status) << joined;
        // The whole of standard error is compared, so an extra line fails the case as much as a
        // wrong one, and success has to be silent.
        EXPECT_EQ(r.err, c.message.empty() ? "" : "prismadel-snapshot: " + c.message + "\n")
            << joined;
        std::vector<std::string> after = c.after;
        std::sort(after.begin(), after.end());
        EXPECT_EQ(contents(), after) << joined;
    }
    // Reported at the end, as GTEST_SKIP leaves the test at once. Failures recorded in the loop
    // still count as failures.
    if (!skipped.empty()) {
        GTEST_SKIP() << "cases not run:" << skipped;
    }
}

// A name that leads to one of the tool's own descriptors is written through it where it
// stands: what the descriptor's file held before stays, an appending one appends, and no
// file is made or replaced for it. Each case is a shell script in which "$@" is the tool.
TEST_F(SnapshotTool, StreamsAreWrittenThroughNeverReplaced) {
    rememberTheDefaultFiles();
    const std::string points = readAll(capture_ / "default.txt");
    const ToolRun probed = run({"--probe", "569,339", "--probe-svg", "v.svg"});
    ASSERT_EQ(probed.status, 0) << probed.err;
    const std::string probe = probed.out, svg = readAll(dir_ / "v.svg");
    const std::string before = "precious\n";
    const struct {
        std::string script;
        std::string file;  // what it holds after, of the test's directory
        std::string holds;
        int status = 0;
        std::string message = "";
    } cases[] = {
        {"printf 'precious\\n' > log.txt; \"$@\" -o a.png --points /dev/stdout >> log.txt",
         "log.txt", before + points},
        // The file behind the descriptor is gone from the directory: nothing is made there.
        {"exec 3> gone.txt 4< gone.txt; rm gone.txt; \"$@\" -o a.png --points /dev/fd/3; "
         "cat <&4 > got.txt",
         "got.txt", points},
        {"printf 'precious\\n' > log.txt; \"$@\" -o a.png --points /proc/self/fd/5 5>> log.txt",
         "log.txt", before + points},
        {"ln -s /dev/stdout out.txt; printf 'precious\\n' > log.txt; "
         "\"$@\" -o a.png --points out.txt >> log.txt",
         "log.txt", before + points},
        {"\"$@\" -o a.png --points /dev/stdout | cat > piped.txt", "piped.txt", points},
        // In the order --help gives: the probe's text, the points, the drawing.
        {"printf 'precious\\n' > log.txt; \"$@\" --probe 569,339 -o a.png --points /dev/stdout "
         "--probe-svg /dev/stdout >> log.txt",
         "log.txt", before + probe + points + svg},
        // A descriptor open for reading only takes nothing: nothing is written at all.
        {"printf 'precious\\n' > log.txt; \"$@\" -o a.png --points /dev/fd/4 4< log.txt", "log.txt",
         before, 1, "cannot write /dev/fd/4: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(startFrom({}), "");
        const ToolRun r = run({}, {{"/bin/sh", "-c", c.script, "sh"}, {}});
        EXPECT_EQ(r.status, c.status) << c.script << ": " << r.err;
        EXPECT_EQ(r.err, c.message.empty() ? "" : "prismadel-snapshot: " + c.message + "\n")
            << c.script;
        EXPECT_TRUE(readAll(dir_ / c.file) == c.holds) << c.script;
        std::vector<std::string> left = entries();
        EXPECT_EQ(std::count(left.begin(), left.end(), "a.png"), c.status == 0 ? 1 : 0) << c.script;
        EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                                 [](const std::string& e) { return e[0] == '.'; }))
            << c.script << ": a temporary file is left";
    }
    // A stream and a name of the file behind it, which the name would replace, are refused:
    // the stream's bytes would go to the file replaced.
    ASSERT_EQ(startFrom({}), "");
    const ToolRun r = run({}, {{"/bin/sh", "-c",
                                "\"$@\" --probe 1,1 -o a.png --points /dev/stdout --probe-svg "
                                "log.txt >> log.txt",
                                "sh"},
                               {}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "prismadel-snapshot: --probe-svg: \"log.txt\" is not a file other than the "
              "--points file\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"log.txt"});
}

// A signal that ends the tool removes its temporary files first. The tool is caught with
// its picture complete under the temporary name, waiting to open a FIFO that nobody reads.
TEST_F(SnapshotTool, SignalsThatEndTheToolLeaveNoTemporaryFile) {
    // These signals end a process by default, the two ends of the real-time range among them. Each
    // gets a fresh directory and a fresh run of the tool.
    for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGVTALRM,
                             SIGRTMIN, SIGRTMAX}) {
        ASSERT_EQ(startFrom({{Made::kFifo, "p.fifo"}}), "");
        const pid_t pid = spawn({"-o", "a.png", "--points", "p.fifo"});
        // The tool is ready when dir_ holds two entries, the FIFO and the temporary picture.
        // Polling waits no longer than needed, and the 20 seconds keep a tool that never gets
        // there from hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (entries().size() < 2 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A plain EXPECT lets the loop carry on to the kill; leaving here would abandon a tool
        // blocked for good on the FIFO.
        EXPECT_EQ(entries().size(), 2u) << "no temporary file seen";
        kill(pid, signal);
        const ToolRun r = finish(pid);
        // The tool must die of the signal itself, as its parent would expect, and not turn it into
        // an ordinary exit: WTERMSIG has to report the very signal that was sent.
        EXPECT_EQ(r.signal, signal) << strsignal(signal);
        EXPECT_EQ(entries(), std::vector<std::string>{"p.fifo"}) << strsignal(signal);
    }
    // One from the kernel: the file size limit (in 512-byte blocks), hit in the picture.
    ASSERT_EQ(startFrom({}), "");
    // 16 blocks of 512 bytes make 8192, which the picture goes past. The core size is set to 0
    // because this signal dumps core by default and the core file could land in the test's
    // directory. exec puts the tool in the shell's place, so that waitpid sees the tool's own end.
    const ToolRun r = run({"-o", "a.png"},
                          {{"/bin/sh", "-c", "ulimit -c 0; ulimit -f 16; exec \"$@\"", "sh"}, {}});
    EXPECT_EQ(r.signal, SIGXFSZ);
    EXPECT_TRUE(entries().empty());
}

TEST_F(SnapshotTool, PrintingFailsLoudlyWhenStandardOutputCannotBeWritten) {
    // A write to this device fails with "No space left on device", so it stands in for a full disk
    // behind standard output.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // Printing the help and printing a list are both tried, since each of them is a run whose
    // whole result is its standard output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--list", "materials"}}) {
        const ToolRun r = run(args, {{}, {}, "/dev/full"});
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err,
                  "prismadel-snapshot: cannot write standard output: No space left on device\n");
    }
}

// A name's place in the list is the number the matching option takes: Bronze stands third, so it
// is material 2. Writing "Materials" with a capital shows that the list's name is matched in any
// case.
TEST_F(SnapshotTool, ListsTheNamesOneALineInTheOrderOfTheirNumbers) {
    const struct {
        std::string list;
        std::string names;
    } cases[] = {
        {"shaders", "Plain\nFlat\nGouraud\nPhong\nNormal Map\nLight Direction Map\n"},
        {"Materials",
         "Black Plastic\nBrass\nBronze\nChrome\nCopper\nGold\nPewter\nSilver\nPolished Silver\n"},
        {"shader-file-words", "plain\nflat\ngouraud\nphong\nnormal-map\nlight-direction-map\n"},
        {"material-file-words",
         "black-plastic\nbrass\nbronze\nchrome\ncopper\ngold\npewter\nsilver\npolished-silver\n"},
    };
    for (const auto& c : cases) {
        // A list is all it prints: no file is written.
        const ToolRun r = run({"--shader", "Flat", "--list", c.list, "-o", "a.png"});
        EXPECT_EQ(r.status, 0) << c.list;
        EXPECT_EQ(r.out, c.names);
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_TRUE(entries().empty());
    }
}

// Nothing but the two files named may be left, so a temporary name that was not renamed or removed
// fails the test. The arguments also cover a shader name in mixed case and an option joined to its
// value by an equals sign.
TEST_F(SnapshotTool, WritesThePictureAndThePointsUnderTheirOwnNamesOnly) {
    const ToolRun r =
        run({"--shader", "normal MAP", "--wireframe", "-o", "a.png", "--points=p.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.png", "p.txt"}));
    // The first eight bytes are the signature that a PNG file must begin with.
    EXPECT_EQ(readAll(dir_ / "a.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Each outline follows its own triangle's points, so outline 3 ends the file.
    std::istringstream lines(readAll(dir_ / "p.txt"));
    std::vector<std::string> outlines;
    std::string line, last;
    while (std::getline(lines, line)) {
        // Nine characters are the word, a blank and one digit, which is enough to check the order
        // for triangles 0 to 3.
        if (line.rfind("outline ", 0) == 0) {
            outlines.push_back(line.substr(0, 9));
        }
        // After the loop this holds the file's final line, which shows that nothing follows the
        // last outline.
        last = line;
    }
    EXPECT_EQ(outlines,
              (std::vector<std::string>{"outline 0", "outline 1", "outline 2", "outline 3"}));
    EXPECT_EQ(last.rfind("outline 3 ", 0), 0u) << last;
}

// Every output at once: the picture, the points and the drawing are all written, and none is
// left half done, as with any two of them.
TEST_F(SnapshotTool, EveryOutputAskedForIsWrittenTogether) {
    const ToolRun r =
        run({"--probe", "569,339", "--probe-svg", "v.svg", "-o", "a.png", "--points", "p.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.png", "p.txt", "v.svg"}));
    EXPECT_EQ(readAll(dir_ / "v.svg").rfind("<svg ", 0), 0u);
}

TEST_F(SnapshotTool, HelpListsEveryOptionAndWhatItTakes) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_TRUE(entries().empty());
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 100u) << line;
    }
    // Words of the help are broken across lines; compare them with the line breaks gone.
    std::string text;
    for (const char c : r.out) {
        if (c != ' ' && c != '\n') {
            text.push_back(c);
        }
    }
    for (const char* expected : {
             "--list",
             "--shader",
             "--material",
             "--ambient",
             "--light-intensity",
             "--light",
             "--keys",
             "--click",
             "-o",
             "--points",
             "--wireframe",
             "--window",
             "--help",
             "--listshaders|materials",
             "--shaderSHADER=Phong",
             "Plain,Flat,Gouraud,Phong,NormalMap,LightDirectionMap",
             "--materialMATERIAL=Brass",
             "BlackPlastic,Brass,Bronze,Chrome,Copper,Gold,Pewter,Silver,PolishedSilver",
             "--ambientFLOAT=0.2",
             "--light-intensityFLOAT=0.7",
             "--lightX,Y,Z=500,300,1500",
             "SPACE,TAB,ESC,DELETE,F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,F11,F12,UP,DOWN,LEFT,RIGHT,"
             "HOME,END,PAGEUP,PAGEDOWN,INSERTinanycase",
             "0<=X<1024,0<=Y<800",
             "-oFILE",
             "--probeX,Y",
             "--probe-formatFORMAT",
             "maydifferfromOpenGL'slinebyapixel",
             "ahardlinktothatfileisbroken",
             "SIGKILLcannotbecaught",
             "Standardoutputgetstheprobes'textfirst,thenthe--pointsfile,thenthe--probe-svg"
             "drawing",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in\n" << r.out;
    }
}

// A window that cannot be opened ends with status 2, as bad options do, and with a one-line
// reason. The cases cover DISPLAY unset, a display that cannot be opened, and a server started
// without OpenGL.
TEST_F(SnapshotTool, WindowWithoutAUsableDisplaySaysWhyAndLeavesNoFile) {
    const struct {
        Launch launch;
        std::string message;  // must appear in the one-line error
    } cases[] = {
        {{{}, ""}, "prismadel-snapshot: --window draws on an X display: DISPLAY is not set\n"},
        {{{}, ":59535"},
         "prismadel-snapshot: --window draws on an X display: \":59535\" cannot be used: failed "
         "to open display ':59535'\n"},
        // The server answers, but the toolkit finds no OpenGL there.
        {{{PRISMADEL_WITH_XVFB, "-extension", "GLX", "--"}, std::nullopt},
         "\" cannot be used: OpenGL GLX extension not supported by display ':"},
    };
    for (const auto& c : cases) {
        // In the third case the display is nullopt, so the environment goes to the wrapper
        // unchanged, and the message is compared in part because the display's number is not known
        // beforehand.
        const ToolRun r = run({"--window", "-o", "a.png"}, c.launch);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err << ": not one line";
        EXPECT_TRUE(entries().empty()) << c.message;
    }
}

// Inputs replayed through the window's handlers give the very frame that the settings they
// lead to give as flags: the same picture and the same points, bit for bit.
TEST_F(SnapshotTool, ReplayedInputsEqualTheSettingsTheyLeadTo) {
    // The keys step from the load values and wrap or stop at bounds: three SPACE presses take
    // shader 3 past 5 to 0, nine TABs return to material 1, and w, W, w, s move the light's z from
    // 1500 by -5 three times and +5 once to 1490. A click sets x and y from its own place alone:
    // 0,0 gives -312,600 and 100,100 gives -212,500.
    const struct {
        std::vector<std::string> inputs;
        std::vector<std::string> settings;
    } cases[] = {
        {{"--keys", "SPACE"}, {"--shader", "4"}},
        {{"--keys", "space SPACE Space"}, {"--shader", "0"}},
        {{"--keys", "TAB TAB"}, {"--material", "3"}},
        {{"--keys", "TAB TAB TAB TAB TAB TAB TAB TAB TAB"}, {}},  // all the way round
        {{"--keys", "F2"}, {"--wireframe"}},
        {{"--keys", "f2 F2"}, {}},
        {{"--keys", "z Z z"}, {"--ambient", "0"}},
        {{"--keys", "a A a a a a a a a"}, {"--ambient", "1"}},  // past 1 by a little, then 1
        {{"--keys", "o O o"}, {"--light-intensity", "1"}},
        {{"--keys", "w W w s"}, {"--light", "500,300,1490"}},
        {{"--click", "512,400"}, {"--light", "200,200,1500"}},
        {{"--click", "0,0", "--click", "1023,799"}, {"--light", "711,-199,1500"}},
        // Keys without a binding do nothing, whichever handler they reach.
        {{"--keys", "F1 F3 F12 UP DOWN LEFT RIGHT HOME END PAGEUP PAGEDOWN INSERT DELETE q 1 ~"},
         {}},
        // Interleaved in command-line order, after every settings flag.
        {{"--keys", "SPACE TAB", "--click", "0,0", "--keys", "s F2", "--shader", "5"},
         {"--shader", "0", "--material", "2", "--light", "-312,600,1505", "--wireframe"}},
        {{"--light", "1,2,3", "--keys", "w", "--click", "100,100"}, {"--light", "-212,500,-2"}},
    };
    // Settings flags take effect before any input, wherever they stand. In the interleaved case
    // --shader 5 comes last on the line, yet SPACE steps on from it and wraps to 0.
    for (const auto& c : cases) {
        const std::string joined = quoted(c.inputs);
        std::vector<std::string> replayed = c.inputs, flagged = c.settings;
        // Both runs share the test's directory, so they write under different names. Each
        // iteration overwrites the files, and the status checks keep an old file from being
        // compared in place of one that was not written.
        replayed.insert(replayed.end(), {"-o", "r.png", "--points", "r.txt"});
        flagged.insert(flagged.end(), {"-o", "f.png", "--points", "f.txt"});
        const ToolRun r = run(replayed), f = run(flagged);
        ASSERT_EQ(r.status, 0) << joined << ": " << r.err;
        ASSERT_EQ(f.status, 0) << joined << ": " << f.err;
        EXPECT_TRUE(r.err.empty()) << joined << ": " << r.err;
        // Equality is tested inside EXPECT_TRUE so that a failure prints the case and not two
        // whole files.
        EXPECT_TRUE(readAll(dir_ / "r.txt") == readAll(dir_ / "f.txt")) << joined;
        // Whole files are compared, so the command stored in the picture has to match too. It can,
        // because it names the settings reached and not the inputs that led there.
        EXPECT_TRUE(readAll(dir_ / "r.png") == readAll(dir_ / "f.png")) << joined;
    }
    // The cases are not all one picture.
    const ToolRun a = run({"-o", "a.png"}), b = run({"--keys", "SPACE", "-o", "b.png"});
    ASSERT_EQ(a.status + b.status, 0);
    // If the tool drew the same picture whatever it was told, each comparison above would pass;
    // this shows that one key press does change the file.
    EXPECT_NE(readAll(dir_ / "a.png"), readAll(dir_ / "b.png"));
}

// TAB moves the material from 1 to 2, and ESC then ends the replay. The second TAB and the click
// are the two inputs counted as ignored. The picture is still written with the settings reached so
// far, and the status stays 0 although there is a message.
TEST_F(SnapshotTool, EscEndsTheReplayAndSaysSo) {
    const ToolRun r = run({"--keys", "TAB ESC TAB", "--click", "0,0", "-o", "r.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "prismadel-snapshot: ESC closes the window, so the replay ends there; 2 later "
              "input(s) ignored\n");
    const ToolRun f = run({"--material", "2", "-o", "f.png"});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_TRUE(readAll(dir_ / "r.png") == readAll(dir_ / "f.png"));
}

// Calls the parser in this process, so that the stored values can be read directly. Each row gives
// the arguments and then the complete result, so an option that disturbs a neighbouring setting
// shows as well.
TEST(SnapshotOptions, AcceptedFormsAndDefaults) {
    const struct {
        std::vector<const char*> args;
        int32_t shader;
        uint32_t material;
        float ambient;
        float lightIntensity;
        float light[3];
        bool wireframe;
    } cases[] = {
        {{"-o", "a.png"}, 3, 1, 0.2f, 0.7f, {500, 300, 1500}, false},
        {{"--shader", "0", "-o", "a.png"}, 0, 1, 0.2f, 0.7f, {500, 300, 1500}, false},
        {{"--shader=light direction map", "-o", "a.png"},
         5,
         1,
         0.2f,
         0.7f,
         {500, 300, 1500},
         false},
        {{"--shader", "GOURAUD", "--shader", "flat", "-o", "a.png"},  // the last one counts
         1,
         1,
         0.2f,
         0.7f,
         {500, 300, 1500},
         false},
        {{"--material", "polished silver", "-o", "x.PNG"},
         3,
         8,
         0.2f,
         0.7f,
         {500, 300, 1500},
         false},
        {{"--material=0", "--ambient", "-0.5", "--light-intensity=1e-3", "-o", "a.png"},
         3,
         0,
         -0.5f,
         0.001f,
         {500, 300, 1500},
         false},
        {{"--light", "-312,600,-2.5", "--wireframe", "-o", "a.png"},
         3,
         1,
         0.2f,
         0.7f,
         {-312, 600, -2.5f},
         true},
        // Blanks around a number count for nothing, on either side; the largest float is one.
        {{"--ambient", " 0.5", "--light-intensity", "0.25\t", "--light", " 1, 2 ,3 ", "-o",
          "a.png"},
         3,
         1,
         0.5f,
         0.25f,
         {1, 2, 3},
         false},
        {{"--ambient", "3.4028235e38", "--light", "-3.4028235e38,0,0", "-o", "a.png"},
         3,
         1,
         std::numeric_limits<float>::max(),
         0.7f,
         {-std::numeric_limits<float>::max(), 0, 0},
         false},
    };
    for (const auto& c : cases) {
        // The first word stands for the program's name, as in main's argv, and the parser is told
        // the number of words.
        std::vector<const char*> argv = {"prismadel-snapshot"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Parsing starts from the defaults and changes what the arguments name, so the values a
        // row leaves alone check the defaults.
        SnapshotOptions o = defaultSnapshotOptions();
        std::string error;
        const std::string first = c.args.front();
        ASSERT_EQ(parseSnapshotOptions(static_cast<int>(argv.size()), argv.data(), o, error),
                  ParseOutcome::kRun)
            << first << ": " << error;
        EXPECT_EQ(o.shader, c.shader) << first;
        EXPECT_EQ(o.material, c.material) << first;
        // Exact equality is meant: the text 0.2 must become the same float as the literal 0.2f.
        EXPECT_EQ(o.ambient, c.ambient) << first;
        EXPECT_EQ(o.lightIntensity, c.lightIntensity) << first;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(o.light[k], c.light[k]) << first << " light " << k;
        }
        EXPECT_EQ(o.wireframe, c.wireframe) << first;
    }
}

// Keys and clicks in command-line order; a click's numbers are decimal even with a leading 0,
// and blanks around them count for nothing.
TEST(SnapshotOptions, InputsInCommandLineOrder) {
    // One --keys argument can hold several inputs, and --shader in the middle adds none, so the
    // twelve words below give six inputs.
    const char* argv[] = {
        "prismadel-snapshot", "--click", "010,7", "--keys",  "a F2 delete", "--shader", "1",
        "--click=0,0",        "-o",      "a.png", "--click", " 3 , 04 "};
    SnapshotOptions o = defaultSnapshotOptions();
    std::string error;
    ASSERT_EQ(parseSnapshotOptions(12, argv, o, error), ParseOutcome::kRun) << error;
    // Each row is kind, code, x, y. F2 is a special key with the toolkit's own code, while delete
    // is an ordinary key with character code 127; the two kinds go to different handlers. "010"
    // must read as ten and not as octal eight.
    const std::vector<std::vector<int>> expected = {
        {int(InputKind::kClick), 0, 10, 7},
        {int(InputKind::kKey), 'a', 0, 0},
        {int(InputKind::kSpecialKey), GLUT_KEY_F2, 0, 0},
        {int(InputKind::kKey), 127, 0, 0},
        {int(InputKind::kClick), 0, 0, 0},
        {int(InputKind::kClick), 0, 3, 4}};
    std::vector<std::vector<int>> got;
    // Plain vectors of numbers are compared, since gtest can print those when they differ.
    for (const ReplayInput& i : o.inputs) {
        got.push_back({int(i.kind), i.code, i.x, i.y});
    }
    EXPECT_EQ(got, expected);
}

// The picture's pixels, RGB, row 0 at the top.
std::vector<uint8_t> readPng(const fs::path& path, png_image& image) {
    // The simplified libpng interface needs the version filled in before the first call.
    image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&image, path.c_str()) != 0) {
        // The format is chosen after the header has been read and before the size is computed,
        // since both the size and the conversion depend on it. A row stride of 0 asks for rows
        // packed without gaps, so pixel (x, y) starts at (y * width + x) * 3. If the file cannot
        // be read, the result stays empty.
        image.format = PNG_FORMAT_RGB;
        pixels.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    }
    return pixels;
}

// What --points says was plotted at one window pixel: how often, and the last colour.
struct PlottedAt {
    // Starts at 0, so the entry that the map makes for a new pixel counts correctly from its first
    // line.
    int count = 0;
    float r = 0, g = 0, b = 0;
};

// Reads lines of the form x y r g b and keys them by window pixel. Outline lines begin with a
// word, so sscanf matches no number and they are passed over.
std::map<std::pair<int, int>, PlottedAt> readPoints(const std::string& text) {
    std::map<std::pair<int, int>, PlottedAt> plotted;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int x = 0, y = 0;
        char r[32], g[32], b[32];
        // Channels are read as text and then converted by strtof, so each goes straight to the
        // nearest float. The limit of 31 characters leaves room for the terminating null.
        if (std::sscanf(line.c_str(), "%d %d %31s %31s %31s", &x, &y, r, g, b) == 5) {
            PlottedAt& at = plotted[{x, y}];
            // The count goes up before the assignment, which carries it over while the colour is
            // replaced; so the last point written wins, as it does on the screen.
            ++at.count;
            at = {at.count, std::strtof(r, nullptr), std::strtof(g, nullptr),
                  std::strtof(b, nullptr)};
        }
    }
    return plotted;
}

TEST_F(SnapshotTool, ProbesAgreeWithThePointsAndThePicture) {
    // A grid over the pyramid and around it, the apex's neighbour (written three times)
    // and a corner of the picture, after a replayed key and a click.
    std::vector<std::string> args = {
        "--keys", "TAB F2",         "--click", "480,380", "-o",      "a.png",   "--points",
        "p.txt",  "--probe-format", "json",    "--probe", "511,399", "--probe", "0,0"};
    // x takes 20 values from 350 to 787 and y takes 22 from 150 to 549. With the two single probes
    // above that makes the 442 checked at the end.
    for (int x = 350; x < 800; x += 23) {
        for (int y = 150; y < 560; y += 19) {
            args.insert(args.end(), {"--probe", std::to_string(x) + "," + std::to_string(y)});
        }
    }
    const ToolRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    png_image image;
    const std::vector<uint8_t> picture = readPng(dir_ / "a.png", image);
    // The offsets computed below rely on this size, so a picture that is unreadable or of another
    // size must stop the test here.
    ASSERT_EQ(picture.size(), 1024u * 800u * 3u);
    const auto plotted = readPoints(readAll(dir_ / "p.txt"));
    std::istringstream lines(r.out);
    std::string line;
    int probes = 0, points = 0, outlines = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json probe = nlohmann::json::parse(line);
        const int px = probe["picture"][0], py = probe["picture"][1];
        const int x = probe["window"][0], y = probe["window"][1];
        EXPECT_EQ(x, px);
        // Picture rows count from the top and window rows from the bottom: picture row 399 is
        // window row 400.
        EXPECT_EQ(y, 799 - py);
        EXPECT_EQ(probe["shader"], "Phong");
        EXPECT_EQ(probe["material"], "Bronze");
        const std::string where = std::to_string(px) + "," + std::to_string(py);
        const size_t at = (static_cast<size_t>(py) * 1024 + px) * 3;
        // The bytes the probe says are stored must be the ones in the file, found by the packed
        // RGB offset.
        EXPECT_EQ(probe["stored"],
                  (std::vector<int>{picture[at], picture[at + 1], picture[at + 2]}))
            << where;
        // Keeps the last point among the writes, because readPoints() keeps the last colour as
        // well. Outline writes are counted apart, since the points file does not list them pixel
        // by pixel.
        const nlohmann::json* lastPoint = nullptr;
        int count = 0;
        for (const nlohmann::json& w : probe["writes"]) {
            if (w["kind"] == "point") {
                lastPoint = &w;
                ++count;
            }
            outlines += w["kind"] == "outline";
        }
        const auto found = plotted.find({x, y});
        // This is an ASSERT because found is dereferenced below: a point reported by the probe but
        // absent from the file has to stop the test first.
        ASSERT_EQ(count, found == plotted.end() ? 0 : found->second.count) << where;
        if (lastPoint != nullptr) {
            const nlohmann::json& c = (*lastPoint)["plotted"];
            // Compared without a tolerance, so both outputs must print enough digits to give back
            // the same float.
            EXPECT_EQ(c[0].get<float>(), found->second.r) << where;
            EXPECT_EQ(c[1].get<float>(), found->second.g) << where;
            EXPECT_EQ(c[2].get<float>(), found->second.b) << where;
            ++points;
        }
        ++probes;
    }
    // The counts keep the test from passing on nothing: a grid that missed the pyramid, or probes
    // without any output, would otherwise agree with ease.
    EXPECT_EQ(probes, 2 + 20 * 22);
    EXPECT_GT(points, 150);
    EXPECT_GT(outlines, 0);
}

// Neither probe asks for a picture, so -o may be left out and the directory must stay empty.
// Picture row 339 is window row 460, since 799 - 339 = 460, and both numbers appear in the
// expected text.
TEST_F(SnapshotTool, ProbeAloneWritesNoFileAndTellsTheFormulas) {
    const ToolRun r = run({"--probe", "569,339", "--probe", "0,0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    EXPECT_TRUE(entries().empty());
    // The highlight's centre, as the guide describes it, then a pixel nothing covers.
    for (const char* expected :
         {"Picture pixel (569, 339), window pixel (569, 460): the picture counts from the top "
          "left, the window from the bottom left\nPhong, Brass: ",
          "Stored (255, 255, 166) after 1 write:\nWrite 1, a point of triangle 0\nWhy: clipped, ",
          "  R = normalise(I + k N) = (", "  colour = diffuse + ambient + specular, per channel:",
          ", stored as 166\n\nPicture pixel (0, 0), window pixel (0, 799): ",
          "Stored (99, 148, 235), the background: nothing is drawn here\n"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n  in:\n" << r.out;
    }
}

// Every value the probe can meet, finite or not, gives JSON that a strict parser reads:
// null stands where a value is not finite.
TEST_F(SnapshotTool, ProbeJsonIsValidUnderExtremeSettings) {
    struct Case {
        std::vector<std::string> settings;
        int nulls;  // colour channels written as null at the highlight's centre
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{"--ambient", "3e38", "--light-intensity", "3e38"}, 2},
        {{"--ambient", "-3e38", "--light-intensity", "-3e38"}, 2},
        {{"--ambient", "3e38", "--light-intensity", "-3e38"}, 2},
        {{"--ambient", "3.4028235e38", "--light-intensity", "3.4028235e38", "--shader", "Flat"}, 0},
        {{"--light", "257,260,115.91505", "--shader", "Light Direction Map", "--wireframe"}, 0},
        // A map's summary goes to standard error, out of the way of the objects.
        {{"--map", "d", "-o", "m.png"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.settings;
        args.insert(args.end(), {"--probe-format", "json", "--probe", "569,339", "--probe",
                                 "511,399", "--probe", "512,400", "--probe", "0,0"});
        const ToolRun r = run(args);
        const std::string what = ::testing::PrintToString(c.settings);
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("d: ", 0) == 0, c.settings.size() > 0 && c.settings[0] == "--map")
            << what << ": " << r.err;
        std::istringstream lines(r.out);
        std::string line;
        int objects = 0;
        while (std::getline(lines, line)) {
            // nlohmann's parser rejects inf, nan and every other extension.
            const nlohmann::json probe = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(probe.is_discarded()) << what << ": " << line;
            ASSERT_TRUE(probe["verdict"].is_string()) << what;
            for (const nlohmann::json& w : probe["writes"]) {
                ASSERT_TRUE(w["notes"].is_array()) << what;
                for (const nlohmann::json& n : w["notes"]) {
                    EXPECT_TRUE(n["code"].is_string() && n["text"].is_string()) << what;
                }
            }
            if (objects == 0) {  // the highlight's centre
                int nulls = 0;
                for (const nlohmann::json& v : probe["writes"][0]["colour"]) {
                    nulls += v.is_null();
                }
                EXPECT_EQ(nulls, c.nulls) << what << ": " << line;
            }
            ++objects;
        }
        EXPECT_EQ(objects, 4) << what;
    }
}

// The tEXt chunks of a PNG file, keyword to text.
std::map<std::string, std::string> pngTexts(const std::string& png) {
    // Walks the chunks from byte 8, just past the signature. A chunk has four bytes of length,
    // four of type, its data and a four-byte checksum, so it takes 12 bytes more than its data: a
    // first chunk of 13 data bytes puts the next one at 8 + 12 + 13 = 33. Checksums are not
    // verified.
    std::map<std::string, std::string> texts;
    for (size_t at = 8; at + 12 <= png.size();) {
        // Going through uint8_t first keeps a byte above 127 from being extended with its sign
        // where char is signed, which would spoil the length.
        const auto byte = [&png](size_t i) { return static_cast<uint32_t>(uint8_t(png[i])); };
        const uint32_t length =
            byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const std::string type = png.substr(at + 4, 4);
        if (type == "tEXt") {
            const std::string body = png.substr(at + 8, length);
            // A null byte separates the keyword from its text.
            const size_t nul = body.find('\0');
            texts[body.substr(0, nul)] = body.substr(nul + 1);
        }
        at += 12 + length;
    }
    return texts;
}

// The words of a command as a POSIX shell splits them, for commands of blanks and single
// quotes only.
std::vector<std::string> shellWords(const std::string& command) {
    // inWord is kept apart from word being empty, so that '' gives an empty word while a run of
    // blanks gives none. For example, --shader 'Normal Map' -o splits into three words, the quotes
    // gone and the blank kept.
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
    // The end of the command closes the last word, as a blank would.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

TEST_F(SnapshotTool, ThePictureSaysHowToDrawItAgain) {
    const ToolRun r = run({"--keys", "SPACE TAB F2 o", "--click", "100,200", "--probe", "5,6",
                           "--probe", "7,8", "-o", "a.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = readAll(dir_ / "a.png");
    const std::map<std::string, std::string> texts = pngTexts(png);
    // Traced from the load values: SPACE takes shader 3 to 4, TAB material 1 to 2, o the light
    // intensity from 0.7 to 0.8, and the click at 100,200 puts the light at -212,400. Of the two
    // probes the first alone is stored, and the -o name is built from the shader and the material.
    const std::string command =
        "build/release/prismadel-snapshot --shader 'Normal Map' --material Bronze --ambient 0.2 "
        "--light-intensity 0.8 --light -212,400,1500 --wireframe -o "
        "build/prismadel-normal-map-bronze.png --probe 5,6";
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Comment", command},
                                                         {"Software", "Prismadel"}}));
    // Run as it says, but for the program's path and the picture's name: the same pixels,
    // the same first probe, and the same words in its own picture.
    std::vector<std::string> words = shellWords(texts.at("Comment"));
    ASSERT_EQ(words.front(), "build/release/prismadel-snapshot");
    // run() puts the tool's path in front itself, so the command's first word is dropped.
    words.erase(words.begin());
    const auto o = std::find(words.begin(), words.end(), "-o");
    // Must hold before the next line writes to the word after -o.
    ASSERT_NE(o, words.end());
    *(o + 1) = "b.png";
    const ToolRun again = run(words);
    ASSERT_EQ(again.status, 0) << again.err;
    png_image a, b;
    EXPECT_EQ(readPng(dir_ / "a.png", a), readPng(dir_ / "b.png", b));
    // The second run has one probe and the first had two, so its output has to equal the beginning
    // of the earlier one.
    EXPECT_EQ(again.out, r.out.substr(0, again.out.size()));
    // The stored command is the same although this picture is called b.png, so a picture can be
    // drawn again from its own copy any number of times.
    EXPECT_EQ(pngTexts(readAll(dir_ / "b.png")), texts);
}

// A map reads alone: under the window's rows, a band with the colour map from its low end
// to its high, and text chunks that name the quantity and the range the tool printed; a
// quantity of one value says so.
TEST_F(SnapshotTool, AMapCarriesItsLegend) {
    const struct {
        std::vector<std::string> args;
        std::string quantity;
        bool bar;
        std::string range;  // empty: the one the summary gives
    } cases[] = {
        {{"--map", "d"}, "d", true, ""},
        {{"--map", "writes", "--map-range", "0,4"}, "writes", true, ""},
        // Gouraud at start-up clips no channel: d <= 1 and 0.7 x 0.78 + 0.07 < 1.
        {{"--map", "clipped", "--shader", "Gouraud"}, "clipped", true, "constant 0"},
        {{"--map", "N"}, "N", false, "-1 to 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "m.png"});
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        png_image image;
        const std::vector<uint8_t> pixels = readPng(dir_ / "m.png", image);
        ASSERT_EQ(image.width, 1024u) << c.quantity;
        ASSERT_EQ(image.height, 800u + 72u) << c.quantity;
        const auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
            return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
        };
        const std::array<int, 3> left = at(10, 816), right = at(1013, 816);
        if (c.bar && c.range.empty()) {
            EXPECT_EQ(left,
                      (std::array<int, 3>{kColourMap[0][0], kColourMap[0][1], kColourMap[0][2]}));
            EXPECT_EQ(right, (std::array<int, 3>{kColourMap[255][0], kColourMap[255][1],
                                                 kColourMap[255][2]}));
        } else {
            EXPECT_EQ(left, right) << c.quantity << ": one colour, or no bar";
        }
        const std::map<std::string, std::string> texts = pngTexts(readAll(dir_ / "m.png"));
        EXPECT_EQ(texts.at("Quantity"), c.quantity);
        // "d: 0.35 to 1 (the frame's own range), ..." on standard error.
        const std::string printed =
            r.err.substr(c.quantity.size() + 2, r.err.find(" (") - c.quantity.size() - 2);
        EXPECT_EQ(texts.at("Range"), c.range.empty() ? printed : c.range) << r.err;
    }
}

// --probe-shaders all prints, for each pixel, a table and then the six histories that six
// single-shader probes print, in the order given, and the same objects in JSON.
TEST_F(SnapshotTool, ProbeShadersAllEqualsSixSingleShaderProbes) {
    // The pixels stand at places 4, 6 and 8 of this list, which is why the code below reads
    // probes[4 + 2 * p]; adding an option in front would shift them.
    const std::vector<std::string> probes = {"--keys",  "TAB",     "--wireframe",
                                             "--probe", "569,339", "--probe",
                                             "453,427", "--probe", "0,0"};
    std::vector<std::string> args = probes;
    args.insert(args.end(), {"--probe-shaders", "all"});
    const ToolRun all = run(args);
    ASSERT_EQ(all.status, 0) << all.err;
    args.insert(args.end(), {"--probe-format", "json"});
    const ToolRun allJson = run(args);
    ASSERT_EQ(allJson.status, 0) << allJson.err;
    // Each pixel's histories, text and JSON, shader by shader.
    std::vector<std::vector<std::string>> texts(3), objects(3);
    // Six shaders at three pixels, once as text and once as JSON, make 36 runs, each for a single
    // shader and a single pixel. texts[p][s] and objects[p][s] keep them by pixel and then by
    // shader.
    for (int s = 0; s < 6; ++s) {
        for (int p = 0; p < 3; ++p) {
            std::vector<std::string> one = {
                "--keys",          "TAB",     "--wireframe",    "--shader",
                std::to_string(s), "--probe", probes[4 + 2 * p]};
            const ToolRun text = run(one);
            ASSERT_EQ(text.status, 0) << text.err;
            texts[p].push_back(text.out);
            one.insert(one.end(), {"--probe-format", "json"});
            const ToolRun json = run(one);
            ASSERT_EQ(json.status, 0) << json.err;
            objects[p].push_back(json.out);
        }
    }
    // The pixel is the outer loop, since the combined run finishes one pixel under each shader
    // before it goes on to the next.
    std::string expectedJson, expectedText;
    for (int p = 0; p < 3; ++p) {
        for (int s = 0; s < 6; ++s) {
            expectedJson += objects[p][s];
        }
    }
    EXPECT_EQ(allJson.out, expectedJson);
    // The text: each pixel's table, then its six histories, blank lines between.
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        // The table holds no blank line inside, so the first one after the current position ends
        // it. From here on, at marks how far the output has been checked.
        const size_t table = all.out.find("\n\n", at);
        ASSERT_NE(table, std::string::npos);
        const std::string heading = all.out.substr(at, table - at);
        const std::string& xy = probes[4 + 2 * p];
        const std::string pixel =
            std::string("Picture pixel (").append(xy.substr(0, xy.find(','))).append(", ");
        EXPECT_EQ(heading.rfind(pixel, 0), 0u) << heading;
        EXPECT_NE(heading.find(" under 6 shaders"), std::string::npos) << heading;
        at = table + 2;
        for (int s = 0; s < 6; ++s) {
            // A row per shader, naming its stored bytes, in the order given.
            const nlohmann::json probe = nlohmann::json::parse(objects[p][s]);
            char stored[24];
            std::snprintf(stored, sizeof stored, "(%d, %d, %d)", int{probe["stored"][0]},
                          int{probe["stored"][1]}, int{probe["stored"][2]});
            std::istringstream rows(heading);
            std::string row;
            // Two lines come before the rows of the table, so the row of shader s is reached by
            // skipping 2 + s lines.
            for (int skip = 0; skip < 2 + s; ++skip) {
                std::getline(rows, row);
            }
            std::getline(rows, row);
            EXPECT_EQ(row.rfind(std::string("  ").append(kShaderNames[s]), 0), 0u) << row;
            EXPECT_NE(row.find(stored), std::string::npos) << row << " against " << stored;
            // A row must name the notes of the last write, the one that decided the pixel. A pixel
            // without writes gets an empty array, since back() may not be called on one.
            for (const nlohmann::json& w : probe["writes"].empty()
                                               ? nlohmann::json::array()
                                               : probe["writes"].back()["notes"]) {
                EXPECT_NE(row.find(w["code"].get<std::string>()), std::string::npos) << row;
            }
            const std::string& history = texts[p][s];
            // Compared at the exact position, so extra text between two histories fails as well.
            ASSERT_EQ(all.out.compare(at, history.size(), history), 0)
                << kShaderNames[s] << " at " << probes[4 + 2 * p] << ":\n"
                << all.out.substr(at, history.size());
            at += history.size();
            // A blank line separates neighbours, so none is expected after the sixth history; the
            // one between two pixels is checked after the loop.
            if (s < 5) {
                ASSERT_EQ(all.out.compare(at, 1, "\n"), 0);
                ++at;
            }
        }
        if (p < 2) {
            ASSERT_EQ(all.out.compare(at, 1, "\n"), 0);
            ++at;
        }
    }
    // Nothing may follow the last history of the last pixel.
    EXPECT_EQ(at, all.out.size());
    // Names and numbers in any order; a repeat is shown twice.
    const ToolRun some = run(
        {"--probe", "569,339", "--probe-shaders", "phong,0,GOURAUD,0", "--probe-format", "json"});
    ASSERT_EQ(some.status, 0) << some.err;
    std::istringstream lines(some.out);
    std::string line;
    std::vector<std::string> shaders;
    while (std::getline(lines, line)) {
        shaders.push_back(nlohmann::json::parse(line)["shader"]);
    }
    // The same list shows that names match in any case and that numbers and names can be mixed.
    EXPECT_EQ(shaders, (std::vector<std::string>{"Phong", "Plain", "Gouraud", "Plain"}));
}

// The diagram's arrows: the angle between N and L is acos(d), V's label gives acos(s).
TEST_F(SnapshotTool, ProbeSvgDrawsTheVectorsAtTheirTrueAngles) {
    // vectors names the arrows that must be in the drawing: N and L for the shaders that need just
    // the light's direction, R and V as well for Phong.
    struct Case {
        std::vector<std::string> settings;
        const char* pixel;
        std::vector<std::string> vectors;
    };
    const std::vector<Case> cases = {
        {{}, "569,339", {"N", "L", "R", "V"}},
        {{"--shader", "Phong", "--light", "320,-170,-320"}, "564,538", {"N", "L", "R", "V"}},
        {{"--shader", "Gouraud"}, "600,328", {"N", "L"}},
        {{"--shader", "Light Direction Map", "--light", "350,350,100"}, "512,399", {"N", "L"}},
        {{"--shader", "Phong"}, "431,174", {"N", "L", "R", "V"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.settings;
        args.insert(args.end(), {"--probe", c.pixel, "--probe-format", "json"});
        const ToolRun probe = run(args);
        ASSERT_EQ(probe.status, 0) << probe.err;
        const nlohmann::json h = nlohmann::json::parse(probe.out);
        // The diagram is compared with the last write at the pixel, the one whose colour stays.
        const nlohmann::json& w = h["writes"].back();
        args.insert(args.end(), {"--probe-svg", "v.svg"});
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Asking for the drawing must not change what the probe prints.
        EXPECT_EQ(r.out, probe.out);
        const std::string svg = readAll(dir_ / "v.svg");
        // Each arrow from the point: its direction on the page.
        std::map<std::string, std::array<double, 2>> direction;
        for (const std::string& v : c.vectors) {
            const std::string tag = "<line data-vector=\"" + v + "\" ";
            const size_t at = svg.find(tag);
            ASSERT_NE(at, std::string::npos) << v << " in\n" << svg;
            double x1, y1, x2, y2;
            // Reads on right after the tag, so the four coordinates have to follow data-vector in
            // this very order.
            ASSERT_EQ(
                std::sscanf(svg.c_str() + at + tag.size(),
                            "x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\"", &x1, &y1, &x2, &y2),
                4)
                << svg.substr(at, 120);
            // y is turned round because it grows downward in SVG; direction then has y pointing
            // up.
            direction[v] = {x2 - x1, y1 - y2};
        }
        // The angle in degrees between two arrows, from their dot product divided by both lengths.
        // It lies between 0 and 180 and does not tell which side an arrow is on.
        const auto angle = [&](const std::string& a, const std::string& b) {
            const auto& p = direction[a];
            const auto& q = direction[b];
            return std::acos((p[0] * q[0] + p[1] * q[1]) /
                             (std::hypot(p[0], p[1]) * std::hypot(q[0], q[1]))) *
                   180.0 / M_PI;
        };
        const nlohmann::json& terms = w["terms"];
        const std::vector<float> N = w["normal"], L = terms["L"];
        // A shader that does not report d still has N and L, so d is worked out here as their dot
        // product; acos(d) is the angle between them because both have length 1.
        const double d = terms.contains("d") ? terms["d"].get<double>()
                                             : double{N[0] * L[0] + N[1] * L[1] + N[2] * L[2]};
        EXPECT_NEAR(angle("N", "L"), std::acos(d) * 180.0 / M_PI, 0.01) << c.pixel;
        char degrees[32];
        std::snprintf(degrees, sizeof degrees, "%.1f°", std::acos(d) * 180.0 / M_PI);
        EXPECT_NE(svg.find(degrees), std::string::npos) << degrees << " in\n" << svg;
        // s is present for the shader with a highlight. The drawn angle of R is checked against N,
        // while V is checked by its label, which gives its angle from R.
        if (terms.contains("s")) {
            const std::vector<float> R = terms["R"];
            const double nr = std::acos(double{N[0] * R[0] + N[1] * R[1] + N[2] * R[2]});
            EXPECT_NEAR(angle("N", "R"), nr * 180.0 / M_PI, 0.01) << c.pixel;
            std::snprintf(degrees, sizeof degrees, "%.1f° from R",
                          std::acos(terms["s"].get<double>()) * 180.0 / M_PI);
            EXPECT_NE(svg.find(degrees), std::string::npos) << degrees << " in\n" << svg;
        }
    }
    // A shader with no vectors gets a drawing that says so; the diagram is of one pixel.
    const ToolRun plain = run({"--shader", "Plain", "--probe", "569,339", "--probe-svg", "p.svg"});
    // No vectors is not an error: the file is still written and says so. Two probes, in contrast,
    // are refused with status 2 before any file appears.
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(readAll(dir_ / "p.svg").find("No vectors"), std::string::npos);
    const ToolRun two = run({"--probe", "1,1", "--probe", "2,2", "--probe-svg", "t.svg"});
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("--probe-svg: draws the vectors of one pixel"), std::string::npos)
        << two.err;
    EXPECT_FALSE(fs::exists(dir_ / "t.svg"));
}

}  // namespace
