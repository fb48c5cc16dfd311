/*
 * Turns a word into a replay input by trying, in order, a single printable character, the named
 * characters and the special keys. Which table matches decides the kind, and so whether
 * replayInputs calls onKeyboard or onSpecialKey. The kind has to travel with the code because the
 * two number ranges overlap: GLUT_KEY_LEFT is 100, which is also the character d.
 */
#include "app/key_names.h"

#include <GL/glut.h>
#include <strings.h>

#include <algorithm>
#include <span>
#include <utility>

namespace {

using KeyName = std::pair<const char*, int>;

// As freeglut on X11 delivers them: DELETE comes as the character 127, not as a special key.
constexpr KeyName kNamedCharacters[] = {
    {"SPACE", ' '}, {"TAB", '\t'}, {"ESC", 27}, {"DELETE", 127}};
constexpr KeyName kSpecialKeys[] = {{"F1", GLUT_KEY_F1},          {"F2", GLUT_KEY_F2},
                                    {"F3", GLUT_KEY_F3},          {"F4", GLUT_KEY_F4},
                                    {"F5", GLUT_KEY_F5},          {"F6", GLUT_KEY_F6},
                                    {"F7", GLUT_KEY_F7},          {"F8", GLUT_KEY_F8},
                                    {"F9", GLUT_KEY_F9},          {"F10", GLUT_KEY_F10},
                                    {"F11", GLUT_KEY_F11},        {"F12", GLUT_KEY_F12},
                                    {"UP", GLUT_KEY_UP},          {"DOWN", GLUT_KEY_DOWN},
                                    {"LEFT", GLUT_KEY_LEFT},      {"RIGHT", GLUT_KEY_RIGHT},
                                    {"HOME", GLUT_KEY_HOME},      {"END", GLUT_KEY_END},
                                    {"PAGEUP", GLUT_KEY_PAGE_UP}, {"PAGEDOWN", GLUT_KEY_PAGE_DOWN},
                                    {"INSERT", GLUT_KEY_INSERT}};

// Nothing here sets a locale, so strcasecmp folds ASCII letters only.
std::optional<int> codeNamed(const std::string& word, std::span<const KeyName> table) {
    const auto key = std::find_if(table.begin(), table.end(), [&word](const KeyName& k) {
        return strcasecmp(word.c_str(), k.first) == 0;
    });
    return key == table.end() ? std::nullopt : std::optional(key->second);
}

}  // namespace

std::optional<ReplayInput> keyNamed(const std::string& word) {
    // Both bounds matter: the blank and 127 fall outside and are reached by name only, as do bytes
    // beyond ASCII, whether char is signed or not. Each name in the tables has at least two
    // characters, so this early return hides none of them.
    if (word.size() == 1 && word[0] > ' ' && word[0] <= '~') {
        return ReplayInput{InputKind::kKey, word[0], 0, 0};
    }
    if (const std::optional<int> code = codeNamed(word, kNamedCharacters)) {
        return ReplayInput{InputKind::kKey, *code, 0, 0};
    }
    if (const std::optional<int> code = codeNamed(word, kSpecialKeys)) {
        return ReplayInput{InputKind::kSpecialKey, *code, 0, 0};
    }
    return std::nullopt;
}

std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    // Walks the same two tables that keyNamed searches, characters first, so a key added to either
    // is listed and recognised together.
    for (const std::span<const KeyName> table :
         {std::span<const KeyName>(kNamedCharacters), std::span<const KeyName>(kSpecialKeys)}) {
        for (const KeyName& key : table) {
            names.emplace_back(key.first);
        }
    }
    return names;
}
