// The page's entry: the desktop start-up, with a check of what the page needs of Emscripten,
// the settings of the link it was opened with, the page's title, the keys at the picture,
// the browser's touch handling, its pixel grid, the watch on the drawing context, the work
// after each frame, the buttons, the probe, the link and the comparison set up before the main loop
// starts.
#include <emscripten.h>

#include "app/window.h"
#include "scene/mesh.h"
#include "web/compare_picture.h"
#include "web/drawing_context.h"
#include "web/frames.h"
#include "web/key_buttons.h"
#include "web/page.h"
#include "web/pixel_probe.h"
#include "web/save_picture.h"
#include "web/share_state.h"

int main(int argc, char** argv) {
    computeMeshNormals();
    createWindow(argc, argv);
    // A page that cannot work says so and draws nothing.
    if (!prismadel_checkInternals()) {
        return 1;
    }
    applyPageLink();
    emscripten_set_window_title(kWindowTitle);
    prismadel_watchOverlay();
    prismadel_giveKeysToThePicture();
    prismadel_leaveTouchesToTheBrowser();
    alignWithBrowserPixels();
    watchDrawingContext();
    watchFrames();
    addKeyButtons();
    watchSaveButton();
    watchProbe();
    watchShareAndRestart();
    watchCompare();
    runMainLoop();
    return 0;
}
