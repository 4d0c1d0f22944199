// One transaction per user action: the journal, failures injected at every
// I/O step, kill -9 at random moments, and the bytes a lesson end writes.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "lessons/lesson_state.h"
#include "lessons/options_screen.h"
#include "music/note_voices.h"
#include "platform/paths.h"
#include "store/user_actions.h"
#include "store_fixture.h"

namespace {

// The first half of a lesson's end, as the exercise run writes it (which
// commits it on the store's writer thread).
void lessonEndFirstHalf(int32_t key, int32_t blockIndex, double mean, int32_t nextLesson,
                        StoreCommit commit = StoreCommit::now)
{
    beginStoreUpdate();
    setUserLessonBlock(key, blockIndex, storedBlockWithMean(mean));
    addTimeLineEntry(key, blockIndex, storedBlockWithMean(mean));
    setUserCurrentLesson(key, nextLesson);
    endStoreUpdate(commit);
}

// The second half, as the score overview's first frame writes it.
void lessonEndSecondHalf(int32_t key, int32_t lesson, int32_t presented, int32_t score, int32_t nextLesson)
{
    beginStoreUpdate();
    userRecords[findUserSlot(key)].noteTallies[27].presented = presented;
    saveUsersFiles();
    recordScore(lesson, key, 3, score);
    setUserCurrentLesson(key, nextLesson);
    endStoreUpdate();
}

void noVoice(int32_t) {}
void noAttachSample(int32_t, int32_t, int32_t, int32_t, int32_t, float *) {}
void noAttachTone(int32_t, int32_t, double, int32_t, int32_t, int32_t, float *) {}

// Go on the options screen for user `key` with the eight notes from
// firstNote up chosen: lesson 2's choice, lesson 3 seeded, lesson 3 current.
void optionsGoWith(int32_t key, int32_t firstNote)
{
    voiceAudio = VoiceAudioOps{noVoice, noAttachSample, noAttachTone, noVoice};
    setOptionsScreenHooks(OptionsScreenHooks{});
    currentUserKey = key;
    resetNoteSelection();
    for (int32_t k = 0; k < 8; ++k) preselectNote(firstNote + k);
    optionsGo();
    setOptionsScreenHooks(realOptionsScreenHooks());
    voiceAudio = soundLayerVoiceAudio;
}

// Runs `f` in a child process; returns its wait status.
int inChild(const std::function<void()> &f)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        f();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The number of store I/O steps `f` takes, run in a child.
int countSteps(const std::function<void()> &f)
{
    auto *steps = static_cast<int64_t *>(
        mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    *steps = -1;
    inChild([&] {
        injectStoreStepFault(0, 0);
        f();
        *steps = storeIoSteps();
    });
    const int n = static_cast<int>(*steps);
    munmap(steps, sizeof(int64_t));
    return n;
}

int64_t bytesWrittenByProcess()
{
    std::ifstream in("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (in >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

void writeBytes(const std::string &file, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The walks below compare tens of megabytes of the store after every step:
// the bytes go through buffers kept for the whole test rather than into
// fresh memory each time (a fresh allocation is paid for again at every page
// of it).
constexpr std::size_t walkBufferSize = 1 << 20;

// Whether `file` is `size` bytes long and begins with `bytes`.
bool fileBeginsWith(const std::string &file, const std::vector<uint8_t> &bytes, uint64_t size)
{
    static std::vector<uint8_t> buffer(walkBufferSize);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool same = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) == size;
    for (std::size_t at = 0; same && at < bytes.size(); at += buffer.size()) {
        const std::size_t n = std::min(buffer.size(), bytes.size() - at);
        same = ::pread(fd, buffer.data(), n, static_cast<off_t>(at)) == static_cast<ssize_t>(n) &&
               std::memcmp(buffer.data(), bytes.data() + at, n) == 0;
    }
    ::close(fd);
    return same;
}

// Whether `file` is `size` bytes long and its first `length` bytes are the
// first `length` of `kept`.
bool sameFileStart(const std::string &file, const std::string &kept, std::size_t length, uint64_t size)
{
    static std::vector<uint8_t> a(walkBufferSize), b(walkBufferSize);
    const int fa = ::open(file.c_str(), O_RDONLY | O_CLOEXEC), fb = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    bool same = fa >= 0 && fb >= 0 && ::fstat(fa, &st) == 0 && static_cast<uint64_t>(st.st_size) == size;
    for (std::size_t at = 0; same && at < length; at += walkBufferSize) {
        const std::size_t n = std::min(walkBufferSize, length - at);
        same = ::pread(fa, a.data(), n, static_cast<off_t>(at)) == static_cast<ssize_t>(n) &&
               ::pread(fb, b.data(), n, static_cast<off_t>(at)) == static_cast<ssize_t>(n) &&
               std::memcmp(a.data(), b.data(), n) == 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// Whether `file` holds what the whole-file writer of a new time line
// (writeTimeLineBody) writes from memory now. The writer's bytes come
// through a pipe and are compared as they come, not written to a second
// 293 MB file.
bool fileIsWhatTheWholeTimeLineWriterWrites(const std::string &file)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    bool same = true;
    std::thread reader([&] {
        std::vector<uint8_t> written(walkBufferSize), onDisk(walkBufferSize);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        uint64_t at = 0;
        for (ssize_t n; (n = ::read(ends[0], written.data(), written.size())) > 0; at += static_cast<uint64_t>(n))
            same = same && fd >= 0 && ::pread(fd, onDisk.data(), static_cast<std::size_t>(n), static_cast<off_t>(at)) == n &&
                   std::memcmp(written.data(), onDisk.data(), static_cast<std::size_t>(n)) == 0;
        struct stat st;
        same = same && at == timeLineFileSize && fd >= 0 && ::fstat(fd, &st) == 0 &&
               static_cast<uint64_t>(st.st_size) == at;
        if (fd >= 0) ::close(fd);
    });
    AtomicWrite toPipe{ends[1], file + ".whole", {}, 0, false};
    const bool written = writeTimeLineBody(toPipe);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    return written && same;
}

// A journal's entries as the program writes them (32-byte header; per entry
// a 48-byte head with name, file size at 24, offset at 32, length at 40, then
// the old bytes; a CRC-32 trailer): the byte position of each head.
std::vector<std::size_t> journalEntryHeads(const std::vector<uint8_t> &j)
{
    std::vector<std::size_t> heads;
    for (std::size_t at = 32; at + 48 <= j.size() - 4;) {
        heads.push_back(at);
        uint64_t length = 0;
        for (int i = 0; i < 8; ++i) length |= static_cast<uint64_t>(j[at + 40 + i]) << (8 * i);
        at += 48 + length;
    }
    return heads;
}

std::string journalEntryName(const std::vector<uint8_t> &j, std::size_t head)
{
    return std::string(reinterpret_cast<const char *>(&j[head + 1]), j[head]);
}

// A start's first-use check (with the journal's recovery) over files the
// test changed by hand, in a child: a stop there must fail the test, not end
// it. Its standard error (the debug lines) goes to `logFile`. Returns 1 for
// first use, 0 for none, or how the child ended otherwise (a stop's code).
int firstUseCheckInChild(const std::string &logFile)
{
    return exitCodeInChild([&logFile] {
        std::fflush(stderr);
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0 || ::dup2(log, STDERR_FILENO) < 0) _exit(254);
        const bool firstUse = usersFileNeedsFirstUse();
        std::fflush(nullptr);
        _exit(firstUse ? 1 : 0);
    });
}

std::string textOf(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets a 64-bit field of a journal and makes its checksum right again.
void setJournalField(std::vector<uint8_t> &j, std::size_t at, uint64_t value)
{
    for (int i = 0; i < 8; ++i) j[at + i] = static_cast<uint8_t>(value >> (8 * i));
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, j.data(), static_cast<uInt>(j.size() - 4)));
    for (int i = 0; i < 4; ++i) j[j.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

} // namespace

using StoreTransaction = StoreFolderTest;

// Only the changed ranges are written, and the files hold exactly what the
// whole-file writer would have written.
TEST_F(StoreTransaction, LessonEndWritesLittleAndTheFilesKeepTheirFormat)
{
    createStore(TimeLine::whole);
    setTodayFunction(fixedStoreToday);
    addUser("Bea");
    const int64_t before = bytesWrittenByProcess();
    lessonEndFirstHalf(2, 4, -3.5, 7);
    const int64_t firstHalf = bytesWrittenByProcess() - before;
    lessonEndSecondHalf(2, 6, 11, 500, 8);
    const int64_t secondHalf = bytesWrittenByProcess() - before - firstHalf;
    EXPECT_LT(firstHalf, 1 << 20);
    EXPECT_LT(secondHalf, 1 << 20);
    EXPECT_FALSE(exists("StoreJournal"));

    std::vector<uint8_t> users(usersFileSize);
    for (int32_t s = 0; s < userSlotCount; ++s) writeUserRecord(userRecords[s], users.data() + s * userRecordSize);
    EXPECT_EQ(readFile("UsersFile"), users);
    std::vector<uint8_t> scores(scoreFileSize);
    for (int32_t i = 0; i < scoreLessonCount; ++i) writeScoreRecord(scoreRecords[i + 1], scores.data() + i * scoreRecordSize);
    EXPECT_EQ(readFile("ScoreFile"), scores);
    EXPECT_TRUE(fileIsWhatTheWholeTimeLineWriterWrites(path("TimeLine")));

    loadUsersFiles();
    loadScoreFile();
    EXPECT_EQ(timeLineDay(1, 0).lessonBlocks[4].slots[0].mean, -3.5);
    EXPECT_EQ(getUserCurrentLesson(2), 8);
    EXPECT_EQ(getUserScore(6, 2), 500);
}

// The first lesson of a new day for a user whose 100 days are in use moves
// every day one place: only the bytes that change are written and journalled,
// the file is what the whole-file writer gives, and a crash at sampled steps
// of the action leaves the old or the new time line.
TEST_F(StoreTransaction, NewDayOverAFullTimeLineWritesOnlyWhatChanges)
{
    createStore(TimeLine::whole);
    int32_t today = 43000;
    static int32_t *todayOf = &today;
    setTodayFunction([] { return *todayOf; });
    beginStoreUpdate();
    for (int32_t d = 0; d < 100; ++d, ++today)
        for (int32_t lesson = 0; lesson < 4; ++lesson)
            addTimeLineEntry(1, (d + lesson) % 555, storedBlockWithMean(d + lesson));
    endStoreUpdate();
    auto slotZero = [&] {
        std::vector<uint8_t> b(timeLineBlockSize);
        std::ifstream in(path("TimeLine"), std::ios::binary);
        in.read(reinterpret_cast<char *>(b.data()), static_cast<std::streamsize>(b.size()));
        return b;
    };
    const std::vector<uint8_t> before = slotZero();
    const std::vector<uint8_t> users = readFile("UsersFile");

    auto restore = [&] {
        std::fstream io(path("TimeLine"), std::ios::binary | std::ios::in | std::ios::out);
        io.write(reinterpret_cast<const char *>(before.data()), static_cast<std::streamsize>(before.size()));
        writeBytes(path("UsersFile"), users);
    };

    const int steps = countSteps([] { lessonEndFirstHalf(1, 7, 0.5, 9); });
    ASSERT_GE(steps, 6);
    const std::vector<uint8_t> after = slotZero();
    restore();
    for (int step = 1; step <= steps; step += (step < 8 || step > steps - 8) ? 1 : 29) {
        const int status = inChild([&] {
            injectStoreStepFault(2, step);
            lessonEndFirstHalf(1, 7, 0.5, 9);
        });
        ASSERT_TRUE(WIFEXITED(status));
        recoverStoreFolder();
        const bool old = fileBeginsWith(path("TimeLine"), before, timeLineFileSize);
        EXPECT_TRUE(old || fileBeginsWith(path("TimeLine"), after, timeLineFileSize)) << "step " << step;
        if (!old) {
            // Only a crash after the commit may leave the new store.
            EXPECT_NE(readFile("UsersFile"), users) << "step " << step;
            EXPECT_EQ(step, steps) << "step " << step;
            restore();
        }
    }

    const int64_t written = bytesWrittenByProcess();
    lessonEndFirstHalf(1, 7, 0.5, 9);
    EXPECT_LT(bytesWrittenByProcess() - written, 1 << 20);
    EXPECT_NE(slotZero(), before);
    EXPECT_TRUE(fileIsWhatTheWholeTimeLineWriterWrites(path("TimeLine")));
    loadUsersFiles();
    EXPECT_EQ(timeLineDay(0, 0).date, 43001);
    EXPECT_EQ(timeLineDay(0, 0).lessonBlocks[1].slots[0].mean, 1.0);
    EXPECT_EQ(timeLineDay(0, 98).lessonBlocks[99 % 555].slots[0].mean, 99.0);
    EXPECT_EQ(timeLineDay(0, 99).date, 43100);
    EXPECT_EQ(timeLineDay(0, 99).lessonBlocks[7].slots[0].mean, 0.5);
    EXPECT_TRUE(isEmptyLessonBlock(timeLineDay(0, 99).lessonBlocks[8]));
}

// The journal at start: played back when complete, dropped when cut short or
// damaged, refused when a file's size does not match.
TEST_F(StoreTransaction, JournalAtStart)
{
    createStore();
    setTodayFunction(fixedStoreToday);
    addUser("Bea");
    const std::vector<uint8_t> oldUsers = readFile("UsersFile"), oldScores = readFile("ScoreFile");
    // Die after every new byte is in place, before the files are flushed:
    // the journal is complete and the files hold the new bytes.
    // Steps: the journal's write, fsync and folder; the writes in place; one
    // fsync per file; the journal's unlink; the folder.
    const int steps = countSteps([] { lessonEndSecondHalf(2, 5, 3, 400, 6); });
    const std::vector<uint8_t> newUsers = readFile("UsersFile"), newScores = readFile("ScoreFile");
    ASSERT_NE(newUsers, oldUsers);
    ASSERT_NE(newScores, oldScores);
    writeBytes(path("UsersFile"), oldUsers);
    writeBytes(path("ScoreFile"), oldScores);
    const int died = inChild([steps] {
        injectStoreStepFault(2, steps - 3); // the first of the two file flushes
        lessonEndSecondHalf(2, 5, 3, 400, 6);
    });
    ASSERT_TRUE(WIFEXITED(died) && WEXITSTATUS(died) == 86);
    ASSERT_TRUE(exists("StoreJournal"));
    ASSERT_EQ(readFile("UsersFile"), newUsers);
    const std::vector<uint8_t> journal = readFile("StoreJournal");

    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage; // of the journal
        bool filesNew;          // the files hold the new bytes when the start comes
        int64_t scoreFileSize;  // the score file's size at start
        bool refused;           // stop 3270, nothing touched
        bool restoredOld;       // after the start the files hold the old bytes
        bool setAside = false;  // damaged: kept as StoreJournal.damaged-*, nothing written, the start goes on
    };
    const Case cases[] = {
        {"complete: played back", [](std::vector<uint8_t> &) {}, true, static_cast<int64_t>(scoreFileSize), false, true},
        {"cut short: dropped", [](std::vector<uint8_t> &j) { j.resize(j.size() - 100); }, false,
         static_cast<int64_t>(scoreFileSize), false, true},
        {"header only: dropped", [](std::vector<uint8_t> &j) { j.resize(32); }, false,
         static_cast<int64_t>(scoreFileSize), false, true},
        {"checksum fails: dropped", [](std::vector<uint8_t> &j) { j[j.size() / 2] ^= 0x40; }, true,
         static_cast<int64_t>(scoreFileSize), false, false},
        {"another size: refused", [](std::vector<uint8_t> &) {}, true, static_cast<int64_t>(scoreFileSize) - 136, true,
         false},
        // Checksums right, entries the program never writes.
        {"an offset that wraps past 2^64: set aside",
         [](std::vector<uint8_t> &j) {
             const std::size_t head = journalEntryHeads(j).front();
             setJournalField(j, head + 32, ~uint64_t{0} - 7); // offset + length wraps to a small number
         },
         true, static_cast<int64_t>(scoreFileSize), false, false, true},
        {"a later entry of a file with a size of 1 TB: set aside",
         [](std::vector<uint8_t> &j) {
             // The second entry of a file: its first entry matches the file.
             const std::vector<std::size_t> heads = journalEntryHeads(j);
             std::size_t head = 0;
             for (std::size_t b = 1; b < heads.size() && head == 0; ++b)
                 for (std::size_t a = 0; a < b; ++a)
                     if (journalEntryName(j, heads[a]) == journalEntryName(j, heads[b])) head = heads[b];
             ASSERT_NE(head, 0u) << "no file with two entries";
             setJournalField(j, head + 24, uint64_t{1} << 40);
             setJournalField(j, head + 32, (uint64_t{1} << 40) - 512);
         },
         true, static_cast<int64_t>(scoreFileSize), false, false, true},
        {"a range past the end of its file: set aside",
         [](std::vector<uint8_t> &j) {
             const std::size_t head = journalEntryHeads(j).back();
             const std::string name = journalEntryName(j, head);
             setJournalField(j, head + 32, name == "ScoreFile" ? scoreFileSize - 4 : usersFileSize - 4);
         },
         true, static_cast<int64_t>(scoreFileSize), false, false, true},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> j = journal;
        c.damage(j);
        writeBytes(path("StoreJournal"), j);
        writeBytes(path("UsersFile"), c.filesNew ? newUsers : oldUsers);
        std::vector<uint8_t> scores = c.filesNew ? newScores : oldScores;
        scores.resize(static_cast<std::size_t>(c.scoreFileSize));
        writeBytes(path("ScoreFile"), scores);
        if (c.refused) {
            EXPECT_EXIT(loadUsersFiles(), ::testing::ExitedWithCode(3270 % 250), "stopNumber=3270") << c.what;
            EXPECT_EQ(readFile("StoreJournal"), j) << c.what;
            EXPECT_EQ(readFile("UsersFile"), newUsers) << c.what;
            EXPECT_EQ(readFile("ScoreFile"), scores) << c.what;
            continue;
        }
        if (c.setAside) {
            const int started = inChild([] {
                loadUsersFiles();
                loadScoreFile();
            });
            EXPECT_TRUE(WIFEXITED(started) && WEXITSTATUS(started) == 0) << c.what << " status " << started;
            EXPECT_FALSE(exists("StoreJournal")) << c.what;
            EXPECT_EQ(readFile("UsersFile"), newUsers) << c.what;
            EXPECT_EQ(readFile("ScoreFile"), scores) << c.what;
            int kept = 0;
            for (const auto &entry : std::filesystem::directory_iterator(path(""))) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("StoreJournal.damaged-", 0) != 0) continue;
                ++kept;
                EXPECT_EQ(name.size(), std::string("StoreJournal.damaged-20261211-020000").size()) << name;
                EXPECT_EQ(readFile(name), j) << c.what;
                std::filesystem::remove(entry.path());
            }
            EXPECT_EQ(kept, 1) << c.what;
            continue;
        }
        EXPECT_EQ(exitCodeInChild([] {
                      loadUsersFiles();
                      loadScoreFile();
                  }),
                  0)
            << c.what;
        EXPECT_FALSE(exists("StoreJournal")) << c.what;
        EXPECT_EQ(readFile("UsersFile"), c.restoredOld ? oldUsers : newUsers) << c.what;
        EXPECT_EQ(readFile("ScoreFile"), c.restoredOld ? oldScores : newScores) << c.what;
    }
    // A normal action leaves no journal and no temporary files behind;
    // stale temporary files of the store files are removed at start.
    writeBytes(path("ScoreFile"), oldScores);
    loadScoreFile();
    writeBytes(path("TimeLine.tmp"), {1, 2, 3});
    writeBytes(path("soundout.raw.tmp"), {1, 2, 3}); // the replay recording's save
    writeBytes(path("Other.tmp"), {1, 2, 3});
    loadUsersFiles();
    EXPECT_FALSE(exists("TimeLine.tmp"));
    EXPECT_FALSE(exists("soundout.raw.tmp"));
    EXPECT_TRUE(exists("Other.tmp"));
    lessonEndSecondHalf(2, 5, 3, 400, 6);
    EXPECT_FALSE(exists("StoreJournal"));
    EXPECT_EQ(readFile("ScoreFile"), newScores);
}

// The order in which a commit's steps reach the disk, which no kill shows (a
// flush left out, or the journal deleted before the files are flushed, loses
// data only when the power goes): the journal written and flushed and the
// folder flushed before any file changes; every changed file written and
// flushed before the journal is deleted; the folder flushed after. The
// playback of a journal at start likewise flushes the files it restored
// before it deletes the journal, and then the folder. Consecutive writes of
// one file are one step here (a file with several changed ranges).
TEST_F(StoreTransaction, StepsReachTheDiskInTheCommitOrder)
{
    createStore();
    setTodayFunction(fixedStoreToday);
    addUser("Bea");
    auto traced = [](const std::function<void()> &f) {
        traceStoreSteps(true);
        f();
        std::vector<std::string> steps = storeStepTrace();
        traceStoreSteps(false);
        steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
        return steps;
    };
    const std::vector<std::string> journalWritten = {"write StoreJournal", "flush StoreJournal",
                                                     "folder-flush ResourceFiles"};
    const std::vector<std::string> committed = {"unlink StoreJournal", "folder-flush ResourceFiles"};
    // The steps of a commit that changes `files`, written and flushed in
    // that order.
    auto commitOf = [&](const std::vector<std::string> &files) {
        std::vector<std::string> steps = journalWritten;
        for (const std::string &f : files) steps.push_back("write " + f);
        for (const std::string &f : files) steps.push_back("flush " + f);
        steps.insert(steps.end(), committed.begin(), committed.end());
        return steps;
    };
    struct Action {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> files;
    };
    const Action actions[] = {
        {"one file", [] { setUserCurrentLesson(2, 4); }, {"UsersFile"}},
        {"two files, on the writer thread",
         [] { lessonEndFirstHalf(2, 5, -3.5, 6, StoreCommit::inBackground); },
         {"UsersFile", "TimeLine"}},
        {"two files", [] { lessonEndSecondHalf(2, 5, 3, 400, 6); }, {"UsersFile", "ScoreFile"}},
        {"three files", [] { deleteUser(2); }, {"UsersFile", "TimeLine", "ScoreFile"}},
    };
    for (const Action &a : actions) EXPECT_EQ(traced(a.run), commitOf(a.files)) << a.what;

    // A journal left by a save that died before the files were flushed.
    const std::vector<uint8_t> oldUsers = readFile("UsersFile"), oldScores = readFile("ScoreFile");
    const int steps = countSteps([] { lessonEndSecondHalf(1, 9, 6, 900, 10); });
    writeBytes(path("UsersFile"), oldUsers);
    writeBytes(path("ScoreFile"), oldScores);
    const int died = inChild([steps] {
        injectStoreStepFault(2, steps - 3); // the first of the two file flushes
        lessonEndSecondHalf(1, 9, 6, 900, 10);
    });
    ASSERT_TRUE(WIFEXITED(died) && WEXITSTATUS(died) == 86);
    ASSERT_TRUE(exists("StoreJournal"));
    ASSERT_NE(readFile("UsersFile"), oldUsers);
    // Played back in reverse: the score file's ranges come last in the journal.
    const std::vector<std::string> playedBack = {"write ScoreFile",     "write UsersFile",
                                                 "flush UsersFile",     "flush ScoreFile",
                                                 "unlink StoreJournal", "folder-flush ResourceFiles"};
    EXPECT_EQ(traced(recoverStoreFolder), playedBack);
    EXPECT_EQ(readFile("UsersFile"), oldUsers);
    EXPECT_EQ(readFile("ScoreFile"), oldScores);
}

// A journal beside store files that were deleted by hand cannot be played
// back: the start keeps it as StoreJournal.orphaned-<time> with a line in the
// debug log and goes on to the first-time setup, after which the store works.
TEST_F(StoreTransaction, AJournalWhoseFilesAreGoneIsSetAsideAndSetupFollows)
{
    createStore();
    setTodayFunction(fixedStoreToday);
    addUser("Bea");
    const std::vector<uint8_t> oldUsers = readFile("UsersFile"), oldScores = readFile("ScoreFile");
    const int steps = countSteps([] { lessonEndSecondHalf(2, 5, 3, 400, 6); });
    writeBytes(path("UsersFile"), oldUsers);
    writeBytes(path("ScoreFile"), oldScores);
    const int died = inChild([steps] {
        injectStoreStepFault(2, steps - 3); // the journal complete, the files changed
        lessonEndSecondHalf(2, 5, 3, 400, 6);
    });
    ASSERT_TRUE(WIFEXITED(died) && WEXITSTATUS(died) == 86);
    const std::vector<uint8_t> journal = readFile("StoreJournal");
    ASSERT_FALSE(journal.empty());
    for (const char *name : {"UsersFile", "TimeLine", "ScoreFile"}) ASSERT_EQ(::unlink(path(name).c_str()), 0);

    EXPECT_EQ(firstUseCheckInChild(dir + "/start.log"), 1);
    const std::string log = textOf(dir + "/start.log");
    EXPECT_FALSE(exists("StoreJournal"));
    int kept = 0;
    for (const auto &entry : std::filesystem::directory_iterator(path(""))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("StoreJournal.orphaned-", 0) != 0) continue;
        ++kept;
        EXPECT_EQ(name.size(), std::string("StoreJournal.orphaned-20261211-020000").size()) << name;
        EXPECT_EQ(readFile(name), journal);
    }
    EXPECT_EQ(kept, 1);
    EXPECT_NE(log.find("is gone"), std::string::npos) << log;
    EXPECT_NE(log.find("kept the orphaned journal as StoreJournal.orphaned-"), std::string::npos) << log;

