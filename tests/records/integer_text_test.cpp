#include "records/integer_text.h"

#include <gtest/gtest.h>

#include "records/error.h"

namespace smartcar {
namespace {

struct Converts {
    std::string text;
    std::int32_t value;
};

void PrintTo(const Converts& c, std::ostream* out) {
    *out << "'" << c.text << "'";
}

class ParseIntegerTextConverts : public ::testing::TestWithParam<Converts> {};

TEST_P(ParseIntegerTextConverts, GivesTheValue) {
    EXPECT_EQ(ParseIntegerText(GetParam().text), GetParam().value) << "text: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseIntegerTextConverts,
    ::testing::Values(Converts{"  12", 12}, Converts{"+012", 12}, Converts{"0", 0},
                      Converts{"0012", 12}, Converts{"-7", -7}, Converts{"$1F", 31},
                      Converts{"-x10", -16}, Converts{"0x1a", 26}, Converts{"0X1A", 26},
                      Converts{"X1a", 26}, Converts{"$FFFFFFFF", -1},
                      Converts{"$80000000", -2147483647 - 1}, Converts{"$7FFFFFFF", 2147483647},
                      Converts{"-$80000000", -2147483647 - 1}, Converts{"$0FFFFFFF", 268435455},
                      Converts{"$000000001", 1}, Converts{"2147483647", 2147483647},
                      Converts{"-2147483648", -2147483647 - 1}, Converts{"-0", 0},
                      Converts{"   -99999", -99999}, Converts{std::string("42\0junk", 7), 42}));

class ParseIntegerTextFails : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseIntegerTextFails, WithTheWholeTextInTheMessage) {
    try {
        ParseIntegerText(GetParam());
        FAIL() << "converted: " << GetParam();
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "'" + GetParam() + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseIntegerTextFails,
                         ::testing::Values("", "   ", "12  ", "-  5", "0x", "$", "x", "00x1",
                                           "2147483648", "-2147483649", "99999999999", "+", "-",
                                           "+-1", "--1", "1.5", "\t1", "!!!!", "1a", "$100000000",
                                           "$FFFFFFFFF", "0x-1", "- 1", "$ 1", "１"));

}  // namespace
}  // namespace smartcar
