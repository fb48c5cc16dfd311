#include "web/pixel_probe.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "app/quit_request.h"
#include "render/pixel_history.h"
#include "render/pixel_history_text.h"
#include "render/pixel_notes.h"
#include "scene/window_geometry.h"
#include "web/page.h"

namespace {

std::optional<WindowPixel> s_probed;
std::string s_shown;    // what the panel was given since the probe began
std::string s_verdict;  // the one-line verdict of that history

}  // namespace

void watchProbe() {
    prismadel_watchProbe();
}

void showProbe() {
    if (!s_probed) {
        return;
    }
    const PixelHistory history = pixelHistories({*s_probed}).front();
    const std::string text = historyText(history);
    if (text != s_shown) {
        s_shown = text;
        s_verdict = pixelVerdict(history);  // ready for the panel as it is handed the text
        prismadel_showProbe(s_probed->x, s_probed->y, text.c_str());
    }
}

EMSCRIPTEN_KEEPALIVE void prismadel_probePixel(int x, int y) {
    if (x < 0 || x >= kWindowWidth || y < 0 || y >= kWindowHeight) {
        prismadel_endProbe();
        return;
    }
    s_probed = WindowPixel{x, flippedRow(y)};
    // After Escape no frame comes, and the picture stays as the settings drew it.
    if (quitRequested()) {
        showProbe();
    }
}

EMSCRIPTEN_KEEPALIVE void prismadel_endProbe() {
    s_probed.reset();
    s_shown.clear();  // the next probe shows its history anew
    prismadel_showProbeEnded();
}

EMSCRIPTEN_KEEPALIVE const char* prismadel_probeVerdict() {
    return s_verdict.c_str();
}
