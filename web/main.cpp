// The page's entry: the desktop start-up, with the page's title and the browser's pixel
// grid set up before the main loop starts.
#include <GL/gl.h>
#include <emscripten.h>

#include "app/window.h"
#include "scene/mesh.h"

namespace {

// WebGL lights the pixel below and left of an integer vertex, where Mesa lights the pixel
// above and right of it; moving every vertex to a pixel centre makes both agree.
void alignVerticesWithPixelCentres() {
    glTranslatef(0.5f, 0.5f, 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
    computeMeshNormals();
    createWindow(argc, argv);
    emscripten_set_window_title(kWindowTitle);
    alignVerticesWithPixelCentres();
    runMainLoop();
    return 0;
}
