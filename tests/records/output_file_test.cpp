#include "records/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/error.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name in a folder but the ones given.
std::vector<std::string> Others(const fs::path& folder, std::vector<std::string> expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            others.push_back(name);
    }
    return others;
}

// Unnamed files and the hidden stand-in name give the same outcomes.
class WholeFile : public ::testing::TestWithParam<bool> {
  protected:
    WholeFile() { OutputFile::UseUnnamedFiles(GetParam()); }
    ~WholeFile() override { OutputFile::UseUnnamedFiles(true); }
    test::TempDir dir;
};

TEST_P(WholeFile, ReplacesALinkInsteadOfWritingThroughIt) {
    const std::string outside = dir.Write("outside/kept.json", "outside");
    fs::create_directories(dir.Path() / "run");
    const fs::path link = dir.Path() / "run/marks.json";
    fs::create_symlink(outside, link);
    WriteWholeFile(link.string(), "new");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "new");
    EXPECT_EQ(Read(outside), "outside") << "the file the link named is untouched";
    EXPECT_EQ(Others(dir.Path() / "run", {"marks.json"}), std::vector<std::string>{});
}

// A write that fails part way (here the file size limit, as a full disk fails it) is an
// error, and the old file stays whole under its name with nothing left beside it.
TEST_P(WholeFile, AFailedWriteIsAnErrorAndKeepsTheOldFile) {
    const std::string path = dir.Write("marks.json", "old and whole");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteWholeFile(path, std::string(1 << 20, 'x'));
        } catch (const Error&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    EXPECT_EQ(Read(path), "old and whole");
    EXPECT_EQ(Others(dir.Path(), {"marks.json"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, WholeFile, ::testing::Bool());

// A writer killed where there are no unnamed files leaves its hidden name, never the
// output's; the next writer in that folder removes it once the killed one is gone, and
// leaves alone what a live writer is writing.
TEST(OutputFileWithoutUnnamedFiles, WhatAKilledWriterLeftIsRemovedByTheNext) {
    test::TempDir dir;
    OutputFile::UseUnnamedFiles(false);
    const fs::path out = dir.Path() / "run.csv";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile file(out.string());
        file.Stream() << std::string(100000, 'x');
        file.Stream().flush();
        ::_exit(0);  // as kill -9 leaves it: no destructor, no commit
    }
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(fs::exists(out));
    const std::vector<std::string> left = Others(dir.Path(), {});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".smartcar-export-" + std::to_string(child) + "-", 0), 0u) << left[0];
    {
        OutputFile live(dir.Path().string() + "/other.csv");  // this process: alive
        WriteWholeFile(out.string(), "a,b\n");
        EXPECT_EQ(Read(out), "a,b\n");
        EXPECT_EQ(Others(dir.Path(), {"run.csv"}).size(), 1u) << "the live writer's file stays";
    }
    EXPECT_EQ(Others(dir.Path(), {"run.csv"}), std::vector<std::string>{});
    OutputFile::UseUnnamedFiles(true);
}

}  // namespace
}  // namespace smartcar
