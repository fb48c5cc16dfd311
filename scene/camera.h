// The one fixed camera and its view-projection matrix.
#pragma once

#include "scene/vector_math.h"

struct Camera {
    Vec4 eye;
    Vec4 target;
    Vec4 up;
    Mat4 viewProjection;  // kProjection x view; written only by updateCamera
};

// Pinhole projection with a focal length of 1000 units: w = -0.001 z, and m[3][3] = 0.
inline constexpr Mat4 kProjection = {{
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, -0.001f, 0.0f},
}};

// What initCamera sets: the eye, the point looked at (the pyramid's apex) and up.
inline constexpr Vec4 kCameraEye = {200.0f, 200.0f, 1000.0f, 1.0f};
inline constexpr Vec4 kCameraTarget = {200.0f, 200.0f, 200.0f, 1.0f};
inline constexpr Vec4 kCameraUp = {0.0f, 1.0f, 0.0f, 1.0f};

extern Camera g_camera;

Mat4 buildViewMatrix(Vec4 eye, Vec4 target, Vec4 up);
void updateCamera();
void initCamera();
