#include "replay/replay_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/error.h"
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
        options.command = {TEST_ALGORITHM, std::move(arguments)};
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
    };
    const Case cases[] = {
        {"crash", "ended by signal 11", true},
        {"hang", "no answer within 0.5 s", true},
        {"no-line", "no answer within 0.5 s", true},
        {"two-lines", "answered more than one line", true},
        {"flood", "longer than 64 KiB", true},
        {"garbage", "control byte 0x01", true},
        {"error", "no track found", false},
        {"not-a-record", "the answer is not a record", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ReplayOptions options = Options({c.mode, "17"});
        options.timeout = std::chrono::milliseconds(500);
        options.replace = true;
        options.jobs = 1;  // the one copy must be started again for the fields after 17
        const ReplayResult result = ReplayRun(options);
        ASSERT_EQ(result.failures.size(), 2u);
        EXPECT_EQ(result.failures[0].field, 17);
        EXPECT_NE(result.failures[0].reason.find(c.reason), std::string::npos)
            << result.failures[0].reason;
        EXPECT_EQ(result.failures[1].field, 31);
        EXPECT_EQ(result.answered, 29u);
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

TEST_F(Replay, ForceReplacesAnEarlierReplayAndLeavesEverythingElse) {
    ReplayRun(Options());
    WriteFile(out / "notes.txt", "mine");
    WriteFile(out / "data" / "0099.txt", "from before\r\n");
    ReplayOptions options = Options({"error", "5"});
    EXPECT_THROW(ReplayRun(options), Error);
    options.replace = true;
    ReplayRun(options);
    EXPECT_EQ(ReadAll(out / "notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(out / "data" / "0099.txt"));
    EXPECT_FALSE(fs::exists(out / "data" / "0005.txt"));
    EXPECT_TRUE(fs::exists(out / "data" / "0006.txt"));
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
        control.cancel = true;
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
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[0].field, 21);
    EXPECT_NE(result.failures[0].reason.find("the answer is not a record: '  1x' is not a valid"),
              std::string::npos)
        << result.failures[0].reason;
    EXPECT_EQ(result.failures[1].field, 31);
    EXPECT_TRUE(fs::exists(out / "data" / "0022.txt"));
    EXPECT_EQ(ReadAll(out / "image" / "0022.bmp"), "not a picture");
}

}  // namespace
}  // namespace smartcar
