// One student's pictures, each compared with ours in its test's state, and scored: a test
// passes where the comparison finds no pixel off by more than 1, or names only causes that
// are conventions or that the assignment accepts.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "compare/variant_frame.h"
#include "tools/grade/assignment.h"

struct TestResult {
    std::string name;
    double score;
    double maxScore;
    bool passed;
    std::string message;  // one line: the comparison's headline, or why nothing was compared
    std::string report;   // the comparison as text; empty where nothing was compared
    std::vector<std::string> tags;      // the mistake codes named
    nlohmann::ordered_json comparison;  // the comparison's JSON, or null
    bool identical;                     // no pixel off, or the picture says it is our own PNG
};

struct StudentResults {
    std::string name;  // the folder's, as its bytes
    std::vector<TestResult> tests;
};

// Our frame for each state graded, walked once a run.
using References = std::map<std::string, FrameWrites>;

// The student's folder, open; each test's file is read only from inside it, never through
// a symbolic link, and only where it is a regular file of a picture's size.
StudentResults gradeStudent(const Assignment& assignment, int folder, const std::string& name,
                            References& references);

// The student's folder as a descriptor, opened without following a symbolic link: relative
// to parent where that is open, else as path. -1 with the cause in error.
int openStudentFolder(int parent, const std::string& path, std::string& error);
