#include "replay/replay_run.h"

#include "replay/replay_output.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "records/error.h"
#include "records/record_file.h"
#include "runs/run_export.h"
#include "support/record_lines.h"
#include "support/tiny_bmp.h"

namespace smartcar {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ExportOf(const fs::path& run) {
    std::ostringstream out;
    ExportRun(run.string(), ExportFormat::Csv, out);
    return out.str();
}

// A run of 30 fields: records 1 .. 30 with pictures, field 12's record ended by a lone
// line feed, field 31 a picture without a record, field 8 a record without a picture.
class Replay : public ::testing::Test {
  protected:
    Replay() : root(fs::temp_directory_path() / ("smartcar-replay-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(run / "data");
        fs::create_directories(run / "image");
        for (int n = 1; n <= 30; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%.4d", n);
            WriteFile(run / "data" / (std::string(name) + ".txt"),
                      test::MakeLine(40 + n, 49, n - 20, n, 2 * n, 3 * n, 10) +
                          (n == 12 ? "\n" : "\r\n"));
            if (n != 8)
                WriteFile(run / "image" / (std::string(name) + ".bmp"), test::TinyBmp());
        }
        WriteFile(run / "image" / "0031.bmp", test::TinyBmp());
    }
    ~Replay() override { fs::remove_all(root); }

    ReplayOptions Options(std::vector<std::string> arguments = {}) const {
        ReplayOptions options;
        options.source = run.string();
        options.command = {TEST_ALGORITHM, std::move(arguments), 0, {}};
        options.output = out.string();
        options.jobs = 2;
        options.timeout = std::chrono::milliseconds(2000);
        return options;
    }

    fs::path root;
    fs::path run = root / "run";
    fs::path out = root / "replayed";
};

TEST_F(Replay, AnEchoingProgramsReplayIsTheRunItself) {
    const ReplayResult result = ReplayRun(Options());
    EXPECT_EQ(result.fields, 31u);
    EXPECT_EQ(result.answered, 30u);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].field, 31);
    EXPECT_EQ(result.failures[0].reason, "no recorded line");
    EXPECT_EQ(ExportOf(out), ExportOf(run));
    // Byte for byte, each record's own line end kept.
    for (int n : {1, 12, 30}) {
        char name[16];
        std::snprintf(name, sizeof name, "%.4d.txt", n);
        EXPECT_EQ(ReadAll(out / "data" / name), ReadAll(run / "data" / name)) << name;
    }
    // The pictures are the same files, linked.
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((run / "image" / "0005.bmp").c_str(), &a), 0);
    ASSERT_EQ(::stat((out / "image" / "0005.bmp").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_TRUE(fs::exists(out / "image" / "0031.bmp"));
    EXPECT_FALSE(fs::exists(out / "image" / "0008.bmp"));
    const std::string manifest = ReadAll(out / "smartcar-replay.json");
    EXPECT_NE(manifest.find("\"program\": \"" TEST_ALGORITHM "\""), std::string::npos);
    EXPECT_NE(manifest.find("{\"field\": 31, \"reason\": \"no recorded line\"}"), std::string::npos)
        << manifest;
}

TEST_F(Replay, AProgramsFaultFailsItsFieldAloneWithItsReason) {
    struct Case {
        const char* mode;
        const char* reason;  // a part of the reason field 17 fails with
        bool restarted;
        // Out of step: its earlier answers, which name no field, may each be the one before's.
        bool outOfStep;
    };
    const Case cases[] = {
        {"crash", "ended by signal 11", true, false},
        {"hang", "no answer within 0.5 s", true, false},
        {"no-line", "no answer within 0.5 s", true, false},
        {"two-lines", "answered more than one line", true, true},
        {"flood", "longer than 64 KiB", true, false},
        {"garbage", "control byte 0x01", true, false},
        {"error", "no track found", false, false},
        {"misnamed", "answered for field 16 when asked for field 17", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ReplayOptions options = Options({c.mode, "17"});
        options.timeout = std::chrono::milliseconds(500);
        options.replace = true;
        options.jobs = 1;  // the one copy must be started again for the fields after 17
        const ReplayResult result = ReplayRun(options);
        const std::size_t takenBack = c.outOfStep ? 16 : 0;
        ASSERT_EQ(result.failures.size(), 2u + takenBack);
        for (std::size_t n = 0; n < takenBack; ++n) {
            EXPECT_EQ(result.failures[n].field, static_cast<std::int32_t>(n + 1));
            EXPECT_NE(result.failures[n].reason.find("found out of step at field 17"),
                      std::string::npos)
                << result.failures[n].reason;
            EXPECT_FALSE(fs::exists(out / "data" / (FormatFieldNumber(n + 1) + ".txt")));
        }
        EXPECT_EQ(result.failures[takenBack].field, 17);
        EXPECT_NE(result.failures[takenBack].reason.find(c.reason), std::string::npos)
            << result.failures[takenBack].reason;
        EXPECT_EQ(result.failures[takenBack + 1].field, 31);
        EXPECT_EQ(result.answered, 29u - takenBack);
        EXPECT_FALSE(fs::exists(out / "data" / "0017.txt"));
        EXPECT_EQ(ReadAll(out / "data" / "0018.txt"), ReadAll(run / "data" / "0018.txt"));
        EXPECT_EQ(result.starts, c.restarted ? 2 : 1);
    }
}

TEST_F(Replay, WhatTheProgramSaysOnItsStandardErrorIsKeptWithItsField) {
    ReplayRun(Options({"stderr", "9"}));
    EXPECT_EQ(ReadAll(out / "stderr" / "0009.txt"), "thinking about field 9\n");
    EXPECT_FALSE(fs::exists(out / "stderr" / "0010.txt"));
}

TEST_F(Replay, ProgramsThatNeverAnswerFailEveryFieldAndTheReplayEnds) {
    for (const char* mode : {"exit-at-once", "ignore-input"}) {
        SCOPED_TRACE(mode);
        ReplayOptions options = Options({mode});
        options.replace = true;
        const ReplayResult result = ReplayRun(options);
        EXPECT_EQ(result.answered, 0u);
        EXPECT_EQ(result.failures.size(), 31u);
    }
}

TEST_F(Replay, ProgramsThatCannotStartAndRefusedFoldersStopItBeforeAnyField) {
    const fs::path text = root / "not-a-program";
    WriteFile(text, "just text\n");
    ::chmod(text.c_str(), 0644);
    struct Case {
        std::string program;
        std::string output;
        bool replace;
        const char* message;
    };
    WriteFile(root / "full", "");
    fs::create_directories(root / "used");
    WriteFile(root / "used" / "notes.txt", "mine");
    const Case cases[] = {
        {(root / "nothing-here").string(), out.string(), false, "No such file or directory"},
        {text.string(), out.string(), false, "Permission denied"},
        {TEST_ALGORITHM, (run / "replayed").string(), false, "inside the run it replays"},
        {TEST_ALGORITHM, run.string(), true, "inside the run it replays"},
        {TEST_ALGORITHM, (root / "used").string(), false, "is not empty; give --force"},
        {TEST_ALGORITHM, (root / "full").string(), true, "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " -> " + c.output);
        ReplayOptions options = Options();
        options.command.program = c.program;
        options.output = c.output;
        options.replace = c.replace;
        try {
            ReplayRun(options);
            ADD_FAILURE() << "replayed";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(run / "replayed"));
}

TEST_F(Replay, ForceReplacesWhatAnEarlierReplayWroteAndLeavesEverythingElse) {
    ReplayRun(Options({"stderr", "9"}));
    WriteFile(out / "notes.txt", "mine");
    WriteFile(out / "data" / "0099.txt", "mine too\r\n");
    WriteFile(out / "image" / "0099.bmp", "and mine");
    ReplayOptions options = Options({"error", "5"});
    EXPECT_THROW(ReplayRun(options), Error);
    options.replace = true;
    ReplayRun(options);
    EXPECT_EQ(ReadAll(out / "notes.txt"), "mine");
    EXPECT_EQ(ReadAll(out / "data" / "0099.txt"), "mine too\r\n");
    EXPECT_EQ(ReadAll(out / "image" / "0099.bmp"), "and mine");
    EXPECT_FALSE(fs::exists(out / "data" / "0005.txt"));
    EXPECT_FALSE(fs::exists(out / "stderr" / "0009.txt"));
    EXPECT_TRUE(fs::exists(out / "data" / "0006.txt"));
    // Only files of its own: no hidden names left beside them.
    for (const auto& e : fs::directory_iterator(out / "data"))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// A folder that would make the replay write or remove outside itself is refused with the
// reason, and the run replayed and the folder stay byte for byte as they were.
TEST_F(Replay, FoldersThatReachOutsideThemselvesAreRefused) {
    const std::string before = ExportOf(run);
    const auto files = [](const fs::path& folder) {
        std::string listing;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            listing += e.path().string() + "=" +
                       (fs::is_regular_file(e.symlink_status()) ? ReadAll(e.path()) : "") + "\n";
        return listing;
    };
    const std::string runFiles = files(run);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"its data a link into the run",
         [&](const fs::path& dir) {
             fs::create_directories(dir);
             WriteFile(dir / "smartcar-replay.json", "{\"format\": \"smartcar-replay replay\"}");
             fs::create_directory_symlink(run / "data", dir / "data");
         },
         "is a link"},
        {"its image a link into the run",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "data");
             fs::create_directory_symlink(run / "image", dir / "image");
         },
         "is a link"},
        {"its stderr a link",
         [&](const fs::path& dir) {
             fs::create_directories(dir);
             fs::create_directory_symlink(root, dir / "stderr");
         },
         "is a link"},
        {"another recorded run",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "data");
             fs::create_directories(dir / "image");
             WriteFile(dir / "data" / "0007.txt", "the user's own\r\n");
             WriteFile(dir / "image" / "9999.bmp", "the user's own");
         },
         "holds no smartcar-replay.json"},
        {"a drive root holding a run",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "d" / "data");
             WriteFile(dir / "d" / "data" / "0001.txt", "the user's own\r\n");
         },
         "holds a run in its d/ folder"},
        {"a description that is not a replay's",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "data");
             WriteFile(dir / "smartcar-replay.json", "[1, 2]");
             WriteFile(dir / "data" / "0007.txt", "the user's own\r\n");
         },
         "not a replay's description"},
        {"a description that is a FIFO",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "data");
             ASSERT_EQ(::mkfifo((dir / "smartcar-replay.json").c_str(), 0644), 0);
         },
         "not a regular file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root / ("hostile-" + std::to_string(n++));
        c.make(dir);
        const std::string dirFiles = files(dir);
        ReplayOptions options = Options();
        options.output = dir.string();
        options.replace = true;
        try {
            ReplayRun(options);
            ADD_FAILURE() << "replayed into it";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(files(dir), dirFiles);
        EXPECT_EQ(files(run), runFiles);
    }
    EXPECT_EQ(ExportOf(run), before);
}

