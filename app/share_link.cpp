#include "app/share_link.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "overlay/escaped_text.h"
#include "overlay/number_text.h"
#include "overlay/picture_words.h"
#include "scene/materials.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"

namespace {

// Indexed by the wireframe flag, so off has to stay first.
constexpr const char* kOutlineWords[2] = {"off", "on"};

// As a link writes a float: a "+" in a query may be read as a blank, and the exponent
// reads the same without it.
std::string urlFloat(float value) {
    std::string out = shortestFloat(value);
    // In 1e+20 the find gives 1 and the character at 2 goes, leaving 1e20; a negative exponent has
    // no plus and stays as it is.
    if (const size_t plus = out.find("e+"); plus != std::string::npos) {
        out.erase(plus + 1, 1);
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits, at least one, from i on; returns where they end.
size_t digitsFrom(std::string_view text, size_t i) {
    // Without a digit at i the result is i itself, which is how the callers detect an empty run.
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i;
}

// A decimal number: a sign, digits with an optional fraction, an optional exponent; no
// blanks, no "inf", "nan" or hexadecimal forms, which strtof would take.
bool decimalNumber(std::string_view text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t whole = digitsFrom(text, i);
    size_t end = whole;
    if (end < text.size() && text[end] == '.') {
        end = digitsFrom(text, end + 1);
        // Digits on one side of the point are enough: 5. and .5 both pass. For a lone point, whole
        // is still i and end is just one past it.
        if (end == whole + 1 && whole == i) {
            return false;  // "." alone
        }
    } else if (whole == i) {
        return false;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t sign = end + 1;
        if (sign < text.size() && (text[sign] == '-' || text[sign] == '+')) {
            ++sign;
        }
        end = digitsFrom(text, sign);
        if (end == sign) {
            return false;
        }
    }
    // Anything left over, such as a second point or a blank, fails here, and the length cap bounds
    // what strtof is given.
    return end == text.size() && text.size() <= 40;
}

bool readFloat(std::string_view text, float& value) {
    if (!decimalNumber(text)) {
        return false;
    }
    // The copy supplies the terminating null that a view lacks. The grammar alone does not bound
    // the size: 1e39 is well formed but overflows a float to infinity, so the finite test refuses
    // it.
    value = std::strtof(std::string(text).c_str(), nullptr);
    return std::isfinite(value);
}

// Plain digits, below limit.
bool readIndex(std::string_view text, int limit, int& value) {
    // Four digits at most keep atoi far from overflow. Signs are refused because they are not
    // digits, so the value cannot be negative; leading zeros are accepted, 007 being 7.
    if (text.empty() || text.size() > 4 || digitsFrom(text, 0) != text.size()) {
        return false;
    }
    value = std::atoi(std::string(text).c_str());
    return value < limit;
}

std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(by, start);
        // For the last part end is npos, and substr cuts the oversized length to what remains.
        // Empty parts are kept: an empty text gives one, and 1,,2 gives three, so a stray
        // separator is noticed by the callers.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A name as one word of a shell command: quoted where it has blanks (the tables' names hold
// letters and blanks only).
std::string shellWord(const char* name) {
    const std::string word(name);
    return word.find(' ') == std::string::npos ? word : "'" + word + "'";
}

// A link's settings, and the names a user may give for one: the tool's flags (--probe,
// --wireframe) for the link's own.
constexpr const char* kSettingNames[] = {"shader", "material", "ambient", "light-intensity",
                                         "light",  "outlines", "pin"};
constexpr std::array<std::array<const char*, 2>, 2> kOtherNames = {
    {{"probe", "pin"}, {"wireframe", "outlines"}}};

// The edits (insertions, deletions, substitutions) that make a into b, case aside.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The setting an unknown name most likely meant: another name for it, or the nearest name
// within half its length in edits, or one that holds it whole; nullptr where none is near.
const char* meantSetting(std::string_view name) {
    for (const auto& [other, setting] : kOtherNames) {
        if (editDistance(name, other) == 0) {
            return setting;
        }
    }
    const char* nearest = nullptr;
    size_t best = (name.size() + 1) / 2 + 1;
    for (const char* setting : kSettingNames) {
        const size_t d = editDistance(name, setting);
        if (d < best) {
            nearest = setting;
            best = d;
        }
    }
    if (nearest == nullptr && name.size() >= 3) {
        for (const char* setting : kSettingNames) {
            if (std::string_view(setting).find(name) != std::string_view::npos) {
                return setting;
            }
        }
    }
    return nearest;
}

// A name from outside, as a message may quote it: control characters escaped, and cut
// short, at a character's start, past kShownBytes.
std::string shownName(std::string_view name) {
    constexpr size_t kShownBytes = 32;
    if (name.size() <= kShownBytes) {
        return escapedText(name);
    }
    size_t end = kShownBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80) {
        --end;  // not inside a UTF-8 sequence
    }
    return escapedText(name.substr(0, end)) + "\u2026";
}

std::string unknownSetting(std::string_view name) {
    std::string error = "it holds a setting the page does not know, \"" + shownName(name) + "\"";
    if (const char* meant = meantSetting(name)) {
        error += std::string("; did you mean \"") + meant + "\"?";
    }
    return error;
}

// One parameter's value into read; false with the reason in error.
bool readParameter(std::string_view name, std::string_view value, SharedState& read,
                   std::string& error) {
    SceneSettings& s = read.settings;
    int index = 0;
    if (name == "shader") {
        if (!readIndex(value, kShaderCount, index)) {
            error = "shader is not a number from 0 to " + std::to_string(kShaderCount - 1);
            return false;
        }
        s.activeShader = index;
        s.shaderName = kShaderNames[index];
    } else if (name == "material") {
        if (!readIndex(value, kMaterialCount, index)) {
            error = "material is not a number from 0 to " + std::to_string(kMaterialCount - 1);
            return false;
        }
        s.materialIndex = static_cast<uint32_t>(index);
    } else if (name == "ambient" || name == "light-intensity") {
        if (!readFloat(value, name == "ambient" ? s.ambientIntensity : s.light.intensity)) {
            error = std::string(name) + " is not a finite decimal number";
            return false;
        }
    } else if (name == "light") {
        const std::vector<std::string_view> xyz = split(value, ',');
        if (xyz.size() != 3 || !readFloat(xyz[0], s.light.position.x) ||
            !readFloat(xyz[1], s.light.position.y) || !readFloat(xyz[2], s.light.position.z)) {
            error = "light is not three finite decimal numbers x,y,z";
            return false;
        }
    } else if (name == "outlines") {
        if (value != kOutlineWords[0] && value != kOutlineWords[1]) {
            error = "outlines is neither on nor off";
            return false;
        }
        s.wireframe = value == kOutlineWords[1];
    } else if (name == "pin") {
        const std::vector<std::string_view> xy = split(value, ',');
        PicturePixel pixel{};
        if (xy.size() != 2 || !readIndex(xy[0], kWindowWidth, pixel[0]) ||
            !readIndex(xy[1], kWindowHeight, pixel[1])) {
            error = "pin is not a pixel x,y of the picture, 0 <= x < " +
                    std::to_string(kWindowWidth) + ", 0 <= y < " + std::to_string(kWindowHeight);
            return false;
        }
        read.pin = pixel;
    } else {
        error = unknownSetting(name);
        return false;
    }
    return true;
}

}  // namespace

std::string shareQuery(const std::optional<PicturePixel>& pin) {
    const SceneSettings& s = g_settings;
    const Vec4& light = s.light.position;
    std::string query = "shader=" + std::to_string(s.activeShader) +
                        "&material=" + std::to_string(s.materialIndex) +
                        "&ambient=" + urlFloat(s.ambientIntensity) +
                        "&light-intensity=" + urlFloat(s.light.intensity) +
                        "&light=" + urlFloat(light.x) + "," + urlFloat(light.y) + "," +
                        urlFloat(light.z) + "&outlines=" + kOutlineWords[s.wireframe];
    if (pin) {
        query += "&pin=" + std::to_string((*pin)[0]) + "," + std::to_string((*pin)[1]);
    }
    return query;
}

std::optional<SharedState> readShareQuery(std::string_view query, std::string& error) {
    SharedState read{kLoadSettings, std::nullopt};
    std::vector<std::string_view> seen;
    for (const std::string_view parameter : split(query, '&')) {
        const size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) {
            error = "a part of it is not NAME=VALUE";
            return std::nullopt;
        }
        const std::string_view name = parameter.substr(0, equals);
        for (const std::string_view earlier : seen) {
            if (earlier == name) {
                error = std::string(name) + " is given twice";
                return std::nullopt;
            }
        }
        if (!readParameter(name, parameter.substr(equals + 1), read, error)) {
            return std::nullopt;
        }
        seen.push_back(name);
    }
    return read;
}

