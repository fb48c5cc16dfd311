/*
 * Writes colours and vectors as bracketed lists, the stored bytes through std::to_string and the
 * floats through numberText.
 */
#include "probe/colour_text.h"

#include "overlay/number_text.h"

// Built by appending: g++ 12 warns wrongly of overlap in "(" + text.
std::string storedText(const Rgb8& c) {
    std::string text = "(";
    text.append(std::to_string(c.r)).append(", ").append(std::to_string(c.g)).append(", ");
    return text.append(std::to_string(c.b)).append(")");
}

std::string colourText(const Colour& c) {
    // The span runs from r over g and b, so these must stay adjacent floats in this order.
    return valuesText({&c.r, 3});
}

std::string valuesText(std::span<const float> v) {
    if (v.size() == 1) {
        return numberText(v[0]);
    }
    std::string text = "(";
    for (size_t i = 0; i < v.size(); ++i) {
        text.append(i ? ", " : "").append(numberText(v[i]));
    }
    return text.append(")");
}

std::string vectorText(const Vec4& v) {
    // Only x, y and z are shown.
    return valuesText({&v.x, 3});
}

uint8_t storedChannel(const Rgb8& c, int channel) {
    const uint8_t bytes[3] = {c.r, c.g, c.b};
    return bytes[channel];
}
