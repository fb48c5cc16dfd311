/*
 * Reads an assignment's JSON into an Assignment and checks it on the way, stopping at the first
 * fault. readAssignment takes the file's bytes whole, parses them and fills the general fields,
 * then hands each entry of the tests list to readTest, with one set of names shared by the calls.
 * Errors gain their context on the way out: readTest puts the entry's index before the fault, and
 * readAssignment the path before that. After a failure the Assignment may be partly filled.
 */
#include "tools/grade/assignment.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "app/share_link.h"
#include "compare/mistakes.h"

namespace {

using Json = nlohmann::json;

std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits and the closing NUL; %02x keeps the leading zero, so byte 10 gives "0a"
        // and each byte takes two characters.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// A file named in a test: relative, with no part that leads up or is empty.
bool keptInside(const std::string& file) {
    if (file.empty() || file.front() == '/' || file.find('\0') != std::string::npos) {
        return false;
    }
    std::istringstream parts(file);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
    }
    // getline yields no empty part after a closing slash, so "a/" passes the loop and is refused
    // here, while "a//b" fails inside it.
    return file.back() != '/';
}

bool readTest(const Json& t, size_t index, std::set<std::string>& names, GradedTest& test,
              std::string& error) {
    const std::string where = "tests[" + std::to_string(index) + "]";
    // contains comes before each lookup, as operator[] on a const object must not be given a
    // missing key.
    if (!t.is_object() || !t.contains("name") || !t["name"].is_string() || !t.contains("state") ||
        !t["state"].is_string() || !t.contains("points") || !t["points"].is_number() ||
        !t.contains("file") || !t["file"].is_string()) {
        error = where +
                " is not {\"name\": text, \"state\": text, \"points\": a number, "
                "\"file\": text}";
        return false;
    }
    test.name = t["name"];
    test.query = t["state"];
    test.points = t["points"];
    test.file = t["file"];
    if (test.name.empty() || !names.insert(test.name).second) {
        error = where + ": its name is empty or another test's";
        return false;
    }
    if (!(test.points >= 0)) {
        error = where + ": points below 0";
        return false;
    }
    if (!keptInside(test.file)) {
        error = where + ": file is not a path inside the student's folder";
        return false;
    }
    if (!test.query.empty() && test.query.front() == '?') {
        test.query.erase(0, 1);
    }
    const std::optional<SharedState> state = readShareQuery(test.query, error);
    if (!state) {
        error = where + ": state: " + error;
        return false;
    }
    test.state = state->settings;
    return true;
}

}  // namespace

bool readAssignment(const std::string& path, Assignment& assignment, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    const std::string bytes = whole.str();
    // With exceptions off, a text that does not parse gives a discarded value, which the check
    // below turns into an error.
    const Json j = Json::parse(bytes, nullptr, false);
    const auto fail = [&](const std::string& what) {
        error = path + ": " + what;
        return false;
    };
    if (j.is_discarded() || !j.is_object()) {
        return fail("not a JSON object");
    }
    if (!j.contains("name") || !j["name"].is_string() || !j.contains("tests") ||
        !j["tests"].is_array() || j["tests"].empty()) {
        return fail("needs \"name\", text, and \"tests\", a list of at least one");
    }
    // Replaces whatever the caller's Assignment held, so the lists filled below start empty. The
    // digest covers the raw bytes: a change of spacing alone gives another one, and summariseClass
    // refuses to join shares whose digests differ.
    assignment = {j["name"], {}, true, {}, sha256(bytes)};
    if (j.contains("identical_passes")) {
        if (!j["identical_passes"].is_boolean()) {
            return fail("\"identical_passes\" is neither true nor false");
        }
        assignment.identicalPasses = j["identical_passes"];
    }
    if (j.contains("accept")) {
        if (!j["accept"].is_array()) {
            return fail("\"accept\" is not a list of mistake codes");
        }
        for (const Json& code : j["accept"]) {
            if (!code.is_string() || !mistakeNamed(code.get<std::string>())) {
                return fail("\"accept\" holds " + code.dump() + ", which is no mistake's code");
            }
            assignment.accept.push_back(code);
        }
    }
    std::set<std::string> names;
    for (size_t i = 0; i < j["tests"].size(); ++i) {
        GradedTest test;
        if (!readTest(j["tests"][i], i, names, test, error)) {
            // error is both read and overwritten here; fail builds the joined text before it
            // assigns, so the fault survives.
            return fail(error);
        }
        assignment.tests.push_back(std::move(test));
    }
    return true;
}
