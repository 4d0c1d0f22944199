/*
 * Converts the store's in-memory records to and from their fixed byte layout, and compares lesson
 * blocks bit for bit. The offsets in the anonymous namespace place every field, and the
 * static_asserts tie them to the header's sizes so that the fields tile each record exactly. Small
 * helpers put and get little-endian int32s, doubles and length-prefixed texts. Writers clear bytes
 * before placing fields, and readers take the same offsets back. User records and time-line days
 * both store their 555 lesson blocks through writeBlocks and readBlocks.
 */
#include "store/store_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

// A lesson block's bytes (the record writers and readers below).
static void writeLessonBlock(const LessonBlock &block, uint8_t *out);
// Declared ahead because writeBlocks and readBlocks in the namespace below call them before their
// definitions.
static void readLessonBlock(const uint8_t *in, LessonBlock &block);

// Field offsets on disk.
namespace {
// NoteSlot
constexpr std::size_t slotNoteAt = 0;
// The note is 4 bytes, so bytes 4..7 of a slot are gaps; passed is one byte at 24, and bytes
// 25..31 are also gaps. writeLessonBlock zeroes these gaps.
constexpr std::size_t slotMeanAt = 8;
constexpr std::size_t slotDeviationAt = 16;
constexpr std::size_t slotPassedAt = 24;
// LessonBlock
constexpr std::size_t blockDoneAt = 256;
// NoteTally
constexpr std::size_t tallyNameAt = 0;
// The name field is a length byte plus up to 4 characters, bytes 0..4; bytes 5..7 stay zero and
// presented starts at 8.
constexpr std::size_t tallyNameCapacity = 4;
constexpr std::size_t tallyPresentedAt = 8;
constexpr std::size_t tallyMeasuredAt = 12;
constexpr std::size_t tallyInBandAt = 16;
constexpr std::size_t tallyNearAt = 20;
// Three doubles at 24, 32 and 40 end the 48-byte tally.
constexpr std::size_t tallyLnSquaredAt = 24;
constexpr std::size_t tallyHzAt = 32;
constexpr std::size_t tallyLnAt = 40;
// RhythmTally (pairs: sung-note follower, then rest follower)
constexpr std::size_t rhythmClassAt = 0;
// Each field holds a pair: notes[0] is at 4 and notes[1] at 8, the accuracy counts at 12/16, the
// not-measured counts at 20/24 and the 240 ms counts at 28/32. Bytes 36..39 are a zero gap, the
// squared sums sit at 40/48 and the sums at 56/64, which totals 72.
constexpr std::size_t rhythmNotesAt = 4;
constexpr std::size_t rhythmWithinAccuracyAt = 12;
constexpr std::size_t rhythmNotMeasuredAt = 20;
constexpr std::size_t rhythmWithin240At = 28;
constexpr std::size_t rhythmSquaredAt = 40;
constexpr std::size_t rhythmSumAt = 56;
// UserRecord
constexpr std::size_t userNameAt = 0;
// The name takes bytes 0..40 (a length byte and 40 characters), and 41..43 are zero. The
// tessitura's 4 bytes end at 52, so 52..111 stay zero up to currentLesson, and 116..119 are zero
// before the tallies.
constexpr std::size_t userKeyAt = 44;
constexpr std::size_t userTessituraAt = 48;
constexpr std::size_t userCurrentLessonAt = 112;
// The tallies run from 120 for 61 × 48 = 2928 bytes to 3048. The rhythm tallies add 16 × 72 = 1152
// to reach 4200, and the blocks add 555 × 264 = 146520 to reach 150720.
constexpr std::size_t userNoteTalliesAt = 120;
constexpr std::size_t userRhythmTalliesAt = 3048;
constexpr std::size_t userLessonBlocksAt = 4200;
constexpr std::size_t userTimeLineFullAt = 150720;
// TimeLineDay
constexpr std::size_t dayDateAt = 0;
// A day is the 8-byte date plus 146520 block bytes, 146528 in all.
constexpr std::size_t dayLessonBlocksAt = 8;
// ScoreUserEntry / ScoreRecord
constexpr std::size_t entrySkipAt = 0;
// skipIntro is byte 0, and bytes 1..3 are zero. Ten 12-byte entries fill 0..119, then four int32s
// follow at 120, 124, 128 and 132, which makes 136.
constexpr std::size_t entryBestAt = 4;
constexpr std::size_t entryTessituraAt = 8;
constexpr std::size_t scoreReferenceAt = 120;
constexpr std::size_t scoreBestAt = 124;
constexpr std::size_t scoreHolderAt = 128;
constexpr std::size_t scoreHolderTessituraAt = 132;

// 63 - 3 + 1 = 61 tallies are stored.
constexpr std::size_t tallyCount = lastTallyNote - firstTallyNote + 1;

// These fail the build when an offset or a header size changes without the record still adding up
// exactly.
static_assert(slotPassedAt + 1 <= noteSlotSize);
static_assert(8 * noteSlotSize == blockDoneAt && blockDoneAt + 8 == lessonBlockSize);
static_assert(tallyLnAt + 8 == noteTallySize);
static_assert(rhythmSumAt + 16 == rhythmTallySize);
static_assert(userNameAt + 1 + maxUserNameLength <= userKeyAt);
static_assert(userNoteTalliesAt + tallyCount * noteTallySize == userRhythmTalliesAt);
static_assert(userRhythmTalliesAt + rhythmClassCount * rhythmTallySize == userLessonBlocksAt);
static_assert(userLessonBlocksAt + lessonBlockCount * lessonBlockSize == userTimeLineFullAt);
static_assert(userTimeLineFullAt + 8 == userRecordSize);
static_assert(dayLessonBlocksAt + lessonBlockCount * lessonBlockSize == timeLineDaySize);
static_assert(10 * scoreUserEntrySize == scoreReferenceAt);
static_assert(scoreHolderTessituraAt + 4 == scoreRecordSize);
// The header exports these offsets for the users file's check; they must match the layout used
// here.
static_assert(userNameOffset == userNameAt && userKeyOffset == userKeyAt && userTessituraOffset == userTessituraAt &&
              userCurrentLessonOffset == userCurrentLessonAt && userTimeLineFullOffset == userTimeLineFullAt);
static_assert(userLessonBlocksOffset == userLessonBlocksAt && noteSlotPassedOffset == slotPassedAt &&
              noteSlotNoteOffset == slotNoteAt && noteSlotMeanOffset == slotMeanAt &&
              noteSlotDeviationOffset == slotDeviationAt &&
              lessonBlockDoneOffset == blockDoneAt);
// 150728 × 20, 146528 × 100 × 20 and 136 × 557.
static_assert(usersFileSize == 3014560 && timeLineFileSize == 293056000 && scoreFileSize == 75752);

void putInt32(uint8_t *p, int32_t v)
{
    // The shifts are done on the unsigned form so that negative values are well defined; for
    // example, -1 is written as FF FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t getInt32(const uint8_t *p)
{
    // The reverse assembly, with byte 0 lowest; FF FF FF FF converts back to -1.
    uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(u);
}

// On a little-endian machine the file's byte order is memory's: one copy
// (the byte loop is not merged into a store by the compiler, and a lesson
// end writes a user record and a training day of 8,880 doubles each).
void putDouble(uint8_t *p, double v)
{
    uint64_t u;
    // The bits are copied, not the value, so NaN payloads and -0.0 reach the file unchanged.
    std::memcpy(&u, &v, 8);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &u, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

double getDouble(const uint8_t *p)
{
    uint64_t u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, p, 8);
    } else {
        for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
    }
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// Length byte, then the characters; the rest of the field stays zero.
void putText(uint8_t *p, const std::string &text, std::size_t capacity)
{
    // The text is cut to the capacity; "C#4" is stored as 03 'C' '#' '4'. Bytes after the text are
    // left untouched, so the caller must have zeroed the field.
    std::size_t n = std::min(text.size(), capacity);
    p[0] = static_cast<uint8_t>(n);
    std::memcpy(p + 1, text.data(), n);
}

std::string getText(const uint8_t *p, std::size_t capacity)
{
    // A length byte above the capacity, such as 200 in a 40-character field, is read as 40
    // characters rather than running past the field.
    std::size_t n = std::min<std::size_t>(p[0], capacity);
    return std::string(reinterpret_cast<const char *>(p + 1), n);
}

void writeBlocks(const LessonBlock *blocks, uint8_t *out)
{
    // Block L lies at L × 264, so block 2 starts at byte 528 of the run.
    for (int32_t L = 0; L < lessonBlockCount; ++L) writeLessonBlock(blocks[L], out + L * lessonBlockSize);
}

void readBlocks(const uint8_t *in, LessonBlock *blocks)
{
    for (int32_t L = 0; L < lessonBlockCount; ++L) readLessonBlock(in + L * lessonBlockSize, blocks[L]);
}
} // namespace

LessonBlock emptyLessonBlock()
{
    LessonBlock block{};
    // Every slot gets note emptyNoteIndex, mean and deviation 100.0, and passed 0;
    // isEmptyLessonBlock compares against exactly this.
    for (NoteSlot &s : block.slots) s = NoteSlot{emptyNoteIndex, 100.0, 100.0, 0};
    block.done = 0;
    return block;
}

int32_t lessonBlockNotesInUse(const LessonBlock &block)
{
    int32_t n = 0;
    for (const NoteSlot &s : block.slots)
        if (s.note != emptyNoteIndex) ++n;
    return n;
}

bool sameLessonBlock(const LessonBlock &a, const LessonBlock &b)
{
    // The note and passed fields are compared by value and the doubles by their bytes. This makes
    // 0.0 and -0.0 differ, while two NaNs with equal bits count as the same.
    if (a.done != b.done) return false;
    for (int j = 0; j < 8; ++j) {
        const NoteSlot &x = a.slots[j], &y = b.slots[j];
        if (x.note != y.note || x.passed != y.passed) return false;
        // Compare the stored bits: the file holds them, and NaN must not pass as "same".
        if (std::memcmp(&x.mean, &y.mean, 8) != 0) return false;
        if (std::memcmp(&x.standardDeviation, &y.standardDeviation, 8) != 0) return false;
    }
    return true;
}

bool isEmptyLessonBlock(const LessonBlock &block)
{
    // Built on the first call and reused by every later call.
    static const LessonBlock empty = emptyLessonBlock();
    return sameLessonBlock(block, empty);
}

bool isEmptyTimeLineDay(const TimeLineDay &day)
{
    // The date is compared by its bits as well, so only the exact emptyDayNumber value counts as
    // empty.
    if (std::memcmp(&day.date, &emptyDayNumber, 8) != 0) return false;
    for (const LessonBlock &b : day.lessonBlocks)
        if (!isEmptyLessonBlock(b)) return false;
    return true;
}

static void writeLessonBlock(const LessonBlock &block, uint8_t *out)
{
    // Clearing all 264 bytes first defines the slot gaps and the bytes 257..263 after done.
    std::memset(out, 0, lessonBlockSize);
    for (int j = 0; j < 8; ++j) {
        uint8_t *p = out + j * noteSlotSize;
        const NoteSlot &s = block.slots[j];
        putInt32(p + slotNoteAt, s.note);
        putDouble(p + slotMeanAt, s.mean);
        putDouble(p + slotDeviationAt, s.standardDeviation);
        p[slotPassedAt] = s.passed;
    }
    out[blockDoneAt] = block.done;
}

static void readLessonBlock(const uint8_t *in, LessonBlock &block)
{
    for (int j = 0; j < 8; ++j) {
        const uint8_t *p = in + j * noteSlotSize;
        NoteSlot &s = block.slots[j];
        s.note = getInt32(p + slotNoteAt);
        s.mean = getDouble(p + slotMeanAt);
        s.standardDeviation = getDouble(p + slotDeviationAt);
        s.passed = p[slotPassedAt];
    }
    block.done = in[blockDoneAt];
}

void writeUserRecord(const UserRecord &r, uint8_t *out)
{
    std::memset(out, 0, userLessonBlocksAt);
    putText(out + userNameAt, r.name, maxUserNameLength);
    putInt32(out + userKeyAt, r.key);
    putInt32(out + userTessituraAt, r.tessitura);
    putInt32(out + userCurrentLessonAt, r.currentLesson);
    // Only notes 3..63 are stored: note 3 goes at 120 and note 63 at 120 + 60 × 48 = 3000. Entries
    // 0..2 of noteTallies are neither written nor read.
    for (int32_t n = firstTallyNote; n <= lastTallyNote; ++n) {
        uint8_t *p = out + userNoteTalliesAt + (n - firstTallyNote) * noteTallySize;
        const NoteTally &t = r.noteTallies[n];
        putText(p + tallyNameAt, t.name, tallyNameCapacity);
        putInt32(p + tallyPresentedAt, t.presented);
        putInt32(p + tallyMeasuredAt, t.blocksMeasured);
        putInt32(p + tallyInBandAt, t.blocksInBand);
        putInt32(p + tallyNearAt, t.blocksNear);
        putDouble(p + tallyLnSquaredAt, t.sumLnHzSquared);
        putDouble(p + tallyHzAt, t.sumHz);
        putDouble(p + tallyLnAt, t.sumLnHz);
    }
    for (int32_t c = 0; c < rhythmClassCount; ++c) {
        uint8_t *p = out + userRhythmTalliesAt + c * rhythmTallySize;
        const RhythmTally &t = r.rhythmTallies[c];
        putInt32(p + rhythmClassAt, t.classNumber);
        for (int i = 0; i < 2; ++i) {
            putInt32(p + rhythmNotesAt + 4 * i, t.notes[i]);
            putInt32(p + rhythmWithinAccuracyAt + 4 * i, t.onsetsWithinAccuracy[i]);
            putInt32(p + rhythmNotMeasuredAt + 4 * i, t.onsetsNotMeasured[i]);
            putInt32(p + rhythmWithin240At + 4 * i, t.onsetsWithin240[i]);
            putDouble(p + rhythmSquaredAt + 8 * i, t.sumSquaredDeviation[i]);
            putDouble(p + rhythmSumAt + 8 * i, t.sumDeviation[i]);
        }
    }
    // Each block clears its own 264 bytes before its fields are written.
    writeBlocks(r.lessonBlocks, out + userLessonBlocksAt);
    // This clears the 8-byte tail, whose 7 bytes after the flag stay zero.
    std::memset(out + userTimeLineFullAt, 0, userRecordSize - userTimeLineFullAt);
    out[userTimeLineFullAt] = r.timeLineFull;
}

void readUserRecord(const uint8_t *in, UserRecord &r)
{
    // No value is range-checked here; for example, a negative key or an out-of-range lesson index
    // is read as it stands.
    r.name = getText(in + userNameAt, maxUserNameLength);
    r.key = getInt32(in + userKeyAt);
    r.tessitura = getInt32(in + userTessituraAt);
    r.currentLesson = getInt32(in + userCurrentLessonAt);
    for (int32_t n = firstTallyNote; n <= lastTallyNote; ++n) {
        const uint8_t *p = in + userNoteTalliesAt + (n - firstTallyNote) * noteTallySize;
        NoteTally &t = r.noteTallies[n];
        t.name = getText(p + tallyNameAt, tallyNameCapacity);
        t.presented = getInt32(p + tallyPresentedAt);
        t.blocksMeasured = getInt32(p + tallyMeasuredAt);
        t.blocksInBand = getInt32(p + tallyInBandAt);
        t.blocksNear = getInt32(p + tallyNearAt);
        t.sumLnHzSquared = getDouble(p + tallyLnSquaredAt);
        t.sumHz = getDouble(p + tallyHzAt);
        t.sumLnHz = getDouble(p + tallyLnAt);
    }
    for (int32_t c = 0; c < rhythmClassCount; ++c) {
        const uint8_t *p = in + userRhythmTalliesAt + c * rhythmTallySize;
        RhythmTally &t = r.rhythmTallies[c];
        t.classNumber = getInt32(p + rhythmClassAt);
        for (int i = 0; i < 2; ++i) {
            t.notes[i] = getInt32(p + rhythmNotesAt + 4 * i);
            t.onsetsWithinAccuracy[i] = getInt32(p + rhythmWithinAccuracyAt + 4 * i);
            t.onsetsNotMeasured[i] = getInt32(p + rhythmNotMeasuredAt + 4 * i);
            t.onsetsWithin240[i] = getInt32(p + rhythmWithin240At + 4 * i);
            t.sumSquaredDeviation[i] = getDouble(p + rhythmSquaredAt + 8 * i);
            t.sumDeviation[i] = getDouble(p + rhythmSumAt + 8 * i);
        }
    }
    // The blocks are taken from 4200, the same run writeBlocks filled.
    readBlocks(in + userLessonBlocksAt, r.lessonBlocks);
    r.timeLineFull = in[userTimeLineFullAt];
}

void writeTimeLineDay(const TimeLineDay &day, uint8_t *out)
{
    // No clearing is needed: the 8 date bytes and the self-clearing blocks cover all 146528 bytes.
    putDouble(out + dayDateAt, day.date);
    writeBlocks(day.lessonBlocks, out + dayLessonBlocksAt);
}

void readTimeLineDay(const uint8_t *in, TimeLineDay &day)
{
    day.date = getDouble(in + dayDateAt);
    readBlocks(in + dayLessonBlocksAt, day.lessonBlocks);
}

void writeScoreRecord(const ScoreRecord &r, uint8_t *out)
{
    std::memset(out, 0, scoreRecordSize);
    // Entry k lies at k × 12; the header files it for UserKey k + 1.
    for (int k = 0; k < 10; ++k) {
        uint8_t *p = out + k * scoreUserEntrySize;
        p[entrySkipAt] = r.entries[k].skipIntro;
        putInt32(p + entryBestAt, r.entries[k].best);
        putInt32(p + entryTessituraAt, r.entries[k].tessitura);
    }
    putInt32(out + scoreReferenceAt, r.referenceScore);
    putInt32(out + scoreBestAt, r.lessonBest);
    putInt32(out + scoreHolderAt, r.holderKey);
    putInt32(out + scoreHolderTessituraAt, r.holderTessitura);
}

void readScoreRecord(const uint8_t *in, ScoreRecord &r)
{
    // This mirrors writeScoreRecord; the gap bytes 1..3 of each entry are skipped.
    for (int k = 0; k < 10; ++k) {
        const uint8_t *p = in + k * scoreUserEntrySize;
        r.entries[k].skipIntro = p[entrySkipAt];
        r.entries[k].best = getInt32(p + entryBestAt);
        r.entries[k].tessitura = getInt32(p + entryTessituraAt);
    }
    r.referenceScore = getInt32(in + scoreReferenceAt);
    r.lessonBest = getInt32(in + scoreBestAt);
    r.holderKey = getInt32(in + scoreHolderAt);
    r.holderTessitura = getInt32(in + scoreHolderTessituraAt);
}
