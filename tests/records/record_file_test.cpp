/*
 * Checks the way from a record number to the line read back: the number becomes a drive-letter
 * name, the name is resolved under a root folder, and the file yields its first line or an error
 * message. Tests that read by drive name first create a TempDir and a DriveRootOverride, so that
 * d:\data\0001.txt means d/data/0001.txt in the temporary folder. Failures are compared by their
 * text, mostly through MessageOf. Two tests change process-wide state, the lock function and the
 * descriptor limit, and restore it once the reads are done.
 */
#include "records/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "records/drive_path.h"
#include "records/error.h"
#include "records/shared_file.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::DriveRootOverride;
using test::TempDir;

// The line read is dropped; when nothing is thrown the result is "(no error)", which the lock test
// below relies on.
std::string MessageOf(const std::string& fileName) {
    return test::FailureOf([&] { ReadRecordLine(fileName); });
}

TEST(BuildRecordFileName, PadsToFourDigitsAndNeverCuts) {
    // The padding counts digits and not the sign, so -7 becomes -0007, five characters. The
    // smallest value is spelled as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus is applied.
    const std::pair<std::int32_t, const char*> table[] = {
        {0, "d:\\data\\0000.txt"},
        {7, "d:\\data\\0007.txt"},
        {12345, "d:\\data\\12345.txt"},
        {-7, "d:\\data\\-0007.txt"},
        {-12345, "d:\\data\\-12345.txt"},
        {1000, "d:\\data\\1000.txt"},
        {2147483647, "d:\\data\\2147483647.txt"},
        {-2147483647 - 1, "d:\\data\\-2147483648.txt"},
    };
    for (const auto& [number, name] : table)
        EXPECT_EQ(BuildRecordFileName(number), name);
}

TEST(DrivePath, MapsTheDriveLetterUnderTheRoot) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    EXPECT_EQ(ResolveDrivePath("d:\\data\\0007.txt"), dir.Path().string() + "/d/data/0007.txt");
    EXPECT_EQ(ResolveDrivePath("D:\\image\\0001.bmp"), dir.Path().string() + "/d/image/0001.bmp");
    // Without a drive letter the root is not put in front; only the backslashes are turned.
    EXPECT_EQ(ResolveDrivePath("relative\\name.txt"), "relative/name.txt");
}

TEST(DrivePath, DefaultsToTheWslMountFolder) {
    DriveRootOverride root("");
    EXPECT_EQ(ResolveDrivePath("d:\\data\\0001.txt"), "/mnt/d/data/0001.txt");
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::string line;
};

TEST(ReadRecordLine, EndsTheLineAsTheLoggerMeansIt) {
    // A CR is dropped wherever it stands, not just before LF. The Ctrl-Z literal is split because
    // d, e and f would otherwise be read as more hex digits of the escape. The NUL case gives its
    // length, 6 + 1 + 2 + 1 = 10, since a string built from the bare literal would stop at the
    // NUL.
    const LineCase table[] = {
        {"LF", "abc\ndef", "abc"},
        {"CR LF", "abc\r\ndef", "abc"},
        {"Ctrl-Z",
         "abc\x1a"
         "def\n",
         "abc"},
        {"end of file", "abc", "abc"},
        {"lone CR dropped", "ab\rcd\n", "abcd"},
        {"CR at end of file dropped", "abc\r", "abc"},
        {"CR CR LF", "ab\r\r\nx", "ab"},
        {"NUL cuts", std::string("abcdef\0gh\n", 10), "abcdef"},
        {"empty file", "", ""},
        {"first character ends", "\nabc", ""},
        {"non-ASCII kept byte for byte", "\xd6\xd0\xce\xc4\xff\n", "\xd6\xd0\xce\xc4\xff"},
    };
    TempDir dir;
    DriveRootOverride root(dir.Path());
    for (const auto& c : table) {
        dir.Write("d/data/0001.txt", c.bytes);
        EXPECT_EQ(ReadRecordLine("d:\\data\\0001.txt"), c.line) << c.what;
    }
}

