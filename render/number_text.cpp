#include "render/number_text.h"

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
    char digits[48];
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
