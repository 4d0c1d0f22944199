// A private data folder per test for the store files. It lives in /dev/shm
// when there is one: the time-line file is 293 MB, and a memory-backed folder
// keeps the few tests that write it quick. It is made under the test process's
// root there, so what a death test's child makes (its SetUp runs, its
// TearDown does not) goes when the test ends too.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "base/shared.h"
#include "common/temp_folder.h"
#include "store/user_actions.h"
#include "store/score_file.h"
#include "store/store_io.h"
#include "store/time_line.h"
#include "store/users_file.h"

// Copies the first `length` bytes of `from` over the start of `to` (made
// when missing; the rest of it is left as it is), through one buffer kept
// for the whole test: fresh memory for a copy of tens of megabytes is paid
// for again at every page of it.
inline void copyFileStart(const std::string &from, const std::string &to, std::size_t length)
{
    static std::vector<uint8_t> buffer(1 << 20);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(in, 0) << from;
    EXPECT_GE(out, 0) << to;
    for (std::size_t at = 0; in >= 0 && out >= 0 && at < length; at += buffer.size()) {
        const std::size_t n = std::min(buffer.size(), length - at);
        if (::pread(in, buffer.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n) ||
            ::pwrite(out, buffer.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
            ADD_FAILURE() << "copying " << from << " to " << to << " failed at byte " << at;
            break;
        }
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
}

struct StoreFolderTest : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        std::string pattern = testShmRoot() + "tarnova-store-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        ASSERT_EQ(::mkdir((dir + "/ResourceFiles").c_str(), 0755), 0);
        userDataDir = dir + "/";
        injectStoreWriteFault(0, 0);
        leaveReservedTimeLineSlotsUnwritten(false);
        setTodayFunction(nullptr);
    }

    // Set by tests that damage a users file on purpose.
    bool usersFileDamagedOnPurpose = false;

    void TearDown() override
    {
        waitForStoreWrites(); // nothing of this test's goes on writing
        // Every users file the program writes must pass the load's check.
        if (!usersFileDamagedOnPurpose && fileSize("UsersFile") == static_cast<int64_t>(usersFileSize)) {
            EXPECT_EQ(usersImageFault(readFile("UsersFile")), "") << "the users file this test left";
        }
        injectStoreWriteFault(0, 0);
        injectStoreStepFault(0, 0);
        traceStoreSteps(false);
        setTodayFunction(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string path(const std::string &name) const { return dir + "/ResourceFiles/" + name; }

    // The file's bytes (none when it is no file that can be read), read at
    // once: the tests read the 3 MB users file many times.
    std::vector<uint8_t> readFile(const std::string &name) const
    {
        std::vector<uint8_t> bytes;
        const int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return bytes;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            bytes.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            bytes.resize(got);
        }
        ::close(fd);
        return bytes;
    }

    int64_t fileSize(const std::string &name) const
    {
        struct stat st;
        return ::stat(path(name).c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }

    bool exists(const std::string &name) const { return fileSize(name) >= 0; }

    // Copies of the users and score files and of the time line's first
    // `timeLineBytes` bytes, kept beside the store as `as`, and put back: a
    // test whose cases each start from the same store makes it once.
    void keepStoreFiles(const std::string &as, std::size_t timeLineBytes) const
    {
        copyFileStart(path("UsersFile"), dir + "/" + as + ".UsersFile", usersFileSize);
        copyFileStart(path("ScoreFile"), dir + "/" + as + ".ScoreFile", scoreFileSize);
        copyFileStart(path("TimeLine"), dir + "/" + as + ".TimeLine", timeLineBytes);
    }
    void putBackStoreFiles(const std::string &as, std::size_t timeLineBytes) const
    {
        copyFileStart(dir + "/" + as + ".UsersFile", path("UsersFile"), usersFileSize);
        copyFileStart(dir + "/" + as + ".ScoreFile", path("ScoreFile"), scoreFileSize);
        copyFileStart(dir + "/" + as + ".TimeLine", path("TimeLine"), timeLineBytes);
    }

    // First use with the administrator "Admin" and both store files created.
    // The time line holds real days in the six user slots only; the rest is
    // a hole of zero bytes that any read of a reserved slot's days refuses
    // with its stop. A test about the whole file (its bytes, its size on
    // disk, a first use's steps) asks for a whole one.
    enum class TimeLine { userSlots, whole };
    void createStore(TimeLine timeLine = TimeLine::userSlots)
    {
        leaveReservedTimeLineSlotsUnwritten(timeLine == TimeLine::userSlots);
        createUsersFiles("Admin", "Brisketmoo");
        leaveReservedTimeLineSlotsUnwritten(false);
        createScoreFile();
    }
};

// Runs `f` in a child process and returns how the child ended: 0 when `f`
// returned and no expectation failed in it (the child prints its failures
// as they happen), 255 when one failed, a stop's exit code, or 128 + the
// signal that ended it. A stop ends its process at once, before any
// TearDown: a start or an action over damaged files, which a fault could
// stop, runs here, so that the stop ends the child alone and the test's
// folder goes with the test.
inline int exitCodeInChild(const std::function<void()> &f)
{
    waitForStoreWrites(); // the child has no writer thread
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool failedBefore = ::testing::Test::HasFailure();
        f();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() && !failedBefore ? 255 : 0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int32_t le32(const std::vector<uint8_t> &b, std::size_t at)
{
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

inline double leDouble(const std::vector<uint8_t> &b, std::size_t at)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(b[at + i]) << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// A fixed day for the store's clock (setTodayFunction), and a done lesson
// block whose first note has the given mean deviation: what the transaction
// and writer tests store.
inline int32_t fixedStoreToday() { return 43830; }

inline LessonBlock storedBlockWithMean(double mean)
{
    LessonBlock b = emptyLessonBlock();
    b.slots[0] = NoteSlot{30, mean, 2.0, 1};
    b.done = 1;
    return b;
}
