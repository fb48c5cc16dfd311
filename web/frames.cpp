#include "web/frames.h"

#include "web/page.h"
#include "web/picture_description.h"
#include "web/pixel_probe.h"
#include "web/save_picture.h"

namespace {

int s_framesDrawn = 0;

void onFrameDrawn() {
    ++s_framesDrawn;
    describePicture();
    savePictureIfAsked();
    showProbe();
}

}  // namespace

void watchFrames() {
    prismadel_afterEachFrame(onFrameDrawn);
}

int framesDrawn() {
    return s_framesDrawn;
}
