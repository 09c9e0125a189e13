/*
 * Exports a small run folder, written to a temporary directory, as CSV and as JSON Lines, and
 * compares the text with what each record should give. The fixture's four records cover a whole
 * record, two failures in different stages and a row count out of range. Further tests narrow the
 * range, add bookmark notes, read the CSV back with Python and check that a failed or cancelled
 * export leaves no file.
 */
#include "runs/run_export.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include "records/error.h"
#include "support/record_lines.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::MakeLine;
using test::TempDir;

// Field 1 whole (N = 1), field 2 failing in its centres, field 3 with 50 rows (shown, not
// decoded further), field 5 with a byte above 127 in a failing width; field 4 missing.
class SmallRun : public ::testing::Test {
  protected:
    // Each replacement is as long as the text it covers, because the values are found by their
    // position in the line: a longer or shorter one would shift all that follow.
    SmallRun() {
        dir.Write("d/data/0001.txt", MakeLine(52, 1, 10, 1, 2, 3, 4) + "\r\n");
        std::string failing = MakeLine(53, 1, 10, 1, 2, 3, 4);
        // These five characters are the second centre; the first, just before them, still converts
        // to 10.
        failing.replace(13, 5, "  1,5");
        dir.Write("d/data/0002.txt", failing);
        std::string many = MakeLine(54, 1, 10, 1, 2, 3, 4);
        many.replace(4, 4, "  50");
        dir.Write("d/data/0003.txt", many);
        std::string latin = MakeLine(55, 0, 10, 1, 2, 3, 4);
        // With N = 0 there is one row, and this is its width. The quote tests the escaping in both
        // formats, and the byte E9 must come out as the two UTF-8 bytes C3 A9.
        latin.replace(282, 5, "  \"\xe9 ");
        dir.Write("d/data/0005.txt", latin);
        folder = (dir.Path() / "d").string();
    }
    std::string Export(ExportFormat format) {
        std::ostringstream out;
        ExportRun(folder, format, out);
        return out.str();
    }
    TempDir dir;
    std::string folder;
};

// A run of n empty CSV cells, each written as the comma before it.
std::string Empty(int n) {
    return std::string(static_cast<std::size_t>(n), ',');
}

// Rows are split at the line feed only, so the carriage return stays at the end of each expected
// row and is checked with it. The file column starts from the run folder's own name, d, not from
// its path on disk.
TEST_F(SmallRun, CsvHasARowPerRecordWithItsValuesOrItsError) {
    const std::string csv = Export(ExportFormat::Csv);
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("field,file,speed,row_count,p,b,k,sum,centre_0,centre_1,", 0), 0u);
    EXPECT_NE(header.find(",centre_49,width_0,"), std::string::npos);
    EXPECT_TRUE(header.ends_with(",width_49,failed_stage,error,status\r")) << header;
    // Every value whose text converts, whatever failed: record 2's speed, p, b, k and
    // widths, though its centre 1 stopped the playback; record 3's values but its rows.
    const std::string expected[] = {
        "1,d:\\data\\0001.txt,52,1,1,2,3,6,10,11" + Empty(48) + ",4,5" + Empty(48) + ",,,ok\r",
        "2,d:\\data\\0002.txt,53,1,1,2,3,6,10," + Empty(48) + ",4,5" + Empty(48) +
            ",DecodeCentres,\"'  1,5' is not a valid integer value\",failed\r",  // quoted
        "3,d:\\data\\0003.txt,54,50,1,2,3,6" + Empty(100) + ",,,rows_out_of_range\r",
        "5,d:\\data\\0005.txt,55,0,1,2,3,6,10" + Empty(49) + Empty(50) +
            ",DecodeWidths,\"'  \"\"\xc3\xa9 ' is not a valid integer value\",failed\r",
    };
    // The centres and widths take 50 cells each, whatever the row count: record 1 fills two of
    // each and leaves 48 empty, and record 3, whose rows are not decoded, leaves all 100 empty.
    for (const std::string& want : expected) {
        ASSERT_TRUE(std::getline(lines, row));
        EXPECT_EQ(row, want);
    }
    EXPECT_FALSE(std::getline(lines, row)) << "one row per record file, none for field 4";
}

// Both ends of the range count: 2 to 4 gives fields 2 and 3, as 4 has no file, and 5 to 99 still
// includes 5. A range without records gives the header alone.
TEST_F(SmallRun, ARangeExportsOnlyTheRecordsNumberedWithinIt) {
    for (const auto& [range, fields] :
         {std::pair{NumberRange{2, 4}, std::vector<std::string>{"2", "3"}},
          std::pair{NumberRange{5, 99}, std::vector<std::string>{"5"}},
          std::pair{NumberRange{6, 9}, std::vector<std::string>{}}}) {
        std::ostringstream out;
        ExportRun(folder, ExportFormat::Csv, out, nullptr, range);
        std::istringstream lines(out.str());
        std::string row;
        std::getline(lines, row);  // the header
        std::vector<std::string> got;
        // The field number is the text before the first comma.
        while (std::getline(lines, row))
            got.push_back(row.substr(0, row.find(',')));
        EXPECT_EQ(got, fields) << range.first << ".." << range.last;
    }
}

