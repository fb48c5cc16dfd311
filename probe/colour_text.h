// How the probe writes a colour: as stored, "(R, G, B)" in bytes, and as computed, its three
// floats in the fewest digits that read back; and the channels by name.
#pragma once

#include <span>
#include <string>

#include "render/lighting.h"
#include "render/stored_colour.h"
#include "scene/vector_math.h"

inline constexpr const char* kChannelNames[3] = {"red", "green", "blue"};
inline constexpr float Colour::*kChannels[3] = {&Colour::r, &Colour::g, &Colour::b};

// "(162, 131, 49)".
std::string storedText(const Rgb8& stored);

// "(0.6359, 0.5134, 0.1903)", each channel in its fewest digits.
std::string colourText(const Colour& colour);

// A quantity's value in the same digits: one number, or a vector's three in brackets.
std::string valuesText(std::span<const float> values);
std::string vectorText(const Vec4& v);

// The byte of one channel, 0 red to 2 blue.
uint8_t storedChannel(const Rgb8& stored, int channel);
