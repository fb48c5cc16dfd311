#include "web/save_picture.h"

#include <emscripten.h>

#include "overlay/picture_words.h"
#include "web/page.h"

namespace {

bool s_saveAsked = false;

}  // namespace

void watchSaveButton() {
    prismadel_watchSaveButton();
}

void savePictureIfAsked() {
    if (s_saveAsked) {
        s_saveAsked = false;
        prismadel_savePicture(pictureFileName().c_str());
    }
}

EMSCRIPTEN_KEEPALIVE void prismadel_askToSavePicture() {
    s_saveAsked = true;
}
