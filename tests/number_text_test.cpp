#include "overlay/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// The significant digits of a number's text, without sign, point, zeros around or exponent.
std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text.substr(0, text.find_first_of("eE"))) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    const size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    return digits.substr(0, digits.find_last_not_of('0') + 1);
}

// Each text reads back to the very value, in as few digits as the standard library's
// shortest form.
template <typename T>
void expectShortest(T v, T (*read)(const char*, char**)) {
    const std::string text = numberText(v);
    EXPECT_EQ(read(text.c_str(), nullptr), v) << text;
    char shortest[64];
    const std::to_chars_result r =
        std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific);
    EXPECT_EQ(digitsOf(text).size(), digitsOf(std::string(shortest, r.ptr)).size())
        << text << " against " << std::string(shortest, r.ptr);
}

TEST(NumberText, FewestDigitsThatReadBack) {
    std::mt19937 random(27);
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isfinite(f)) {
            expectShortest(f, std::strtof);
        }
        const double d = std::bit_cast<double>((uint64_t{random()} << 32) | random());
        if (std::isfinite(d)) {
            expectShortest(d, std::strtod);
        }
    }
    for (float f : {0.0f, 1.0f, 0.1f, 10.999999f, 11.0f, -58.925377f, 3.4028235e38f, 1e-45f}) {
        expectShortest(f, std::strtof);
    }
    EXPECT_EQ(numberText(10.999999f), "10.999999");
    EXPECT_EQ(numberText(0.2f), "0.2");
    EXPECT_EQ(numberText(500.0f), "500");
    EXPECT_EQ(numberText(260.0f), "260");
    EXPECT_EQ(numberText(1e10f), "1e+10");
    EXPECT_EQ(numberText(0.2), "0.2");
    EXPECT_EQ(numberText(static_cast<double>(0.2f)), "0.20000000298023224");
    EXPECT_EQ(numberText(INFINITY), "inf");
    EXPECT_EQ(numberText(-INFINITY), "-inf");
    EXPECT_EQ(numberText(NAN), "nan");
}

// Floats of every size as std::to_chars writes them: the digits and the form.
TEST(ShortestFloat, AsToCharsWritesIt) {
    std::mt19937 random(29);
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isnan(f)) {
            continue;
        }
        char digits[32];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, f);
        EXPECT_EQ(shortestFloat(f), std::string(digits, r.ptr));
    }
}

}  // namespace
