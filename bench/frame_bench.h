// The start-up frame in a real window: this project's point batches against one
// begin/end pair per point.
#pragma once

// Runs the comparison and prints its figures; 0 on success, non-zero without a display.
int runFrameBenchmark(int argc, char** argv);