std::string snapshotCommand(const std::optional<PicturePixel>& probe, bool window,
                            const std::string& flags) {
    const SceneSettings& s = g_settings;
    const Vec4& light = s.light.position;
    std::string command = "build/release/prismadel-snapshot";
    if (window) {
        command += " --window";
    }
    command += " --shader " + shellWord(kShaderNames[s.activeShader]) + " --material " +
               shellWord(g_materials[s.materialIndex].name) + " --ambient " +
               shortestFloat(s.ambientIntensity) + " --light-intensity " +
               shortestFloat(s.light.intensity) + " --light " + shortestFloat(light.x) + "," +
               shortestFloat(light.y) + "," + shortestFloat(light.z);
    if (s.wireframe) {
        command += " --wireframe";
    }
    command += " -o build/" + pictureFileName();
    if (probe && !window) {
        command += " --probe " + std::to_string((*probe)[0]) + "," + std::to_string((*probe)[1]);
    }
    return command + flags;
}

// As it is where it holds only characters that mean nothing to the shell, else in single
// quotes, each quote in it closed, escaped and reopened.
std::string shellQuoted(std::string text) {
    if (text.starts_with('-')) {
        text = "./" + text;  // not an option
    }
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789._/-+,=:@") == std::string::npos;
    if (plain) {
        return text;
    }
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string compareCommand(const std::string& theirs) {
    return "build/release/prismadel-snapshot --state " + shellQuoted(shareQuery(std::nullopt)) +
           " --compare " + shellQuoted(theirs);
}

std::vector<std::array<std::string, 2>> pictureTexts(const std::optional<PicturePixel>& probe,
                                                     bool window, const std::string& flags) {
    return {{"Software", "Prismadel"}, {"Comment", snapshotCommand(probe, window, flags)}};
}
