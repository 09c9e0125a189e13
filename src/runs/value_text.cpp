/*
 * Turns a number into short text by trying fewer and fewer decimals until it fits, with an
 * exponent as the last resort.
 */
#include "value_text.h"

#include <cmath>
#include <cstdio>

namespace smartcar {

namespace {

constexpr std::size_t kWidest = 10;

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Zeros go only after a decimal point; otherwise "100" would become "1".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

}  // namespace

std::string ValueText(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Zero has to leave before the logarithm, which would be -inf and has no int value.
    if (value == 0)
        return "0";
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Whole numbers up to ten digits stand as they are.
    if (value == std::trunc(value) && std::fabs(value) < 1e10)
        return Fixed(value, 0);
    // For 0.0000801548 the exponent is -5, so 10 decimals are tried first (12 characters), then 9
    // (11), then 8, which gives "0.00008015" in 10.
    for (int decimals = std::max(0, 5 - exponent); decimals >= 0; --decimals) {
        if (decimals + exponent + 1 < 2 && decimals > 0)
            break;  // fewer than two significant digits left
        const std::string s = Fixed(value, decimals);
        if (s.size() <= kWidest && s != "0")
            return s;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace smartcar
