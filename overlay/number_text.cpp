#include "overlay/number_text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// A finite number's shortest digits that read back to it, as {fmt} finds them: the
// significant digits, without zeros around them, and the power of ten of the first.
struct Shortest {
    bool negative;
    std::string digits;  // "0" for zero
    int exponent;        // value = 0.digits x 10^(exponent + 1)
};

template <typename T>
Shortest shortest(T v) {
    char text[64];  // the longest, a double's, takes 24
    char* const end = fmt::format_to_n(text, sizeof text - 1, "{}", v).out;
    *end = '\0';
    const char* c = text;
    Shortest s = {*c == '-', "", 0};
    c += s.negative;
    int point = -1, leading = 0;  // where the point stands among the digits; zeros before
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.') {
            point = static_cast<int>(s.digits.size()) + leading;
        } else if (*c == '0' && s.digits.empty()) {
            ++leading;
        } else {
            s.digits.push_back(*c);
        }
    }
    const int whole = point < 0 ? static_cast<int>(s.digits.size()) + leading : point;
    const int power = c != end ? std::atoi(c + 1) : 0;
    s.digits.erase(s.digits.find_last_not_of('0') + 1);
    if (s.digits.empty()) {
        return {s.negative, "0", 0};
    }
    s.exponent = whole - leading - 1 + power;
    return s;
}

// The exponent as printf writes it: a sign and at least two digits.
std::string exponentText(int exponent) {
    return fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
}

// The digits with a point after the first, as printf's exponent form writes a mantissa.
std::string mantissa(const std::string& digits) {
    return digits.size() == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
}

// printf's %.*g at the given precision (never below the digits' count), from digits that are
// exact at that precision: exponent form below 1e-4 or from 10^precision on, else fixed,
// without trailing zeros.
std::string gForm(const Shortest& s, int precision) {
    const std::string sign = s.negative ? "-" : "";
    const int n = static_cast<int>(s.digits.size());
    if (s.exponent < -4 || s.exponent >= precision) {
        return sign + mantissa(s.digits) + exponentText(s.exponent);
    }
    if (s.exponent < 0) {
        return sign + "0." + std::string(-s.exponent - 1, '0') + s.digits;
    }
    const int whole = s.exponent + 1;
    if (n <= whole) {
        return sign + s.digits + std::string(whole - n, '0');
    }
    return sign + s.digits.substr(0, whole) + "." + s.digits.substr(whole);
}

template <typename T>
std::string gText(T v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-inf" : "inf";
    }
    const Shortest s = shortest(v);
    // A whole part of up to six digits is written out in full ("500", not "5e+02"), as %g
    // would; the zeros it adds are no significant digits.
    const double size = std::fabs(static_cast<double>(v));
    int whole = 0;
    for (double ten = 1.0; whole <= 6 && size >= ten; ten *= 10.0) {
        ++whole;
    }
    const int digits = static_cast<int>(s.digits.size());
    return gForm(s, whole <= 6 && whole > digits ? whole : digits);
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
    const Shortest s = shortest(value);
    const int digits = static_cast<int>(s.digits.size());
    const std::string sign = s.negative ? "-" : "";
    const std::string scientific = sign + mantissa(s.digits) + exponentText(s.exponent);
    std::string fixed;
    if (s.exponent >= digits - 1) {
        // A whole number is written with the float's exact digits, as long as the shortest.
        fixed = sign + fmt::format("{:.0f}", std::fabs(value));
    } else if (s.exponent >= 0) {
        fixed = sign + s.digits.substr(0, s.exponent + 1) + "." + s.digits.substr(s.exponent + 1);
    } else {
        fixed = sign + "0." + std::string(-s.exponent - 1, '0') + s.digits;
    }
    return fixed.size() <= scientific.size() ? fixed : scientific;
}
