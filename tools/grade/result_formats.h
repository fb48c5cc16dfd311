// One student's results in the forms graders read: Gradescope's results.json, a JUnit XML
// test suite and TAP version 14.
#pragma once

#include <string>

#include "tools/grade/assignment.h"
#include "tools/grade/grading.h"

// Gradescope's autograder results: "score", "output", "tests", each test with "name",
// "score", "max_score", "status", "output" (Markdown), "tags" and "extra_data" (the
// comparison's JSON, with "identical_to_reference").
std::string gradescopeJson(const Assignment& assignment, const StudentResults& results);

// A <testsuite> named for the assignment, a <testcase> a test, each failure with its message.
std::string junitXml(const Assignment& assignment, const StudentResults& results);

// "TAP version 14", the plan, an ok or not ok line a test, a YAML block a failure.
std::string tapText(const Assignment& assignment, const StudentResults& results);

// Whether every test passed.
bool allPassed(const StudentResults& results);
