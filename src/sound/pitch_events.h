// The pitch detector's events: the peaks, valleys and zero-crossing marks of
// one window, found in one pass by a peak machine and its mirror, the valley
// machine, and merged into one time-ordered list with sub-sample positions
// (which also marks eventTypeAtSample, sound/recording.h).
#pragma once
#include "sound/recording.h"

#include <cstdint>

enum PitchEventKind : int32_t {
    eventNone = 0,
    eventUpCrossing = 1,
    eventDownCrossing = 2,
    eventPeak = 3,
    eventValley = 4,
};

// How firmly an event was established; 4, 8, 12 and 16 are the strong grades.
enum PitchEventGrade : int32_t {
    gradeProvisionalPeak = 3,
    gradeConfirmedPeak = 4,
    gradeProvisionalValley = 7,
    gradeConfirmedValley = 8,
    gradeUpMark = 11,
    gradeStrongUpMark = 12,
    gradeDownMark = 15,
    gradeStrongDownMark = 16,
};

struct PitchThresholds {
    int32_t t1; // drop that confirms an extreme
    int32_t h;  // swing that starts and ends an extreme
    int32_t t3; // swing needed for a zero-crossing mark
    int32_t t2; // swing needed for a strong zero-crossing mark
    int32_t v;  // value window for matching extremes
};
PitchThresholds pitchThresholds(int32_t amplitude);

struct ListedEvent {
    int32_t index;   // window sample
    int32_t value;   // x at index (peaks and valleys)
    int32_t grade;
    double position; // samples from the window start, set by the merge
};

struct PitchEvent {
    double position;
    int32_t value; // the extreme's value; 0 for crossings
    int32_t kind;
    int32_t grade;
};

constexpr int32_t eventListCapacity = analysisWindowLength + 1; // 4097
constexpr int32_t mergedCapacity = 4 * analysisWindowLength + 1; // 16385

enum PitchEventList : int32_t { listPeaks = 0, listValleys = 1, listUpMarks = 2, listDownMarks = 3 };

// The events of one window.
struct PitchEvents {
    int32_t x[analysisWindowLength]; // offset-corrected window
    ListedEvent lists[4][eventListCapacity];
    int32_t listCount[4];
    PitchEvent merged[mergedCapacity];
    int32_t mergedCount;
};

// Event pass over window[0..4095] + dcOffset: fills x and the four lists.
void findPitchEvents(PitchEvents &w, const int16_t *window, int16_t dcOffset,
                     const PitchThresholds &t);

// Merges the four lists into w.merged in time order, sets each list entry's
// position and marks eventTypeAtSample.
void mergePitchEvents(PitchEvents &w);
