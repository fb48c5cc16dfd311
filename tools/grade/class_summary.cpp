/*
 * Reads students' results into summaries and renders the whole class's totals twice, as JSON and
 * as an HTML page. readStudentSummary fills the tests of one StudentSummary; classJson and
 * classHtml each take the full list and run the same tally over it first, so the two agree for
 * equal input. The tally counts passes by position, so each student's tests must stand in the
 * order of testNames. Its maps and sets are ordered, which leaves the order of the students to
 * show only in the lists of students and of identical pictures. Nothing is kept between calls.
 */
#include "tools/grade/class_summary.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "tools/grade/student_name.h"

namespace {

using Json = nlohmann::ordered_json;

// A student who makes the mistake in three tests counts once in submissions, as a set of names,
// and three times in tests.
struct TagCount {
    std::set<std::string> submissions;
    int64_t tests = 0;
};

// What one pass over the students gathers. passes runs parallel to testNames; the maps iterate in
// the order of their keys, so the output does not depend on which student brought an entry first.
struct Tally {
    std::vector<int64_t> passes;
    std::map<std::string, TagCount> tags;
    // The lesser code stands first in the key, so A with B and B with A are one entry.
    std::map<std::pair<std::string, std::string>, int64_t> together;
    std::map<std::vector<std::string>, int64_t> ties;
    std::map<std::string, int64_t> splitters;  // a state's query: the tied results it splits
    std::vector<std::pair<std::string, std::string>> identical;  // student shown, test
};

// Counts everything in one pass. A student or a test without tags adds nothing to the maps, so an
// entry there has a count of at least 1.
Tally tally(const std::vector<std::string>& testNames,
            const std::vector<StudentSummary>& students) {
    Tally t;
    t.passes.assign(testNames.size(), 0);
    for (const StudentSummary& s : students) {
        // Stops at the shorter of the two lists: t.passes has no place for a test beyond
        // testNames, and a student with fewer tests adds nothing to the rest.
        for (size_t i = 0; i < s.tests.size() && i < testNames.size(); ++i) {
            const TestSummary& test = s.tests[i];
            t.passes[i] += test.passed ? 1 : 0;
            for (const std::string& tag : test.tags) {
                t.tags[tag].submissions.insert(s.name);
                ++t.tags[tag].tests;
            }
            // Each pair once, whichever tag comes first: three tags give (0,1), (0,2) and (1,2).
            for (size_t a = 0; a < test.tags.size(); ++a) {
                for (size_t b = a + 1; b < test.tags.size(); ++b) {
                    // std::minmax gives a pair of references into test.tags; operator[] needs a
                    // pair of strings and so makes its own copy of both.
                    ++t.together[std::minmax(test.tags[a], test.tags[b])];
                }
            }
            // The causes named and the entries tied with them form one group. Tags {B} with ties
            // {A, C} and tags {A} with ties {B, C} both become {A, B, C}, and so count under one
            // key.
            if (!test.ties.empty()) {
                std::vector<std::string> tied = test.ties;
                tied.insert(tied.end(), test.tags.begin(), test.tags.end());
                std::sort(tied.begin(), tied.end());
                // std::unique drops only neighbours that are equal, so the sort has to come first.
                tied.erase(std::unique(tied.begin(), tied.end()), tied.end());
                ++t.ties[tied];
                // Counted only inside a tie, so a splitter's count never exceeds the number of
                // tied results.
                if (!test.splitBy.empty()) {
                    ++t.splitters[test.splitBy];
                }
            }
            if (test.identical) {
                // The name is put into its shown form here, once. classObject and classHtml must
                // not do it again, as a second pass would double its backslashes.
                t.identical.emplace_back(shownStudentName(s.name), test.name);
            }
        }
    }
    return t;
}

// The tags, the commonest first: by submissions, then by tests, then by code.
std::vector<std::pair<std::string, TagCount>> commonest(const Tally& t) {
    // The copy starts in the map's order, by code, and the stable sort keeps that order where both
    // counts are equal. 5 submissions with 7 tests come before 5 with 6, and those before 4 with
    // 9.
    std::vector<std::pair<std::string, TagCount>> order(t.tags.begin(), t.tags.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return std::pair(a.second.submissions.size(), a.second.tests) >
               std::pair(b.second.submissions.size(), b.second.tests);
    });
    return order;
}

