/*
 * Keeps the shared camera and derives its combined matrix from eye, target and up.
 */
#include "scene/camera.h"

// Defined above kCameraInitialised because initialisation follows the order within a file.
Camera g_camera;

namespace {

// The camera is set up during static initialisation, before main runs.
[[maybe_unused]] const bool kCameraInitialised = (initCamera(), true);

}  // namespace

// The last column takes the eye to the origin. An up parallel to the viewing direction leaves no
// side axis.
Mat4 buildViewMatrix(Vec4 eye, Vec4 target, Vec4 up) {
    Vec4 forward = difference(eye, target);
    Vec4 side = cross3(up, forward);
    Vec4 trueUp = cross3(forward, side);  // from the axes before normalisation
    normalize(forward);
    normalize(side);
    normalize(trueUp);
    return {{
        {side.x, side.y, side.z, -dot3(side, eye)},
        {trueUp.x, trueUp.y, trueUp.z, -dot3(trueUp, eye)},
        {forward.x, forward.y, forward.z, -dot3(forward, eye)},
        {0.0f, 0.0f, 0.0f, 1.0f},
    }};
}

// Call after changing eye, target or up; viewProjection stays stale until then.
void updateCamera() {
    const Mat4 view = buildViewMatrix(g_camera.eye, g_camera.target, g_camera.up);
    multiplyMatrices(kProjection, view, g_camera.viewProjection);
}

void initCamera() {
    g_camera.eye = kCameraEye;
    g_camera.target = kCameraTarget;
    g_camera.up = kCameraUp;
    updateCamera();
}
