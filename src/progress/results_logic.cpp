/*
 * Holds the computations of the result screens: score and title of an exercise type, the pitch and
 * rhythm tallies of a finished lesson, the block and level shown, time-line counts, graph layout,
 * table cell text and the export form's checks. recordFinishedLesson ties scoring, tallying and
 * the store writes together. It and the tally functions read the lesson and replay globals (notes,
 * block times, pitch samples, counters), so they need those globals still holding the finished
 * run. The remaining functions work only on records, parameters and their arguments.
 */
#include "progress/results_logic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/rounding.h"
#include "base/small_routines.h"
#include "lessons/exercise_parts.h"
#include "lessons/lesson_state.h"
#include "music/notes.h"
#include "store/user_actions.h"
#include "store/score_file.h"
#include "store/store_io.h"
#include "store/users_file.h"
#include "replay/replay_state.h"

// ---- Score overview -------------------------------------------------------

int32_t exerciseScore(int32_t type)
{
    switch (type) {
    // The four melody pitch types share the replay's pitch hit count; NoteOk is scaled by 10.
    case exercisePitch: case exerciseSong: case exerciseIntervalFirst: case exerciseIntervalLast: return pitchHitCount;
    case exerciseRhythm: return onBeatScore;
    case exerciseLoudness: return loudnessOkCount;
    case exerciseNoteOk: return 10 * noteOkCount;
    case exerciseTarnova: return lessonPassed;
    default: return 0;
    }
}

std::string exerciseTypeTitle(int32_t type)
{
    static const char *const titles[23] = {
        "Pitch", "Rhythm", "Loudness", "NoteOk", "Pitch", "Pitch", "Pitch", "", "",
        "Interval", "LeftOrRight", "HowManyNotes", "WhichNote", "NoteInChord", "SingleChordNote",
        "EarTraining", "Triad", "Seventh", "Move Notes", "LearningBox", "SingleNoteRecognition",
        "IntervalRecognition", "Tarnova"};
    // Out of range types, and 7 and 8 with empty titles, get the bare prefix.
    if (type < 0 || type > exerciseTarnova || titles[type][0] == '\0') return "Exercise Type: ";
    return std::string("Exercise Type: ") + titles[type];
}

int32_t exerciseTallyKind(int32_t type)
{
    switch (type) {
    case exercisePitch: case exerciseNoteOk: case exerciseSong: case exerciseIntervalFirst: case exerciseIntervalLast:
    case exerciseSingleChordNote: return 1;
    case exerciseRhythm: return 2;
    default: return 0;
    }
}

void addPitchTally(UserRecord &record)
{
    // Half a block (1024 samples) after the moment the replay reached a note.
    constexpr double halfBlockMs = 1024.0 / 44.1;
    // n is the current lesson note, -1 until the first is reached; p is its tally note, kept
    // across the blocks of that note.
    int32_t n = -1;
    int32_t p = 0;
    const int32_t blocks = std::min(recordingBlockIndex, blockTrackSize);
    // One below capacity, so lessonNotes[n + 1] stays in the array.
    const int32_t noteCount = std::min(lessonNoteCount, lessonNoteCapacity - 1);
    for (int32_t b = 0; b < blocks; ++b) {
        // A note becomes current only once a block's time is half a block (1024 / 44.1, about 23.2
        // ms) past its reached time; each block advances at most one note.
        if (n + 1 < noteCount && blockTimeMs[b] >= lessonNotes[n + 1].reachedMs + halfBlockMs) {
            ++n;
            if (lessonNotes[n].letter != 'r') {
                p = noteOfStaffValue(lessonNotes[n].soundingStaff);
                // Presented counts once per note, when it becomes current, and only inside the
                // tally range.
                if (p >= firstTallyNote && p <= lastTallyNote) record.noteTallies[p].presented += 1;
            }
        }
        // Blocks before the first note, past the last or during a rest are not measured.
        if (n < 0 || n >= noteCount || lessonNotes[n].letter == 'r') continue;
        if (p < firstTallyNote || p > lastTallyNote) continue;
        NoteTally &t = record.noteTallies[p];
        t.blocksMeasured += 1;
        if (blockPitchRating[b] == 2) t.blocksInBand += 1;
        const double f = pitchSamples[b];
        // Near means strictly between the frequencies 3 below and 4 above the note; the sums of f,
        // ln f and ln f squared give a mean and spread of ln f over the near blocks.
        if (noteFrequencies[p - 3] < f && f < noteFrequencies[p + 4]) {
            const double lnF = std::log(f);
            t.blocksNear += 1;
            t.sumHz += f;
            t.sumLnHz += lnF;
            t.sumLnHzSquared += lnF * lnF;
        }
    }
}

