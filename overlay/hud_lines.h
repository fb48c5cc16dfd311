// The twenty lines of the heads-up overlay as text and baseline position, built from
// g_settings and the current material without any drawing.
#pragma once

#include <array>
#include <string>

struct HudLine {
    std::string text;
    float x;  // start of the baseline, logical drawing space, origin bottom left
    float y;
};

inline constexpr int kHudLineCount = 20;

// The status lines that each show one setting the user changes, by index.
inline constexpr int kAmbientLine = 0;
inline constexpr int kLightIntensityLine = 2;
inline constexpr int kLightPositionLine = 3;
inline constexpr int kMaterialNameLine = 4;
inline constexpr int kShaderLine = 9;

// One key-help line: the name of the key, the blanks that line its "=" up with the other
// lines' in the overlay's font, and what the key does.
struct KeyHelp {
    float y;
    const char* key;
    int blanks;
    const char* action;
};

inline constexpr int kKeyHelpCount = 10;

// The last ten lines of the overlay, each "KEY", blanks, "= ", the action and ": ".
extern const std::array<KeyHelp, kKeyHelpCount> kKeyHelp;

using HudLines = std::array<HudLine, kHudLineCount>;

// Ten status lines at the top, then ten key-help lines at the bottom. Every value is read
// as its line is built.
HudLines buildHudLines();