// Builds the JSON from the tally, but sums each student's points afresh from the tests, as the
// tally holds none by student.
Json classObject(const std::string& assignment, const std::vector<std::string>& testNames,
                 const std::vector<StudentSummary>& students, const Tally& t) {
    Json studentList = Json::array(), tests = Json::array(), mistakes = Json::array(),
         together = Json::array(), ties = Json::array(), identical = Json::array();
    for (const StudentSummary& s : students) {
        double score = 0, possible = 0;
        int64_t passed = 0;
        for (const TestSummary& test : s.tests) {
            score += test.score;
            possible += test.maxScore;
            passed += test.passed ? 1 : 0;
        }
        // The name's bytes may not be UTF-8, on which dump() would throw; the shown form is always
        // valid.
        studentList.push_back({{"name", shownStudentName(s.name)},
                               {"score", score},
                               {"max_score", possible},
                               {"passed", passed}});
    }
    for (size_t i = 0; i < testNames.size(); ++i) {
        tests.push_back({{"name", testNames[i]}, {"passes", t.passes[i]}});
    }
    for (const auto& [code, count] : commonest(t)) {
        mistakes.push_back(
            {{"code", code}, {"submissions", count.submissions.size()}, {"tests", count.tests}});
    }
    for (const auto& [pair, count] : t.together) {
        // Two plain strings in braces become a JSON array; only a list made wholly of [string,
        // value] pairs becomes an object.
        together.push_back({{"tags", {pair.first, pair.second}}, {"tests", count}});
    }
    for (const auto& [tied, count] : t.ties) {
        ties.push_back({{"tied", tied}, {"tests", count}});
    }
    // Stays null where no tie has a splitting state. The strict > keeps the first query in byte
    // order among equals: counts of 2, 5 and 5 take the second.
    Json split = nullptr;
    for (const auto& [query, count] : t.splitters) {
        if (split.is_null() || count > split["ties"].get<int64_t>()) {
            split = {{"query", query}, {"ties", count}};
        }
    }
    for (const auto& [student, test] : t.identical) {
        identical.push_back({{"student", student}, {"test", test}});
    }
    // ordered_json keeps keys as they were inserted, so this is their order in the output.
    return {{"assignment", assignment},
            {"submissions", students.size()},
            {"students", studentList},
            {"tests", tests},
            {"mistakes", mistakes},
            {"together", together},
            {"ties", ties},
            {"splitting_state", split},
            {"identical_to_reference", identical}};
}

// The chart: a bar a mistake, as long as its share of the submissions, each a link.
std::string barChart(const Tally& t, size_t submissions, const std::string& guide) {
    const auto order = commonest(t);
    constexpr int kBar = 24, kLabel = 260, kWidth = 400;
    // A row of 24 for each mistake, with 4 above the first and 4 below the last: three mistakes
    // give 80.
    const int height = static_cast<int>(order.size()) * kBar + 8;
    std::string svg = "<svg role=\"img\" aria-labelledby=\"chart-title\" width=\"" +
                      std::to_string(kLabel + kWidth + 80) + "\" height=\"" +
                      std::to_string(height) +
                      "\" font-family=\"DejaVu Sans, sans-serif\" "
                      "font-size=\"14\">\n<title id=\"chart-title\">The commonest mistakes, "
                      "by the submissions that make them</title>\n";
    int y = 4;
    for (const auto& [code, count] : order) {
        const size_t n = count.submissions.size();
        // Multiplied before the whole-number division, which rounds down: 7 of 30 give 2800 / 30 =
        // 93. Zero submissions would divide by zero, hence the test. 1 of 500 gives 0, which is
        // why the rectangle below is drawn at least 1 wide.
        const int length = submissions == 0 ? 0 : static_cast<int>(kWidth * n / submissions);
        // Goes into an attribute, so the code is escaped here already and label is used as it is
        // below.
        const std::string label = markupEscaped(code) + ": " + std::to_string(n) + " of " +
                                  std::to_string(submissions) + " submissions";
        // The link holds the name, the bar and the number, so the whole row can be clicked.
        // classHtml's table builds the same #mistake-CODE address; the two must change together.
        svg += "<a href=\"" + markupEscaped(guide) + "#mistake-" + markupEscaped(code) +
               "\" aria-label=\"" + label + "\">\n<text x=\"0\" y=\"" + std::to_string(y + 16) +
               "\">" + markupEscaped(code) + "</text>\n<rect x=\"" + std::to_string(kLabel) +
               "\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
               std::to_string(std::max(length, 1)) + "\" height=\"" + std::to_string(kBar - 6) +
               "\" fill=\"#2f5d8a\"/>\n<text x=\"" + std::to_string(kLabel + length + 6) +
               "\" y=\"" + std::to_string(y + 16) + "\">" + std::to_string(n) + "</text>\n</a>\n";
        y += kBar;
    }
    return svg + "</svg>\n";
}

