/*
 * Surveys small run folders built on the spot and compares what comes back with what was written
 * into them. The survey tests write record and picture files to a temporary folder and call
 * SurveyRun, which returns a RunSurvey and, when given a RunModel, fills it in the same pass. The
 * survey is then turned into text, JSON or a one-line summary, or compared with the model field by
 * field. The KnownRun tests share one set of files, so their expected counts and messages hang on
 * its constructor and must change with it. The last test stands apart: it only parses value names
 * and needs no folder.
 */
#include "runs/run_survey.h"
#include "runs/record_values.h"

#include <gtest/gtest.h>

#include "records/error.h"
#include "runs/record_outcome.h"
#include "runs/run_model.h"
#include "runs/run_value.h"
#include "runs/survey_report.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"
#include "support/tiny_bmp.h"

namespace smartcar {
namespace {

using test::MakeLine;
using test::TempDir;
using test::TinyBmp;

// Fields 1 .. 12 with known faults: record 4 missing, pictures 6 and 7 missing, a picture
// 13 with no record, record 9 failing, record 10 with 50 rows, picture 11 cut short, and
// names the logger never writes.
class KnownRun : public ::testing::Test {
  protected:
    KnownRun() {
        for (int f = 1; f <= 12; ++f) {
            char name[32];
            if (f != 4) {
                std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
                // The first number is the speed, so fields 1 to 12 carry 41 to 52. The second is
                // the last row's index, and 2 gives rows 0, 1 and 2.
                std::string line = MakeLine(40 + f, 2, 0, 1, 2, 3, 4);
                // The letter O in place of a zero makes the first four characters fail to convert,
                // so this record is counted as present but its speed is left out.
                if (f == 9)
                    line.replace(0, 4, " 4O ");
                // Characters 4 to 7 hold the row count. 50 converts but is out of range, so record
                // 10 is not among the failures and its speed still counts.
                if (f == 10)
                    line.replace(4, 4, "  50");
                dir.Write(name, line + "\r\n");
            }
            if (f != 6 && f != 7) {
                std::snprintf(name, sizeof name, "d/image/%.4d.bmp", f);
                // The cut picture still exists under a proper name, so it counts among the
                // pictures and fails only when it is read.
                dir.Write(name, f == 11 ? TinyBmp().substr(0, 60) : TinyBmp());
            }
        }
        dir.Write("d/image/0013.bmp", TinyBmp());
        // The strays are written in a different order from the one expected in the reports, where
        // 00002.txt comes before "0001 copy.txt" and data comes before image.
        dir.Write("d/data/0001 copy.txt", "x");
        dir.Write("d/data/00002.txt", "x");
        dir.Write("d/image/notes.md", "x");
        folder = (dir.Path() / "d").string();
    }
    TempDir dir;
    std::string folder;
};

TEST_F(KnownRun, TheTextReportSaysWhatIsMissingAndWhatFails) {
    const RunSurvey survey = SurveyRun(folder);
    EXPECT_FALSE(survey.WholeAndClean());
    // Gaps are taken within each kind's own span: records end at 12, so 13 is no missing record,
    // only a picture without one. The mean leaves out fields 4 and 9: 41 to 52 add up to 558, less
    // 44 and 49 is 465, and 465 / 10 = 46.50.
    EXPECT_EQ(SurveyText(survey, ReportLanguage::English),
              "run folder: " + folder +
                  "\n"
                  "records: 11 (0001-0012)\n"
                  "pictures: 11 (0001-0013)\n"
                  "missing records: 0004\n"
                  "missing pictures: 0006-0007\n"
                  "records without a picture: 0006-0007\n"
                  "pictures without a record: 0004, 0013\n"
                  "records that fail: 1\n"
                  "  0009 DecodeCentres: ' 4O ' is not a valid integer value\n"
                  "pictures that fail: 1\n"
                  "  0011: Bitmap image is not valid\n"
                  "records with the row count out of range: 1 (0010)\n"
                  "speed: min 41, mean 46.50, max 52 (over 10 records)\n"
                  "stray files: data/00002.txt, data/0001 copy.txt, image/notes.md\n"
                  "the run is not whole or not clean\n");
    // The summary gives 2 missing records where the text report lists only 0004: the number
    // matches the pictures without a record, 4 and 13.
    EXPECT_EQ(SurveySummary(survey),
              "记录 11 (0001–0012) · 图像 11 · 缺记录 2 · 缺图像 2 · 解码失败 1 · 行数超出范围 1 · "
              "图像有误 1 · 多余文件 3");
}

TEST_F(KnownRun, TheJsonReportHoldsTheSame) {
    const RunSurvey survey = SurveyRun(folder);
    // Ranges are pairs with both ends included, so a single field appears as [4,4]. The mean is
    // written as 46.5, without the text report's second decimal.
    EXPECT_EQ(SurveyJson(survey),
              "{\"folder\":\"" + folder +
                  "\",\"hasData\":true,\"hasImage\":true,"
                  "\"records\":{\"count\":11,\"first\":1,\"last\":12},"
                  "\"pictures\":{\"count\":11,\"first\":1,\"last\":13},"
                  "\"recordGaps\":[[4,4]],\"pictureGaps\":[[6,7]],"
                  "\"withoutPicture\":[[6,7]],\"withoutRecord\":[[4,4],[13,13]],"
                  "\"failedRecords\":[{\"field\":9,\"stage\":\"DecodeCentres\","
                  "\"message\":\"' 4O ' is not a valid integer value\"}],"
                  "\"failedPictures\":[{\"field\":11,\"message\":\"Bitmap image is not valid\"}],"
                  "\"strayFiles\":[\"data/00002.txt\",\"data/0001 copy.txt\",\"image/notes.md\"],"
                  "\"rowsOutOfRange\":1,\"rowsOutOfRangeFields\":[10],"
                  "\"speed\":{\"records\":10,\"min\":41,\"mean\":46.5,\"max\":52},"
                  "\"cancelled\":false,\"wholeAndClean\":false}");
}

// The model filled in the survey's pass says what the survey says, field by field, and
// holds the values a record's own decoding gives.
TEST_F(KnownRun, TheModelAgreesWithTheSurveyAndEachRecordsDecoding) {
    RunModel model;
    const RunSurvey survey = SurveyRun(folder, nullptr, &model);
    // The model holds a field that has either file: 4 and 13 come from their pictures, 6 and 7
    // from their records, which makes 13 fields without a hole.
    ASSERT_EQ(model.Size(), 13u);
    std::vector<std::int32_t> records, pictures, failing, outOfRange, refused;
    std::size_t speeds = 0;
    for (std::size_t i = 0; i < model.Size(); ++i) {
        const std::int32_t f = model.FieldAt(i);
        EXPECT_EQ(f, static_cast<std::int32_t>(i + 1));
        const RecordState r = model.Record(i);
        const PictureState p = model.Picture(i);
        // Pending marks a file listed but not yet read, so none may be left after a survey of the
        // whole run.
        EXPECT_NE(r, RecordState::Pending) << f;
        EXPECT_NE(p, PictureState::Pending) << f;
        // A record that fails or has too many rows is still present, so only Missing keeps a field
        // out of this list.
        if (r != RecordState::Missing)
            records.push_back(f);
        if (r == RecordState::Failing)
            failing.push_back(f);
        if (r == RecordState::RowsOutOfRange)
            outOfRange.push_back(f);
        if (p != PictureState::Missing)
            pictures.push_back(f);
        if (p == PictureState::Refused)
            refused.push_back(f);
        // This counts the fields that have a speed and does not add the speeds up. Fields 4, 9 and
        // 13 have none, which leaves 10.
        speeds += model.Speed(i) ? 1 : 0;
        // Without a record file there is nothing to decode and compare with.
        if (r == RecordState::Missing)
            continue;
        FieldDecoder decoder;
        char name[32];
        std::snprintf(name, sizeof name, "/data/%.4d.txt", f);
        const RecordOutcome outcome = DecodeRecordFile(decoder, folder + name);
        // The values as the export writes them: each where its text converts.
        const RecordValues values = ConvertedValues(outcome, decoder);
        EXPECT_EQ(model.Speed(i), values.speed) << f;
        EXPECT_EQ(model.RowCountValue(i), values.rowCount) << f;
        EXPECT_EQ(model.P(i), values.p) << f;
        EXPECT_EQ(model.B(i), values.b) << f;
        EXPECT_EQ(model.K(i), values.k) << f;
        EXPECT_EQ(model.Sum(i), values.sum) << f;
        EXPECT_EQ(model.Rows(i), values.rows) << f;
        EXPECT_EQ(model.FailedStage(i), outcome.failedStage) << f;
        for (int row = 0; row < values.rows; ++row) {
            EXPECT_EQ(model.Centre(i, row), values.centres[static_cast<std::size_t>(row)]) << f;
            EXPECT_EQ(model.Width(i, row), values.widths[static_cast<std::size_t>(row)]) << f;
        }
        // Rows are numbered from 0, so values.rows is the first index past the end, and asking for
        // it must give no value.
        EXPECT_EQ(model.Centre(i, values.rows), std::nullopt);
        // The decoder's own arrays are compared only for a record decoded as far as its sum.
        // LastRowIndex is itself a valid row, hence the <= in the loop below.
        if (outcome.sum) {
            EXPECT_EQ(model.P(i), 1);
            EXPECT_EQ(model.B(i), 2);
            EXPECT_EQ(model.K(i), 3);
            EXPECT_EQ(model.RowCountValue(i), decoder.Record.LastRowIndex) << f;
            for (int row = 0; row <= decoder.Record.LastRowIndex; ++row) {
                EXPECT_EQ(model.Centre(i, row), decoder.Record.RowCentres[row]) << f;
                EXPECT_EQ(model.Width(i, row), decoder.Record.RowWidths[row]) << f;
            }
        }
    }
    EXPECT_EQ(records, survey.records);
    EXPECT_EQ(pictures, survey.pictures);
    EXPECT_EQ(failing, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(outOfRange, survey.rowsOutOfRangeFields);
    EXPECT_EQ(refused, (std::vector<std::int32_t>{11}));
    EXPECT_EQ(speeds, survey.speeds);
    EXPECT_EQ(model.RecordMessage(9), "' 4O ' is not a valid integer value");
    EXPECT_EQ(model.PictureMessage(11), "Bitmap image is not valid");
    EXPECT_EQ(model.IndexOf(14), std::nullopt);
    // An average over the whole model, so any fixed cost is shared by just 13 fields here.
    EXPECT_LE(model.Bytes() / model.Size(), 256u);
}

// Sparse numbering costs the files, not the span; values beyond two bytes come back whole.
TEST(RunModel, HoldsSparseRunsAndWideValues) {
    TempDir dir;
    // MakeLine counts up from the given centre and width row by row, so row 1 has centre 40001 and
    // width 99001. 40000 is too large for a signed two-byte number and 99000 for an unsigned one.
    dir.Write("d/data/-0001.txt", MakeLine(50, 1, 40000, 1, 1, 1, 99000) + "\r\n");
    dir.Write("d/data/99999999.txt", MakeLine(-5, 0, -9999, 1, 1, 1, 7) + "\r\n");
    RunModel model;
    SurveyRun((dir.Path() / "d").string(), nullptr, &model);
    // Two fields are held, although their numbers lie about a hundred million apart.
    ASSERT_EQ(model.Size(), 2u);
    EXPECT_EQ(model.FieldAt(1), 99999999);
    EXPECT_EQ(model.Centre(0, 0), 40000);
    EXPECT_EQ(model.Centre(0, 1), 40001);
    EXPECT_EQ(model.Width(0, 1), 99001);
    EXPECT_EQ(model.Centre(1, 0), -9999);
    EXPECT_EQ(model.Speed(1), -5);
    EXPECT_EQ(model.Picture(0), PictureState::Missing);
    // No field 5 exists, so the answer is the index of the first field above it, 99999999 at index
    // 1.
    EXPECT_EQ(model.LowerBound(5), 1u);
}

TEST(RunSurvey, AWholeRunIsCleanAndBadFoldersAreSaidPlainly) {
    TempDir dir;
    // %.4d pads to at least four digits and puts the sign in front, giving -0001, 0000, 9999 and
    // 10000. Sorted as text, 10000 would come before 9999, so the expected list also checks that
    // the order is numeric.
    for (int f : {-1, 0, 9999, 10000}) {
        char name[32];
        std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
        dir.Write(name, MakeLine(50, 0, 0, 1, 1, 1, 1));
    }
    dir.Write("d/image/-0001.bmp", TinyBmp());
    const RunSurvey gappy = SurveyRun((dir.Path() / "d").string());
    EXPECT_EQ(gappy.records, (std::vector<std::int32_t>{-1, 0, 9999, 10000}));
    // -1 and 0 are neighbours, as are 9999 and 10000, so the one gap runs from 1 to 9998.
    EXPECT_EQ(gappy.recordGaps, (std::vector<NumberRange>{{1, 9998}}));

    TempDir whole;
    for (int f = 1; f <= 3; ++f) {
        whole.Write("d/data/000" + std::to_string(f) + ".txt", MakeLine(50, 0, 0, 1, 1, 1, 1));
        whole.Write("d/image/000" + std::to_string(f) + ".bmp", TinyBmp());
    }
    EXPECT_TRUE(SurveyRun((whole.Path() / "d").string()).WholeAndClean());

    const std::string file = whole.Write("file", "x");
    EXPECT_THROW(SurveyRun(file), Error);
    EXPECT_THROW(SurveyRun((whole.Path() / "none").string()), Error);
    // This folder exists but holds neither data nor image directly, since both lie under d. That
    // is reported in the survey, whereas a plain file or a missing path throws.
    const RunSurvey empty = SurveyRun(whole.Path().string());
    EXPECT_FALSE(empty.hasData || empty.hasImage);
    EXPECT_EQ(SurveySummary(empty), "没有 data 和 image 文件夹");
}

// What a text report lists, it names: the fields out of range; alike failures of
// neighbouring fields once; a screenful of stray names, each on the report's own line.
TEST(RunSurvey, TheTextReportNamesWhatItCountsWithoutFloodingOrBeingFooled) {
    TempDir dir;
    for (int f = 1; f <= 30; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
        std::string line = MakeLine(50, 0, 0, 1, 1, 1, 1);
        if (f <= 25)
            line.replace(4, 4, "  x ");  // the same failure in 0001-0025
        // Record 26 is good and separates this failure from the first 25, so it must get its own
        // line in the report.
        if (f == 27)
            line.replace(4, 4, "  x ");  // and again, apart
        if (f == 29 || f == 30)
            line.replace(4, 4, "  60");
        dir.Write(name, line);
    }
    for (int i = 0; i < 25; ++i)
        dir.Write("d/image/stray" + std::to_string(100 + i), "x");
    // Printed raw, the line break in this name would put a false verdict on a line of its own.
    dir.Write("d/data/x\nthe run is whole and clean", "x");
    const RunSurvey survey = SurveyRun((dir.Path() / "d").string());
    // Records 1 to 25 and 27 fail. 29 and 30 have a row count that converts, so they are counted
    // as out of range instead.
    ASSERT_EQ(survey.failedRecords.size(), 26u);
    const std::string english = SurveyText(survey, ReportLanguage::English);
    const std::string chinese = SurveyText(survey, ReportLanguage::Chinese);
    const std::string message = "'  x ' is not a valid integer value\n";
    EXPECT_NE(english.find("records that fail: 26\n"
                           "  0001-0025 (25) DecodeRowCount: " +
                           message + "  0027 DecodeRowCount: " + message),
              std::string::npos)
        << english;
    EXPECT_NE(chinese.find("  0001–0025 (25) 有效行数: " + message), std::string::npos) << chinese;
    EXPECT_NE(english.find("records with the row count out of range: 2 (0029-0030)\n"),
              std::string::npos);
    EXPECT_NE(english.find("stray files: data/x\\x0athe run is whole and clean, image/stray100, "),
              std::string::npos)
        << english;
    // There are 26 strays, one in data and 25 in image. The list stops after 20 names, the data
    // one and stray100 to stray118, which leaves 6.
    EXPECT_NE(english.find("image/stray118 and 6 more\n"), std::string::npos) << english;
    EXPECT_NE(chinese.find("image/stray118 等，另有 6 个\n"), std::string::npos) << chinese;
    EXPECT_EQ(english.find("\nthe run is whole and clean"), std::string::npos);
    // The JSON keeps every field and every name.
    const std::string json = SurveyJson(survey);
    EXPECT_NE(json.find("{\"field\":25,\"stage\":\"DecodeRowCount\""), std::string::npos);
    // stray124 is the last of the names the text report only counts.
    EXPECT_NE(json.find("\"image/stray124\""), std::string::npos);
}

TEST(RunSurvey, ACancelledSurveySaysSo) {
    TempDir dir;
    for (int f = 1; f <= 200; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
        dir.Write(name, MakeLine(50, 0, 0, 1, 1, 1, 1));
    }
    SurveyControl control;
    // Set before the survey starts, so the result does not depend on how fast the files are read.
    control.cancel = true;
    const RunSurvey survey = SurveyRun((dir.Path() / "d").string(), &control);
    EXPECT_TRUE(survey.cancelled);
    EXPECT_FALSE(survey.WholeAndClean());
    // The files are still listed and counted when the survey is cancelled from the outset.
    EXPECT_EQ(control.total.load(), 200u);
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// A part of a run is read alone, with the fields its values reach back to: the records and
// pictures outside it are listed, not read, and what is read there is what a whole survey
// reads.
TEST_F(KnownRun, APartIsReadAloneWithWhatItReachesBackTo) {
    RunModel whole, part;
    SurveyRun(folder, nullptr, &whole);
    // The part is fields 10 to 12 and the 2 is how many fields before it are needed, so reading
    // starts at 10 - 2 = 8.
    const RunSurvey survey = SurveyRun(folder, nullptr, &part, SurveyPart{{10, 12}, 2});
    // Fields 8 .. 12 read (two held before 10): record 9 fails, 10 is out of range, picture
    // 11 is cut; nothing of fields 1 .. 7.
    EXPECT_EQ(survey.records.size(), 11u) << "the listing is whole";
    ASSERT_EQ(survey.failedRecords.size(), 1u);
    EXPECT_EQ(survey.failedRecords[0].field, 9);
    EXPECT_EQ(survey.rowsOutOfRangeFields, std::vector<std::int32_t>{10});
    ASSERT_EQ(survey.failedPictures.size(), 1u);
    EXPECT_EQ(survey.failedPictures[0].field, 11);
    for (std::int32_t f = 1; f <= 13; ++f) {
        SCOPED_TRACE(f);
        // The index found in one model is used in both below, which works because both list the
        // same files and so hold the same fields in the same places.
        const auto i = part.IndexOf(f);
        ASSERT_EQ(i.has_value(), whole.IndexOf(f).has_value());
        if (!i)
            continue;
        // Field 4 has no record to leave unread, so it is Missing in both models and belongs in
        // the other branch.
        if (f < 8 && whole.Record(*i) != RecordState::Missing) {
            EXPECT_EQ(part.Record(*i), RecordState::Pending);
        } else {
            EXPECT_EQ(part.Record(*i), whole.Record(*i));
            EXPECT_EQ(part.Speed(*i), whole.Speed(*i));
        }
    }
}

TEST(RunValueReach, IsHowFarBackAValueReads) {
    // A difference d reaches one field further back than its operand, and an average over n fields
    // reaches n - 1 further: d(avg5(p)) is 4 + 1 = 5. Two operands give the larger reach, not the
    // total, so d(d(sum))-avg3(b) needs 2.
    const std::pair<const char*, std::size_t> cases[] = {{"speed", 0},   {"d(speed)", 1},
                                                         {"avg5(p)", 4}, {"d(avg5(p))", 5},
                                                         {"avg1(k)", 0}, {"d(d(sum))-avg3(b)", 2}};
    for (const auto& [name, reach] : cases) {
        SCOPED_TRACE(name);
        const auto value = ParseRunValue(name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->Reach(), reach);
    }
}

}  // namespace
}  // namespace smartcar