// A description's list of files is read as ranges, checked, and never expanded: a hostile
// one costs what the folder holds, not what it names.
TEST_F(Replay, ADescriptionsListOfFilesIsCheckedAndCostsWhatTheFolderHolds) {
    EXPECT_EQ(ReadFieldList("").size(), 0u);
    const auto ranges = ReadFieldList("-5..-1,3,7..2147483647");
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[2].last, 2147483647);
    for (const char* bad : {" 1", "1 ", "5..1", "1..3,2", "1,,2", "x", "1..", "2147483648"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReadFieldList(bad), Error);
    }
    ReplayRun(Options());
    // The earlier replay's own description, made to name every field there is, and a
    // nesting no description has.
    std::string manifest = ReadAll(out / "smartcar-replay.json");
    const auto at = manifest.find("\"written\"");
    ASSERT_NE(at, std::string::npos);
    manifest.replace(at, manifest.find('}', at) + 1 - at,
                     "\"written\": {\"data\": \"-2147483648..2147483647\", \"image\": \"\", "
                     "\"stderr\": \"\"}");
    WriteFile(out / "smartcar-replay.json", manifest);
    WriteFile(out / "notes.txt", "mine");
    ReplayOptions options = Options();
    options.replace = true;
    const auto started = std::chrono::steady_clock::now();
    ReplayRun(options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(ReadAll(out / "notes.txt"), "mine");
    WriteFile(out / "smartcar-replay.json",
              "{\"format\": \"smartcar-replay replay\", \"x\": " + std::string(100000, '[') +
                  std::string(100000, ']') + "}");
    try {
        ReplayRun(options);
        ADD_FAILURE() << "replayed";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("nested too deep"), std::string::npos)
            << error.what();
    }
}

