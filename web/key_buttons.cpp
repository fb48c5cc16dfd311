#include "web/key_buttons.h"

#include <emscripten.h>

#include <array>
#include <optional>

#include "app/input.h"
#include "app/input_replay.h"
#include "app/key_names.h"
#include "overlay/hud_lines.h"
#include "web/page.h"

namespace {

// What each button hands on, in the order of the row: a key per help line that names one
// (the mouse's does not), and Escape.
std::array<ReplayInput, kKeyHelpCount + 1> s_inputs;
int s_buttonCount = 0;

void addButton(const char* name, const char* label, const ReplayInput& input) {
    s_inputs[s_buttonCount] = input;
    prismadel_addKeyButton(s_buttonCount++, name, label);
}

}  // namespace

void addKeyButtons() {
    for (const KeyHelp& help : kKeyHelp) {
        if (const std::optional<ReplayInput> key = keyNamed(help.key)) {
            addButton(help.key, help.action, *key);
        }
    }
    // Escape has no help line, and the replay's key names call it ESC.
    addButton("Escape", "Stop", *keyNamed("ESC"));
}

// After Escape the replay hands nothing on, as the keys then reach no handler.
EMSCRIPTEN_KEEPALIVE void prismadel_pressKeyButton(int index) {
    const ReplayInput& input = s_inputs[index];
    if (input.kind == InputKind::kKey) {
        prismadel_noteKeyAtLimit(input.code);
    }
    replayInputs({input});
}

EMSCRIPTEN_KEEPALIVE void prismadel_noteKeyAtLimit(int key) {
    if (const char* said = unchangedAtLimit(static_cast<unsigned char>(key))) {
        prismadel_say(said);
    }
}

// Enter at the keyboard's cursor does what a left click there does.
EMSCRIPTEN_KEEPALIVE void prismadel_clickAt(int x, int y) {
    replayInputs({{InputKind::kClick, 0, x, y}});
}
