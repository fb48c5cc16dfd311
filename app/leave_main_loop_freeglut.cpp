#include "app/leave_main_loop.h"

#include <GL/freeglut.h>

void leaveMainLoop() {
    // freeglut ends the process if asked anything before glutInit, GLUT_INIT_STATE aside.
    if (glutGet(GLUT_INIT_STATE) == 0) {
        return;
    }
    // Only a quit request makes the main loop return to main; closing the window keeps
    // the toolkit's default handling.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutLeaveMainLoop();
}
