#include "render/stored_colour.h"

#include <cmath>

#include "scene/window_appearance.h"

uint8_t channelToByte(float c) {
    if (!(c > 0.0f)) {
        return 0;
    }
    if (c >= 1.0f) {
        return 255;
    }
    // The nearest of c x 255, halves up. A float times 255 needs 32 bits and, with a half
    // added, still fits a double exactly: this is the rounding, with no call to make.
    return static_cast<uint8_t>(static_cast<double>(c) * 255.0 + 0.5);
}

Rgb8 colourToRgb8(float r, float g, float b) {
    return {channelToByte(r), channelToByte(g), channelToByte(b)};
}

Rgb8 storedBackground() {
    return colourToRgb8(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2]);
}

Rgb8 storedOutline() {
    return colourToRgb8(kOutlineColour[0], kOutlineColour[1], kOutlineColour[2]);
}
