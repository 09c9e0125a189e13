// The C interface a team links with: every failure has a reason, nothing crosses the C
// boundary, and the requests it reads are checked before they are used.
#include <gtest/gtest.h>

#include <string>

#include "records/error.h"
#include "request_line.h"
#include "smartcar-algorithm.h"
#include "support/record_lines.h"

namespace smartcar {
namespace {

TEST(AlgorithmLibrary, EveryFailingCallSaysWhy) {
    smartcar_record record{};
    const std::string good = test::MakeLine(40, 3, 0, 1, 2, 3, 10);
    ASSERT_EQ(smartcar_parse_record(good.c_str(), &record), 0) << smartcar_record_problem();
    // A successful call leaves an empty reason, so text from an earlier failure cannot be mistaken
    // for a new one.
    EXPECT_STREQ(smartcar_record_problem(), "");
    struct Case {
        std::string line;
        const char* reason;  // a part of it
    };
    // The first two fields take four columns each: "  40  77" splits into "  40" and "  77", and
    // 77 is above 49.
    const Case cases[] = {
        {"  4x   3", "'  4x' is not a valid integer value"},
        {"  40  77", "N (77) is out of range 0 .. 49"},
        {"  40   x", "DecodeRowCount: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(smartcar_parse_record(c.line.c_str(), &record), -1);
        EXPECT_NE(std::string(smartcar_record_problem()).find(c.reason), std::string::npos)
            << smartcar_record_problem();
    }
    EXPECT_EQ(smartcar_parse_record(nullptr, &record), -1);
    EXPECT_STRNE(smartcar_record_problem(), "");

    char line[64];
    // Parsed afresh, because the calls since the last success all failed and the formatting checks
    // need a known record.
    ASSERT_EQ(smartcar_parse_record(good.c_str(), &record), 0);
    EXPECT_EQ(smartcar_format_record(&record, line, sizeof line), -1);
    EXPECT_NE(std::string(smartcar_record_problem()).find("bytes, 64 given"), std::string::npos)
        << smartcar_record_problem();
    // One past the largest row index allowed, 49.
    record.last_row = 50;
    char wide[1024];
    EXPECT_EQ(smartcar_format_record(&record, wide, sizeof wide), -1);
    EXPECT_NE(std::string(smartcar_record_problem()).find("N (50)"), std::string::npos);
    // A value wider than its columns would be read back as another record.
    record.last_row = 3;
    record.p = -10000000;
    EXPECT_EQ(smartcar_format_record(&record, wide, sizeof wide), -1);
    EXPECT_NE(std::string(smartcar_record_problem()).find("p (-10000000) is wider"),
              std::string::npos)
        << smartcar_record_problem();
    // The sign takes a column too: -9999999 has eight characters and fits, while -10000000 has
    // nine and is refused.
    record.p = -9999999;
    EXPECT_GT(smartcar_format_record(&record, wide, sizeof wide), 0) << smartcar_record_problem();
}

TEST(AlgorithmLibrary, RequestsWithAFieldThatIsNotAFieldNumberAreRefused) {
    EXPECT_EQ(ParseRequestLine(R"({"field": 17, "picture": null, "record": "data/0017.txt",
                                   "protocol": 2})")
                  .record,
              "data/0017.txt");
    // The two integers lie one step outside the 32-bit range at either end. Converting a double
    // such as 1e300 to an integer type that cannot hold it is undefined in C++, so the range has
    // to be checked before the conversion. The rest are a fraction, a number in quotes and an
    // array in place of an object.
    for (const char* line :
         {R"({"field": 1e300})", R"({"field": 2147483648})", R"({"field": -2147483649})",
          R"({"field": 1.5})", R"({"field": "7"})", "[17]"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(ParseRequestLine(line), Error);
    }
}

}  // namespace
}  // namespace smartcar
