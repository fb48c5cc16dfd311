// Keyboard, special-key and mouse callbacks: each changes g_settings in place and
// nothing else (Escape also asks the main loop to end).
#pragma once

void onKeyboard(unsigned char key, int mouseX, int mouseY);
void onSpecialKey(int key, int mouseX, int mouseY);
void onMouse(int button, int state, int x, int y);
