#include "runs/record_values.h"

#include <gtest/gtest.h>

#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// A record that went through every stage takes its values from the decoder's own
// conversions, one that failed converts them from its text: both ways give the same, and
// the values are those the text holds, whatever the stages did.
TEST(RecordValues, TheDecodersValuesAreTheTextsValues) {
    const std::string good = test::MakeLine(52, 3, -20, 7, -8, 9, 4);
    std::string hex = good;
    hex.replace(0, 4, " $1F");
    std::string cutCentre = good;
    cutCentre.replace(8, 5, "  x  ");
    std::string badP = good;
    badP.replace(kPbkPosition, 8, "      p!");
    std::string outOfRange = test::MakeLine(40, 60, 0, 1, 2, 3, 4);
    const struct {
        const char* what;
        std::string line;
        std::optional<std::int32_t> speed;
        int rows;
        std::optional<std::int32_t> sum;
    } table[] = {
        {"whole", good, 52, 4, 8},
        {"a hexadecimal speed", hex, 31, 4, 8},
        {"a centre that does not convert", cutCentre, 52, 4, 8},
        {"a p that does not convert", badP, 52, 4, std::nullopt},
        {"cut short after the centres", good.substr(0, 270), 52, 4, std::nullopt},
        {"cut short in the row count", good.substr(0, 6), 52, 0, std::nullopt},
        {"a row count out of range", outOfRange, 40, 0, 6},
        {"empty", "", std::nullopt, 0, std::nullopt},
    };
    test::TempDir dir;
    for (const auto& row : table) {
        const std::string path = dir.Write("r.txt", row.line + "\r\n");
        FieldDecoder decoder;
        const RecordOutcome outcome = DecodeRecordFile(decoder, path);
        const RecordValues values = ConvertedValues(outcome, decoder);
        EXPECT_EQ(values, ValuesFromText(decoder)) << row.what;
        EXPECT_EQ(values.speed, row.speed) << row.what;
        EXPECT_EQ(values.rows, row.rows) << row.what;
        EXPECT_EQ(values.sum, row.sum) << row.what;
    }
    FieldDecoder decoder;
    EXPECT_EQ(ConvertedValues(DecodeRecordFile(decoder, dir.Path() / "none.txt"), decoder),
              RecordValues{})
        << "a file not read has no values";
}

}  // namespace
}  // namespace smartcar
