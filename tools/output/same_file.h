// Whether two names given for outputs lead to one file, found out before anything is
// written.
#pragma once

#include <filesystem>

// One file under two names: the same device and inode where both exist (hard links and
// every kind of file included), else the same place once the names are resolved, symlinks
// followed even to a target not there yet.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether two names given for outputs may not both be written: one file under both, unless
// both lead to descriptors of this process (as /dev/stdout does), which take the writes in
// turn, as the shell's redirections would.
bool targetsClash(const std::filesystem::path& a, const std::filesystem::path& b);
