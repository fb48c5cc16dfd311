#include "web/drawing_context.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include "app/quit_request.h"
#include "app/window.h"
#include "web/frames.h"
#include "web/page.h"

namespace {

void onContextLost() {
    glutIdleFunc(nullptr);
    prismadel_showContextLost(true);
}

// After Escape no frame comes to replace the picture that went with the old context, so the
// last one is drawn once more, as it was: cleared to the background unless it was the first.
void redrawStoppedPicture() {
    if (framesDrawn() > 1) {
        clearLaterFrames();
    }
    if (framesDrawn() > 0) {
        glutPostRedisplay();
    }
}

// Every object and state that Emscripten's GL emulation made in the old context is gone.
void onContextRestored() {
    prismadel_renewContext();
    countFramesAfresh();
    initDrawingState();
    alignWithBrowserPixels();
    prismadel_showContextLost(false);
    if (quitRequested()) {  // the frames stay stopped
        redrawStoppedPicture();
    } else {
        glutIdleFunc(onIdle);
    }
}

}  // namespace

// WebGL lights the pixel below and left of an integer vertex, where Mesa lights the pixel
// above and right of it; moving every vertex to a pixel centre makes both agree.
void alignWithBrowserPixels() {
    glTranslatef(0.5f, 0.5f, 0.0f);
}

void watchDrawingContext() {
    prismadel_watchContext(onContextLost, onContextRestored);
}
