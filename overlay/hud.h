// The heads-up overlay: ten status lines and ten key-help lines of black text.
// Two front ends implement it: overlay/hud_freeglut.cpp in freeglut's bitmap font, and
// web/hud_page.cpp as text of the page.
#pragma once

void drawHud();