void addRhythmTally(UserRecord &record)
{
    // g is the note that the next length is measured from; it moves past a rest and past each note
    // handled.
    int32_t g = 0;
    // Keeps k = i + 1 within the array and stops before nextMelodyNote - 1.
    const int32_t lastI = std::min(nextMelodyNote - 2, lessonNoteCapacity - 2);
    for (int32_t i = 0; i <= lastI; ++i) {
        const int32_t k = i + 1;
        const TimedNote &note = lessonNotes[i];
        const TimedNote &next = lessonNotes[k];
        // A note with a tieRole is skipped without moving g, so the next handled note's length
        // runs from g across it.
        if (note.tieRole != 0) continue;
        // Before a rest g moves to the rest, so the note after it measures from the rest's start.
        if (next.letter == 'r') {
            g = k;
            continue;
        }
        // Length in start units, e.g. g at 0 and the next note at 8 give 8, which goes to tally 8
        // / 4 - 1 = 1.
        const int32_t len = roundToInt32(next.startUnits - lessonNotes[g].startUnits);
        int32_t loud = 0;
        // Walks back from note i over earlier notes with tieRole 1 or 2 and the same letter,
        // counting the loud ones (onset or body peak above 8000).
        for (int32_t j = i;; --j) {
            if (lessonNotes[j].onsetPeakLevel > 8000 || lessonNotes[j].bodyPeakLevel > 8000) ++loud;
            if (j - 1 < 0) break;
            const TimedNote &before = lessonNotes[j - 1];
            if (!(before.tieRole == 1 || before.tieRole == 2) || before.letter != note.letter) break;
        }
        // Only multiples of 4 from 4 to 64 count, tallies 0 to 15; other lengths just move g.
        if (len < 4 || len > 64 || len % 4 != 0) {
            g = i + 1;
            continue;
        }
        RhythmTally &t = record.rhythmTallies[len / 4 - 1];
        // Onset deviation in ms: the peak's sample position at 44100 Hz minus the expected start,
        // e.g. 44541 samples is 1010 ms, so a start of 1000 gives 10.
        const double dev = next.onsetPeakPos * 1000.0 / 44100.0 - next.startMs;
        // Side 1 tallies onsets after a rest, side 0 after a sung note.
        const int side = note.letter == 'r' ? 1 : 0;
        t.notes[side] += 1;
        // After a rest an onset is measured only without a loud note; after a sung note it allows
        // one, and needs the next body peak below 8000.
        const bool measured = side == 1 ? loud == 0 : (loud <= 1 && next.bodyPeakLevel < 8000);
        if (measured) {
            // Within beatAccuracy times 10 ms counts as accurate; only deviations up to 240 ms
            // enter the sums.
            if (std::fabs(dev) <= beatAccuracy * 10.0) t.onsetsWithinAccuracy[side] += 1;
            if (std::fabs(dev) <= 240.0) {
                t.onsetsWithin240[side] += 1;
                t.sumDeviation[side] += dev;
                t.sumSquaredDeviation[side] += dev * dev;
            }
        } else {
            t.onsetsNotMeasured[side] += 1;
        }
        g = i + 1;
    }
}

int32_t recordFinishedLesson()
{
    // The score is taken from the counters before any store work.
    const int32_t score = exerciseScore(exerciseType);
    beginStoreUpdate();
    const int32_t slot = userSlotForKey(currentUserKey);
    // Without a slot for the current user no tallies are added, but the score is still recorded.
    if (slot >= 0) {
        const int32_t tally = exerciseTallyKind(exerciseType);
        if (tally == 1) addPitchTally(userRecords[slot]);
        if (tally == 2) addRhythmTally(userRecords[slot]);
    }
    saveUsersFiles();
    recordScore(currentLesson, currentUserKey, currentUserTessitura, score);
    int32_t rating = 0;
    // rating stays 0 unless ratingForScore sets it.
    ratingForScore(score, currentLesson, rating);
    // There is no lesson after 556 to make current.
    if (rating >= 2) setUserCurrentLesson(currentUserKey, currentLesson < 556 ? currentLesson + 1 : 556);
    endStoreUpdate();
    return rating;
}

// Types 0 to 6 and 14.
bool typeSingsTheLessonNotes(int32_t type) { return (type >= 0 && type <= 6) || type == 14; }

bool replayOffered(int32_t type, RecordingKind recording)
{
    return typeSingsTheLessonNotes(type) && recording == RecordingKind::sungTune;
}

std::string oneDecimal(double value) { return fixedText(value, 1); }

// The delay in seconds with one decimal ("1.5").
static std::string delaySecondsText(double delayMs) { return oneDecimal(delayMs / 1000.0); }

