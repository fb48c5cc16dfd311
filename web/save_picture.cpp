#include "web/save_picture.h"

#include <emscripten.h>

#include <string>

#include "app/share_link.h"
#include "overlay/picture_words.h"
#include "web/frames.h"
#include "web/page.h"
#include "web/pixel_probe.h"

namespace {

bool s_saveAsked = false;

// A frame shows the picture when it was drawn in a live context after that context's first
// frame, which is black.
bool frameShowsThePicture() {
    return prismadel_contextIsLive() && framesInThisContext() > 1;
}

}  // namespace

void watchSaveButton() {
    prismadel_watchSaveButton();
}

void savePictureIfAsked() {
    if (s_saveAsked && frameShowsThePicture()) {
        s_saveAsked = false;
        // As the snapshot tool's pictures say how to draw them again.
        std::string texts;
        for (const auto& [keyword, text] : pictureTexts(pinnedPixel(), false)) {
            texts += (texts.empty() ? "" : "\n") + keyword + "=" + text;
        }
        prismadel_savePicture(pictureFileName().c_str(), texts.c_str());
    }
}

EMSCRIPTEN_KEEPALIVE void prismadel_askToSavePicture() {
    s_saveAsked = true;
    if (!prismadel_contextIsLive()) {
        prismadel_say(
            "The picture is saved once the browser gives the drawing context back and a "
            "whole frame is drawn.");
    }
}
