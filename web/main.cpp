// The page's entry: the desktop start-up, with the page's title, the browser's touch
// handling, its pixel grid, the watch on the drawing context and the key buttons set up
// before the main loop starts.
#include <emscripten.h>

#include "app/window.h"
#include "scene/mesh.h"
#include "web/drawing_context.h"
#include "web/key_buttons.h"
#include "web/page.h"

int main(int argc, char** argv) {
    computeMeshNormals();
    createWindow(argc, argv);
    emscripten_set_window_title(kWindowTitle);
    prismadel_leaveTouchesToTheBrowser();
    alignWithBrowserPixels();
    watchDrawingContext();
    addKeyButtons();
    runMainLoop();
    return 0;
}
