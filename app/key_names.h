// The names that stand for keys in a replay, as --keys and the page's buttons give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/input_replay.h"

// The key a word names: a printable character (not the blank) stands for itself, case kept;
// the names of the other keys (SPACE, ESC, F2, PAGEUP, ...) match in any case.
std::optional<ReplayInput> keyNamed(const std::string& word);

// The names of the keys that are not printable characters, in a fixed order, as the tool's
// help and messages list them.
std::vector<std::string> keyNames();