std::string requirementLine(const LessonParams &p)
{
    return "Score: " + std::to_string(p.noteCount) + " Notes;" + " time delay: " + delaySecondsText(p.delayMs) +
           " sec;" + " Allowed Tolerance: " + std::to_string(roundToInt32(p.maxTolCents)) + " cents;" +
           " Mean within: " + std::to_string(roundToInt32(p.maxDevCents)) + " cents;";
}

DeviationBar deviationBar(const NoteSlot &slot)
{
    // 1.2 pixels per cent: a mean of 50 gives m 60; the bar shows only while m < 100, a mean below
    // about 83.3 cents.
    const double m = slot.mean / 100.0 * 120.0;
    const double d = slot.standardDeviation / 100.0 * 120.0;
    return DeviationBar{m, d, m < 100.0};
}

// ---- Note statistics ------------------------------------------------------

int32_t highestLevelBlock(const UserRecord &record)
{
    // h is the last done block among 1..554; block 0 is not checked, so h is 0 when none of them
    // is done.
    int32_t h = 0;
    for (int32_t L = 1; L <= 554; ++L)
        if (record.lessonBlocks[L].done != 0) h = L;
    // The block after h counts once any of its slots is passed.
    if (h < 554)
        for (const NoteSlot &s : record.lessonBlocks[h + 1].slots)
            if (s.passed != 0) return h + 1;
    return h;
}

int32_t noteStatisticsBlock(const UserRecord &record, int32_t lesson, bool &currentLevel)
{
    currentLevel = false;
    // Lessons 2..556 map to blocks 0..554; a block whose first slot is empty has nothing to show.
    if (lesson < 2 || lesson > 556) return -1;
    if (record.lessonBlocks[lesson - 2].slots[0].note == emptyNoteIndex) return -1;
    // Lesson 2 stands for the current level and returns highestLevelBlock instead of block 0.
    if (lesson > 2) return lesson - 2;
    currentLevel = true;
    return highestLevelBlock(record);
}

// ---- Time line ------------------------------------------------------------

bool noteIsSuccess(const NoteSlot &slot, int32_t blockIndex)
{
    const int32_t lesson = blockIndex + 2;
    // Outside the parameter table's lessons no note is a success.
    if (lesson < firstParamsLesson || lesson > lastParamsLesson) return false;
    return std::fabs(slot.mean) <= lessonParamsTable[lesson].maxDevCents;
}

void blockCounts(const LessonBlock &block, int32_t blockIndex, int32_t &successes, int32_t &misses)
{
    successes = 0;
    misses = 0;
    for (const NoteSlot &s : block.slots) {
        // Empty slots count as neither.
        if (s.note == emptyNoteIndex) continue;
        if (noteIsSuccess(s, blockIndex))
            ++successes;
        else
            ++misses;
    }
}

void dayCounts(const TimeLineDay &day, int32_t &successes, int32_t &misses)
{
    successes = 0;
    misses = 0;
    // Sums over every lesson block of the day.
    for (int32_t L = 0; L < lessonBlockCount; ++L) {
        int32_t s, m;
        blockCounts(day.lessonBlocks[L], L, s, m);
        successes += s;
        misses += m;
    }
}

// Five pages of five column groups; each group's offset places its cells, 5 pixels per block.
static const GraphGroup graphGroups[graphPageCount][5] = {
    {{1, 30, 0, "8 Notes", "up to 15 sec"},
     {31, 60, 154, "7 Notes", "up to 30 sec"},
     {61, 90, 308, "6 Notes", "up to 45 sec"},
     {91, 120, 462, "5 Notes", "up to 60 sec "},
     {121, 150, 616, "4 Notes", "up to 75 sec"}},
    {{151, 180, 0, "3 Notes", "up to 90 sec"},
     {181, 210, 154, "2 Notes", "up to 105 sec"},
     {211, 240, 308, "1 Note", "up to 120 sec"},
     {241, 270, 462, "1 Note", "up to 135 sec "},
     {271, 300, 616, "1 Note", "up to 150 sec"}},
    {{301, 330, 0, "1 Note", "up to 165 sec"},
     {331, 360, 154, "1 Note", "up to 18 sec"},
     {361, 390, 308, "1 Note", "up to 195 sec"},
     {391, 420, 462, "1 Note", "up to 210 sec "},
     {421, 450, 616, "1 Note", "up to 225 sec"}},
    {{451, 480, 0, "1 Note", "up to 240 sec"},
     {481, 483, 154, "2 Notes", "up to 240 sec"},
     {484, 486, 308, "3 Notes", "up to 240 sec"},
     {487, 489, 462, "4 Notes", "up to 240 sec "},
     {490, 492, 616, "5 Notes", "up to 240 sec"}},
    {{493, 495, 0, "6 Note", "up to 240 sec"},
     {496, 498, 154, "7 Notes", "up to 240 sec"},
     {499, 506, 308, "8 Notes", "up to 240 sec"},
     {507, 536, 462, "8 Notes", "up to 840 sec "},
     {537, 554, 616, "8 Notes", "up to 1200 sec"}},
};

