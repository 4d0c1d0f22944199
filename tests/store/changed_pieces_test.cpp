// A commit journals and writes only the 64-byte pieces of what was staged
// whose bytes differ from the file's. The time line's saves stage whole days
// (the first lesson of a new day stages every day of the user), so a change
// the comparison misses, in any byte of a piece, is a result lost. Before
// that, the users file's save stages only the 512-byte pieces in which its
// new image differs from the saved one: a change missed there is lost too.
#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace {

const StoreFile timeLineFile = {timeLineFileName, timeLineFileSize, stopUsersSaveName, stopUsersSaveOpen,
                                stopUsersSaveWrite};

const StoreFile usersFile = {usersFileName, usersFileSize, stopUsersSaveName, stopUsersSaveOpen, stopUsersSaveWrite};

constexpr std::size_t piece = 64;

// A day with results in every lesson block: no byte of a piece is left
// to zeros alone, so a changed byte stands out from its neighbours.
std::vector<uint8_t> dayWithResults()
{
    TimeLineDay day;
    day.date = 43830;
    for (int32_t b = 0; b < lessonBlockCount; ++b) {
        LessonBlock &block = day.lessonBlocks[b];
        block = emptyLessonBlock();
        for (int32_t k = 0; k < 8; ++k)
            block.slots[k] = NoteSlot{3 + (b + k) % 60, -3.25 - b - k / 8.0, 1.5 + k, static_cast<uint8_t>(k % 2)};
        block.done = static_cast<uint8_t>(b % 2);
    }
    std::vector<uint8_t> bytes(timeLineDaySize);
    writeTimeLineDay(day, bytes.data());
    return bytes;
}

struct StoreChangedPieces : StoreFolderTest {
    int fd = -1;

    void SetUp() override
    {
        StoreFolderTest::SetUp();
        // The whole time line, sparse: only the days written take memory.
        fd = ::open(path(timeLineFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(timeLineFileSize)), 0);
    }

    void TearDown() override
    {
        if (fd >= 0) ::close(fd);
        StoreFolderTest::TearDown();
    }

    std::vector<uint8_t> onDisk(uint64_t offset, std::size_t size) const
    {
        std::vector<uint8_t> bytes(size);
        EXPECT_EQ(::pread(fd, bytes.data(), size, static_cast<off_t>(offset)), static_cast<ssize_t>(size));
        return bytes;
    }

