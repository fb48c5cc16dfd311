/*
 * Grades one share of a class and joins the shares into a class summary. gradeClass sorts the
 * student folders, takes every count-th one from the share's index, writes result files for those
 * it can open and then a manifest of the share. summariseClass works from what is on disk: it
 * checks that the manifests agree and that no share is absent, then builds class.json and
 * class.html from the students' results.json. A single share goes straight on to the summary; with
 * more, summariseClass has to be called after the last one.
 */
#include "tools/grade/class_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "tools/grade/class_summary.h"
#include "tools/grade/grading.h"
#include "tools/grade/result_formats.h"
#include "tools/grade/student_name.h"
#include "tools/output/output_files.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// The files written whole, each under a temporary name first.
bool writeFiles(const std::vector<std::pair<fs::path, std::string>>& files, std::string& error) {
    std::vector<OutputFile> out(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!inspectTarget(files[i].first.string(), out[i].target, error)) {
            return false;
        }
        out[i].bytes = files[i].second;
    }
    return writeOutputFiles(out, error);
}

bool makeFolder(const fs::path& path, std::string& error) {
    // mkdir makes one level only, so gradeClass makes out before the folders in it. A path that
    // exists counts as made, so shares can use the same out folder.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + shownStudentName(path.string()) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Whether one of the two folders lies inside the other, or they are one.
bool nested(const fs::path& a, const fs::path& b) {
    // out may not exist yet, which weakly_canonical allows; it resolves links in the part that
    // does. The closing slash keeps whole names apart: "/a/bc/" does not start with "/a/b/",
    // though "/a/bc" starts with "/a/b".
    std::error_code ignored;
    const std::string x = fs::weakly_canonical(fs::absolute(a), ignored).string() + "/";
    const std::string y = fs::weakly_canonical(fs::absolute(b), ignored).string() + "/";
    return x.starts_with(y) || y.starts_with(x);
}

// The students: the folders in submissions, in byte order of their names. Anything else
// there is named on standard error and left.
bool studentsIn(const std::string& submissions, std::vector<std::string>& names,
                std::string& error) {
    DIR* dir = opendir(submissions.c_str());
    if (dir == nullptr) {
        error = submissions + ": " + std::strerror(errno);
        return false;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st;
        // The link itself is looked at, not what it points to, so a symbolic link to a folder is
        // left out as well.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            names.push_back(name);
        } else {
            std::fprintf(stderr, "prismadel-grade: %s: not a student's folder, left\n",
                         shownStudentName(name).c_str());
        }
    }
    closedir(dir);
    // readdir gives no fixed order. Separate runs pick their students by position, so without one
    // order two shares could grade the same student and miss another.
    std::sort(names.begin(), names.end());
    return true;
}

std::vector<std::string> testNames(const Assignment& a) {
    std::vector<std::string> names;
    for (const GradedTest& t : a.tests) {
        names.push_back(t.name);
    }
    return names;
}

// Grades through a descriptor of the student's folder, closed before the results are written.
// False ends the whole run and means that the output folder or files could not be made.
bool gradeOne(const Assignment& a, int parent, const std::string& name, const fs::path& out,
              References& references, std::string& error) {
    std::string fault;
    const int folder = openStudentFolder(parent, name, fault);
    if (folder < 0) {
        std::fprintf(stderr, "prismadel-grade: %s: %s, left\n", shownStudentName(name).c_str(),
                     fault.c_str());
        return true;
    }
    const StudentResults results = gradeStudent(a, folder, name, references);
    close(folder);
    const fs::path mine = out / "students" / name;
    return makeFolder(mine, error) &&
           writeFiles({{mine / "results.json", gradescopeJson(a, results)},
                       {mine / "junit.xml", junitXml(a, results)},
                       {mine / "results.tap", tapText(a, results)}},
                      error);
}

std::string manifestName(int index, int count) {
    return std::to_string(index) + "-of-" + std::to_string(count) + ".json";
}