const GraphGroup *graphPageGroups(int32_t page)
{
    if (page < 1 || page > graphPageCount) return nullptr;
    return graphGroups[page - 1];
}

int32_t graphPageLastBlock(int32_t firstBlock)
{
    // Matches only a page's first block, giving that page's last.
    for (const auto &page : graphGroups)
        if (page[0].first == firstBlock) return page[4].last;
    return -1;
}

int32_t graphCellX(int32_t page, int32_t blockIndex)
{
    const GraphGroup *groups = graphPageGroups(page);
    if (!groups) return -1;
    for (int i = 0; i < 5; ++i)
        if (blockIndex >= groups[i].first && blockIndex <= groups[i].last)
            return 255 + groups[i].offset + 5 * (blockIndex - groups[i].first);
    return -1;
}

int32_t graphCellRedHeight(int32_t successes, int32_t misses)
{
    if (successes + misses <= 0) return 0;
    // The misses' share of 5, e.g. 1 success and 3 misses give 5 * 3 / 4 = 3.75, rounded to 4.
    return roundToInt32(5.0 * misses / (successes + misses));
}

std::string graphCountText(int32_t count)
{
    std::string digits = std::to_string(count);
    // E.g. 7 gives "    7"; counts of four or more digits are not padded.
    if (digits.size() < 4) digits = std::string(4 - digits.size(), ' ') + digits;
    return " " + digits;
}

// A whole number in decimal, whatever its size (no cast to an integer type:
// an imported standard deviation may lie far beyond 64 bits).
static std::string wholeNumberText(double r) { return fixedText(r, 0); }

std::string formatMeanCell(double mean)
{
    // r keeps the sign, magnitude is the rounded absolute value.
    const double r = roundNearest(mean);
    const double magnitude = roundNearest(std::fabs(mean));
    if (!(magnitude < 100)) return "xxx"; // also a value that is no number
    std::string text;
    // E.g. -3.4 gives " -3", 42 gives " 42", -0.3 gives "  0".
    if (std::fabs(r) < 10) text += ' ';
    text += mean < 0 && magnitude != 0 ? '-' : ' '; // a mean that rounds to 0 has no sign
    text += wholeNumberText(magnitude);
    return text;
}

std::string formatVarianceCell(double deviation)
{
    const double r = roundNearest(deviation);
    // 100 or more, or not finite, gives "xx"; e.g. 7.6 gives " 8".
    if (r >= 100 || !std::isfinite(r)) return "xx";
    std::string text;
    if (std::fabs(r) < 10) text += ' ';
    text += wholeNumberText(r);
    return text;
}

std::string numbersNotesLine(const LessonParams &p)
{
    std::string text = p.noteCount == 1 ? "1 Note; Time delay " : std::to_string(p.noteCount) + " Notes; Time delay ";
    // The delay is cut to whole ms; only a 500 ms remainder shows as ".5", any other as ".0", e.g.
    // 1500 gives "1.5" and 240000 "240.0".
    const int64_t ms = static_cast<int64_t>(p.delayMs);
    return text + std::to_string(ms / 1000) + "." + (ms % 1000 == 500 ? "5" : "0");
}

// ---- Export form ----------------------------------------------------------

// Value of a field's digits; false when empty, not all digits or beyond 32 bits.
static bool fieldNumber(const std::string &text, int32_t &value)
{
    if (text.empty()) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Checked after each digit, so v never gets past INT32_MAX by more than one digit's step.
        if (v > INT32_MAX) return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

bool ageAccepted(const std::string &text)
{
    int32_t v;
    return fieldNumber(text, v) && v >= 1 && v <= 200;
}

bool yearsAccepted(const std::string &text)
{
    int32_t v;
    return fieldNumber(text, v) && v >= 0 && v <= 200;
}

std::string exportFormProblem(const ExportForm &form)
{
    if (!form.male && !form.female) return "Please set your gender";
    int32_t age = 0;
    // Age 0 fails; the 1..200 range of ageAccepted is not applied here.
    if (!fieldNumber(form.ageText, age) || age == 0) return "Please set your age";
    if (form.reportType == 0) return "Please choose a report type";
    // A reason is needed only for report type 4.
    if (form.reportType == 4 && form.reason == 0) return "Please choose a reason for giving up";
    return "";
}
