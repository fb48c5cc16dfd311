/*
 * Draws the overlay by building its lines afresh on each call.
 */
#include "overlay/hud.h"

#include "overlay/draw_text.h"
#include "overlay/hud_lines.h"

void drawHud() {
    for (const HudLine& line : buildHudLines()) {
        drawText(line.text.c_str(), line.x, line.y);
    }
}