// A run whose own folders lie inside the replay's folder, or whose pictures' folder is a
// link out of it, gives the replay nothing to write over and nothing from outside.
TEST_F(Replay, ARunInsideTheReplaysFoldersOrLinkedOutIsNeverWrittenOrTaken) {
    fs::create_directories(out);
    fs::rename(run, out / "data");
    WriteFile(out / "smartcar-replay.json", "{\"format\": \"smartcar-replay replay\"}");
    ReplayOptions options = Options();
    options.source = (out / "data").string();
    options.replace = true;
    try {
        ReplayRun(options);
        ADD_FAILURE() << "replayed";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("the run's own folder"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::exists(out / "data" / "data" / "0005.txt"));
    fs::rename(out / "data", run);
    fs::remove_all(out);

    fs::rename(run / "image", root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", run / "image");
    const ReplayResult result = ReplayRun(Options());
    EXPECT_EQ(result.answered, 1u) << "field 8, which has no picture";
    for (const ReplayFailure& f : result.failures) {
        if (f.field != 8) {
            EXPECT_NE(f.reason.find("outside the run"), std::string::npos) << f.reason;
        }
    }
    EXPECT_TRUE(fs::is_empty(out / "image"));
}

// What the program would be given from the run is a regular file inside it, or its field
// fails unasked; the replay goes on, and nothing from outside the run lands in it.
TEST_F(Replay, RecordsAndPicturesThatAreNotRegularFilesInsideTheRunFailTheirFieldAlone) {
    WriteFile(root / "secret.txt", "not a picture of the run's");
    fs::remove(run / "data" / "0004.txt");
    ASSERT_EQ(::mkfifo((run / "data" / "0004.txt").c_str(), 0644), 0);
    fs::remove(run / "image" / "0005.bmp");
    ASSERT_EQ(::mkfifo((run / "image" / "0005.bmp").c_str(), 0644), 0);
    fs::remove(run / "image" / "0006.bmp");
    fs::create_symlink("/dev/zero", run / "image" / "0006.bmp");
    fs::remove(run / "image" / "0007.bmp");
    fs::create_symlink(root / "secret.txt", run / "image" / "0007.bmp");
    fs::remove(run / "image" / "0009.bmp");
    fs::create_symlink("0010.bmp", run / "image" / "0009.bmp");  // inside: taken
    const ReplayResult result = ReplayRun(Options());
    std::map<std::int32_t, std::string> failed;
    for (const ReplayFailure& f : result.failures)
        failed[f.field] = f.reason;
    const std::map<std::int32_t, std::string> expected = {
        {4, "the record data/0004.txt cannot be read: not a regular file"},
        {5, "the picture image/0005.bmp cannot be read: not a regular file"},
        {6, "the picture image/0006.bmp cannot be read: not a regular file"},
        {7, "the picture image/0007.bmp cannot be read: a link to a file outside the run"},
        {31, "no recorded line"},
    };
    EXPECT_EQ(failed, expected);
    EXPECT_EQ(result.answered, 26u);
    EXPECT_FALSE(fs::exists(out / "image" / "0007.bmp"));
    EXPECT_EQ(ReadAll(out / "image" / "0009.bmp"), test::TinyBmp());
    EXPECT_FALSE(fs::is_symlink(out / "image" / "0009.bmp"));
}

TEST_F(Replay, ACancelEndsTheCopiesAndSaysSo) {
    ReplayOptions options = Options({"hang", "3"});
    options.timeout = std::chrono::milliseconds(60000);
    options.jobs = 1;
    ReplayControl control;
    std::thread cancel([&control] {
        while (control.done < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        control.Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const ReplayResult result = ReplayRun(options, &control);
    cancel.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.answered, 2u);
    EXPECT_NE(ReadAll(out / "smartcar-replay.json").find("\"cancelled\": true"), std::string::npos);
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// Gaps are not asked for; a recorded line that is not a record, echoed, fails its field
// with the playback's reason; a field with a damaged picture is asked for like any other.
TEST_F(Replay, GapsAndFailingRecordsOfTheRunAreSaidPerField) {
    fs::remove(run / "data" / "0020.txt");
    fs::remove(run / "image" / "0020.bmp");
    WriteFile(run / "data" / "0021.txt", "  52  1x\r\n");
    WriteFile(run / "image" / "0022.bmp", "not a picture");
    const ReplayResult result = ReplayRun(Options());
    EXPECT_EQ(result.fields, 30u) << "field 20 is a gap: nothing to ask";
    // The echo of a record that does not decode is what the car logged: written as
    // answered, and said to be undecodable with the stage.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].field, 31);
    ASSERT_EQ(result.undecodable.size(), 1u);
    EXPECT_EQ(result.undecodable[0].field, 21);
    EXPECT_NE(result.undecodable[0].reason.find("DecodeRowCount: '  1x' is not a valid"),
              std::string::npos)
        << result.undecodable[0].reason;
    EXPECT_EQ(ExportOf(out), ExportOf(run));
    EXPECT_NE(ReadAll(out / "smartcar-replay.json").find("\"undecodable\": [\n    {\"field\": 21"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(out / "data" / "0022.txt"));
    EXPECT_EQ(ReadAll(out / "image" / "0022.bmp"), "not a picture");
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// The processes left alive that carry this process's copies' mark.
std::vector<pid_t> MarkedProcesses() {
    const std::string mark = "SMARTCAR_REPLAY_OF=" + std::to_string(::getpid());
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string environment = ReadAll(e.path() / "environ");
        for (std::size_t at = 0; at < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', at), environment.size());
            if (environment.compare(at, end - at, mark) == 0)
                found.push_back(std::stoi(name));
            at = end + 1;
        }
    }
    return found;
}

// An answer is taken for its own field only: a named answer is checked, and output that
// follows an answer fails that field or the next, never lands as another field's record.
TEST_F(Replay, AnswersAreNeverTakenForAnotherFieldsAnswer) {
    for (const char* mode : {"named", "late-line"}) {
        SCOPED_TRACE(mode);
        ReplayOptions options = Options({mode, "17"});
        options.replace = true;
        options.jobs = 1;
        const ReplayResult result = ReplayRun(options);
        std::set<std::int32_t> failed;
        for (const ReplayFailure& f : result.failures)
            failed.insert(f.field);
        for (int n = 1; n <= 30; ++n) {
            const fs::path name = FormatFieldNumber(n) + ".txt";
            if (failed.count(n))
                EXPECT_FALSE(fs::exists(out / "data" / name)) << n;
            else
                EXPECT_EQ(ReadAll(out / "data" / name), ReadAll(run / "data" / name)) << n;
        }
        if (std::string(mode) == "named")
            EXPECT_EQ(failed, std::set<std::int32_t>{31});
        else
            EXPECT_GE(failed.size(), 2u) << "the late line fails a field";
    }
}

// A program whose stray line puts every later answer one field late is found out of step
// when it ends; its answers that named no field are taken back, never kept as the wrong
// field's record.
TEST_F(Replay, AnAnswerThatFallsOneFieldBehindIsNeverKept) {
    ReplayOptions options = Options({"shifter", "3"});
    options.jobs = 1;
    const ReplayResult result = ReplayRun(options);
    for (int n = 1; n <= 30; ++n) {
        const fs::path name = FormatFieldNumber(n) + ".txt";
        if (fs::exists(out / "data" / name)) {
            EXPECT_EQ(ReadAll(out / "data" / name), ReadAll(run / "data" / name)) << n;
        }
    }
    EXPECT_GE(result.failures.size(), 2u);
    EXPECT_FALSE(fs::exists(out / "data" / "0030.txt")) << "the last answer was one behind";
    EXPECT_NE(ReadAll(out / "smartcar-replay.json").find("more lines than it was asked for"),
              std::string::npos);
}

// Found out of step in the middle of the run, the copy is started again: what it answered
// one field late before that is taken back there and then, not kept because the copy that
// gave it is gone by the end.
TEST_F(Replay, AShiftFoundInTheMiddleTakesBackWhatCameBeforeIt) {
    ReplayOptions options = Options({"shifter-caught", "3"});
    options.jobs = 1;
    const ReplayResult result = ReplayRun(options);
    EXPECT_EQ(result.starts, 2);
    for (int n = 1; n <= 30; ++n) {
        const fs::path name = FormatFieldNumber(n) + ".txt";
        if (fs::exists(out / "data" / name)) {
            EXPECT_EQ(ReadAll(out / "data" / name), ReadAll(run / "data" / name)) << n;
        }
    }
    EXPECT_TRUE(fs::exists(out / "data" / "0030.txt")) << "the fresh copy is in step";
}

// A replay started with its standard input closed gives its copies a standard input all the
// same; a cancel is prompt even while what a copy left behind holds its output open.
TEST_F(Replay, ClosedStandardInputAndLeftoversHoldingTheOutputChangeNothing) {
    const int saved = ::dup(0);
    ::close(0);
    ReplayOptions options = Options();
    options.jobs = 1;
    const ReplayResult result = ReplayRun(options);
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_EQ(result.answered, 30u);

    options = Options({"daemon-crash", "3"});
    options.jobs = 1;
    options.replace = true;
    options.timeout = std::chrono::milliseconds(30000);
    const auto started = std::chrono::steady_clock::now();
    const ReplayResult crashed = ReplayRun(options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "its end was seen, not its output's";
    ASSERT_FALSE(crashed.failures.empty());
    EXPECT_EQ(crashed.failures[0].field, 3);
    EXPECT_NE(crashed.failures[0].reason.find("signal 11"), std::string::npos)
        << crashed.failures[0].reason;
    EXPECT_EQ(MarkedProcesses(), std::vector<pid_t>{});
}

// What a copy starts, even in a session of its own, ends with the replay, and holds up no
// field meanwhile.
TEST_F(Replay, NothingACopyStartedOutlivesTheReplay) {
    ReplayOptions options = Options({"daemon"});
    const ReplayResult result = ReplayRun(options);
    ASSERT_EQ(result.failures.size(), 1u) << result.failures[0].reason;
    EXPECT_EQ(result.failures[0].field, 31);
    EXPECT_EQ(MarkedProcesses(), std::vector<pid_t>{});
}

// With descriptors running out while copies start, the replay fails to start and says
// why; every descriptor it did not open stays open.
TEST_F(Replay, RunningOutOfDescriptorsClosesNothingThatIsNotItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's runtime opens descriptors of its own (a pipe to test memory before
    // each checked call): with none left it reports faults that are not there.
    GTEST_SKIP() << "needs the descriptor table to itself";
#endif
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    int highest = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(e.path().filename().string()));
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(highest + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Every free descriptor taken, then a few given back: the copies' pipes run out part
    // way through a start.
    std::vector<int> mine;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        mine.push_back(fd);
    for (int spare = 1; spare <= 9; spare += 2) {
        SCOPED_TRACE(spare);
        std::vector<int> given;
        for (int i = 0; i < spare; ++i) {
            given.push_back(mine.back());
            ::close(mine.back());
            mine.pop_back();
        }
        ReplayOptions options = Options();
        options.jobs = 4;
        options.replace = true;
        bool threw = false;
        try {
            ReplayRun(options);
        } catch (const Error& error) {
            threw = true;
            EXPECT_NE(std::string(error.what()).find("Too many open files"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(threw);
        for (const int fd : mine)
            ASSERT_NE(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " was closed";
        for (const int fd : given)
            EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " was left open";
        for (std::size_t i = 0; i < given.size(); ++i)
            mine.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    for (const int fd : mine)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

// A run whose folder is not named in UTF-8 (a card written by a Windows tool) replays
// like any other: the program is given names it can open.
TEST_F(Replay, ARunInAFolderNamedInAnotherEncodingReplays) {
    const fs::path gbk = root / "\xb2\xe2\xca\xd4";
    fs::rename(run, gbk);
    ReplayOptions options = Options();
    options.source = gbk.string();
    const ReplayResult result = ReplayRun(options);
    EXPECT_EQ(result.answered, 30u);
    EXPECT_EQ(ExportOf(out), ExportOf(gbk));
    // The manifest finds the folder again byte for byte.
    const std::string manifest = ReadAll(out / "smartcar-replay.json");
    const std::string key = "\"source_bytes\": \"";
    const auto at = manifest.find(key);
    ASSERT_NE(at, std::string::npos) << manifest;
    const std::string hex =
        manifest.substr(at + key.size(), manifest.find('"', at + key.size()) - at - key.size());
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(fs::path(bytes), fs::canonical(gbk));
    EXPECT_EQ(manifest.find("program_bytes"), std::string::npos);
    // A name in UTF-8 needs none.
    fs::rename(gbk, run);
    options.source = run.string();
    options.replace = true;
    ReplayRun(options);
    EXPECT_EQ(ReadAll(out / "smartcar-replay.json").find("source_bytes"), std::string::npos);
    // An argument not in UTF-8: every argument's bytes, in order.
    options.command.arguments = {"echo", "\xb2\xe2"};
    ReplayRun(options);
    EXPECT_NE(
        ReadAll(out / "smartcar-replay.json").find("\"arguments_bytes\": [\"6563686f\", \"b2e2\"]"),
        std::string::npos)
        << ReadAll(out / "smartcar-replay.json");
}

}  // namespace
}  // namespace smartcar
