#include "app/quit_request.h"

#include <GL/freeglut.h>

namespace {

int s_exitCode = 0;
bool s_quitRequested = false;

}  // namespace

void postQuitMessage(int exitCode) {
    s_exitCode = exitCode;
    s_quitRequested = true;
    // freeglut ends the process if asked anything before glutInit, GLUT_INIT_STATE aside.
    if (glutGet(GLUT_INIT_STATE) == 0) {
        return;
    }
    // Only a quit request makes the main loop return to main; closing the window keeps
    // the toolkit's default handling.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutLeaveMainLoop();
}

bool quitRequested() {
    return s_quitRequested;
}

int quitExitCode() {
    return s_exitCode;
}
