// The overlay on the page: each line becomes text of the page over the canvas, as the
// browser has no bitmap font for the canvas, and plain text of the page besides, for a
// screen reader and for screens too narrow for the overlay.
#include "overlay/hud.h"

#include <optional>

#include "overlay/hud_lines.h"
#include "web/page.h"

namespace {

constexpr int kSettingLines[] = {kAmbientLine, kLightIntensityLine, kLightPositionLine,
                                 kMaterialNameLine, kShaderLine};

// What the setting lines read at the last frame, and the one that changed last.
std::optional<HudLines> s_shown;
int s_changedLast = kShaderLine;

// Where the overlay's text would not read on the picture, this names what it shows: the
// shader and the material, and the setting changed last with its value, as the overlay
// shows it on a desktop.
std::string pictureCaption(const HudLines& lines) {
    for (const int line : kSettingLines) {
        if (s_shown && (*s_shown)[line].text != lines[line].text) {
            s_changedLast = line;
        }
    }
    std::string caption = lines[kShaderLine].text + "; " + lines[kMaterialNameLine].text;
    if (s_changedLast != kShaderLine && s_changedLast != kMaterialNameLine) {
        caption += "; " + lines[s_changedLast].text;
    }
    s_shown = lines;
    return caption;
}

}  // namespace

void drawHud() {
    const HudLines lines = buildHudLines();
    for (int i = 0; i < kHudLineCount; ++i) {
        prismadel_showHudLine(i, lines[i].text.c_str(), lines[i].x, lines[i].y);
    }
    prismadel_showPictureCaption(pictureCaption(lines).c_str());
}
