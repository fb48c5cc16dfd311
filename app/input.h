// Keyboard, special-key and mouse callbacks: each changes g_settings in place and
// nothing else (Escape also asks the main loop to end).
#pragma once

void onKeyboard(unsigned char key, int mouseX, int mouseY);

// For a key whose setting stands at its bound, so that a press would change nothing: what a
// listener is told ("Light intensity is already at its highest."); else null.
const char* unchangedAtLimit(unsigned char key);
void onSpecialKey(int key, int mouseX, int mouseY);
void onMouse(int button, int state, int x, int y);
