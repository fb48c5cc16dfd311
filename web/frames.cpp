/*
 * Runs the page's follow-up work after each drawn frame and keeps two frame counts, of which
 * countFramesAfresh resets only the one for the current context.
 */
#include "web/frames.h"

#include "web/compare_picture.h"
#include "web/light_mark.h"
#include "web/page.h"
#include "web/picture_description.h"
#include "web/pixel_probe.h"
#include "web/save_picture.h"
#include "web/share_state.h"

namespace {

int s_framesDrawn = 0;
int s_framesInThisContext = 0;

void onFrameDrawn() {
    // Counted first, so the work below already sees this frame included.
    ++s_framesDrawn;
    ++s_framesInThisContext;
    describePicture();
    savePictureIfAsked();
    showProbe();
    showLightMark();
    showShareState();
    compareAgainIfChanged();
}

}  // namespace

void watchFrames() {
    prismadel_afterEachFrame(onFrameDrawn);
}

int framesDrawn() {
    return s_framesDrawn;
}

int framesInThisContext() {
    return s_framesInThisContext;
}

void countFramesAfresh() {
    s_framesInThisContext = 0;
}
