// How the snapshot tool's options go together, as plain rules over the options read: the
// command line is parsed apart (tools/snapshot_options.cpp), so that these can be tested
// on their own.
#pragma once

#include <string>

#include "tools/snapshot_options.h"

// The first rule the options break, as one line naming the option and what it needs; empty
// where they keep every rule.
std::string brokenRule(const SnapshotOptions& options);