    ASSERT_TRUE(setStoreFilesAsideBeforeSetup(std::time(nullptr), storeFileHoldsNoData));
    createStore();
    loadUsersFiles();
    loadScoreFile();
    EXPECT_EQ(userRecords[0].name, "Admin");
    lessonEndSecondHalf(1, 5, 3, 400, 6);
    EXPECT_EQ(getUserScore(5, 1), 400);
    EXPECT_EQ(kept, 1);
}

// A complete journal one of whose files was deleted by hand: the entries of
// the files still there are played back, so that they hold what they held
// before the interrupted action, and the journal is kept as
// StoreJournal.orphaned-<time> with a line naming the file that is gone.
TEST_F(StoreTransaction, AJournalWithOneFileGoneIsPlayedBackForTheOthers)
{
    createStore();
    setTodayFunction(fixedStoreToday);
    addUser("Bea");
    const std::vector<uint8_t> oldUsers = readFile("UsersFile"), oldScores = readFile("ScoreFile");
    const int steps = countSteps([] { lessonEndSecondHalf(2, 5, 3, 400, 6); });
    const std::vector<uint8_t> newUsers = readFile("UsersFile"), newScores = readFile("ScoreFile");
    ASSERT_NE(newUsers, oldUsers);
    ASSERT_NE(newScores, oldScores);
    struct Case {
        const char *gone;
        const char *kept;
        const std::vector<uint8_t> *keptBefore; // what the kept file held before the action
        bool firstUse;
    };
    const Case cases[] = {
        {"ScoreFile", "UsersFile", &oldUsers, false},
        {"UsersFile", "ScoreFile", &oldScores, true},
    };
    for (const Case &c : cases) {
        writeBytes(path("UsersFile"), oldUsers);
        writeBytes(path("ScoreFile"), oldScores);
        const int died = inChild([steps] {
            injectStoreStepFault(2, steps - 3); // the journal complete, the files changed
            lessonEndSecondHalf(2, 5, 3, 400, 6);
        });
        ASSERT_TRUE(WIFEXITED(died) && WEXITSTATUS(died) == 86) << c.gone;
        const std::vector<uint8_t> journal = readFile("StoreJournal");
        ASSERT_FALSE(journal.empty()) << c.gone;
        ASSERT_NE(readFile(c.kept), *c.keptBefore) << c.gone << ": the action had changed " << c.kept;
        ASSERT_EQ(::unlink(path(c.gone).c_str()), 0);

        EXPECT_EQ(firstUseCheckInChild(dir + "/start.log"), c.firstUse ? 1 : 0) << c.gone;
        const std::string log = textOf(dir + "/start.log");
        EXPECT_EQ(readFile(c.kept), *c.keptBefore) << c.gone << ": " << c.kept << " not played back";
        EXPECT_FALSE(exists("StoreJournal")) << c.gone;
        int kept = 0;
        for (const auto &entry : std::filesystem::directory_iterator(path(""))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("StoreJournal.orphaned-", 0) != 0) continue;
            ++kept;
            EXPECT_EQ(readFile(name), journal) << c.gone;
            std::filesystem::remove(entry.path());
        }
        EXPECT_EQ(kept, 1) << c.gone;
        EXPECT_NE(log.find(path(c.gone) + " were not played back: the file is gone"), std::string::npos) << log;
    }
}

