/*
 * Checks which file names yield a field number and which yield none.
 */
#include "runs/field_names.h"

#include <gtest/gtest.h>

namespace smartcar {
namespace {

TEST(FieldNumberOfName, OnlyTheNamesTheLoggerBuilds) {
    // Zeros pad the digits to four and no further, the minus sign not counted: 0001 and -0001 are
    // read, while 1, -001 and 00001 are not. 99999999999 has the right form but does not fit in 32
    // bits.
    const std::pair<const char*, std::optional<std::int32_t>> table[] = {
        {"0001.txt", 1},
        {"0000.txt", 0},
        {"9999.txt", 9999},
        {"10000.txt", 10000},
        {"-0001.txt", -1},
        {"-12345.txt", -12345},
        {"1.txt", std::nullopt},
        {"00001.txt", std::nullopt},
        {"-001.txt", std::nullopt},
        {"0001 copy.txt", std::nullopt},
        {"x.txt", std::nullopt},
        {"0001.TXT", std::nullopt},
        {".txt", std::nullopt},
        {"+0001.txt", std::nullopt},
        {"0001.txt.bak", std::nullopt},
        {"99999999999.txt", std::nullopt},
        {"0001.bmp", std::nullopt},
    };
    for (const auto& [name, number] : table)
        EXPECT_EQ(FieldNumberOfName(name, ".txt"), number) << name;
    // The extension is the caller's: .bmp counts when it is asked for.
    EXPECT_EQ(FieldNumberOfName("0007.bmp", ".bmp"), 7);
}

}  // namespace
}  // namespace smartcar
