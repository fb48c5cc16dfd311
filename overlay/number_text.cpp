#include "overlay/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The fewest significant digits with which printf's own rounding reads back to v. More
// digits never stop reading back, so the search starts where most values end, at likely,
// and walks down or up from there.
template <typename T>
int fewestDigits(T v, int likely, int most, T (*read)(const char*, char**)) {
    char digits[32];
    const auto readsBack = [&](int precision) {
        std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(v));
        return read(digits, nullptr) == v;
    };
    int precision = likely;
    if (readsBack(precision)) {
        while (precision > 1 && readsBack(precision - 1)) {
            --precision;
        }
    } else {
        while (precision < most && !readsBack(precision + 1)) {
            ++precision;
        }
        ++precision;
    }
    return precision;
}

int fewestDigits(float v) {
    return fewestDigits(v, 6, 9, std::strtof);
}

int fewestDigits(double v) {
    return fewestDigits(v, 15, 17, std::strtod);
}

template <typename T>
std::string gText(T v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-inf" : "inf";
    }
    int precision = fewestDigits(v);
    // A whole part of up to six digits is written out in full ("500", not "5e+02"), as %g
    // would; the zeros it adds are no significant digits.
    const double size = std::fabs(static_cast<double>(v));
    int whole = 0;
    while (whole <= 6 && size >= std::pow(10.0, whole)) {
        ++whole;
    }
    if (whole <= 6) {
        precision = std::max(precision, whole);
    }
    char digits[320];  // room for any double, as the compiler cannot tell the precision
    std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(v));
    return digits;
}

}  // namespace

std::string numberText(float v) {
    return gText(v);
}

std::string numberText(double v) {
    return gText(v);
}

std::string shortestFloat(float value) {
    if (!std::isfinite(value)) {
        return gText(value);
    }
    const int digits = fewestDigits(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    const std::string scientific(text);
    const bool negative = scientific[0] == '-';
    const size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(negative, e - negative);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string fixed;
    if (exponent >= digits - 1) {
        // A whole number is written with the float's exact digits, as long as the shortest.
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
    } else {
        fixed = "0." + std::string(-exponent - 1, '0') + mantissa;
    }
    fixed = (negative ? "-" : "") + fixed;
    return fixed.size() <= scientific.size() ? fixed : scientific;
}
