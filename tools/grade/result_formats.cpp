/*
 * Writes one student's results as JSON, as JUnit XML or as TAP, each format by one function that
 * returns the whole text. Nothing is graded here: verdicts, scores and messages are used as they
 * arrive. The formats differ mostly in their escaping, which the JSON library, markupEscaped and
 * tapWords each do for their own. The student's name goes through shownStudentName before it
 * enters the JSON or the XML; the TAP text does not carry it.
 */
#include "tools/grade/result_formats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "overlay/escaped_text.h"
#include "overlay/number_text.h"
#include "tools/grade/student_name.h"

namespace {

using Json = nlohmann::ordered_json;

// Narrowing to float drops the noise a sum of doubles gathers: 0.1 + 0.2 becomes the same float as
// 0.3. Only the sentence for people uses this; the JSON's numbers stay doubles.
std::string points(double value) {
    return shortestFloat(static_cast<float>(value));
}

// The report as Markdown: its verdict, then the text as it is, fenced by more backticks
// than any run of them in it.
std::string markdownOutput(const TestResult& t) {
    std::string fence = "```";
    // run is the length of the backticks ending at i. A run of 3 makes the fence 4 and a run of 4
    // makes it 5, so no line of the report can close it.
    for (size_t run = 0, i = 0; i < t.report.size(); ++i) {
        run = t.report[i] == '`' ? run + 1 : 0;
        if (run >= fence.size()) {
            fence += '`';
        }
    }
    std::string out = (t.passed ? "**Passed.** " : "**Failed.** ") + t.message + "\n";
    // The closing fence follows the report directly, so a report has to end in a newline for the
    // fence to start its own line.
    return t.report.empty() ? out : out + "\n" + fence + "\n" + t.report + fence + "\n";
}

double scored(const StudentResults& r) {
    double total = 0;
    for (const TestResult& t : r.tests) {
        total += t.score;
    }
    return total;
}

// Counts the tests whose picture could not be read too, as their maxScore is set before the
// reading.
double possible(const StudentResults& r) {
    double total = 0;
    for (const TestResult& t : r.tests) {
        total += t.maxScore;
    }
    return total;
}

// A TAP description: one line, its control characters escaped, then TAP's "#" and "\".
std::string tapWords(const std::string& text) {
    std::string out;
    // TAP's own escapes go on last, over escapedText's result, so a backslash in that result is
    // doubled as well. A bare "#" could start a directive such as a skip.
    for (const char c : escapedText(text)) {
        out += c == '#' ? "\\#" : c == '\\' ? "\\\\" : std::string(1, c);
    }
    return out;
}

}  // namespace

// True for a student without tests, as std::all_of is on an empty range.
bool allPassed(const StudentResults& results) {
    return std::all_of(results.tests.begin(), results.tests.end(),
                       [](const TestResult& t) { return t.passed; });
}

std::string gradescopeJson(const Assignment& assignment, const StudentResults& results) {
    Json tests = Json::array();
    for (const TestResult& t : results.tests) {
        // A null comparison means that nothing was compared, and the message then stands as the
        // error. extra is a copy, so the flag added next does not reach the result itself.
        Json extra = t.comparison.is_null() ? Json{{"error", t.message}} : t.comparison;
        extra["identical_to_reference"] = t.identical;
        tests.push_back({{"name", t.name},
                         {"score", t.score},
                         {"max_score", t.maxScore},
                         {"status", t.passed ? "passed" : "failed"},
                         {"output", markdownOutput(t)},
                         {"output_format", "md"},
                         {"tags", t.tags},
                         {"extra_data", extra}});
    }
    const std::string output = assignment.name + ": " + points(scored(results)) + " of " +
                               points(possible(results)) + " points for " +
                               shownStudentName(results.name);
    return Json{{"score", scored(results)}, {"output", output}, {"tests", tests}}.dump(2) + "\n";
}

// The suite is named for the assignment and each case carries the student as its classname, which
// keeps students apart where a reader merges several files.
std::string junitXml(const Assignment& assignment, const StudentResults& results) {
    const auto failures = std::count_if(results.tests.begin(), results.tests.end(),
                                        [](const TestResult& t) { return !t.passed; });
    const std::string student = markupEscaped(shownStudentName(results.name));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"" +
                      markupEscaped(escapedText(assignment.name)) + "\" tests=\"" +
                      std::to_string(results.tests.size()) + "\" failures=\"" +
                      std::to_string(failures) + "\">\n";
    for (const TestResult& t : results.tests) {
        xml += "  <testcase name=\"" + markupEscaped(escapedText(t.name)) + "\" classname=\"" +
               student + "\"";
        if (t.passed) {
            xml += "/>\n";
            continue;
        }
        // Where nothing was compared the report is empty, and the message serves as the element's
        // text as well.
        xml += ">\n    <failure message=\"" + markupEscaped(t.message) + "\">" +
               markupEscaped(t.report.empty() ? t.message : t.report) +
               "</failure>\n  </testcase>\n";
    }
    return xml + "</testsuite>\n";
}

std::string tapText(const Assignment& assignment, const StudentResults& results) {
    // The plan comes first and has to equal the number of ok and not ok lines below; without tests
    // it reads 1..0.
    std::string tap = "TAP version 14\n1.." + std::to_string(results.tests.size()) + "\n";
    for (size_t i = 0; i < results.tests.size(); ++i) {
        const TestResult& t = results.tests[i];
        // TAP numbers its tests from 1, hence i + 1.
        tap += std::string(t.passed ? "ok " : "not ok ") + std::to_string(i + 1) + " - " +
               tapWords(t.name) + "\n";
        // Only a failure gets a YAML block, indented by two spaces under its line and held between
        // "---" and "...".
        if (!t.passed) {
            // JSON's strings are YAML's double-quoted ones.
            tap += "  ---\n  message: " + Json(t.message).dump() +
                   "\n  severity: fail\n  assignment: " + Json(assignment.name).dump() +
                   "\n  tags: " + Json(t.tags).dump() + "\n  ...\n";
        }
    }
    return tap;
}
