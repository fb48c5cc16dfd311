// The heads-up overlay: ten status lines and ten key-help lines of black text.
#pragma once

void drawHud();
