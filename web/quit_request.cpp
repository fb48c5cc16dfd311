// A page cannot end its process: a quit request stops the frames and the input instead,
// keeps the last picture and tells on the page how to start again.
#include "app/quit_request.h"

#include <GL/glut.h>

#include "web/page.h"

namespace {

int s_exitCode = 0;
bool s_quitRequested = false;

}  // namespace

void postQuitMessage(int exitCode) {
    s_exitCode = exitCode;
    s_quitRequested = true;
    glutIdleFunc(nullptr);  // no further redisplay is asked for
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutMouseFunc(nullptr);
    prismadel_showStopped();
}

bool quitRequested() {
    return s_quitRequested;
}

int quitExitCode() {
    return s_exitCode;
}
