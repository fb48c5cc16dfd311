// What a name given for an output leads to, found out before anything is written.
#pragma once

#include <sys/types.h>

#include <string>

enum class TargetKind {
    kReplaced,        // a regular file or a name not there yet: renamed over when complete
    kWrittenInPlace,  // a device, a FIFO or a socket: opened and written as it is
    kDescriptor,      // an open descriptor of this process: written through it, as it is
};

struct OutputTarget {
    std::string name;  // as given, for messages
    std::string path;  // the file itself: kReplaced, the name with its symlinks followed
    TargetKind kind;
    bool existed;  // a file is there: a replacement keeps its mode and, where it may, owner
    mode_t mode;   // st_mode of what is there
    uid_t owner;
    gid_t group;
    int descriptor;  // kDescriptor: the one named
};

// "cannot write NAME: " and the cause that the error number names.
std::string cannotWrite(const std::string& name, int error);

// Where name leads once each symlink it ends in is followed, even to a name not there yet.
// False, errno set, when a link cannot be read or the links go round.
bool followSymlinks(const std::string& name, std::string& path);

// The descriptor of this process that name leads to through its symlinks, as /dev/stdout,
// /dev/fd/N, /proc/self/fd/N or a link to one of them do; -1 where it leads to none.
int descriptorNamed(const std::string& name);

// Looks at name without writing anything. A name that leads to an open descriptor of this
// process is written through that descriptor, at its offset (appending where it was opened
// to append), as the shell's redirection would; it must be open for writing. Refuses, the
// cause in error, a directory, a missing parent and a place that this process may not
// write to.
bool inspectTarget(const std::string& name, OutputTarget& target, std::string& error);
