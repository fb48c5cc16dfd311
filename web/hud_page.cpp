// The overlay on the page: each line becomes text of the page over the canvas, as the
// browser has no bitmap font for the canvas, and plain text of the page besides, for a
// screen reader and for screens too narrow for the overlay.
#include "overlay/hud.h"

#include "overlay/hud_lines.h"
#include "web/page.h"

void drawHud() {
    const HudLines lines = buildHudLines();
    for (int i = 0; i < kHudLineCount; ++i) {
        prismadel_showHudLine(i, lines[i].text.c_str(), lines[i].x, lines[i].y);
    }
    // Where the overlay's text would not read on the picture, this names what it shows.
    prismadel_showPictureCaption(
        (lines[kShaderLine].text + "; " + lines[kMaterialNameLine].text).c_str());
}