// A journal longer than any transaction can write (the three store files
// whole, with an entry head for every 32 bytes) is not read: it is kept as
// StoreJournal.damaged-<time>, the store files stay as they are and the
// start goes on.
TEST_F(StoreTransaction, AJournalLongerThanAnyTransactionIsSetAsideUnread)
{
    createStore();
    const std::vector<uint8_t> users = readFile("UsersFile"), scores = readFile("ScoreFile");
    for (const int64_t size : {int64_t{1} << 40, int64_t{1} << 30}) {
        const int fd = ::open(path("StoreJournal").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0); // sparse: it takes no room
        ::close(fd);
        const int started = inChild([] {
            try {
                loadUsersFiles();
                loadScoreFile();
            } catch (const std::exception &e) { // std::bad_alloc: the start ends without a word
                std::fprintf(stderr, "the start threw %s\n", e.what());
                _exit(99);
            }
        });
        EXPECT_TRUE(WIFEXITED(started) && WEXITSTATUS(started) == 0) << size << " bytes: status " << started;
        EXPECT_FALSE(exists("StoreJournal")) << size;
        int kept = 0;
        for (const auto &entry : std::filesystem::directory_iterator(path(""))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("StoreJournal.damaged-", 0) != 0) continue;
            ++kept;
            EXPECT_EQ(fileSize(name), size);
            std::filesystem::remove(entry.path());
        }
        EXPECT_EQ(kept, 1) << size;
        EXPECT_EQ(readFile("UsersFile"), users) << size;
        EXPECT_EQ(readFile("ScoreFile"), scores) << size;
    }
}

