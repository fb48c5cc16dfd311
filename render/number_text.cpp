#include "render/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The fewest significant digits that read back, with printf's own rounding (the page's
// C++ library has no floating-point std::to_chars). More digits never stop reading back,
// so the search starts where most values end, at likely, and walks down or up from there.
template <typename T>
std::string shortest(T v, int likely, int most, T (*read)(const char*, char**)) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-inf" : "inf";
    }
    char digits[320];  // room for any double, as the compiler cannot tell the precision
    const auto readsBack = [&](int precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(v));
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
    std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(v));
    return digits;
}

}  // namespace

std::string numberText(float v) {
    return shortest(v, 6, 9, std::strtof);
}

std::string numberText(double v) {
    return shortest(v, 15, 17, std::strtod);
}
