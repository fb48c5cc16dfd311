// Output written under a temporary name beside its target and renamed into place, so a
// failed or interrupted run never leaves a partial file at the target's name.
#pragma once

#include <cstdio>
#include <string>

struct PendingFile {
    std::string target;
    std::string temp;
    std::FILE* file;
};

inline constexpr int kMaxPendingFiles = 2;

// Creates the temporary file in the target's directory. Until it is committed or
// discarded, an interrupting SIGINT, SIGTERM or SIGHUP removes it.
bool openPendingFile(const std::string& target, PendingFile& pending, std::string& error);

// Closes the file and renames it onto the target; on failure removes it.
bool commitPendingFile(PendingFile& pending, std::string& error);

// Closes and removes the temporary file.
void discardPendingFile(PendingFile& pending);
