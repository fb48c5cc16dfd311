// How the window looks: its title and the colours it draws with besides the shaders'. Free
// of OpenGL, for the core, the snapshot tool and the page alike; the test scripts read these
// from this file (tests/e2e/geometry.py), so each stays one plain literal.
#pragma once

inline constexpr char kWindowTitle[] = "Prismadel - Varnock 2009";

// The clear colour of every frame after the first, which is black.
inline constexpr float kBackgroundColour[3] = {0.39f, 0.58f, 0.92f};

// The triangles' outlines, when F2 turns them on.
inline constexpr float kOutlineColour[3] = {0.0f, 1.0f, 0.0f};  // green