TEST(ReadRecordLine, CutsAnOverlongLineToWhatTheDecoderHolds) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    // A damaged record with no line end at all, and lone CRs before the cut that move the
    // rest of the line left.
    const std::string digits(5'000'000, '7');
    // Both CRs are dropped, so the kept text starts abcd77, and its size still reaches the full
    // bound: the limit counts characters kept, not bytes read.
    dir.Write("d/data/0001.txt", "ab\rcd\r" + digits);
    const std::string line = ReadRecordLine("d:\\data\\0001.txt");
    ASSERT_EQ(line.size(), kLongestRecordLine);
    EXPECT_EQ(line.substr(0, 6), "abcd77");
    dir.Write("d/data/0002.txt", std::string(598, 'x') + "\r\nrest");
    EXPECT_EQ(ReadRecordLine("d:\\data\\0002.txt"), std::string(598, 'x'));
}

TEST(ReadRecordLine, ReportsTheReadingMessages) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    dir.Write("d/data/0001.txt", "x");
    std::filesystem::create_directories(dir.Path() / "d/data/0002.txt");
    EXPECT_EQ(MessageOf("d:\\data\\0009.txt"), "File not found");
    // A missing file in an existing folder is "not found", but a missing folder, or a file used as
    // a folder as in the next check, makes the name invalid. ENOENT alone cannot tell the first
    // two apart.
    EXPECT_EQ(MessageOf("q:\\data\\0009.txt"), "Invalid filename");
    EXPECT_EQ(MessageOf("d:\\data\\0001.txt\\x"), "Invalid filename");
    EXPECT_EQ(MessageOf("d:\\data\\0002.txt"), "File access denied");
}

TEST(ReadRecordLine, RefusesAFileAWriterHoldsExclusively) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    const std::string path = dir.Write("d/data/0001.txt", "1234");
    // A flock lock belongs to the open file description, so this one conflicts with the reader's
    // own open even within one process.
    const int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_EQ(MessageOf("d:\\data\\0001.txt"), "I/O error 32") << "the file is in use";
    ::close(writer);
    EXPECT_EQ(ReadRecordLine("d:\\data\\0001.txt"), "1234");
}

// A file system without locks (NFS without its lock daemon, SMB, FUSE, the Windows drives
// under WSL) answers the lock call with an error of its own: the file is read all the same.
TEST(ReadRecordLine, ReadsWithoutTheLockWhereTheFileSystemHasNone) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    dir.Write("d/data/0001.txt", "1234");
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static int refusal = 0;
    for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL, ENOSYS}) {
        refusal = error;
        const LockFunction before = SetLockFunction([](int, int) {
            errno = refusal;
            return -1;
        });
        EXPECT_EQ(MessageOf("d:\\data\\0001.txt"), "(no error)") << error;
        EXPECT_EQ(ReadRecordLine("d:\\data\\0001.txt"), "1234") << error;
        // Put back in each round, so that the next round saves the real function again and later
        // tests do not run with the refusing one.
        SetLockFunction(before);
    }
}

TEST(ReadRecordLine, AFifoOrADeviceIsRefusedAtOnce) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    std::filesystem::create_directories(dir.Path() / "d/data");
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so
    // a reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo((dir.Path() / "d/data/0001.txt").c_str(), 0600), 0);
    EXPECT_EQ(MessageOf("d:\\data\\0001.txt"), "File access denied") << "no writer: no wait";
    EXPECT_EQ(test::FailureOf([] { ReadFirstLine("/dev/zero"); }), "File access denied");
}

