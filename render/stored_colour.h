// What an 8-bit colour buffer keeps of a colour handed to OpenGL: one rule for the
// snapshot's pictures and for a pixel's history.
#pragma once

#include <cstdint>

struct Rgb8 {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    bool operator==(const Rgb8&) const = default;
};

// A colour channel as OpenGL stores it in an 8-bit buffer: clamped to 0..1, then the
// nearest of c x 255. Not a number is stored as 0.
uint8_t channelToByte(float c);
Rgb8 colourToRgb8(float r, float g, float b);

// The clear colour of every frame after the first, and the outlines', as stored.
Rgb8 storedBackground();
Rgb8 storedOutline();