// Setup keeps aside only store files that hold data: an interrupted setup's
// left-overs (a time line of empty days, a new score file) are replaced; a
// single day in use or a single score makes the file one to keep.
TEST_F(StoreTransaction, SetupKeepsAsideOnlyStoreFilesWithData)
{
    struct Case {
        const char *what;
        void (*use)();
        bool timeLineKept, scoreFileKept;
    };
    const Case cases[] = {
        {"an interrupted setup's files", [] {}, false, false},
        {"one day in use", [] { addTimeLineEntry(1, 3, storedBlockWithMean(1.0)); }, true, false},
        {"one score", [] { recordScore(4, 1, 3, 50); }, false, true},
    };
    for (const Case &c : cases) {
        createStore(TimeLine::whole);
        setTodayFunction(fixedStoreToday);
        c.use();
        ASSERT_EQ(::unlink(path("UsersFile").c_str()), 0); // the setup was cut short before the users file
        const std::vector<uint8_t> scores = readFile("ScoreFile");
        ASSERT_TRUE(setStoreFilesAsideBeforeSetup(1700000000, storeFileHoldsNoData)) << c.what;
        std::vector<std::string> aside;
        for (const auto &entry : std::filesystem::directory_iterator(path(""))) {
            const std::string name = entry.path().filename().string();
            if (name.find(".before-setup-") == std::string::npos) continue;
            aside.push_back(name.substr(0, name.find('.')));
            std::filesystem::remove(entry.path());
        }
        EXPECT_EQ(std::count(aside.begin(), aside.end(), "TimeLine"), c.timeLineKept ? 1 : 0) << c.what;
        EXPECT_EQ(std::count(aside.begin(), aside.end(), "ScoreFile"), c.scoreFileKept ? 1 : 0) << c.what;
        EXPECT_EQ(exists("TimeLine"), !c.timeLineKept) << c.what;
        if (!c.scoreFileKept) {
            EXPECT_EQ(readFile("ScoreFile"), scores) << c.what;
        }
    }
}

