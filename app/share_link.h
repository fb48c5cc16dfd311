// What a picture shows, said two ways that anyone may pass on: the query of a link to the
// page, which restores it, and the snapshot tool's command, which draws it again. Both are
// built from g_settings and a pinned pixel; a link's query is outside input and is read
// strictly.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/settings.h"

// A pixel of the picture, x and y counted from the top left, as the tool's --probe takes it.
using PicturePixel = std::array<int, 2>;

// The settings as a query (without the "?"), for example
// "shader=3&material=1&ambient=0.2&light-intensity=0.7&light=500,300,1500&outlines=off"
// with "&pin=X,Y" while a pixel is pinned. Every float in the fewest digits that read back
// to it.
std::string shareQuery(const std::optional<PicturePixel>& pin);

// What a link holds: the settings (the shader's name too, as after a frame) and the pin.
struct SharedState {
    SceneSettings settings;
    std::optional<PicturePixel> pin;
};

// Reads a query as shareQuery writes it: any of its settings, each once, in any order, the
// others at their load values, the pin optional, nothing else. Returns what it holds, which
// a front end may make its state; g_settings is only read. Where it cannot be read, none,
// and error says what was wrong, in words of its own that quote nothing of the query but an
// unknown setting's name (its control characters escaped, cut short past 32 bytes) and the
// setting it may have meant.
std::optional<SharedState> readShareQuery(std::string_view query, std::string& error);

// The command, run from the repository root after the release build, that writes the same
// picture into build/ and, with a probe, prints that pixel's history; with window, the whole
// window's picture (which takes no probe); with flags (" --map d"), they end it. It holds
// numbers and the tables' names only.
std::string snapshotCommand(const std::optional<PicturePixel>& probe, bool window,
                            const std::string& flags = "");

// The command that compares a learner's picture, the file theirs, with ours in the state
// g_settings holds: --state with shareQuery's query. Both are quoted for the shell.
std::string compareCommand(const std::string& theirs);

// A file's name as one word of a POSIX shell, quoted where it needs to be.
std::string shellQuoted(std::string name);

// What a saved picture says of itself, as PNG text chunks (keyword, text): "Software"
// Prismadel, and as its "Comment" the command that draws it again.
std::vector<std::array<std::string, 2>> pictureTexts(const std::optional<PicturePixel>& probe,
                                                     bool window, const std::string& flags = "");