// Appends to student.tests, so the caller passes a student without tests. A missing key takes the
// default given to value(), while one of the wrong type throws, and the tests read before it stay
// in student.
void readTests(const Json& tests, StudentSummary& student) {
    for (const Json& t : tests) {
        // value() returns a copy here, and the reference keeps it alive until the end of this turn
        // of the loop.
        const Json& extra = t.value("extra_data", Json::object());
        // The braces fill TestSummary in the order of its members, so a member added there needs
        // its place here. Any status but "passed", a missing one included, counts as failed.
        TestSummary test = {t.value("name", ""),
                            t.value("score", 0.0),
                            t.value("max_score", 0.0),
                            t.value("status", "") == "passed",
                            t.value("tags", std::vector<std::string>()),
                            {},
                            "",
                            extra.value("identical_to_reference", false)};
        // On a const object operator[] needs the key to exist, so contains() comes first.
        if (extra.contains("diagnosis")) {
            test.ties = extra["diagnosis"].value("ties", std::vector<std::string>());
        }
        // A next_state that is no object, such as null, leaves splitBy empty, where value() would
        // throw.
        if (extra.contains("next_state") && extra["next_state"].is_object()) {
            test.splitBy = extra["next_state"].value("query", "");
        }
        student.tests.push_back(std::move(test));
    }
}

}  // namespace

// Fills only the tests; student.name is left as the caller set it.
bool readStudentSummary(const std::string& resultsJson, StudentSummary& student,
                        std::string& error) {
    // The false turns parse errors into a discarded value instead of an exception, so the check
    // below has to come before any use of j.
    const Json j = Json::parse(resultsJson, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("tests") || !j["tests"].is_array()) {
        error = "not a results.json of this tool's";
        return false;
    }
    // A file that is not this tool's may hold any type anywhere: nlohmann's library says so
    // by throwing, which ends here as one line.
    try {
        readTests(j["tests"], student);
    } catch (const Json::exception&) {
        error = "not a results.json of this tool's";
        return false;
    }
    return true;
}

// Runs its own tally, so the text depends on the arguments alone.
std::string classJson(const std::string& assignment, const std::vector<std::string>& testNames,
                      const std::vector<StudentSummary>& students) {
    return classObject(assignment, testNames, students, tally(testNames, students)).dump(2) + "\n";
}

// Builds the page as one string from top to bottom. Text from the assignment, the students and the
// guide passes through markupEscaped on its way in; counts need no escaping.
std::string classHtml(const std::string& assignment, const std::vector<std::string>& testNames,
                      const std::vector<StudentSummary>& students, const std::string& guide) {
    const Tally t = tally(testNames, students);
    const std::string name = markupEscaped(assignment);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        name +
        ": the class</title>\n<style>body{font-family:"
        "\"DejaVu Sans\",sans-serif;max-width:60em;margin:1em auto;padding:0 1em}"
        "table{border-collapse:collapse}th,td{border:1px solid #888;padding:.2em "
        ".5em;text-align:left}svg{max-width:100%;height:auto}a{color:#1a4a7a}"
        "</style>\n</head>\n<body>\n<main>\n<h1>" +
        name + ": the class</h1>\n<p>" + std::to_string(students.size()) +
        " submissions graded.</p>\n";
    page +=
        "<h2>Passes a test</h2>\n<table>\n<tr><th scope=\"col\">Test</th><th scope=\"col\">"
        "Passed</th></tr>\n";
    for (size_t i = 0; i < testNames.size(); ++i) {
        page += "<tr><td>" + markupEscaped(testNames[i]) + "</td><td>" +
                std::to_string(t.passes[i]) + " of " + std::to_string(students.size()) +
                "</td></tr>\n";
    }
    page += "</table>\n<h2>The commonest mistakes</h2>\n";
    // Without a tag there is neither chart nor table, rather than an empty one of each.
    if (t.tags.empty()) {
        page += "<p>No mistake was named.</p>\n";
    } else {
        page += "<p>Each bar is the submissions that make the mistake, of " +
                std::to_string(students.size()) + "; each links to its entry in the guide.</p>\n" +
                barChart(t, students.size(), guide) +
                "<table>\n<tr><th scope=\"col\">Mistake</th><th scope=\"col\">Submissions</th>"
                "<th scope=\"col\">Tests</th></tr>\n";
        // The same order as the chart's bars, since both call commonest on the same tally, with
        // the count of tests added.
        for (const auto& [code, count] : commonest(t)) {
            page += "<tr><td><a href=\"" + markupEscaped(guide) + "#mistake-" +
                    markupEscaped(code) + "\">" + markupEscaped(code) + "</a></td><td>" +
                    std::to_string(count.submissions.size()) + "</td><td>" +
                    std::to_string(count.tests) + "</td></tr>\n";
        }
        page += "</table>\n";
    }
    if (!t.identical.empty()) {
        page +=
            "<h2>Pictures identical to the reference</h2>\n<p>These pictures have no "
            "pixel off from ours, or say they were written by Prismadel.</p>\n<ul>\n";
        for (const auto& [student, test] : t.identical) {
            // student is in its shown form since tally, so only the markup is left to escape.
            page += "<li>" + markupEscaped(student) + ": " + markupEscaped(test) + "</li>\n";
        }
        page += "</ul>\n";
    }
    return page + "</main>\n</body>\n</html>\n";
}
