#include "runs/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace smartcar {
namespace {

TEST(ValueText, PlainDecimalsWhereTheyFitInTenCharacters) {
    const struct {
        double value;
        const char* text;
    } table[] = {
        {0, "0"},
        {-0.0, "0"},
        {51, "51"},
        {-2147483648.0, "-2147483648"},
        {51.92891234, "51.9289"},
        {-302.645, "-302.645"},
        {0.5, "0.5"},
        {8.01548e-05, "0.00008015"},
        {-8.01548e-05, "-0.0000802"},
        {1234567.89, "1234568"},
        {0.1 + 0.2, "0.3"},
        {1.2e-9, "1.2e-09"},
        {1e12 + 0.5, "1e+12"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ValueText(row.value), row.text) << row.value;
}

// Wherever the text is plain decimals it reads back within the digits it kept, and it is
// never longer than ten characters unless it had to take an exponent.
TEST(ValueText, ReadsBackCloseAndStaysShort) {
    for (double v = 1e-7; v < 1e11; v *= 1.37) {
        for (double value : {v, -v}) {
            const std::string text = ValueText(value);
            if (text.find('e') != std::string::npos)
                continue;
            EXPECT_LE(text.size(), 10u) << value;
            const double back = std::stod(text);
            EXPECT_LE(std::fabs(back - value), std::fabs(value) * 0.06) << value << " " << text;
        }
    }
}

}  // namespace
}  // namespace smartcar