    // The first byte at which the disk differs from `bytes`, or -1.
    int64_t firstDifference(uint64_t offset, const std::vector<uint8_t> &bytes) const
    {
        const std::vector<uint8_t> disk = onDisk(offset, bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (disk[i] != bytes[i]) return static_cast<int64_t>(i);
        return -1;
    }

    void commit(uint64_t offset, const std::vector<uint8_t> &bytes)
    {
        stageStoreWrite(timeLineFile, offset, bytes.data(), bytes.size());
        commitStoreWrites();
    }
};

// One byte changed at each offset of the first piece of a staged day, of a
// piece in its middle and of its last piece (32 bytes: a day is 2289.5
// pieces long), for the first day of the file, a day in its middle and the
// last day, which ends where the file ends. The change and its undoing both
// reach the disk, and no journal is left.
TEST_F(StoreChangedPieces, AChangeInAnyByteOfAPieceReachesTheDisk)
{
    const std::vector<uint8_t> day = dayWithResults();
    static_assert(timeLineDaySize % piece == 32);
    struct Place {
        const char *name;
        uint64_t offset;
    };
    const Place places[] = {
        {"the file's first day", 0},
        {"a middle day (slot 7, day 41)", 7 * timeLineBlockSize + 41 * timeLineDaySize},
        {"the file's last day", timeLineFileSize - timeLineDaySize},
    };
    struct Range {
        const char *name;
        std::size_t from, to;
    };
    const std::size_t lastPiece = timeLineDaySize / piece * piece;
    const Range ranges[] = {
        {"first piece", 0, piece},
        {"middle piece", 1144 * piece, 1145 * piece},
        {"last piece", lastPiece, timeLineDaySize},
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        commit(place.offset, day);
        ASSERT_EQ(firstDifference(place.offset, day), -1);
        for (const Range &range : ranges) {
            SCOPED_TRACE(range.name);
            for (std::size_t at = range.from; at < range.to; ++at) {
                std::vector<uint8_t> changed = day;
                changed[at] ^= 0x80; // the sign bit where the byte is a double's last
                commit(place.offset, changed);
                EXPECT_EQ(firstDifference(place.offset, changed), -1) << "byte " << at - range.from << " of the piece";
                commit(place.offset, day);
                EXPECT_EQ(firstDifference(place.offset, day), -1) << "byte " << at - range.from << " changed back";
            }
        }
    }
    EXPECT_FALSE(exists("StoreJournal"));
}

// One byte changed at each offset of three 512-byte pieces of the users file,
// staged as its save stages a changed record (the bytes of the record's slot
// compared, stageChangedBytesWithin): the file's first piece, the piece whose
// last byte is the sign byte of slot 0's mean in lesson block 17, note slot 1,
// and the file's last piece (416 bytes). The change and its undoing both
// reach the disk.
TEST_F(StoreChangedPieces, AChangeInAnyByteOfAStagedPieceReachesTheDisk)
{
    constexpr std::size_t staged = stagedPieceSize;
    static_assert(usersFileSize % staged == 416);
    usersFileDamagedOnPurpose = true; // a byte pattern, not users
    std::vector<uint8_t> before(usersFileSize);
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 131 + i / 256 + 7);
    {
        const int users = ::open(path(usersFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(users, 0);
        ASSERT_EQ(::write(users, before.data(), before.size()), static_cast<ssize_t>(before.size()));
        ::close(users);
    }
    const std::size_t signByte = 4200 + 264 * 17 + 8 + 7; // slot 0, block 17, note slot 1, mean
    ASSERT_EQ(signByte % staged, staged - 1);
    struct Place {
        const char *name;
        std::size_t from; // the piece's first byte
    };
    const Place places[] = {
        {"the file's first piece", 0},
        {"the piece ending in a mean's sign byte", signByte + 1 - staged},
        {"the file's last piece", usersFileSize / staged * staged},
    };
    auto pieceOnDisk = [&](std::size_t from, std::size_t to) {
        std::vector<uint8_t> bytes(to - from);
        const int users = ::open(path(usersFileName).c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::pread(users, bytes.data(), bytes.size(), static_cast<off_t>(from)),
                  static_cast<ssize_t>(bytes.size()));
        ::close(users);
        return bytes;
    };
    std::vector<uint8_t> now = before;
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        const std::size_t to = std::min(place.from + staged, usersFileSize);
        const std::size_t slotFrom = place.from / userRecordSize * userRecordSize;
        const std::size_t slotTo = slotFrom + userRecordSize;
        const std::vector<uint8_t> old(before.begin() + place.from, before.begin() + to);
        for (std::size_t at = place.from; at < to; ++at) {
            now[at] ^= 0x80;
            stageChangedBytesWithin(usersFile, before, now, slotFrom, slotTo);
            commitStoreWrites();
            EXPECT_EQ(pieceOnDisk(place.from, to), std::vector<uint8_t>(now.begin() + place.from, now.begin() + to))
                << "byte " << at - place.from << " of the piece";
            stageChangedBytesWithin(usersFile, now, before, slotFrom, slotTo);
            commitStoreWrites();
            now[at] ^= 0x80;
            EXPECT_EQ(pieceOnDisk(place.from, to), old) << "byte " << at - place.from << " changed back";
        }
    }
    EXPECT_FALSE(exists("StoreJournal"));
}

} // namespace