// A full disk: the stop's line in the debug log names the file that could
// not be written and the reason in words, for the journal and for a store file.
TEST_F(StoreTransaction, AFullDiskNamesTheFileAndTheReasonInWords)
{
    createStore();
    const auto save = [] { recordScore(4, 1, 3, 50); };
    // The journal's size: die right after it was written (its write is the first step).
    ASSERT_TRUE(WIFEXITED(inChild([&] {
        injectStoreStepFault(2, 2);
        save();
    })));
    const int64_t journalBytes = fileSize("StoreJournal");
    ASSERT_GT(journalBytes, 0);
    recoverStoreFolder();
    const auto stopped = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(
        {
            injectStoreWriteFault(1, 0);
            save();
        },
        stopped, "writing the journal " + path("StoreJournal") + " failed: no space left on the device \\(errno 28\\)");
    EXPECT_EXIT(
        {
            injectStoreWriteFault(1, journalBytes);
            save();
        },
        stopped, "writing failed for " + path("ScoreFile") + ": no space left on the device \\(errno 28\\)");
    EXPECT_EQ(getUserScore(4, 1), 0);
}

// Every write, fsync, rename and unlink of an action fails in turn, or the
// process dies right before it: after the next start the three files are
// all as before the action or all as after it.
TEST_F(StoreTransaction, EveryFailingStepLeavesTheOldOrTheNewStore)
{
    // This store's first use also counts the steps of a first use, walked
    // at the end (a first use writes the whole time line).
    injectStoreStepFault(0, 0);
    createUsersFiles("Admin", "Brisketmoo");
    const int firstUseSteps = static_cast<int>(storeIoSteps());
    createScoreFile();
    setTodayFunction(fixedStoreToday);
    addUser("Bea");
    lessonEndFirstHalf(2, 3, 5.0, 5);
    lessonEndSecondHalf(2, 3, 4, 300, 5);
    // A snapshot of the store: the users and score files whole, and the
    // slots of the time line the actions touch. It is kept in files beside
    // the store, not in memory: a child is forked at every step, and a fork
    // copies the page tables of all the test holds.
    struct Part {
        const char *name;
        std::size_t compared; // the bytes from the start that a snapshot holds
        uint64_t size;
    };
    const Part parts[] = {{"UsersFile", usersFileSize, usersFileSize},
                          {"ScoreFile", scoreFileSize, scoreFileSize},
                          {"TimeLine", 3 * timeLineBlockSize, timeLineFileSize}};
    auto kept = [&](const char *snapshot, const Part &p) { return dir + "/" + snapshot + "." + p.name; };
    auto snapshot = [&](const char *as) {
        for (const Part &p : parts) copyFileStart(path(p.name), kept(as, p), p.compared);
    };
    auto holds = [&](const char *snapshot) {
        for (const Part &p : parts)
            if (!sameFileStart(path(p.name), kept(snapshot, p), p.compared, p.size)) return false;
        return true;
    };
    auto restore = [&](const char *snapshot) {
        for (const Part &p : parts) copyFileStart(kept(snapshot, p), path(p.name), p.compared);
    };

    struct Action { const char *what; std::function<void()> run; };
    const Action actions[] = {
        {"first half of a lesson end", [] { lessonEndFirstHalf(2, 8, -7.25, 10); }},
        {"second half of a lesson end", [] { lessonEndSecondHalf(1, 9, 6, 900, 10); }},
        {"Go on the options screen", [] { optionsGoWith(2, 20); }},
        {"deleting a user", [] { deleteUser(2); }},
    };
    for (const Action &a : actions) {
        snapshot("before");
        const int steps = countSteps(a.run);
        ASSERT_GE(steps, 6) << a.what;
        ASSERT_FALSE(holds("before")) << a.what;
        snapshot("after");
        restore("before");
        for (int kind = 1; kind <= 2; ++kind) {
            for (int step = 1; step <= steps; ++step) {
                const int status = inChild([&] {
                    injectStoreStepFault(kind, step);
                    a.run();
                });
                ASSERT_TRUE(WIFEXITED(status)) << a.what;
                const int code = WEXITSTATUS(status);
                if (kind == 2) {
                    EXPECT_EQ(code, 86) << a.what << " step " << step;
                } else {
                    EXPECT_TRUE(code == 0 || code == 3259 % 250 || code == 3268 % 250)
                        << a.what << " step " << step << " exit " << code;
                }
                recoverStoreFolder(); // what the next start does first
                const bool old = holds("before");
                EXPECT_TRUE(old || holds("after")) << a.what << " kind " << kind << " step " << step;
                // A reported failure never leaves the new store behind
                // (the last step, flushing the folder after the commit,
                // is not reported).
                if (kind == 1 && code != 0) {
                    EXPECT_TRUE(old) << a.what << " step " << step;
                }
                EXPECT_FALSE(exists("StoreJournal"));
                if (!old) restore("before");
            }
        }
        a.run(); // on to the next action's starting point
    }

    // First use: the temporary-and-rename path. A failure or a crash at any
    // step leaves a store that still needs its first use, or the complete one.
    const std::string fresh = dir + "/fresh";
    ASSERT_EQ(::mkdir(fresh.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((fresh + "/ResourceFiles").c_str(), 0755), 0);
    userDataDir = fresh + "/";
    // Each day of the new time line is one write: walk the first write, one
    // in the middle, and every step from the last write on.
    const int steps = firstUseSteps;
    ASSERT_GE(steps, 2006);
    std::vector<int> walked = {1, 1000};
    for (int step = steps - 6; step <= steps; ++step) walked.push_back(step);
    for (int kind = 1; kind <= 2; ++kind) {
        for (int step : walked) {
            ::unlink((fresh + "/ResourceFiles/UsersFile").c_str());
            ::unlink((fresh + "/ResourceFiles/TimeLine").c_str());
            const int status = inChild([&] {
                injectStoreStepFault(kind, step);
                createUsersFiles("Admin", "Brisketmoo");
            });
            ASSERT_TRUE(WIFEXITED(status));
            if (usersFileNeedsFirstUse()) continue;
            // The users file exists only with its complete time line.
            struct stat st;
            ASSERT_EQ(::stat((fresh + "/ResourceFiles/TimeLine").c_str(), &st), 0) << "kind " << kind << " step " << step;
            EXPECT_EQ(st.st_size, static_cast<int64_t>(timeLineFileSize)) << "kind " << kind << " step " << step;
        }
    }
    EXPECT_FALSE(fileExists(fresh + "/ResourceFiles/UsersFile.tmp"));
    EXPECT_FALSE(fileExists(fresh + "/ResourceFiles/TimeLine.tmp"));
    userDataDir = dir + "/";
}

namespace {

// What the kill loop's files say, read after a load.
struct Signature {
    int32_t slot1Key = 0, slot1Lesson = 0, slot1Presented = 0, adminLesson = 1, adminPresented = 0;
    std::string slot1Name;
    double slot1Block = 100.0, adminBlock = 100.0;   // users file
    double slot1Day = 100.0, adminDay = 100.0;       // time line
    int32_t adminChoice = emptyNoteIndex, adminSeed = emptyNoteIndex; // slot 1 of lessons 2 and 3
    int32_t key2Best = 0, lesson3Best = 0, key1Best = 0; // score file
    bool operator==(const Signature &) const = default;
};

std::string describe(const Signature &s)
{
    return "slot1 key " + std::to_string(s.slot1Key) + " '" + s.slot1Name + "' lesson " +
           std::to_string(s.slot1Lesson) + " block " + std::to_string(s.slot1Block) + " presented " +
           std::to_string(s.slot1Presented) + " day " + std::to_string(s.slot1Day) + "; admin lesson " +
           std::to_string(s.adminLesson) + " block " + std::to_string(s.adminBlock) + " presented " +
           std::to_string(s.adminPresented) + " day " + std::to_string(s.adminDay) + " choice " +
           std::to_string(s.adminChoice) + " seed " + std::to_string(s.adminSeed) + "; bests " +
           std::to_string(s.key2Best) + " " + std::to_string(s.lesson3Best) + " " + std::to_string(s.key1Best);
}

Signature loadedSignature()
{
    Signature s;
    const UserRecord &u = userRecords[1], &a = userRecords[0];
    s.slot1Key = u.key;
    s.slot1Name = u.name;
    s.slot1Lesson = u.currentLesson;
    s.slot1Block = u.lessonBlocks[1].slots[0].mean;
    s.slot1Presented = u.noteTallies[27].presented;
    s.slot1Day = timeLineDay(1, 0).lessonBlocks[1].slots[0].mean;
    s.adminLesson = a.currentLesson;
    s.adminBlock = a.lessonBlocks[0].slots[0].mean;
    s.adminPresented = a.noteTallies[27].presented;
    s.adminDay = timeLineDay(0, 0).lessonBlocks[0].slots[0].mean;
    s.adminChoice = a.lessonBlocks[0].slots[0].note;
    s.adminSeed = a.lessonBlocks[1].slots[0].note;
    s.key2Best = scoreRecords[3].entries[1].best;
    s.lesson3Best = scoreRecords[3].lessonBest;
    s.key1Best = scoreRecords[2].entries[0].best;
    return s;
}

// Action i of the loop: a cycle of adding a user, both halves of a lesson end
// for that user and for the administrator, deleting the user again, and the
// administrator's Go on the options screen.
constexpr int64_t loopActions = 7;
int32_t goFirstNote(int32_t n) { return 3 + n % 40; }
bool isLessonEndFirstHalf(int64_t i) { return i % loopActions == 1 || i % loopActions == 3; }

void loopAction(int64_t i)
{
    const int32_t n = static_cast<int32_t>(i);
    switch (i % loopActions) {
    case 0:
        beginStoreUpdate();
        setUserTessitura(addUser("N" + std::to_string(n)), 2);
        endStoreUpdate();
        break;
    case 1: lessonEndFirstHalf(2, 1, n, 3, StoreCommit::inBackground); break;
    case 2: lessonEndSecondHalf(2, 3, n, n + 1, 4); break;
    case 3: lessonEndFirstHalf(1, 0, n, 2, StoreCommit::inBackground); break;
    case 4: lessonEndSecondHalf(1, 2, n, n + 1, 3); break;
    case 5: deleteUser(2); break;
    case 6: optionsGoWith(1, goFirstNote(n)); break;
    }
}

// The signature after actions 0..count-1.
Signature expectedAfter(int64_t count)
{
    Signature s;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t n = static_cast<int32_t>(i);
        switch (i % loopActions) {
        case 0: s.slot1Key = 2; s.slot1Name = "N" + std::to_string(n); s.slot1Lesson = 1; break;
        case 1: s.slot1Block = n; s.slot1Day = n; s.slot1Lesson = 3; break;
        case 2: s.slot1Presented = n; s.key2Best = n + 1; s.lesson3Best = n + 1; s.slot1Lesson = 4; break;
        case 3: s.adminBlock = n; s.adminDay = n; s.adminLesson = 2; s.adminChoice = 30; break;
        case 4: s.adminPresented = n; s.key1Best = n + 1; s.adminLesson = 3; break;
        case 5:
            s.slot1Key = 0; s.slot1Name.clear(); s.slot1Lesson = 0; s.slot1Block = 100.0; s.slot1Presented = 0;
            s.slot1Day = 100.0; s.key2Best = 0; s.lesson3Best = 0;
            break;
        case 6:
            s.adminBlock = 100.0; s.adminChoice = goFirstNote(n); s.adminSeed = goFirstNote(n); s.adminLesson = 3;
            break;
        }
    }
    return s;
}

} // namespace

