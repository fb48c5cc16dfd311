/*
 * Sends the light's position to the page as a canvas point, skipping frames where x, y and z are
 * as last sent.
 */
#include "web/light_mark.h"

#include <string>

#include "overlay/number_text.h"
#include "scene/settings.h"
#include "scene/window_geometry.h"
#include "web/page.h"

namespace {

Vec4 s_shown = {0.0f, 0.0f, 0.0f, 0.0f};  // w 0: nothing shown yet

}  // namespace

void showLightMark() {
    const Vec4& light = g_settings.light.position;
    // The test on w lets the first call through even for a light at 0, 0, 0.
    if (light.x == s_shown.x && light.y == s_shown.y && light.z == s_shown.z && s_shown.w != 0) {
        return;
    }
    // The mouse callback's rule backwards.
    const double x = static_cast<double>(light.x) + kClickOriginX;
    const double y = kClickOriginY - static_cast<double>(light.y);
    prismadel_showLight(x, y, shortestFloat(light.z).c_str());
    s_shown = light;
}
