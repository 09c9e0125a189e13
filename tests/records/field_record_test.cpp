/*
 * Feeds record lines to FieldDecoder and checks what each decode stage leaves in Record. The line
 * is copied into a 600-byte buffer, its fields are cut as text, and the stages convert those texts
 * in the order DecodeAll runs them. A stage that throws keeps what it has set, and numbers not
 * reached keep the previous record's values, so one decoder used on two lines shows how far the
 * second got. The last test covers the readout texts built from a decoded record.
 */
#include "records/field_record.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <functional>

#include "records/error.h"
#include "records/readout_texts.h"
#include "support/failure_of.h"
#include "support/record_lines.h"

namespace smartcar {
namespace {

using test::MakeLine;

using test::FailureOf;

// Runs every stage the way the playback step does and reports how far it got.
bool DecodeAll(FieldDecoder& d, const std::string& line, std::int32_t* sum = nullptr) {
    // Later stages use what earlier ones set, so the order matters. False means a row count out of
    // range; text that does not convert throws through to the caller. The sum is handed out before
    // the widths convert.
    d.LoadDecodeBuffer(line);
    d.DecodeHeader();
    if (!d.DecodeRowCount())
        return false;
    d.DecodeCentres();
    d.DecodePbkTexts();
    const std::int32_t s = d.SumPbk();
    if (sum)
        *sum = s;
    d.DecodeWidths();
    return true;
}

// The buffer is filled with bangs and the line plus a NUL laid over them; the text slots are reset
// to a bang too. A field cut beyond the line's end then holds characters that cannot convert.
TEST(FieldDecoder, LoadsTheBufferWithBangsAndANul) {
    FieldDecoder d;
    d.LoadDecodeBuffer("abc");
    EXPECT_EQ(std::string(d.Buffer.data(), 5), std::string("abc\0!", 5));
    EXPECT_EQ(d.Buffer[599], '!');
    EXPECT_EQ(d.Record.RawLine, "abc");
    EXPECT_EQ(d.Record.CentreTexts[59], "!");
    EXPECT_EQ(d.Record.WidthTexts[0], "!");
}

// The buffer holds the seven digits, a NUL at 7 and bangs from 8 on. A cut ends at the first NUL
// in its window.
TEST(FieldDecoder, CutsFieldsAtTheLineEnd) {
    FieldDecoder d;
    d.LoadDecodeBuffer("1234567");
    EXPECT_EQ(d.CutField(0, 4), "1234");
    EXPECT_EQ(d.CutField(4, 4), "567");   // the window holds the line's end
    EXPECT_EQ(d.CutField(7, 4), "");      // begins exactly at the end
    EXPECT_EQ(d.CutField(8, 4), "!!!!");  // begins past the end
}

// The layout is 4 + 4 for speed and row count, 50 centres of 5, p, b and k of 8 each, then widths
// of 5: 8 + 250 + 24 + 250 = 532. The last centre is -300 + 49 = -251, the last width 40 + 49 =
// 89.
TEST(FieldDecoder, DecodesAFullRecordOfFiftyRows) {
    FieldDecoder d;
    const std::string line = MakeLine(52, 49, -300, 100, -20, 3, 40);
    ASSERT_EQ(line.size(), 532u);
    std::int32_t sum = 0;
    ASSERT_TRUE(DecodeAll(d, line, &sum));
    EXPECT_EQ(d.Record.Speed, 52);
    EXPECT_EQ(d.Record.LastRowIndex, 49);
    EXPECT_EQ(d.Record.RowCentres[0], -300);
    EXPECT_EQ(d.Record.RowCentres[49], -251);
    EXPECT_EQ(d.Record.RowWidths[49], 89);
    EXPECT_EQ(d.Record.PText, "     100");
    EXPECT_EQ(sum, 83);
    EXPECT_EQ(d.Record.CentreTexts[50], "!");
}

// The centres keep all 50 places even for one row, so the first width still begins at 282 and the
// line has 282 + 5 = 287 characters.
TEST(FieldDecoder, DecodesTheShortestCompleteLine) {
    FieldDecoder d;
    const std::string line = MakeLine(7, 0, 12, 1, 2, 3, 9);
    ASSERT_EQ(line.size(), 287u);
    ASSERT_TRUE(DecodeAll(d, line));
    EXPECT_EQ(d.Record.RowCentres[0], 12);
    EXPECT_EQ(d.Record.WidthTexts[0], "    9");
    EXPECT_EQ(d.Record.RowWidths[0], 9);
}

TEST(FieldDecoder, ConvertsALastWidthCutByTheLineEnd) {
    FieldDecoder d;
    std::string line = MakeLine(7, 1, 12, 1, 2, 3, 9);
    line.resize(line.size() - 5);
    line += "  12";
    ASSERT_TRUE(DecodeAll(d, line));
    EXPECT_EQ(d.Record.WidthTexts[1], "  12");
    EXPECT_EQ(d.Record.RowWidths[1], 12);
}

// LastRowIndex is stored even when it is out of range. Speed converts together with the centres,
// so it stays 33 and centre 0 stays 5 instead of becoming 600.
TEST(FieldDecoder, RowCountOutOfRangeEndsTheDecodeWithoutError) {
    for (int rows : {50, -1}) {
        FieldDecoder d;
        ASSERT_TRUE(DecodeAll(d, MakeLine(33, 2, 5, 1, 1, 1, 1)));
        std::string line = MakeLine(44, 2, 600, 1, 1, 1, 1);
        line.replace(4, 4, rows == 50 ? "  50" : "  -1");
        EXPECT_FALSE(DecodeAll(d, line)) << rows;
        EXPECT_EQ(d.Record.LastRowIndex, rows);
        EXPECT_EQ(d.Record.Speed, 33) << "Speed keeps the earlier record's value";
        EXPECT_EQ(d.Record.RowCentres[0], 5);
    }
}

TEST(FieldDecoder, AnEmptyLineFailsAtTheRowCount) {
    FieldDecoder d;
    d.LoadDecodeBuffer("");
    d.DecodeHeader();
    EXPECT_EQ(d.Record.SpeedText, "");
    EXPECT_EQ(d.Record.RowCountText, "!!!!");
    EXPECT_EQ(FailureOf([&] { d.DecodeRowCount(); }), "'!!!!' is not a valid integer value");
}

TEST(FieldDecoder, AShortLineKeepsWhatItHas) {
    FieldDecoder d;
    d.LoadDecodeBuffer("123");
    d.DecodeHeader();
    EXPECT_EQ(d.Record.SpeedText, "123");
    EXPECT_EQ(d.Record.RowCountText, "!!!!");
}

TEST(FieldDecoder, ANulInTheLineEndsTheRowCountField) {
    FieldDecoder d;
    d.LoadDecodeBuffer(std::string("  50 3", 6));
    d.DecodeHeader();
    EXPECT_EQ(d.Record.RowCountText, " 3");
}

// The first record leaves centres 100 to 103 and widths from 7, values that differ from the
// second's, so each check tells which record a number came from.
TEST(FieldDecoder, AFailingStageKeepsWhatItAndEarlierStagesSet) {
    FieldDecoder d;
    ASSERT_TRUE(DecodeAll(d, MakeLine(10, 3, 100, 1, 2, 3, 7)));

    // The third centre does not convert: rows 0 and 1 are converted, the rest keep theirs.
    std::string line = MakeLine(20, 3, 200, 1, 2, 3, 7);
    line.replace(8 + 5 * 2, 5, "  1 2");
    d.LoadDecodeBuffer(line);
    d.DecodeHeader();
    ASSERT_TRUE(d.DecodeRowCount());
    EXPECT_EQ(FailureOf([&] { d.DecodeCentres(); }), "'  1 2' is not a valid integer value");
    EXPECT_EQ(d.Record.Speed, 20);
    EXPECT_EQ(d.Record.RowCentres[1], 201);
    EXPECT_EQ(d.Record.RowCentres[2], 102);
    EXPECT_EQ(d.Record.CentreTexts[3], "  203") << "all texts are cut before any converts";

    // b fails: the sum stage stops; widths keep the earlier record's.
    line = MakeLine(20, 3, 200, 1, 2, 3, 9);
    line.replace(266, 8, "      b!");
    d.LoadDecodeBuffer(line);
    d.DecodeHeader();
    ASSERT_TRUE(d.DecodeRowCount());
    d.DecodeCentres();
    d.DecodePbkTexts();
    EXPECT_EQ(FailureOf([&] { d.SumPbk(); }), "'      b!' is not a valid integer value");
    EXPECT_EQ(d.Record.RowWidths[0], 7);
    EXPECT_EQ(d.Record.WidthTexts[0], "!") << "the load reset every text slot";
}

// The speed converts inside DecodeCentres, so the failure appears there. Each high byte counts as
// one character and becomes two UTF-8 bytes in the message: E9 gives C3 A9.
TEST(FieldDecoder, AFieldWithBytesAbove127IsQuotedAsTheMemosShowIt) {
    FieldDecoder d;
    std::string line = MakeLine(5, 0, 0, 1, 1, 1, 1);
    line.replace(0, 4, "\xe9\xb5 7");  // shown as "é" and "µ" in the memos
    d.LoadDecodeBuffer(line);
    d.DecodeHeader();
    ASSERT_TRUE(d.DecodeRowCount());
    EXPECT_EQ(FailureOf([&] { d.DecodeCentres(); }),
              "'\xc3\xa9\xc2\xb5 7' is not a valid integer value");
}

// The buffer takes 599 characters and a NUL. Fifty widths end at 532, so the cut loses none of
// them, and RawLine keeps the whole line.
TEST(FieldDecoder, CutsOverlongLinesToTheBuffer) {
    FieldDecoder d;
    std::string line = MakeLine(1, 49, 0, 1, 1, 1, 1) + std::string(5000, '9');
    ASSERT_TRUE(DecodeAll(d, line));
    EXPECT_EQ(d.Record.RawLine.size(), line.size());
    EXPECT_EQ(d.Buffer[599], '\0');
    EXPECT_EQ(d.Record.RowWidths[49], 50);
}

TEST(ReadoutTexts, ShowTheRecordAsTheReadoutsDo) {
    FieldDecoder d;
    ASSERT_TRUE(DecodeAll(d, MakeLine(10, 2, -1, 4, 5, 6, 0)));
    EXPECT_EQ(CentresReadout(d.Record), "-1 0 1 ");
    EXPECT_EQ(PbkReadout(d.Record), "p=       4\r\nb=       5\r\nk=       6");
    EXPECT_EQ(WidthsReadoutHead(), "282\r\n");
    EXPECT_EQ(WidthsReadoutRows(d.Record), "(0)0  (1)1  (2)2  ");
}

}  // namespace
}  // namespace smartcar