// A share's manifest as gradeClass writes it.
bool isManifest(const Json& m) {
    const auto texts = [&](const char* key) {
        return m.contains(key) && m[key].is_array() &&
               std::all_of(m[key].begin(), m[key].end(),
                           [](const Json& t) { return t.is_string(); });
    };
    // summariseClass reads these keys without checking their types again, so what it uses has to
    // be checked here. A text that did not parse arrives as a discarded value and fails is_object.
    return m.is_object() && m.contains("assignment") && m["assignment"].is_string() &&
           m.contains("assignment_digest") && m["assignment_digest"].is_string() &&
           m.contains("shard") && m["shard"].is_number_integer() && m.contains("shards") &&
           m["shards"].is_number_integer() && texts("tests") && texts("students");
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool gradeClass(const Assignment& a, const std::string& submissions, const std::string& out,
                Shard shard, const std::string& guide, std::string& error) {
    // Checked before any folder is made: an out folder directly in submissions would be listed as
    // a student by the next run.
    if (nested(submissions, out)) {
        error = "--out " + out + ": lies inside " + submissions + ", or holds it";
        return false;
    }
    std::vector<std::string> everyone, graded;
    if (!studentsIn(submissions, everyone, error) || !makeFolder(out, error) ||
        !makeFolder(fs::path(out) / "students", error) ||
        !makeFolder(fs::path(out) / "shards", error)) {
        return false;
    }
    const int parent = open(submissions.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    References references;
    // Shares take turns over the sorted names: with 7 students and 3 shares, share 1 grades
    // positions 1 and 4, and share 0 grades 0, 3 and 6.
    for (size_t i = static_cast<size_t>(shard.index); i < everyone.size();
         i += static_cast<size_t>(shard.count)) {
        if (!gradeOne(a, parent, everyone[i], out, references, error)) {
            close(parent);
            return false;
        }
        graded.push_back(shownStudentName(everyone[i]));
    }
    close(parent);
    // Written after the share's students, so a run that stops early writes no manifest. Names go
    // in as shown; summariseClass turns them back into bytes to find the folders.
    const Json manifest = {{"assignment", a.name},  {"assignment_digest", a.digest},
                           {"tests", testNames(a)}, {"shard", shard.index},
                           {"shards", shard.count}, {"students", graded}};
    if (!writeFiles({{fs::path(out) / "shards" / manifestName(shard.index, shard.count),
                      manifest.dump(2) + "\n"}},
                    error)) {
        return false;
    }
    return shard.count > 1 || summariseClass(out, guide, error);
}

bool summariseClass(const std::string& out, const std::string& guide, std::string& error) {
    const fs::path shards = fs::path(out) / "shards";
    std::vector<Json> manifests;
    std::error_code failed;
    // A folder that cannot be opened sets failed and gives an empty loop, so failed is looked at
    // afterwards. Each entry has to be a manifest; a stray file stops the summary.
    for (const auto& e : fs::directory_iterator(shards, failed)) {
        manifests.push_back(Json::parse(readText(e.path()), nullptr, false));
        if (!isManifest(manifests.back())) {
            error = "--summarise " + out + ": " + e.path().filename().string() +
                    " is no manifest of a share";
            return false;
        }
    }
    if (failed || manifests.empty()) {
        error = "--summarise " + out + ": no manifest in " + shards.string();
        return false;
    }
    const Json& first = manifests.front();
    const int count = first["shards"].get<int>();
    std::set<int> seen;
    std::vector<std::string> students;
    for (const Json& m : manifests) {
        // All are held against the first. A manifest left from a run with another number of shares
        // stops the summary here: "0-of-1.json" beside "0-of-2.json" differs in shards.
        if (m["assignment_digest"] != first["assignment_digest"] ||
            m["shards"] != first["shards"] || m["tests"] != first["tests"]) {
            error = "--summarise " + out +
                    ": the manifests disagree on the assignment or the "
                    "number of shares";
            return false;
        }
        seen.insert(m["shard"].get<int>());
        for (const Json& name : m["students"]) {
            const std::optional<std::string> bytes = studentNameBytes(name.get<std::string>());
            if (!bytes) {
                error = "--summarise " + out + ": a manifest names a student as no run writes";
                return false;
            }
            students.push_back(*bytes);
        }
    }
    // A share that has not finished shows only as a gap: with count 3 and shares 0 and 2 seen,
    // share 1 is the one named.
    for (int i = 0; i < count; ++i) {
        if (!seen.contains(i)) {
            error = "--summarise " + out + ": share " + std::to_string(i) + " of " +
                    std::to_string(count) + " has no manifest (" + manifestName(i, count) + ")";
            return false;
        }
    }
    // Each share's names are in order, but the shares interleave: positions 0, 3, 6 are followed
    // by 1, 4. Sorting again gives the order of the whole class.
    std::sort(students.begin(), students.end());
    std::vector<StudentSummary> summaries;
    for (const std::string& name : students) {
        StudentSummary s = {name, {}};
        const fs::path results = fs::path(out) / "students" / name / "results.json";
        if (!readStudentSummary(readText(results), s, error)) {
            error = "--summarise " + out + ": " + shownStudentName(name) + ": " + error;
            return false;
        }
        summaries.push_back(std::move(s));
    }
    const std::vector<std::string> tests = first["tests"];
    const std::string assignment = first["assignment"];
    return writeFiles(
        {{fs::path(out) / "class.json", classJson(assignment, tests, summaries)},
         {fs::path(out) / "class.html", classHtml(assignment, tests, summaries, guide)}},
        error);
}
