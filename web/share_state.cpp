/*
 * Carries the picture's state in and out of the page's link: a query that reads well sets the
 * settings and the pin, and later changes are shown as a new query and command.
 */
#include "web/share_state.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "app/share_link.h"
#include "scene/settings.h"
#include "web/page.h"
#include "web/pixel_probe.h"

namespace {

std::string s_shownQuery;

}  // namespace

void applyPageLink() {
    char* const given = prismadel_pageQuery();
    const std::string query(given);
    // The page's string is ours to free, once copied.
    std::free(given);
    if (query.empty()) {
        return;
    }
    std::string error;
    if (const std::optional<SharedState> state = readShareQuery(query, error)) {
        g_settings = state->settings;
        // A link without a pin clears any pin held.
        pinPixel(state->pin);
    } else {
        prismadel_showLinkFault(error.c_str());
    }
}

void showShareState() {
    const std::optional<PicturePixel> pin = pinnedPixel();
    std::string query = shareQuery(pin);
    if (query != s_shownQuery) {
        prismadel_showShare(query.c_str(), snapshotCommand(pin, false).c_str());
        s_shownQuery = std::move(query);
    }
}

void watchShareAndRestart() {
    prismadel_watchShareAndRestart();
}
