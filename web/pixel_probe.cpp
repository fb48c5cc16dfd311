#include "web/pixel_probe.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "app/quit_request.h"
#include "render/pixel_history.h"
#include "render/pixel_history_text.h"
#include "scene/window_geometry.h"
#include "web/page.h"

namespace {

std::optional<WindowPixel> s_probed;
std::string s_shown;  // what the panel was given since the probe began

}  // namespace

void watchProbe() {
    prismadel_watchProbe();
}

void showProbe() {
    if (!s_probed) {
        return;
    }
    const std::string text = historyText(pixelHistories({*s_probed}).front());
    if (text != s_shown) {
        prismadel_showProbe(s_probed->x, s_probed->y, text.c_str());
        s_shown = text;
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