// A whole file is read only when it is a regular file, at once whatever is in its place,
// and never past the bound given.
TEST(ReadRegularFile, ReadsOnlyARegularFileWithinItsBound) {
    TempDir dir;
    const std::filesystem::path at = dir.Path() / "side.json";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::size_t limit;
        int error;
        std::string bytes;
    };
    // The limit is inclusive: the three bytes of "{}\n" pass at 3 and are too large at 2.
    const Case table[] = {
        {"a regular file", [&] { dir.Write("side.json", "{}\n"); }, 3, 0, "{}\n"},
        {"an empty file", [&] { dir.Write("side.json", ""); }, 3, 0, ""},
        {"one byte too large", [&] { dir.Write("side.json", "{}\n"); }, 2, kTooLarge, ""},
        {"a FIFO with no writer", [&] { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, 1 << 20,
         kNotARegularFile, ""},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", at); }, 1 << 20,
         kNotARegularFile, ""},
        {"a folder", [&] { std::filesystem::create_directory(at); }, 1 << 20, kNotARegularFile, ""},
        {"nothing", [] {}, 1 << 20, ENOENT, ""},
    };
    for (const Case& c : table) {
        // mkfifo and the link call fail on an existing name, so each case starts from an empty
        // place. For a link this removes the link and not its target.
        std::filesystem::remove_all(at);
        c.make();
        // Text from before the call must be gone afterwards, on failure as well as on success.
        std::string bytes = "left over";
        EXPECT_EQ(ReadRegularFile(at.string(), c.limit, bytes), c.error) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
    // The descriptor a caller is given is open; none is left open when it is refused.
    int error = -99;
    std::filesystem::remove_all(at);
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    EXPECT_EQ(OpenRegularFile(at.string(), error), -1);
    EXPECT_EQ(error, kNotARegularFile);
    std::filesystem::remove_all(at);
    dir.Write("side.json", "x");
    const int fd = OpenRegularFile(at.string(), error);
    ASSERT_GE(fd, 0);
    // The refused call left kNotARegularFile in error, so a successful one has to write the 0
    // itself.
    EXPECT_EQ(error, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "not passed on to programs started";
    ::close(fd);
}

TEST(ReadRecordLine, DeniedWhenTheFileCannotBeRead) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    const std::string path = dir.Write("d/data/0001.txt", "1234");
    // Others need search permission on each of these folders; without it the child running as
    // nobody would be stopped at a folder and the file's own permissions would go untested.
    for (const char* folder : {"", "/d", "/d/data"}) {
        std::filesystem::permissions(dir.Path().string() + folder,
                                     std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
    }
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (::geteuid() != 0) {
        EXPECT_EQ(MessageOf("d:\\data\\0001.txt"), "File access denied");
        return;
    }
    // Root reads every file: ask as an ordinary user, in a child that drops to nobody.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status alone and leaves by _exit, so no destructor runs
    // in it, TempDir's included, and the test run does not go on in two processes.
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && MessageOf("d:\\data\\0001.txt") == "File access denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as nobody";
}

TEST(RecordFileErrorMessage, MapsThePlatformCodes) {
    EXPECT_EQ(RecordFileErrorMessage(EACCES, "/x"), "File access denied");
    EXPECT_EQ(RecordFileErrorMessage(EPERM, "/x"), "File access denied");
    EXPECT_EQ(RecordFileErrorMessage(EMFILE, "/x"), "Too many open files");
    EXPECT_EQ(RecordFileErrorMessage(ENFILE, "/x"), "Too many open files");
    EXPECT_EQ(RecordFileErrorMessage(EIO, "/x"), "I/O error " + std::to_string(EIO));
}

TEST(ReadRecordLine, TooManyOpenFiles) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    dir.Write("d/data/0001.txt", "1234");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // Fill the descriptor table up to a small soft limit, then ask for one more.
    std::vector<int> held;
    rlimit tight = old;
    // Only the soft limit is lowered, because an ordinary process can raise that again but not a
    // lowered hard limit.
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        held.push_back(fd);
    // The message is read only after the descriptors are back: the sanitizers' own checks
    // need a descriptor of their own.
    std::exception_ptr failure;
    try {
        ReadRecordLine("d:\\data\\0001.txt");
    } catch (...) {
        failure = std::current_exception();
    }
    for (int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    // Asserted only after the limit is restored, since a failing ASSERT returns from the test at
    // once and would leave later tests short of descriptors.
    ASSERT_TRUE(failure);
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "Too many open files");
}

}  // namespace
}  // namespace smartcar
