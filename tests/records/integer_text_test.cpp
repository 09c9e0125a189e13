/*
 * Checks which texts convert to a 32-bit integer, which are refused with the text quoted in the
 * message, and that ParseRecordField agrees with ParseIntegerText. The first two are tables of
 * single cases; the third builds its texts by machine and uses ParseIntegerText as the reference,
 * so a rule changed in one function alone fails there.
 */
#include "records/integer_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/error.h"

namespace smartcar {
namespace {

struct Converts {
    std::string text;
    std::int32_t value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Converts; without it a failing case would be printed as raw bytes.
void PrintTo(const Converts& c, std::ostream* out) {
    *out << "'" << c.text << "'";
}

class ParseIntegerTextConverts : public ::testing::TestWithParam<Converts> {};

TEST_P(ParseIntegerTextConverts, GivesTheValue) {
    EXPECT_EQ(ParseIntegerText(GetParam().text), GetParam().value) << "text: " << GetParam().text;
}

// Leading spaces, one sign and a hex prefix ($, x or 0x, either case) may come before the digits.
// Hex fills all 32 bits, so $FFFFFFFF is -1, and negating $80000000 gives the same value again.
// Leading zeros do not count toward the size, and a NUL ends the text, so the 42 before it
// converts.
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

// Refused are trailing spaces, a space after the sign or prefix, a tab, a prefix or sign without
// digits, a second sign, and values beyond 32 bits such as $100000000. The full-width digit at the
// end is not an ASCII digit.
INSTANTIATE_TEST_SUITE_P(Table, ParseIntegerTextFails,
                         ::testing::Values("", "   ", "12  ", "-  5", "0x", "$", "x", "00x1",
                                           "2147483648", "-2147483649", "99999999999", "+", "-",
                                           "+-1", "--1", "1.5", "\t1", "!!!!", "1a", "$100000000",
                                           "$FFFFFFFFF", "0x-1", "- 1", "$ 1", "１"));

// A record field converts exactly as any other text does, value or failure alike, whatever
// path the conversion takes: every text of up to five characters from the characters that
// matter, and longer ones at the nine- and ten-digit edge.
TEST(ParseRecordField, ConvertsAsParseIntegerTextDoes) {
    // Ten characters, the NUL included, so lengths 1 to 5 give 10 + 100 + 1000 + 10000 + 100000 =
    // 111110 texts.
    const std::string alphabet = std::string(" +-09$x1a", 9) + std::string(1, '\0');
    std::vector<std::string> texts;
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 5; ++length) {
        std::vector<std::string> longer;
        for (const std::string& text : shorter) {
            for (const char c : alphabet)
                longer.push_back(text + c);
        }
        // The copy has to come before the move below, which leaves longer without its texts.
        texts.insert(texts.end(), longer.begin(), longer.end());
        shorter = std::move(longer);
    }
    for (const char* edge : {"999999999", "-999999999", "  +999999999", "1000000000", "2147483647",
                             "-2147483648", "2147483648", "0000000001", " 1 "})
        texts.push_back(edge);
    for (const std::string& text : texts) {
        std::string expected;
        try {
            expected = std::to_string(ParseIntegerText(text));
        } catch (const Error&) {
            expected = "fails";
        }
        std::string got;
        try {
            got = std::to_string(ParseRecordField(text));
        } catch (const Error&) {
            got = "fails";
        }
        // ASSERT ends the test at the first difference, so one broken rule does not print
        // thousands of failures. Only value or failure is compared here, not the message.
        ASSERT_EQ(got, expected) << "'" << text << "'";
    }
}

}  // namespace
}  // namespace smartcar
