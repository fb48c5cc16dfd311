// Writing the tool's files all together: every one of them or, as far as the kinds of
// target allow, none.
#pragma once

#include <span>
#include <string>

#include "tools/output/output_target.h"

struct OutputFile {
    OutputTarget target;
    std::string bytes;
};

// First every file that replaces one, complete under its temporary name and flushed to
// disk; then each descriptor, device, FIFO or socket, written directly, in the order given;
// then the renames, with no signal between them. On failure error names the file and the cause, and
// any file that had been written all the same.
bool writeOutputFiles(std::span<const OutputFile> files, std::string& error);
