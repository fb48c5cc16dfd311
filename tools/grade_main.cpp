// prismadel-grade: a class's pictures graded against ours, into the forms graders read.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "overlay/escaped_text.h"
#include "scene/mesh.h"
#include "tools/grade/assignment.h"
#include "tools/grade/class_run.h"
#include "tools/grade/grading.h"
#include "tools/grade/result_formats.h"
#include "tools/output/output_files.h"

namespace {

// The exit status: 1 where the work itself failed or a test did not pass under
// --fail-unless-passed, 2 where the arguments, the assignment or the student's folder cannot be
// used.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// Returns the status it is given, so that a caller can print and leave in one statement.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "prismadel-grade: %s\n", escapedText(message).c_str());
    return status;
}

// An empty string stands for an option that was not given; main tells its modes apart by that, so
// an empty argument counts as none.
struct GradeOptions {
    std::string assignment, submissions, out, summarise, student, results;
    std::string shard;
    std::string guide = "how-it-works.html";
    bool failUnlessPassed = false;
};

// "I/N" with 0 <= I < N.
bool readShard(const std::string& text, Shard& shard) {
    // %n stores how many characters were read and does not add to sscanf's result, which is why 2
    // is expected. Comparing it with the size refuses anything after N: "1/4x" reads 3 of 4
    // characters. The fields of shard may have changed even where this returns false.
    int used = 0;
    return std::sscanf(text.c_str(), "%d/%d%n", &shard.index, &shard.count, &used) == 2 &&
           used == static_cast<int>(text.size()) && shard.count >= 1 && shard.index >= 0 &&
           shard.index < shard.count;
}

// Grades a single folder outside any class: nothing is written but the one results file, and the
// path as given on the command line serves as the student's name.
int gradeOneStudent(const Assignment& a, const GradeOptions& o) {
    std::string error;
    const int folder = openStudentFolder(AT_FDCWD, o.student, error);
    if (folder < 0) {
        return fail("--student " + o.student + ": " + error, kBadArguments);
    }
    // Lives for this one student, and still saves a walk where two tests share a query.
    References references;
    const StudentResults results = gradeStudent(a, folder, o.student, references);
    close(folder);
    OutputFile file;
    if (!inspectTarget(o.results, file.target, error)) {
        return fail(error, kFailed);
    }
    file.bytes = gradescopeJson(a, results);
    if (!writeOutputFiles({&file, 1}, error)) {
        return fail(error, kFailed);
    }
    // Decided only after the results are written, so the file is there even when the status is 1.
    // Without the flag, failed tests still end in 0.
    return o.failUnlessPassed && !allPassed(results) ? kFailed : 0;
}

}  // namespace

// Chooses among three modes by which options are filled: --summarise, then --student, then a whole
// class. Each refuses options that belong to another before it starts its work.
int main(int argc, char** argv) {
    CLI::App app{
        "Grades a class's pictures of the scene against ours, each named mistake as a tag, in "
        "Gradescope's results.json, JUnit XML and TAP 14, with what the class gets wrong most "
        "in class.json and class.html.\n"
        "  prismadel-grade ASSIGNMENT SUBMISSIONS --out DIR [--shard I/N]\n"
        "  prismadel-grade --summarise DIR\n"
        "  prismadel-grade ASSIGNMENT --student FOLDER --results FILE [--fail-unless-passed]",
        "prismadel-grade"};
    GradeOptions o;
    app.add_option("assignment", o.assignment, "the assignment, JSON")->type_name("ASSIGNMENT");
    app.add_option("submissions", o.submissions, "a folder of the students' folders")
        ->type_name("SUBMISSIONS");
    app.add_option("--out", o.out,
                   "where the results go, neither inside SUBMISSIONS nor "
                   "holding it")
        ->type_name("DIR");
    app.add_option("--shard", o.shard,
                   "grade every N-th student in byte order of names, from "
                   "the I-th (0-based)")
        ->type_name("I/N");
    app.add_option("--summarise", o.summarise,
                   "build DIR/class.json and class.html from "
                   "every share's results")
        ->type_name("DIR");
    app.add_option("--student", o.student, "grade this one folder")->type_name("FOLDER");
    app.add_option("--results", o.results, "the --student's results.json")->type_name("FILE");
    app.add_flag("--fail-unless-passed", o.failUnlessPassed,
                 "with --student, exit 1 unless every test passed");
    app.add_option("--guide", o.guide,
                   "where class.html links the guide's entries "
                   "(how-it-works.html unless given)")
        ->type_name("URL");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help by throwing as well, with an exit code of 0, so that case prints
        // the help to stdout and is no failure.
        if (e.get_exit_code() == 0) {
            std::fputs(app.help().c_str(), stdout);
            return 0;
        }
        return fail(e.what(), kBadArguments);
    }
    std::string error;
    // Comes first because it works from results already written and needs no ASSIGNMENT, which the
    // check below would demand.
    if (!o.summarise.empty()) {
        if (!o.assignment.empty() || !o.out.empty() || !o.student.empty()) {
            return fail("--summarise takes its DIR alone", kBadArguments);
        }
        return summariseClass(o.summarise, o.guide, error) ? 0 : fail(error, kFailed);
    }
    if (o.assignment.empty()) {
        return fail("ASSIGNMENT is required, or --summarise DIR", kBadArguments);
    }
    Assignment assignment;
    if (!readAssignment(o.assignment, assignment, error)) {
        return fail(error, kBadArguments);
    }
    // Done here once, ahead of both modes that grade; --summarise has returned by now and does
    // without it.
    computeMeshNormals();
    if (!o.student.empty()) {
        if (o.results.empty() || !o.submissions.empty() || !o.out.empty()) {
            return fail("--student FOLDER takes --results FILE, and no SUBMISSIONS or --out",
                        kBadArguments);
        }
        return gradeOneStudent(assignment, o);
    }
    // Without --shard this stays at share 0 of 1, which is the whole class.
    Shard shard;
    if (o.submissions.empty() || o.out.empty()) {
        return fail("a class takes SUBMISSIONS and --out DIR", kBadArguments);
    }
    // The && leaves shard untouched where the option is absent; where readShard refuses the text,
    // its half-filled values are never used.
    if (!o.shard.empty() && !readShard(o.shard, shard)) {
        return fail("--shard takes I/N with 0 <= I < N, not " + o.shard, kBadArguments);
    }
    return gradeClass(assignment, o.submissions, o.out, shard, o.guide, error)
               ? 0
               : fail(error, kFailed);
}
