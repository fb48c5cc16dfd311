// A page cannot end its process: leaving the main loop stops the frames and the input
// instead, keeps the last picture and tells on the page how to start again.
#include "app/leave_main_loop.h"

#include <GL/glut.h>

#include "web/page.h"

void leaveMainLoop() {
    glutIdleFunc(nullptr);  // no further redisplay is asked for
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutMouseFunc(nullptr);
    prismadel_showStopped();
}