TEST_F(SmallRun, BookmarksAreALastColumnWithTheirNotes) {
    // Field 3's note holds a comma and quotes, so both formats must escape it; field 9 has a note
    // but no record in the run.
    const BookmarkNotes notes{{3, "wide, \"late\" turn"}, {5, ""}, {9, "no record"}};
    std::ostringstream csv, lines;
    ExportRun(folder, ExportFormat::Csv, csv, nullptr, {}, &notes);
    ExportRun(folder, ExportFormat::JsonLines, lines, nullptr, {}, &notes);
    std::istringstream rows(csv.str());
    std::string row;
    std::getline(rows, row);
    EXPECT_TRUE(row.ends_with(",status,bookmark\r")) << row;
    // Reads from the top again: the header, then field 1, whose bookmark cell is there but empty.
    std::istringstream again(csv.str());
    std::getline(again, row);
    std::getline(again, row);
    EXPECT_TRUE(row.ends_with(",ok,\r")) << "field 1 has none: " << row;
    // Two reads, to pass over field 2 and reach field 3.
    std::getline(again, row);
    std::getline(again, row);
    EXPECT_TRUE(row.ends_with(",rows_out_of_range,\"wide, \"\"late\"\" turn\"\r")) << row;
    std::istringstream json(lines.str());
    std::getline(json, row);
    // JSON leaves the key out for a record without a bookmark, where the CSV row keeps an empty
    // cell.
    EXPECT_EQ(row.find("bookmark"), std::string::npos) << row;
    std::getline(json, row);
    std::getline(json, row);
    EXPECT_TRUE(row.ends_with(
        ",\"status\":\"rows_out_of_range\",\"bookmark\":\"wide, \\\"late\\\" turn\"}"))
        << row;
    // Without bookmarks, the columns stay as they were.
    EXPECT_TRUE(Export(ExportFormat::Csv).find("bookmark") == std::string::npos);
}

// Arrays hold only the record's own rows, with null where a text does not convert. The
// failed_stage and error keys appear only on failed records; record 3, out of range but not
// failed, has empty arrays and neither key.
TEST_F(SmallRun, JsonLinesHoldTheSame) {
    std::istringstream lines(Export(ExportFormat::JsonLines));
    std::string row;
    const std::string expected[] = {
        "{\"field\":1,\"file\":\"d:\\\\data\\\\0001.txt\",\"speed\":52,\"row_count\":1,\"p\":1,"
        "\"b\":2,\"k\":3,\"sum\":6,\"centres\":[10,11],\"widths\":[4,5],\"status\":\"ok\"}",
        "{\"field\":2,\"file\":\"d:\\\\data\\\\0002.txt\",\"speed\":53,\"row_count\":1,"
        "\"p\":1,\"b\":2,\"k\":3,\"sum\":6,\"centres\":[10,null],\"widths\":[4,5],"
        "\"failed_stage\":\"DecodeCentres\",\"error\":\"'  1,5' is not a valid integer value\","
        "\"status\":\"failed\"}",
        "{\"field\":3,\"file\":\"d:\\\\data\\\\0003.txt\",\"speed\":54,\"row_count\":50,"
        "\"p\":1,\"b\":2,\"k\":3,\"sum\":6,\"centres\":[],\"widths\":[],"
        "\"status\":\"rows_out_of_range\"}",
        "{\"field\":5,\"file\":\"d:\\\\data\\\\0005.txt\",\"speed\":55,\"row_count\":0,\"p\":1,"
        "\"b\":2,\"k\":3,\"sum\":6,\"centres\":[10],\"widths\":[null],\"failed_stage\":"
        "\"DecodeWidths\",\"error\":\"'  \\\"\xc3\xa9 ' is not a valid integer value\","
        "\"status\":\"failed\"}",
    };
    for (const std::string& want : expected) {
        ASSERT_TRUE(std::getline(lines, row));
        EXPECT_EQ(row, want);
    }
}

// A standard reader, not ours: Python's csv module reads the file back to the same values.
TEST_F(SmallRun, PythonsCsvModuleReadsItBack) {
    const std::string path = (dir.Path() / "run.csv").string();
    ExportRunToFile(folder, ExportFormat::Csv, path, false);
    // Needs python3 on the path. The newline='' leaves line ends to the csv module. rows[3] is
    // field 5, the fourth record, whose error text holds both a quote and a character beyond
    // ASCII.
    const auto result = test::RunCommand(
        "python3 -c \"import csv,sys; rows=list(csv.DictReader(open(sys.argv[1], encoding='utf-8', "
        "newline=''))); print(len(rows), rows[0]['sum'], rows[0]['width_1'], rows[3]['error'])\" "
        "'" +
        path + "'");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "4 6 5 '  \"\xc3\xa9 ' is not a valid integer value\n");
}

TEST_F(SmallRun, AFailedOrCancelledExportLeavesNothingUnderTheName) {
    // The folder none does not exist, so the output cannot be created there.
    const std::string nowhere = (dir.Path() / "none/run.csv").string();
    EXPECT_THROW(ExportRunToFile(folder, ExportFormat::Csv, nowhere, false), Error);
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    const std::string path = (dir.Path() / "run.csv").string();
    SurveyControl control;
    // Set before the export starts. Unlike a failure, a cancelled export returns without throwing.
    control.cancel = true;
    ExportRunToFile(folder, ExportFormat::Csv, path, false, &control);
    EXPECT_FALSE(std::filesystem::exists(path));
    // No partly written file, marked by .part- in its name, may stay beside the target either.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos);

    // Here the target can be written but the run folder is missing: the export throws and still
    // leaves no file.
    EXPECT_THROW(ExportRunToFile((dir.Path() / "gone").string(), ExportFormat::Csv, path, false),
                 Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace smartcar
