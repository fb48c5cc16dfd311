// What a course grades: an assignment's tests, each a state of the scene (a share link's
// query), the picture handed in for it and its points, and the mistakes it accepts.
#pragma once

#include <string>
#include <vector>

#include "scene/settings.h"

struct GradedTest {
    std::string name;
    std::string query;  // as a share link holds it, without "?"
    SceneSettings state;
    double points;
    std::string file;  // relative to the student's folder, kept inside it
};

struct Assignment {
    std::string name;
    std::vector<std::string> accept;  // catalogue codes that pass, as conventions do
    bool identicalPasses = true;      // whether a picture identical to ours passes
    std::vector<GradedTest> tests;
    std::string digest;  // SHA-256 of the file's bytes, in hex
};

// The assignment in the JSON file at path: {"name", "accept": [codes], "identical_passes":
// true or false, "tests": [{"name", "state", "points", "file"}]}, accept and
// identical_passes optional. False with one line in error naming what is wrong.
bool readAssignment(const std::string& path, Assignment& assignment, std::string& error);
