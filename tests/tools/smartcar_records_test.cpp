/*
 * Runs the records and sample programs as child processes and judges them by exit status, printed
 * text and the files they leave behind. Each test builds its own temporary folder of fixed-width
 * records, mostly from one known good line, so expected sums, statistics and bytes can be worked
 * out by hand. Commands go through a shell, which supplies redirections, size limits and pipes;
 * the two tests that must kill the tool fork and exec it directly to hold its process id. For the
 * records tool the statuses follow one scheme: 0 for success, 1 when it ran but some field or the
 * run fell short, 2 when it could not do the job.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/locked_writer.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::CommandResult;
using test::RunCommand;
using test::TempDir;

// The path goes unquoted into shell command lines, so it must hold no space or shell character.
// The tests that kill the tool pass the same string to execl, where no shell is involved.
const std::string kTool = SMARTCAR_RECORDS_PATH;

// A field's number as the logger names its files.
std::string FormatNumber(int field) {
    // The precision pads with zeros to at least four digits and never cuts: 7 gives "0007", 12345
    // stays "12345". Sixteen bytes hold any 32-bit int with its sign and terminator.
    char name[16];
    std::snprintf(name, sizeof name, "%.4d", field);
    return name;
}

// N = 1, centres 10 and -20, p/b/k 1, 2, 3, widths 4 and 5.
std::string GoodLine() {
    // Column positions matter, since fields are cut by width. Speed and N take four characters
    // each, then the two centres five each, which makes 18. The 240 blanks stand for 48 more
    // centres of five characters, so p starts at offset 258 whatever N is, and p, b and k take
    // eight each.
    std::string line = "  52   1   10  -20" + std::string(240, ' ') + "       1       2       3";
    return line + "    4    5";
}

// One good and one bad file go into a single command, which shows that a failure sets the status
// to 1 without suppressing the result of the file that decoded.
TEST(SmartcarRecords, DecodesFilesAsTheReadoutsShowThem) {
    TempDir dir;
    const std::string good = dir.Write("good.txt", GoodLine() + "\r\n");
    // Speed "  52" parses and the next four characters "  1x" do not, so decoding stops at the row
    // count. The message must quote the field with its blanks, exactly as cut from the line.
    const std::string bad = dir.Write("bad.txt", "  52  1x\n");
    const auto result = RunCommand(kTool + " decode --json " + good + " " + bad);
    EXPECT_EQ(result.exitCode, 1) << "one file failed";
    EXPECT_NE(result.output.find("\"centres\":\"10 -20 \""), std::string::npos) << result.output;
    // 1 + 2 + 3, the p, b and k of the good line.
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

// JSON text must be UTF-8, yet a Linux file name may be any bytes. Both kinds of name go into one
// command, so handling the second must not disturb the first.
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
    // ESC, '[', '2' and 'J' are four bytes, exactly the width of the speed field, so the columns
    // behind it stay where they were. The field is then no integer, which brings the same bytes
    // into the error message as well; both places must escape them.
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

// Status 1 means the survey worked and found the run incomplete; 2 means there was nothing to
// survey, because the folder does not exist or none was named.
TEST(SmartcarRecords, SurveySaysWhetherTheRunIsWholeByItsExitStatus) {
    TempDir dir;
    dir.Write("records-only/data/0001.txt", GoodLine());
    dir.Write("gappy/data/0001.txt", GoodLine());
    dir.Write("gappy/data/0003.txt", GoodLine());
    const std::string root = dir.Path().string();
    const auto recordsOnly = RunCommand(kTool + " survey " + root + "/records-only --json");
    EXPECT_EQ(recordsOnly.exitCode, 1) << "no pictures: not whole";
    // Gaps are given as inclusive pairs of first and last field, so a single field 1 appears as
    // [1,1].
    EXPECT_NE(recordsOnly.output.find("\"withoutPicture\":[[1,1]]"), std::string::npos)
        << recordsOnly.output;
    const auto gappy = RunCommand(kTool + " survey " + root + "/gappy");
    EXPECT_EQ(gappy.exitCode, 1);
    // This run has no pictures either, so the exit status alone would not show that the gap was
    // noticed. The missing number in the text does.
    EXPECT_NE(gappy.output.find("missing records: 0002\n"), std::string::npos) << gappy.output;
    EXPECT_EQ(RunCommand(kTool + " survey " + root + "/none 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunCommand(kTool + " survey 2>/dev/null").exitCode, 2);
}

void WriteLocked(const std::string& path, const std::string& text) {
    // Qualified so that it names the helper from the support header and not this two-argument
    // wrapper, which fixes the duration at 250 milliseconds for both records of the watch test.
    test::WriteLocked(path, text, std::chrono::milliseconds(250));
}

// watch prints the records there, then each as it lands, whole, once, until interrupted.
TEST(SmartcarRecords, WatchPrintsEachRecordAsItLands) {
    TempDir dir;
    dir.Write("run/data/0002.txt", GoodLine());
    // Higher number first, and a record that can't be decoded: the output must still start with
    // field 1, marked failed, and go on to field 2.
    dir.Write("run/data/0001.txt", "not a record\r\n");
    dir.Write("run/image/notes.txt", "x");
    const std::string run = dir.Path().string() + "/run";
    // Written by the thread below and read only after join(), which is what makes the
    // unsynchronised access sound.
    CommandResult watched;
    std::thread watching([&] {
        // Under LeakSanitizer the watcher's exit-time leak check once stopped the world
        // while its thread was ending and never came back: this child is not leak-checked
        // (the watcher's code is, in the runs tests), and one that hangs anyway is killed
        // ten seconds after its interrupt, failing here rather than holding the suite.
        watched = RunCommand(
            "env ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" "
            "timeout --preserve-status -k 10 -s INT 3 " +
            kTool + " watch " + run + " --jsonl");
    });
    // Gives the watcher time to start and print the two records already there. Were the new ones
    // to land before that, they could be taken for old ones and the expected order would not hold.
    // The writes must also be over before the interrupt, which comes three seconds after the
    // start.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::string faster = GoodLine();
    // Offsets 2 and 3 hold the digits of the speed "  52"; replacing two characters by two keeps
    // the later columns in place. The value 60 tells this record from the others in the output.
    faster.replace(2, 2, "60");
    // Field 5 lands before field 4 on purpose: records that arrive while watching are expected in
    // order of arrival, not of number.
    WriteLocked(run + "/data/0005.txt", faster + "\r\n");
    WriteLocked(run + "/data/0004.txt", GoodLine() + "\r\n");
    watching.join();
    // With --preserve-status, timeout passes on the watcher's own status instead of 124, so 0 here
    // means that it took the interrupt as a normal end.
    EXPECT_EQ(watched.exitCode, 0);
    std::vector<std::string> lines;
    // Takes only pieces that end in a newline; an unfinished last line would be left out and the
    // count below would then be short.
    for (std::size_t at = 0, end; (end = watched.output.find('\n', at)) != std::string::npos;
         at = end + 1)
        lines.push_back(watched.output.substr(at, end - at));
    ASSERT_EQ(lines.size(), 4u) << watched.output;
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the line. The other tests use the same idiom.
    EXPECT_EQ(lines[0].rfind("{\"field\":1,", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\"status\":\"failed\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("{\"field\":2,", 0), 0u) << lines[1];
    // The file is named by its place on the drive d:, whatever folder the run was really read
    // from.
    EXPECT_EQ(lines[2].rfind("{\"field\":5,\"file\":\"d:\\\\data\\\\0005.txt\",\"speed\":60,", 0),
              0u)
        << lines[2];
    EXPECT_NE(lines[2].find("\"status\":\"ok\""), std::string::npos) << "never half";
    EXPECT_EQ(lines[3].rfind("{\"field\":4,", 0), 0u) << lines[3];

    EXPECT_EQ(RunCommand(kTool + " watch 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunCommand(kTool + " watch " + dir.Path().string() + "/none 2>/dev/null").exitCode,
              2);
}

TEST(SmartcarRecords, StatsPrintsTheFiguresOfARange) {
    TempDir dir;
    dir.Write("run/data/0001.txt", GoodLine());
    std::string faster = GoodLine();
    faster.replace(2, 2, "60");
    dir.Write("run/data/0003.txt", faster);
    dir.Write("run/data/0004.txt", "not a record\r\n");
    const std::string run = dir.Path().string() + "/run";
    const auto text = RunCommand(kTool + " stats " + run);
    EXPECT_EQ(text.exitCode, 0);
    // Speeds 52 and 60 are the two values. Their mean is 56 and sd divides by n - 1: sqrt((16 +
    // 16) / 1) = 5.65685. Percentiles interpolate between the sorted values: p5 = 52 + 0.05 * 8 =
    // 52.4 and p95 = 52 + 0.95 * 8 = 59.6. Field 2 has no file and counts as missing; field 4
    // can't be decoded and counts as failing.
    EXPECT_EQ(text.output,
              "fields 1 .. 4\n"
              "value      count  missing  failing  min  max  mean       sd  median    p5   p95\n"
              "speed          2        1        1   52   60    56  5.65685      56  52.4  59.6\n"
              "p              2        1        1    1    1     1        0       1     1     1\n"
              "b              2        1        1    2    2     2        0       2     2     2\n"
              "k              2        1        1    3    3     3        0       3     3     3\n"
              "sum            2        1        1    6    6     6        0       6     6     6\n"
              "row_count      2        1        1    1    1     1        0       1     1     1\n");
    // Both bounds are inclusive, so 3 to 3 is a range of one field. The counts of missing and
    // failing fall to 0 because fields 2 and 4 lie outside it.
    const auto json = RunCommand(kTool + " stats " + run + " --from 3 --to 3 --json");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.output.rfind("{\"from\":3,\"to\":3,\"values\":[{\"value\":\"speed\",\"count\":1,"
                                "\"missing\":0,\"failing\":0,\"min\":60,",
                                0),
              0u)
        << json.output;
    // The empty entry stands for a command without a run: the condition below drops the folder
    // when the option text is empty. The others keep the run and spoil the range.
    for (const char* bad : {" --from", " --from 2x", " --from 5 --to 4", ""}) {
        EXPECT_EQ(
            RunCommand(kTool + " stats " + (*bad != 0 ? run : std::string()) + bad + " 2>/dev/null")
                .exitCode,
            2)
            << bad;
    }
    // What is wrong, said as it is.
    dir.Write("empty/data/notes.txt", "x");
    // The first number is the smallest 64-bit integer and the second is one past the largest
    // 32-bit one. Both are well-formed, so they must be called out of range and not "not a field
    // number", which is kept for text such as 2x.
    const struct {
        std::string args;
        const char* said;
    } told[] = {
        {run + " --from -9223372036854775808", "is out of range"},
        {run + " --to 2147483648", "is out of range"},
        {run + " --from 2x", "is not a field number"},
        {run + " --from 5 --to 4", "the range 5 .. 4 holds no field"},
        {dir.Path().string() + "/empty", "the run holds no record"},
    };
    for (const auto& t : told) {
        // Errors go to standard error; 2>&1 brings them into the captured output so that the
        // wording can be compared.
        const auto r = RunCommand(kTool + " stats " + t.args + " 2>&1");
        EXPECT_EQ(r.exitCode, 2) << t.args;
        EXPECT_NE(r.output.find(t.said), std::string::npos) << t.args << ": " << r.output;
    }
}

// The statistics of a range are those any tool works out from the export's rows: a value
// counts wherever the export writes it, also in records that fail at a later stage (the
// faulty sample's cut line at 1200 and row count out of range at 1800).
TEST(SmartcarRecords, StatsAgreeWithAPlainComputationOverTheExport) {
    TempDir dir;
    const std::string root = dir.Path().string() + "/root";
    ASSERT_EQ(RunCommand(std::string(SMARTCAR_SAMPLE_PATH) + " --fields 3000 --faults " + root +
                         " >/dev/null")
                  .exitCode,
              0);
    const std::string run = root + "/d";
    const auto json = RunCommand(kTool + " stats " + run + " --from 1000 --to 2000 --json");
    ASSERT_EQ(json.exitCode, 0);
    // The export covers the whole run while the statistics were limited to 1000 to 2000, so the
    // loop below has to apply the same range itself.
    const auto csv = RunCommand(kTool + " export " + run + " --csv");
    ASSERT_EQ(csv.exitCode, 0);
    // Column by column from the CSV: field, file, speed, row_count, p, b, k, sum.
    const char* names[] = {"speed", "row_count", "p", "b", "k", "sum"};
    // Taken in the order of the CSV columns: names[c] belongs to cell 2 + c, after field and file.
    // A change in the export's column order needs the same change in this array.
    std::istringstream rows(csv.output);
    std::string line;
    std::getline(rows, line);  // the header
    std::vector<std::vector<double>> values(std::size(names));
    bool sawFailingWithSpeed = false;
    while (std::getline(rows, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        // A plain split at commas that knows nothing of quoting. It works as long as the first
        // eight columns contain no comma; what follows them is not looked at cell by cell.
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        const int field = std::stoi(cells[0]);
        if (field < 1000 || field > 2000)
            continue;
        for (std::size_t c = 0; c < std::size(names); ++c) {
            // An empty cell means the record gave no value there. It is skipped and not taken as
            // 0, which would raise the count and pull the mean down.
            if (!cells[2 + c].empty())
                values[c].push_back(std::stod(cells[2 + c]));
        }
        // Makes sure that the range really contains the case this test is about. Without such a
        // record, statistics that ignored failing records altogether would agree just as well.
        sawFailingWithSpeed =
            sawFailingWithSpeed || (line.find(",failed") != std::string::npos && !cells[2].empty());
    }
    EXPECT_TRUE(sawFailingWithSpeed) << "the range holds a failing record with a speed";
    for (std::size_t c = 0; c < std::size(names); ++c) {
        const std::vector<double>& v = values[c];
        double sum = 0;
        for (const double x : v)
            sum += x;
        // The closing quote after the name belongs to the key, so that "p" can't match a longer
        // name beginning with p.
        const std::string key = std::string("{\"value\":\"") + names[c] + "\",\"count\":";
        const std::size_t at = json.output.find(key);
        ASSERT_NE(at, std::string::npos) << names[c];
        // stoul stops at the first character that is not a digit, so the rest of the JSON may
        // follow the number.
        EXPECT_EQ(std::stoul(json.output.substr(at + key.size())), v.size()) << names[c];
        // The search starts at this value's own entry, so it finds the mean that belongs to it and
        // not one from an earlier entry. The 7 added below is the length of the text "mean": with
        // its quotes and colon.
        const std::size_t mean = json.output.find("\"mean\":", at);
        EXPECT_NEAR(std::stod(json.output.substr(mean + 7)), sum / v.size(), 1e-3) << names[c];
    }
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
    // The same command as the one before it; only the file that one created makes the difference.
    EXPECT_EQ(
        RunCommand(kTool + " export " + run + " --csv --output " + file + " 2>/dev/null").exitCode,
        2)
        << "an existing file is not replaced without --force";
    EXPECT_EQ(
        RunCommand(kTool + " export " + run + " --csv --output " + file + " --force").exitCode, 0);
    EXPECT_EQ(RunCommand(kTool + " export " + run + " 2>/dev/null").exitCode, 2) << "no format";
}

// Under a file-size limit the export that would pass it fails as any failed write does: a
// message and the failing status, not the limit's signal, and the file it replaces kept.
TEST(SmartcarRecords, AFileSizeLimitIsAWriteErrorThatKeepsTheOldFile) {
    TempDir dir;
    for (int f = 1; f <= 200; ++f)
        dir.Write("run/data/" + FormatNumber(f) + ".txt", GoodLine());
    const std::string run = (dir.Path() / "run").string();
    const std::string file = dir.Write("run.csv", "the old export\n");
    // bash counts the limit in KiB, dash in blocks of 512 bytes: either is far below the
    // export of 200 records.
    const auto limited = RunCommand("sh -c 'ulimit -f 1; exec " + kTool + " export " + run +
                                    " --csv --output " + file + " --force' 2>&1");
    EXPECT_EQ(limited.exitCode, 2) << limited.output;
    // This is the system's text for EFBIG. Seeing it shows that the write returned an error and
    // the tool lived on to report it.
    EXPECT_NE(limited.output.find("Cannot write \"" + file + "\": File too large"),
              std::string::npos)
        << limited.output;
    std::ifstream kept(file);
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), "the old export\n") << "never left half written";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // "run" comes before "run.csv" because it is a prefix of it.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"run", "run.csv"})) << "no part left beside it";
}

TEST(SmartcarRecords, ChecksARunInTheDataFolder) {
    TempDir dir;
    dir.Write("d/data/0001.txt", GoodLine());
    dir.Write("d/data/0002.txt", "  52  99");  // rows out of range: shown, not a failure
    dir.Write("d/data/0004.txt", GoodLine().substr(0, 20));  // cut before p
    // The drive root is the folder that contains d/, so d:\data\0001.txt is looked for in d/data
    // below the temporary folder.
    const std::string env = "SMARTCAR_DRIVE_ROOT=" + dir.Path().string() + " ";
    // The first number is exclusive and the second inclusive: 0 4 checks fields 1, 2, 3 and 4.
    // That is why the total is 4 and no line complains of a file 0000.
    const auto result = RunCommand(env + kTool + " check 0 4");
    EXPECT_EQ(RunCommand(kTool + " check --run " + (dir.Path() / "d").string() + " 0 4").output,
              result.output)
        << "--run names the run instead of the environment";
    EXPECT_EQ(result.exitCode, 1);
    // Field 1 decodes and so does field 2, whose 99 rows are only counted in the brackets. Field 3
    // has no file, and field 4 ends before p, which is then reported as eight exclamation marks,
    // one for each character of the field.
    EXPECT_EQ(result.output,
              "d:\\data\\0003.txt: File not found\n"
              "d:\\data\\0004.txt: '!!!!!!!!' is not a valid integer value\n"
              "4 fields checked: 2 decoded (1 with the row count out of range), 2 failed\n");

    // Only fields 1 and 2 are checked here, which confirms that a row count out of range does not
    // affect the status.
    EXPECT_EQ(RunCommand(env + kTool + " check 0 2").exitCode, 0);
    EXPECT_EQ(RunCommand(kTool + " check 0 x 2>/dev/null").exitCode, 2);
}

// Every command checks its output as the GNU tools do: a full disk is "write error" and 2.
TEST(SmartcarRecords, AnOutputThatCannotBeWrittenIsAWriteError) {
    TempDir dir;
    const std::string good = dir.Write("run/data/0001.txt", GoodLine());
    const std::string run = (dir.Path() / "run").string();
    for (const std::string& command :
         {"survey " + run, "survey --json " + run, "decode " + good, "decode --json " + good,
          "check --run " + run + " 0 1", "export " + run + " --csv",
          "export " + run + " --jsonl --output -"}) {
        // The order of the redirections matters. Standard error is first joined to the captured
        // output, then standard output alone is sent to /dev/full, where each write fails with "No
        // space left on device". Reversed, both would go there and the message would be lost.
        const auto result = RunCommand(kTool + " " + command + " 2>&1 >/dev/full");
        EXPECT_EQ(result.exitCode, 2) << command;
        EXPECT_EQ(result.output, "smartcar-records: write error: No space left on device\n")
            << command;
    }
    // A pipe closed early, SIGPIPE ignored: the export ends at once instead of reading on.
    for (int f = 1; f <= 3000; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "run/data/%.4d.txt", f);
        dir.Write(name, GoodLine());
    }
    const std::string errors = (dir.Path() / "errors").string();
    // An ignored SIGPIPE stays ignored across exec, so the tool gets EPIPE from its write instead
    // of being killed. PIPESTATUS[0] is the export's status, where the pipeline's own would be
    // that of head. The backslash before the dollar sign keeps the outer shell from expanding it
    // inside the double quotes. The message is kept in a file and printed after the status, which
    // fixes their order.
    const auto status =
        RunCommand("bash -c \"trap '' PIPE; " + kTool + " export " + run + " --csv 2>" + errors +
                   " | head -c 10 >/dev/null; " + "echo \\${PIPESTATUS[0]}\"; cat " + errors);
    EXPECT_EQ(status.output, "2\nsmartcar-records: write error: Broken pipe\n");
}

// An export never destroys what it must not: the run's own files, devices, FIFOs, folders;
// an existing name (a dangling link too) only with --force.
TEST(SmartcarRecords, ExportRefusesOutputsThatWouldDestroySomething) {
    TempDir dir;
    dir.Write("run/data/0005.txt", GoodLine());
    dir.Write("run/image/0005.bmp", "BM");
    dir.Write("old.csv", "old");
    const std::string run = (dir.Path() / "run").string();
    const std::string fifo = (dir.Path() / "fifo").string();
    // Opening a FIFO for writing normally blocks until someone reads, and nobody does here. The
    // tool has to look at the file's type first, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = (dir.Path() / "dangling.csv").string();
    // The target is never created. A check that follows links would find nothing there and take
    // the name as free.
    std::filesystem::create_symlink(dir.Path() / "nowhere", dangling);
    struct Case {
        std::string output;
        bool force;
        const char* why;
    };
    // 0201.txt does not exist and is still refused, so it is the place that counts and not whether
    // something would be overwritten. The path through ".." leads to the same folder and must be
    // recognised despite its spelling. The cases marked true show that --force does not lift these
    // refusals.
    const Case cases[] = {
        {run + "/data/0005.txt", true, "is inside the run's data/ folder"},
        {run + "/data/0201.txt", false, "is inside the run's data/ folder"},
        {run + "/image/x.csv", true, "is inside the run's image/ folder"},
        {run + "/../run/data/new.csv", true, "is inside the run's data/ folder"},
        {"/dev/null", true, "is not a regular file"},
        {fifo, true, "is not a regular file"},
        {(dir.Path() / "run").string(), true, "is not a regular file"},
        {dangling, false, "exists; nothing written (--force replaces it)"},
        {(dir.Path() / "old.csv").string(), false, "exists; nothing written"},
    };
    for (const Case& c : cases) {
        const auto result = RunCommand(kTool + " export " + run + " --csv --output '" + c.output +
                                       "'" + (c.force ? " --force" : "") + " 2>&1");
        EXPECT_EQ(result.exitCode, 2) << c.output;
        EXPECT_NE(result.output.find(c.why), std::string::npos)
            << c.output << ": " << result.output;
    }
    // A message alone does not prove that nothing was touched, so the files, the absent record and
    // the device are looked at again after all the refusals.
    EXPECT_EQ(RunCommand("cat " + run + "/data/0005.txt").output, GoodLine());
    EXPECT_FALSE(std::filesystem::exists(run + "/data/0201.txt"));
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(RunCommand("cat " + (dir.Path() / "old.csv").string()).output, "old");

    // Asked to, a dangling link and an old file are replaced; a long name is no problem.
    EXPECT_EQ(
        RunCommand(kTool + " export " + run + " --csv --output " + dangling + " --force").exitCode,
        0);
    // symlink_status does not follow links, so a regular file here means that the link itself was
    // replaced, not that something was written through it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dangling)));
    // 245 + 4 = 249 characters, close to the usual limit of 255 for one name. A temporary name
    // made by adding more than six characters to it would be too long.
    const std::string longName = (dir.Path() / (std::string(245, 'x') + ".csv")).string();
    EXPECT_EQ(RunCommand(kTool + " export " + run + " --csv --output " + longName).exitCode, 0);
    // A single dash means standard output, so one record gives one line and no file named "-" is
    // asked for.
    EXPECT_EQ(RunCommand(kTool + " export " + run + " --jsonl --output - | wc -l").output, "1\n");
}

// An export killed at any moment leaves no file under any name.
TEST(SmartcarRecords, AKilledExportLeavesNothingBehind) {
    TempDir dir;
    // The number of records makes the export last long enough to be caught while it is still at
    // work.
    for (int f = 1; f <= 20000; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "run/data/%.5d.txt", f);
        dir.Write(name, GoodLine());
    }
    const std::string out = (dir.Path() / "out").string();
    // A folder of its own for the output, so that the check at the end is simply whether it is
    // empty, with no need to know what a leftover would be called.
    std::filesystem::create_directory(out);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child only turns into the tool. Should exec fail, _exit ends it at once, without running
    // the test program's exit handlers or returning into the test framework.
    if (child == 0) {
        ::execl(kTool.c_str(), kTool.c_str(), "export", (dir.Path() / "run").c_str(), "--csv",
                "--output", (out + "/run.csv").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Killed once it is writing: its output is open, without a name.
    bool writing = false;
    // Looks at the open files of the child under /proc until one lies below the output folder,
    // pausing 100 microseconds between looks. /proc shows resolved paths, so the prefix matches
    // only if the temporary folder's path contains no symbolic link.
    for (int i = 0; i < 20000 && !writing; ++i) {
        std::error_code error;
        for (const auto& fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
            // A descriptor may be closed between the listing and this call. With the error code
            // the result is then an empty path, which matches nothing, instead of an exception.
            const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
            writing = writing || target.rfind(out + "/", 0) == 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ::kill(child, SIGKILL);
    // The child is reaped before any assertion below can leave the test, so no failure leaves a
    // process behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the export was never seen writing";
    // Had the export ended by itself, an empty folder would say nothing about being killed; a
    // normal exit therefore counts as a failure of the test.
    EXPECT_TRUE(WIFSIGNALED(status)) << "it finished before it was killed";
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// A folder that is not a run is said plainly, exit 2; a drive root holding the run in d/
// is read with a word on standard error.
TEST(SmartcarRecords, AFolderThatIsNotARunIsRefused) {
    TempDir dir;
    dir.Write("root/d/data/0001.txt", GoodLine());
    dir.Write("root/d/image/0001.bmp", "BM");
    dir.Write("empty/notes.txt", "x");
    const std::string root = (dir.Path() / "root").string();
    const std::string empty = (dir.Path() / "empty").string();
    // Each text ends where the folder belongs, so the same folder can be appended to all three.
    // For check that makes it the value of --run, after the two numbers.
    for (const char* command : {"survey ", "export --csv ", "check 0 1 --run "}) {
        const auto refused = RunCommand(kTool + " " + command + empty + " 2>&1");
        EXPECT_EQ(refused.exitCode, 2) << command;
        EXPECT_EQ(refused.output, "smartcar-records: not a run folder: \"" + empty +
                                      "\" holds neither data/ nor image/ (nor a run in its d/)\n")
            << command;
    }
    const auto inner = RunCommand(kTool + " survey " + root + " 2>&1");
    // The notice must come first in the joined output and name the inner folder, so that the
    // reader knows which run the figures below it describe.
    EXPECT_EQ(inner.output.rfind("smartcar-records: reading the run in " + root + "/d\n", 0), 0u)
        << inner.output;
    EXPECT_NE(inner.output.find("records: 1 (0001-0001)"), std::string::npos) << inner.output;
    if (::geteuid() != 0) {  // root reads every folder
        std::filesystem::permissions(root + "/d", std::filesystem::perms::none);
        const auto locked = RunCommand(kTool + " survey " + root + "/d 2>&1");
        EXPECT_EQ(locked.exitCode, 2);
        EXPECT_NE(locked.output.find("cannot read the folder"), std::string::npos);
    }
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// A run of `fields` records with pictures, for replay.
std::string ReplaySource(TempDir& dir, int fields) {
    // Each record ends in CR LF, and the test that compares replayed files byte for byte counts on
    // that. The picture is just the two letters "BM", enough for a file to be there. The temporary
    // folder belongs to the caller and must outlive the returned path.
    for (int f = 1; f <= fields; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "run/data/%.4d.txt", f);
        dir.Write(name, GoodLine() + "\r\n");
        std::snprintf(name, sizeof name, "run/image/%.4d.bmp", f);
        dir.Write(name, "BM");
    }
    return (dir.Path() / "run").string();
}

// Its exit statuses: 0 all answered, 1 a field failed, 2 it could not start.
TEST(SmartcarRecords, ReplaySaysByItsExitStatusWhetherEveryFieldWasAnswered) {
    TempDir dir;
    const std::string run = ReplaySource(dir, 20);
    const std::string out = (dir.Path() / "out").string();
    // The output folder made here stays for the rest of the test: the next replay needs --force
    // because of it, and the case without --force below is refused because of it.
    const auto all = RunCommand(kTool + " replay " + run + " --algorithm " TEST_ALGORITHM +
                                " --output " + out + " --jobs 2 2>&1");
    EXPECT_EQ(all.exitCode, 0) << all.output;
    EXPECT_NE(all.output.find("20 answered, 0 failed"), std::string::npos) << all.output;
    // The words after the program are passed on to it, here "error 7", which makes it fail on
    // field 7. The "--" ends them, so that --output is again read as an option of replay.
    const auto one = RunCommand(kTool + " replay " + run + " --algorithm " TEST_ALGORITHM +
                                " error 7 -- --output " + out + " --force 2>&1");
    EXPECT_EQ(one.exitCode, 1) << one.output;
    EXPECT_NE(one.output.find("field 7: no track found"), std::string::npos) << one.output;
    // These must be refused before the replay starts: a program that can't be run, an output
    // folder already in use, one inside the run being read, no program at all, and a number of
    // jobs that could do no work.
    for (const std::string& bad :
         {" --algorithm /no/such/program --output " + out + " --force",
          " --algorithm " TEST_ALGORITHM " --output " + out,
          " --algorithm " TEST_ALGORITHM " --output " + run + "/inside", " --output " + out,
          " --algorithm " TEST_ALGORITHM " --output " + out + " --jobs 0"}) {
        const auto refused = RunCommand(kTool + " replay " + run + bad + " 2>&1");
        EXPECT_EQ(refused.exitCode, 2) << bad << ": " << refused.output;
    }
}

// Killed with SIGKILL in the middle, replay leaves whole records only, each the recorded
// line, and none of its program's copies goes on running.
TEST(SmartcarRecords, AKilledReplayLeavesWholeRecordsAndNoProgram) {
    TempDir dir;
    const std::string run = ReplaySource(dir, 3000);
    const std::string out = (dir.Path() / "out").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(kTool.c_str(), kTool.c_str(), "replay", run.c_str(), "--algorithm", TEST_ALGORITHM,
                "slow", "--output", out.c_str(), "--jobs", "2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::size_t written = 0;
    // Waits until 50 records have been written, for at least five seconds before giving up, so
    // that the kill falls in the middle of the work.
    for (int i = 0; i < 1000 && written < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::error_code error;
        written = 0;
        // The data folder may not exist yet, and files appear in it during the listing. Both the
        // opening and each step report through the error code, where a plain ++ could throw.
        for (std::filesystem::directory_iterator e(out + "/data", error), end; !error && e != end;
             e.increment(error))
            ++written;
    }
    // The copies, found by their parent before it goes.
    std::vector<pid_t> copies;
    std::error_code error;
    // The stat file of a process starts with its id, its name in brackets, its state and its
    // parent's id. Entries that are not processes have no such file, fail to parse and are
    // skipped. This has to come before the kill: orphans get a new parent and could no longer be
    // found this way.
    for (const auto& p : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(p.path() / "stat");
        std::string pid, name, state;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == child)
            copies.push_back(static_cast<pid_t>(std::stoi(pid)));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "it finished before it was killed";
    // Two jobs, so two copies of the program run as direct children of replay.
    EXPECT_EQ(copies.size(), 2u);
    std::size_t whole = 0;
    for (const auto& e : std::filesystem::directory_iterator(out + "/data")) {
        const std::string name = e.path().filename().string();
        // A leading dot would mark a file still being written, so none may be left among the
        // records after the kill.
        ASSERT_NE(name[0], '.') << "a half-written record under a name: " << name;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Read in binary and compared whole, line end included, so a cut or altered record does
        // not pass.
        EXPECT_EQ(bytes.str(), GoodLine() + "\r\n") << name;
        ++whole;
    }
    // Without at least one record the loop above would have checked nothing.
    EXPECT_GT(whole, 0u);
    // Said to be an unfinished replay, so that --force can replace it.
    {
        std::ifstream in(out + "/smartcar-replay.json");
        std::stringstream manifest;
        manifest << in.rdbuf();
        EXPECT_NE(manifest.str().find("\"finished\": null"), std::string::npos) << manifest.str();
    }
    // The same folder is replayed again, this time without "slow" and to the end; status 0 shows
    // that the killed run left nothing in the way.
    EXPECT_EQ(RunCommand(kTool + " replay " + run + " --algorithm " + TEST_ALGORITHM +
                         " --output " + out + " --force >/dev/null 2>&1")
                  .exitCode,
              0);
    for (const pid_t copy : copies) {
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            std::ifstream stat("/proc/" + std::to_string(copy) + "/stat");
            std::string pid, name, state;
            // A process is gone when its stat file can't be read any more, or when its state is Z:
            // it has ended and only waits to be collected by its parent. Up to 200 looks ten
            // milliseconds apart give the copies about two seconds to notice that replay is dead.
            gone = !(stat >> pid >> name >> state) || state == "Z";
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(gone) << "copy " << copy << " outlived the replay";
    }
}

// A disk that takes no more (a file size limit of nothing stands in for it): replay stops
// with the reason and exit 2, having named no half record.
TEST(SmartcarRecords, ReplayOnAFullDiskStopsWithTheReason) {
    TempDir dir;
    const std::string run = ReplaySource(dir, 20);
    const std::string out = (dir.Path() / "out").string();
    // Exceeding the limit normally raises SIGXFSZ, which kills. Ignored here and inherited by
    // replay, it lets the write return "File too large" instead. The limit applies to regular
    // files and not to pipes, so the message still reaches the test.
    const auto full = RunCommand("ulimit -f 0; trap '' XFSZ; " + kTool + " replay " + run +
                                 " --algorithm " TEST_ALGORITHM " --output " + out + " 2>&1");
    EXPECT_EQ(full.exitCode, 2) << full.output;
    EXPECT_NE(full.output.find("File too large"), std::string::npos) << full.output;
    std::error_code error;
    // Any entry at all is a failure. If replay stopped before it made the folder, the error code
    // leaves nothing to iterate over, which is as good a result.
    for (const auto& e : std::filesystem::directory_iterator(out + "/data", error))
        ADD_FAILURE() << "named: " << e.path();
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// Each seed is a run of its own, the same every time; the default is the sample as it
// always was; a folder named in another encoding than UTF-8 is written like any other.
TEST(SmartcarSample, ASeedMakesAnotherRunAndTheSameSeedTheSameRun) {
    TempDir dir;
    const std::string sample = SMARTCAR_SAMPLE_PATH;
    // The seed is put in unquoted so that "--seed 1" becomes two arguments and an empty one none;
    // the folder is quoted because its name may hold arbitrary bytes. The result is the exit
    // status alone.
    const auto make = [&](const std::string& folder, const std::string& seed) {
        return RunCommand(sample + " --fields 5 " + seed + " '" + dir.Path().string() + "/" +
                          folder + "' >/dev/null")
            .exitCode;
    };
    ASSERT_EQ(make("plain", ""), 0);
    ASSERT_EQ(make("zero", "--seed 0"), 0);
    ASSERT_EQ(make("one", "--seed 1"), 0);
    ASSERT_EQ(make("one-again", "--seed 1"), 0);
    // The first byte, 0xB2, can only continue a UTF-8 sequence, never start one, so a conversion
    // of the path from UTF-8 would fail or change the name.
    ASSERT_EQ(make("\xb2\xe2\xca\xd4", "--seed 1"), 0);
    // Field 3 stands for the whole run in the comparisons. It is read in binary so that
    // differences in line ends count too.
    const auto record = [&](const std::string& folder) {
        std::ifstream in(dir.Path().string() + "/" + folder + "/d/data/0003.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A file that can't be opened reads as an empty string, and two missing files would compare
    // equal. This makes sure that there is a record to compare.
    EXPECT_FALSE(record("plain").empty());
    EXPECT_EQ(record("plain"), record("zero"));
    EXPECT_NE(record("plain"), record("one"));
    EXPECT_EQ(record("one"), record("one-again"));
    EXPECT_EQ(record("one"), record("\xb2\xe2\xca\xd4"));
    // The last of the five fields, so the run under this name was written to its end, pictures
    // included.
    EXPECT_TRUE(
        std::filesystem::exists(dir.Path().string() + "/\xb2\xe2\xca\xd4/d/image/0005.bmp"));
    // "7y" starts with a valid number and must still be refused: the whole word has to be a seed,
    // not just its beginning.
    for (const char* bad : {"--seed x", "--seed -1", "--seed 7y"})
        EXPECT_EQ(make("bad", bad), 2) << bad;
}

}  // namespace
}  // namespace smartcar
