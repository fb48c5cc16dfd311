#include "web/drawing_context.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include "app/quit_request.h"
#include "app/window.h"
#include "web/page.h"

namespace {

void onContextLost() {
    glutIdleFunc(nullptr);
    prismadel_showContextLost(true);
}

// Every object and state that Emscripten's GL emulation made in the old context is gone.
void onContextRestored() {
    prismadel_renewContext();
    initDrawingState();
    alignWithBrowserPixels();
    prismadel_showContextLost(false);
    if (!quitRequested()) {  // after Escape the frames stay stopped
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
