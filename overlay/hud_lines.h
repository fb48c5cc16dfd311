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

using HudLines = std::array<HudLine, kHudLineCount>;

// Ten status lines at the top, then ten key-help lines at the bottom. Every value is read
// as its line is built.
HudLines buildHudLines();
