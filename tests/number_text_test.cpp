#include "overlay/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// The significant digits of a number's text, without sign, point, zeros around or exponent.
std::string digitsOf(const std::string& text) {
    std::string digits;
    // Stops before the exponent, whose digits say nothing about precision.
    for (char c : text.substr(0, text.find_first_of("eE"))) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    const size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    // Trailing zeros go so that 500 and 5e+02 both count as one digit. Zero ends up as an empty
    // string in either spelling, so the counts still agree.
    return digits.substr(0, digits.find_last_not_of('0') + 1);
}

// The standard library's shortest digits for v, in scientific form.
template <typename T>
std::string shortestDigits(T v) {
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, v, std::chars_format::scientific);
    return std::string(text, r.ptr);
}

// Those digits as printf's %.*g writes them, at their own precision but never below a whole
// part of up to six digits: the form the text keeps. Read as a long double, the digits are
// near enough that printf rounds to them alone.
template <typename T>
std::string printfForm(T v) {
    const std::string digits = shortestDigits(v);
    int precision = static_cast<int>(digitsOf(digits).size());
    int whole = 0;
    while (whole <= 6 && std::fabs(static_cast<double>(v)) >= std::pow(10.0, whole)) {
        ++whole;
    }
    if (whole <= 6 && whole > precision) {
        precision = whole;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lg", precision, std::strtold(digits.c_str(), nullptr));
    return text;
}

// Each text reads back to the very value, in the standard library's shortest digits, written
// as printf writes those digits.
template <typename T>
void expectShortest(T v, T (*read)(const char*, char**)) {
    const std::string text = numberText(v);
    EXPECT_EQ(read(text.c_str(), nullptr), v) << text;
    EXPECT_EQ(text, printfForm(v)) << shortestDigits(v);
}

TEST(NumberText, FewestDigitsThatReadBack) {
    std::mt19937 random(27);
    for (int i = 0; i < 100000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isfinite(f)) {
            expectShortest(f, std::strtof);
        }
        const double d = std::bit_cast<double>((uint64_t{random()} << 32) | random());
        if (std::isfinite(d)) {
            expectShortest(d, std::strtod);
        }
    }
    for (float f : {0.0f, -0.0f, 1.0f, 0.1f, 10.999999f, 11.0f, -58.925377f, 3.4028235e38f, 1e-45f,
                    999999.94f, 1e6f, 100000.0f, 123456792.0f, 1e-4f, 9.9999997e-5f}) {
        expectShortest(f, std::strtof);
    }
    // Every power of two, where the value below is nearer than the one above: the shortest
    // digits may then be the upper of two that printf, at their precision, would tie to the
    // lower, which reads back to that value below.
    for (int e = -149; e <= 127; ++e) {
        expectShortest(std::ldexp(1.0f, e), std::strtof);
        expectShortest(std::ldexp(1.0, e), std::strtod);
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
        // Only NaN is left out; infinities are compared too.
        if (std::isnan(f)) {
            continue;
        }
        char digits[32];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, f);
        // to_chars writes no terminating zero, so the end has to come from r.ptr.
        EXPECT_EQ(shortestFloat(f), std::string(digits, r.ptr));
    }
}

}  // namespace