// kill -9 at random moments of a loop of actions: after each kill the store
// loads, and the three files belong to one and the same action (the last
// one finished or the one under way). TARNOVA_KILL_TRIES sets the number of
// kills (30 here; 200 or more by hand). The lesson ends' first halves commit
// on the store's writer thread, as the exercise's do. A start's loads (the
// 293 MB time line) take from a tenth of a second to seconds depending on the
// machine and its load, so two kills of four wait until the child says
// (through a pipe) that its first action is on disk and then come 0-40 ms
// later, among the actions; one of four waits until the child has handed its
// first lesson end to the writer thread and comes 0-1 ms later, while that
// thread writes it; every fourth comes 0-40 ms after the fork, anywhere in the
// start, its recovery and loads included. Most kills must land inside an
// action (begun and not finished), and some while the writer thread writes a
// lesson end, or the test would not test what it claims.
TEST_F(StoreTransaction, KilledAtRandomMomentsTheFilesBelongToOneAction)
{
    createStore();
    setTodayFunction(fixedStoreToday);
    const char *env = std::getenv("TARNOVA_KILL_TRIES");
    const int tries = env && *env ? std::atoi(env) : 30;
    struct Shared {
        std::atomic<int64_t> begun;    // actions the child has begun
        std::atomic<int64_t> done;     // actions whose result is on disk
        std::atomic<int64_t> onWriter; // actions handed to the writer thread
    };
    auto *shared = static_cast<Shared *>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    std::mt19937 random(2718);
    int64_t count = 0; // actions whose result is on disk
    int insideAction = 0, beforeFirstAction = 0, onTheWriter = 0;
    for (int t = 0; t < tries; ++t) {
        shared->begun.store(count);
        shared->done.store(count);
        shared->onWriter.store(count);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // A program start, then actions until the kill comes.
            ::close(ready[0]);
            loadUsersFiles();
            loadScoreFile();
            bool toldWriter = false;
            for (int64_t i = count; i < count + 100000; ++i) {
                shared->begun.store(i + 1);
                loopAction(i);
                // A lesson end's first half returns with its commit under
                // way on the writer thread: it is on disk when that is done.
                shared->onWriter.store(i + 1);
                if (!toldWriter && isLessonEndFirstHalf(i)) {
                    [[maybe_unused]] ssize_t w = ::write(ready[1], "w", 1);
                    toldWriter = true;
                }
                waitForStoreWrites();
                shared->done.store(i + 1);
                if (i == count) {
                    [[maybe_unused]] ssize_t w = ::write(ready[1], "1", 1);
                }
            }
            _exit(0);
        }
        ::close(ready[1]);
        const int kind = t % 4; // 1: after the first lesson end's hand-over; 3: after the fork
        if (kind != 3) {
            // However slow the start: a child that never reports is a fault.
            const char wanted = kind == 1 ? 'w' : '1';
            pollfd p{ready[0], POLLIN, 0};
            char byte = 0;
            bool reported = false;
            while (!reported && ::poll(&p, 1, 300000) == 1 && ::read(ready[0], &byte, 1) == 1)
                reported = byte == wanted;
            if (!reported) {
                ::kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                ::close(ready[0]);
                ADD_FAILURE() << "try " << t << ": the child reported no " << (kind == 1 ? "lesson end" : "action")
                              << " within 300 s";
                break;
            }
        }
        ::close(ready[0]);
        ::usleep(std::uniform_int_distribution<int>(0, kind == 1 ? 1000 : 40000)(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const int64_t finished = shared->done.load();
        if (shared->begun.load() > finished) ++insideAction;
        const int64_t handed = shared->onWriter.load();
        if (handed > finished && isLessonEndFirstHalf(handed - 1)) ++onTheWriter;
        if (finished == count) ++beforeFirstAction;
        // The next start: recovery, then the loads.
        loadUsersFiles();
        loadScoreFile();
        const Signature got = loadedSignature();
        if (got == expectedAfter(finished)) {
            count = finished;
        } else if (got == expectedAfter(finished + 1)) {
            count = finished + 1;
        } else {
            ADD_FAILURE() << "try " << t << ": the files belong to no single action after " << finished
                          << " finished actions: " << describe(got) << "\n expected " << describe(expectedAfter(finished))
                          << "\n or       " << describe(expectedAfter(finished + 1));
            break;
        }
    }
    munmap(shared, sizeof(Shared));
    std::printf("%d kills, %lld actions, %d kills inside an action (%d while the writer thread wrote a lesson "
                "end), %d before the first action of a start\n",
                tries, static_cast<long long>(count), insideAction, onTheWriter, beforeFirstAction);
    EXPECT_GT(2 * insideAction, tries) << "most kills should land inside an action";
    EXPECT_GT(onTheWriter, 0) << "some kills should land while the writer thread writes a lesson end";
    EXPECT_GT(count, loopActions) << "the kills should come while actions run, a Go among them";
}

// Setup over earlier store files renames the ones with data aside: a name
// already taken gets a number, an empty file stays, and a rename that fails
// leaves the file where it was and says so.
TEST_F(StoreTransaction, SetupSetsEarlierFilesAsideUnderFreeNames)
{
    const char *savedTz = std::getenv("TZ");
    const std::string tz = savedTz != nullptr ? savedTz : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const std::time_t at = 1700000000; // 2023-11-14 22:13:20 UTC
    const std::string stamp = ".before-setup-20231114-221320";

    writeBytes(path("UsersFile"), {});
    writeBytes(path("TimeLine"), {1});
    writeBytes(path("ScoreFile"), {2});
    ASSERT_TRUE(setStoreFilesAsideBeforeSetup(at));
    EXPECT_EQ(readFile("TimeLine" + stamp), std::vector<uint8_t>{1});
    EXPECT_EQ(readFile("ScoreFile" + stamp), std::vector<uint8_t>{2});
    EXPECT_EQ(fileSize("UsersFile"), 0);
    EXPECT_FALSE(exists("UsersFile" + stamp));
    EXPECT_FALSE(exists("TimeLine"));

    // A second setup in the same second.
    writeBytes(path("TimeLine"), {3});
    ASSERT_TRUE(setStoreFilesAsideBeforeSetup(at));
    EXPECT_EQ(readFile("TimeLine" + stamp), std::vector<uint8_t>{1});
    EXPECT_EQ(readFile("TimeLine" + stamp + "-2"), std::vector<uint8_t>{3});

    // The rename fails: the file stays as it was.
    writeBytes(path("ScoreFile"), {4});
    injectStoreStepFault(1, 1);
    EXPECT_FALSE(setStoreFilesAsideBeforeSetup(at));
    injectStoreStepFault(0, 0);
    EXPECT_EQ(readFile("ScoreFile"), std::vector<uint8_t>{4});
    EXPECT_FALSE(exists("ScoreFile" + stamp + "-2"));

    if (savedTz != nullptr)
        ::setenv("TZ", tz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
