// Key presses and clicks handed to the window's own input handlers, without a window.
#pragma once

#include <cstddef>
#include <vector>

enum class InputKind { kKey, kSpecialKey, kClick };

// A key for onKeyboard (code: its character), a key for onSpecialKey (code: its GLUT_KEY_
// code) or a left-button press at window pixel (x, y), origin top left.
struct ReplayInput {
    InputKind kind;
    int code;
    int x;
    int y;
};

// Hands the inputs on in order, as the toolkit would deliver them, and stops after one that
// asked the program to quit (ESC): the window would be gone. Returns how many it handed on.
size_t replayInputs(const std::vector<ReplayInput>& inputs);
