#include "app/quit_request.h"

#include <GL/freeglut.h>

namespace {

int s_exitCode = 0;

}  // namespace

void postQuitMessage(int exitCode) {
    s_exitCode = exitCode;
    // Only a quit request makes the main loop return to main; closing the window keeps
    // the toolkit's default handling.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutLeaveMainLoop();
}

int quitExitCode() {
    return s_exitCode;
}
