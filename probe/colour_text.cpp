#include "probe/colour_text.h"

#include "overlay/number_text.h"

// Built by appending: g++ 12 warns wrongly of overlap in "(" + text.
std::string storedText(const Rgb8& c) {
    std::string text = "(";
    text.append(std::to_string(c.r)).append(", ").append(std::to_string(c.g)).append(", ");
    return text.append(std::to_string(c.b)).append(")");
}

std::string colourText(const Colour& c) {
    std::string text = "(";
    text.append(numberText(c.r)).append(", ").append(numberText(c.g)).append(", ");
    return text.append(numberText(c.b)).append(")");
}

uint8_t storedChannel(const Rgb8& c, int channel) {
    const uint8_t bytes[3] = {c.r, c.g, c.b};
    return bytes[channel];
}
