// The page's entry: the desktop start-up, with the page's title, the keys at the picture,
// the browser's touch handling, its pixel grid, the watch on the drawing context, the work
// after each frame, the buttons and the probe set up before the main loop starts.
#include <emscripten.h>

#include "app/window.h"
#include "scene/mesh.h"
#include "web/drawing_context.h"
#include "web/frames.h"
#include "web/key_buttons.h"
#include "web/page.h"
#include "web/pixel_probe.h"
#include "web/save_picture.h"

int main(int argc, char** argv) {
    computeMeshNormals();
    createWindow(argc, argv);
    emscripten_set_window_title(kWindowTitle);
    prismadel_giveKeysToThePicture();
    prismadel_leaveTouchesToTheBrowser();
    alignWithBrowserPixels();
    watchDrawingContext();
    watchFrames();
    addKeyButtons();
    watchSaveButton();
    watchProbe();
    runMainLoop();
    return 0;
}
