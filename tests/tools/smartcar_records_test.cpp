#include <gtest/gtest.h>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::RunCommand;
using test::TempDir;

const std::string kTool = SMARTCAR_RECORDS_PATH;

// N = 1, centres 10 and -20, p/b/k 1, 2, 3, widths 4 and 5.
std::string GoodLine() {
    std::string line = "  52   1   10  -20" + std::string(240, ' ') + "       1       2       3";
    return line + "    4    5";
}

TEST(SmartcarRecords, DecodesFilesAsTheReadoutsShowThem) {
    TempDir dir;
    const std::string good = dir.Write("good.txt", GoodLine() + "\r\n");
    const std::string bad = dir.Write("bad.txt", "  52  1x\n");
    const auto result = RunCommand(kTool + " decode --json " + good + " " + bad);
    EXPECT_EQ(result.exitCode, 1) << "one file failed";
    EXPECT_NE(result.output.find("\"centres\":\"10 -20 \""), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"sum\":6"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"widths\":\"(0)4  (1)5  \""), std::string::npos);
    EXPECT_NE(result.output.find("\"error\":{\"stage\":\"DecodeRowCount\",\"message\":\"'  1x' "
                                 "is not a valid integer value\"}"),
              std::string::npos)
        << result.output;

    const auto text = RunCommand(kTool + " decode " + good);
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.output.find("  p/b/k: p=       1 | b=       2 | k=       3"), std::string::npos)
        << text.output;
}

TEST(SmartcarRecords, JsonIsValidUtf8ForAnyFileName) {
    TempDir dir;
    const std::string utf8 = dir.Write("\xe8\xbd\xa8\xe8\xbf\xb9-\xc3\xa9.txt", GoodLine());
    const std::string latin1 = dir.Write("run-\xe9\xff.txt", GoodLine());
    const auto result = RunCommand(kTool + " decode --json '" + utf8 + "' '" + latin1 + "'");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("{\"file\":\"" + utf8 + "\""), std::string::npos)
        << "a UTF-8 name comes back as written: " << result.output;
    EXPECT_NE(result.output.find("run-\\u00e9\\u00ff.txt\""), std::string::npos)
        << "bytes that are not UTF-8 are escaped: " << result.output;
}

TEST(SmartcarRecords, TextOutputEscapesControlCharactersOfARecord) {
    TempDir dir;
    std::string line = GoodLine();
    line.replace(0, 4, "\x1b[2J");  // clear screen, as a damaged record might hold
    line[300] = '\x9b';             // the one-byte CSI
    const std::string file = dir.Write("esc.txt", line);
    const auto result = RunCommand(kTool + " decode " + file);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no raw escape";
    EXPECT_EQ(result.output.find("\xc2\x9b"), std::string::npos) << "no C1 control either";
    EXPECT_NE(result.output.find("  speed: '\\x1b[2J'"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("error: '\\x1b[2J' is not a valid integer value"),
              std::string::npos)
        << result.output;
}

TEST(SmartcarRecords, SurveySaysWhetherTheRunIsWholeByItsExitStatus) {
    TempDir dir;
    dir.Write("records-only/data/0001.txt", GoodLine());
    dir.Write("gappy/data/0001.txt", GoodLine());
    dir.Write("gappy/data/0003.txt", GoodLine());
    const std::string root = dir.Path().string();
    const auto recordsOnly = RunCommand(kTool + " survey " + root + "/records-only --json");
    EXPECT_EQ(recordsOnly.exitCode, 1) << "no pictures: not whole";
    EXPECT_NE(recordsOnly.output.find("\"withoutPicture\":[[1,1]]"), std::string::npos)
        << recordsOnly.output;
    const auto gappy = RunCommand(kTool + " survey " + root + "/gappy");
    EXPECT_EQ(gappy.exitCode, 1);
    EXPECT_NE(gappy.output.find("missing records: 0002\n"), std::string::npos) << gappy.output;
    EXPECT_EQ(RunCommand(kTool + " survey " + root + "/none 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunCommand(kTool + " survey 2>/dev/null").exitCode, 2);
}

TEST(SmartcarRecords, ExportsToStandardOutputOrAFileItDoesNotReplaceUnasked) {
    TempDir dir;
    dir.Write("run/data/0001.txt", GoodLine());
    const std::string run = (dir.Path() / "run").string();
    const auto out = RunCommand(kTool + " export " + run + " --jsonl");
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.output.rfind("{\"field\":1,\"file\":\"d:\\\\data\\\\0001.txt\",\"speed\":52,", 0),
              0u)
        << out.output;
    const std::string file = (dir.Path() / "run.csv").string();
    EXPECT_EQ(RunCommand(kTool + " export " + run + " --csv --output " + file).exitCode, 0);
    EXPECT_EQ(
        RunCommand(kTool + " export " + run + " --csv --output " + file + " 2>/dev/null").exitCode,
        2)
        << "an existing file is not replaced without --force";
    EXPECT_EQ(
        RunCommand(kTool + " export " + run + " --csv --output " + file + " --force").exitCode, 0);
    EXPECT_EQ(RunCommand(kTool + " export " + run + " 2>/dev/null").exitCode, 2) << "no format";
}

TEST(SmartcarRecords, ChecksARunInTheDataFolder) {
    TempDir dir;
    dir.Write("d/data/0001.txt", GoodLine());
    dir.Write("d/data/0002.txt", "  52  99");  // rows out of range: shown, not a failure
    dir.Write("d/data/0004.txt", GoodLine().substr(0, 20));  // cut before p
    const std::string env = "SMARTCAR_DRIVE_ROOT=" + dir.Path().string() + " ";
    const auto result = RunCommand(env + kTool + " check 0 4");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output,
              "d:\\data\\0003.txt: File not found\n"
              "d:\\data\\0004.txt: '!!!!!!!!' is not a valid integer value\n"
              "4 fields checked: 2 decoded (1 with the row count out of range), 2 failed\n");

    EXPECT_EQ(RunCommand(env + kTool + " check 0 2").exitCode, 0);
    EXPECT_EQ(RunCommand(kTool + " check 0 x 2>/dev/null").exitCode, 2);
}

}  // namespace
}  // namespace smartcar
