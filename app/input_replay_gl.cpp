/*
 * Feeds listed inputs to the live handlers one by one, testing the quit flag before each, so A,
 * ESC, B returns 2; nothing clears that flag, so a call made after a quit hands on nothing and
 * returns 0.
 */
#include "app/input_replay.h"

#include <GL/glut.h>

#include "app/input.h"
#include "app/quit_request.h"

size_t replayInputs(const std::vector<ReplayInput>& inputs) {
    size_t handed = 0;
    while (handed < inputs.size() && !quitRequested()) {
        const ReplayInput& in = inputs[handed++];
        // The handlers ignore the pointer position that comes with a key.
        switch (in.kind) {
            case InputKind::kKey:
                onKeyboard(static_cast<unsigned char>(in.code), 0, 0);
                break;
            case InputKind::kSpecialKey:
                onSpecialKey(in.code, 0, 0);
                break;
            case InputKind::kClick:
                onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, in.x, in.y);
                break;
        }
    }
    return handed;
}
