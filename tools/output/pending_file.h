// A file written under a temporary name beside its target and renamed into place, so that
// a failed or interrupted run never leaves a partial file at the target's name.
#pragma once

#include <span>
#include <string>

#include "tools/output/output_target.h"

struct PendingFile {
    std::string target;  // the path renamed onto
    std::string temp;
    int fd;  // -1 once finished
};

// Room for every file one run of a tool may replace at once, with some to spare: the
// signal handler's table cannot grow.
inline constexpr int kMaxPendingFiles = 8;

// Creates the temporary file in the directory of target.path, named after it or, where
// that name would be too long, with a short name. It has the mode of the file it replaces
// and, where this process may give it away, the owner; a new file is as open as the umask
// lets it be. Until renamed or discarded, any catchable signal that would end the process
// removes it first (one ignored from the start stays ignored, and a handler already in
// place, such as a sanitizer's, stays). False with errno set.
bool createPendingFile(const OutputTarget& target, PendingFile& pending);

// Flushes the written file to disk and closes it. False with errno set.
bool finishPendingFile(PendingFile& pending);

// Renames each finished file onto its target in order, every catchable signal held off
// meanwhile, so that none lands between two renames. Stops at the first rename that fails,
// errno set. Returns how many were renamed; the rest are still pending.
size_t renamePendingFiles(std::span<PendingFile> files);

// Closes and removes the temporary file.
void discardPendingFile(PendingFile& pending);
