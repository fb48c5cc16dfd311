#include "app/quit_request.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/input.h"
#include "gl_test_window.h"
#include "settings_fixture.h"

namespace {

// The tests of this file that change g_settings, each from the load values.
using QuitRequestTest = SettingsTest;

bool s_insideMainLoop = false;
int s_idleCalls = 0;

// Had the toolkit ended the process from inside its loop, the tests still to run would be
// skipped silently and the run would look green.
void failIfExitedInsideTheLoop() {
    if (s_insideMainLoop) {
        std::fputs("the toolkit ended the process instead of returning from its loop\n", stderr);
        std::_Exit(1);
    }
}

void pressEscapeOnce() {
    if (++s_idleCalls == 1) {
        onKeyboard(27, 0, 0);
    } else if (s_idleCalls > 1000) {
        glutLeaveMainLoop();  // Escape did not end the loop; give up rather than hang
    }
}

TEST_F(QuitRequestTest, EscapeReturnsFromTheMainLoopWithStatusZeroAndChangesNoSetting) {
    ensureGlWindow();
    postQuitMessage(3);  // a status Escape must replace
    std::atexit(failIfExitedInsideTheLoop);
    glutIdleFunc(pressEscapeOnce);

    s_insideMainLoop = true;
    glutMainLoop();
    s_insideMainLoop = false;

    EXPECT_EQ(s_idleCalls, 1);
    EXPECT_EQ(quitExitCode(), 0);
    expectSettingsEqual(g_settings, kLoadSettings);
}

}  // namespace
