// A class graded in shares: each run grades every N-th student of the folder and writes a
// manifest of its share; the class files are built from all the shares' results once every
// manifest is there and they agree.
#pragma once

#include <string>

#include "tools/grade/assignment.h"

struct Shard {
    int index = 0;  // 0-based, as a Kubernetes Indexed Job's JOB_COMPLETION_INDEX
    int count = 1;
};

// Grades the share of the students in submissions into out/students/NAME/ and writes
// out/shards/I-of-N.json; with one share, builds the class files too. False with one line
// in error where the class cannot be graded at all; a student's own faults fail that
// student's tests only.
bool gradeClass(const Assignment& assignment, const std::string& submissions,
                const std::string& out, Shard shard, const std::string& guide, std::string& error);

// out/class.json and out/class.html from every share's results; false with one line where a
// manifest is missing or they disagree.
bool summariseClass(const std::string& out, const std::string& guide, std::string& error);
