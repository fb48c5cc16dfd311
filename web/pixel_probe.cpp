#include "web/pixel_probe.h"

#include <emscripten.h>

#include <string>

#include "app/quit_request.h"
#include "probe/history_text.h"
#include "probe/pixel_history.h"
#include "scene/window_geometry.h"
#include "web/compare_picture.h"
#include "web/page.h"
#include "web/probe_panel.h"
#include "web/share_state.h"

namespace {

std::optional<WindowPixel> s_previewed;
std::optional<WindowPixel> s_pinned;
std::string s_shown;  // the history's text the panel was given since it last changed pixel
std::optional<WindowPixel> s_shownPixel;
bool s_detailsShown = false;  // the details of the history shown

bool inWindow(int x, int y) {
    return x >= 0 && x < kWindowWidth && y >= 0 && y < kWindowHeight;
}

// Without frames to come, the panel and the link follow at once.
void showIfStopped() {
    if (quitRequested()) {
        showProbe();
        showShareState();
    }
}

void showPinMark() {
    if (s_pinned) {
        prismadel_showPin(s_pinned->x, flippedRow(s_pinned->y));
    } else {
        prismadel_showPin(-1, -1);
    }
}

}  // namespace

void watchProbe() {
    prismadel_watchProbe();
}

void showProbe() {
    const std::optional<WindowPixel> shown = s_previewed ? s_previewed : s_pinned;
    if (!shown) {
        return;
    }
    const PixelHistory history = pixelHistories({*shown}).front();
    // The text tells the whole history: where it has not changed, neither has the rest.
    // What the panel tells of a compared picture changes with no change to the history.
    const std::optional<std::array<Rgb8, 2>> compared = comparedAt(shown->x, shown->y);
    std::string text = historyText(history);
    if (compared) {
        for (const Rgb8& c : *compared) {
            text +=
                std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
        }
    }
    const bool same = text == s_shown && shown == s_shownPixel;
    if (same && s_detailsShown) {
        return;
    }
    // A pointer that moves shows a new pixel at every frame: the details, which cost more
    // than the rest together, wait for it to rest a frame. A pin, and a stop, have them at once.
    const bool details = same || !s_previewed || quitRequested();
    prismadel_showProbe(shown->x, shown->y, !s_previewed,
                        probeAccount(history, details, compared).c_str());
    s_shown = std::move(text);
    s_shownPixel = shown;
    s_detailsShown = details;
}

std::optional<PicturePixel> pinnedPixel() {
    if (!s_pinned) {
        return std::nullopt;
    }
    return PicturePixel{s_pinned->x, flippedRow(s_pinned->y)};
}

void pinPixel(const std::optional<PicturePixel>& pixel) {
    s_pinned.reset();
    if (pixel) {
        s_pinned = WindowPixel{(*pixel)[0], flippedRow((*pixel)[1])};
    }
    s_shownPixel.reset();  // the panel says anew whose history it shows
    showPinMark();
}

EMSCRIPTEN_KEEPALIVE void prismadel_probePixel(int x, int y) {
    if (!inWindow(x, y)) {
        prismadel_endProbe();
        return;
    }
    s_previewed = WindowPixel{x, flippedRow(y)};
    showIfStopped();
}

EMSCRIPTEN_KEEPALIVE void prismadel_endProbe() {
    s_previewed.reset();
    if (s_pinned) {
        showIfStopped();
    } else {
        s_shownPixel.reset();  // the next probe shows its history anew
        prismadel_showProbeEnded();
    }
}

EMSCRIPTEN_KEEPALIVE void prismadel_pinPixel(int x, int y) {
    if (inWindow(x, y)) {
        // A preview outranks the pin in showProbe, so it has to go for the newly pinned pixel to
        // show.
        s_previewed.reset();
        pinPixel(PicturePixel{x, y});
        showIfStopped();
    }
}

EMSCRIPTEN_KEEPALIVE void prismadel_unpin() {
    pinPixel(std::nullopt);
    // With neither a pin nor a preview showProbe returns early, so the panel is told here that its
    // history has ended.
    if (!s_previewed) {
        prismadel_showProbeEnded();
    }
    showIfStopped();
}

EMSCRIPTEN_KEEPALIVE void prismadel_togglePin(int x, int y) {
    if (pinnedPixel() == PicturePixel{x, y}) {
        prismadel_unpin();
    } else {
        prismadel_pinPixel(x, y);
    }
}
