// What a whole class's results say together: the passes of each test, the mistakes the class
// makes most, the ones that come together, the ties left open and the one state that would
// split the most of them; as JSON that is the same whatever the shards, and as a page for a
// teacher.
#pragma once

#include <string>
#include <vector>

struct TestSummary {
    std::string name;
    double score, maxScore;
    bool passed;
    std::vector<std::string> tags;
    std::vector<std::string> ties;  // the entries tied with the causes
    std::string splitBy;            // the state that tells them apart, as a query, or empty
    bool identical;                 // no pixel off, or our own PNG
};

struct StudentSummary {
    std::string name;  // the folder's bytes
    std::vector<TestSummary> tests;
};

// The summary of one student's results.json as this tool writes it; false with the reason.
bool readStudentSummary(const std::string& resultsJson, StudentSummary& student,
                        std::string& error);

// students in byte order of their names; testNames in the assignment's order.
std::string classJson(const std::string& assignment, const std::vector<std::string>& testNames,
                      const std::vector<StudentSummary>& students);

// The same for a teacher: a bar chart of the commonest mistakes, drawn as SVG, each linked
// to its entry under guide ("how-it-works.html" gives how-it-works.html#mistake-CODE).
std::string classHtml(const std::string& assignment, const std::vector<std::string>& testNames,
                      const std::vector<StudentSummary>& students, const std::string& guide);
