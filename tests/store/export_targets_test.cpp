// The statistics export and the WAV export never write over what the program
// keeps in the data folder, however the chosen path names it; other files,
// in that folder too, are exported as before.
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/shared.h"
#include "sound/recording.h"
#include "store/recording_file.h"
#include "store/statistics_file.h"
#include "store/user_table.h"
#include "store_fixture.h"

namespace {

// What identifies a file's content without reading it: a rename over it
// changes the inode, a write its size or modification time.
using FileState = std::tuple<ino_t, off_t, int64_t, int64_t>;

// Snapshots a folder as a map from each entry's name to its state, so comparing two snapshots
// catches a write, a rename over a file, and any file added or removed.
std::map<std::string, FileState> folderState(const std::string &folder)
{
    std::map<std::string, FileState> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        struct stat st;
        // lstat records a symlink as itself rather than the file it names; an entry that fails
        // here is left out of the map.
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        files[entry.path().filename().string()] =
            FileState{st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    return files;
}

void writeText(const std::string &file, const std::string &text) { std::ofstream(file) << text; }

} // namespace

// Builds a store with a current user and a saved 6144-sample recording, then adds the other files
// the program keeps beside it (lock, debug log, copies kept aside) so each refusal can be checked
// against all of them.
struct ExportTargets : StoreFolderTest {
    std::string savedDebugLogPath;
    void SetUp() override
    {
        StoreFolderTest::SetUp();
        savedDebugLogPath = debugLogPath;
        // The debug log is given a name in the data folder, so the debug.txt written below counts
        // among the program's own files.
        debugLogPath = userDataDir + "ResourceFiles\\debug.txt";
        createStore();
        currentUserKey = 1;
        currentUserSlot = 0;
        currentUserName = "Admin";
        // Samples cycle through -150..149, so the recording is not silence.
        for (int32_t i = 0; i < 6144; ++i) recordingBuffer[i] = static_cast<int16_t>(i % 300 - 150);
        std::string error;
        ASSERT_TRUE(saveReplayRecording(6144, RecordingKind::sungTune, error)) << error;
        writeText(path("Tarnova.lock"), "");
        writeText(path("debug.txt"), "");
        writeText(path("UsersFile.before-setup-20260101-120000"), "an earlier user's results");
        writeText(path("StoreJournal.damaged-20260101-120000"), "a journal kept for inspection");
    }
    void TearDown() override
    {
        // Restored and cleared here because the other tests of this binary share these globals.
        debugLogPath = savedDebugLogPath;
        recordedSampleCount = 0;
        StoreFolderTest::TearDown();
    }
};

TEST_F(ExportTargets, TheProgramsOwnFilesAreRefusedHoweverThePathNamesThem)
{
    // A second folder holding a symlink, a hard link (same inode, different name) and a symlink to
    // the data folder itself, so names that never mention the data folder still reach its files.
    const std::string elsewhere = dir + "/elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(path("UsersFile").c_str(), (elsewhere + "/users-link").c_str()), 0);
    ASSERT_EQ(::link(path("ScoreFile").c_str(), (elsewhere + "/scores-hard-link").c_str()), 0);
    ASSERT_EQ(::symlink(path("").c_str(), (elsewhere + "/resources").c_str()), 0);

    const std::string refused[] = {
        path("UsersFile"),
        path("TimeLine"),
        path("ScoreFile"),
        path("StoreJournal"), // only there while an action is saved
        path("Tarnova.lock"),
        path("soundout.raw"),
        path("debug.txt"),
        path("usersfile"), // the store finds its files regardless of case
        path("TIMELINE.tmp"),
        path("UsersFile.before-setup-20260101-120000"),
        path("StoreJournal.damaged-20260101-120000"),
        dir + "/ResourceFiles/../ResourceFiles/ScoreFile",
        dir + "/elsewhere/../ResourceFiles/./soundout.raw",
        elsewhere + "/users-link",
        elsewhere + "/scores-hard-link",
        elsewhere + "/resources/TimeLine",
        elsewhere + "/resources/StoreJournal",
    };
    // Taken before any export: every refused target is checked against these, so a file changed by
    // an earlier target also fails later ones.
    const auto resources = folderState(path(""));
    const auto other = folderState(elsewhere);
    StatisticsPersonalData data;
    data.ageText = "30";
    data.reportType = 1;
    for (const std::string &target : refused) {
        EXPECT_FALSE(writeStatisticsExport(target, data)) << target;
        std::string error;
        // Any result but exported counts as a refusal.
        EXPECT_NE(exportRecordingAsWave(target, error), ExportResult::exported) << target;
        EXPECT_EQ(folderState(path("")), resources) << target << ": a file of the store changed";
        EXPECT_EQ(folderState(elsewhere), other) << target;
    }

    // Any other name is the user's to choose, in that folder too.
    const std::string accepted[] = {path("stats.txt"), path("UsersFileCopy"), elsewhere + "/UsersFile",
                                    elsewhere + "/resources/take.wav"};
    // Both exports go to the same target, the WAV last, so its size alone is checked: a 44-byte
    // header plus 2 bytes per sample, 44 + 12288 = 12332.
    for (const std::string &target : accepted) {
        EXPECT_TRUE(writeStatisticsExport(target, data)) << target;
        std::string error;
        EXPECT_EQ(exportRecordingAsWave(target, error), ExportResult::exported) << target << ": " << error;
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0) << target;
        EXPECT_EQ(st.st_size, 44 + 2 * 6144) << target << ": the WAV written last";
    }
}
