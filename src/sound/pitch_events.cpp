#include "sound/pitch_events.h"

#include "base/rounding.h"
#include "base/stops.h"
#include "sound/pitch_kernels.h"

#include <algorithm>
#include <climits>

// Stops of the detector's own block.
constexpr int32_t stopMergeIncomplete = 3755;
constexpr int32_t stopOutOfWindow = 3756;  // a window index out of range
constexpr int32_t stopListOverflow = 3757; // an event list out of range

static StrideExtremes strides;

PitchThresholds pitchThresholds(int32_t amplitude)
{
    PitchThresholds t;
    t.t1 = (2 * amplitude) / 3;
    t.h = t.t1 - 2;
    t.t3 = t.h / 3;
    t.t2 = t.t1 / 2;
    t.v = amplitude / 3 + 2400;
    return t;
}

static void appendEvent(PitchEvents &w, int32_t list, int32_t index, int32_t value, int32_t grade)
{
    int32_t &n = w.listCount[list];
    if (n >= eventListCapacity) stopProgram(list, stopListOverflow);
    w.lists[list][n] = ListedEvent{index, value, grade, 0.0};
    ++n;
}

// The running extremes and the latest crossings a listed extreme reads are
// taken when it is listed: listed extremes of one kind come in rising index
// order, so each stretch of the window is looked at once.
struct CrossingLookup {
    int32_t extremeUpTo = 0; // samples folded into extreme so far
    int32_t extreme = 0;     // lowest (peaks) or highest (valleys) of x[0 .. extremeUpTo)
};

// Lists a peak and right after it the upward-crossing mark leading to it: the
// latest upward crossing after the previous peak's index and before this one,
// when the swing from the lowest value before the peak is large enough.
static void listPeak(PitchEvents &w, const PitchThresholds &t, CrossingLookup &look,
                     int32_t index, int32_t value, int32_t grade, int32_t &lastIndex)
{
    appendEvent(w, listPeaks, index, value, grade);
    if (index >= 1) {
        const int32_t *x = w.x;
        // Once below -t2 the lowest value decides no more: it only falls.
        int32_t lo = look.extreme;
        if (lo >= -t.t2)
            for (int32_t i = look.extremeUpTo; i < index; ++i) lo = x[i] < lo ? x[i] : lo;
        look.extreme = lo;
        look.extremeUpTo = index;
        int32_t c = index - 1;
        const int32_t earliest = lastIndex + 1 > 1 ? lastIndex + 1 : 1;
        while (c >= earliest && !(x[c - 1] < 0 && x[c] >= 0)) --c;
        if (c >= earliest && lo < -t.t3 && value > t.t3) {
            const bool strong = lo < -t.t2 && value > t.t2;
            appendEvent(w, listUpMarks, c, 0, strong ? gradeStrongUpMark : gradeUpMark);
        }
    }
    lastIndex = index;
}

// The mirror for a valley and its downward-crossing mark.
static void listValley(PitchEvents &w, const PitchThresholds &t, CrossingLookup &look,
                       int32_t index, int32_t value, int32_t grade, int32_t &lastIndex)
{
    appendEvent(w, listValleys, index, value, grade);
    if (index >= 1) {
        const int32_t *x = w.x;
        int32_t hi = look.extreme;
        if (hi <= t.t2)
            for (int32_t i = look.extremeUpTo; i < index; ++i) hi = x[i] > hi ? x[i] : hi;
        look.extreme = hi;
        look.extremeUpTo = index;
        int32_t c = index - 1;
        const int32_t earliest = lastIndex + 1 > 1 ? lastIndex + 1 : 1;
        while (c >= earliest && !(x[c - 1] > 0 && x[c] <= 0)) --c;
        if (c >= earliest && hi > t.t3 && value < -t.t3) {
            const bool strong = hi > t.t2 && value < -t.t2;
            appendEvent(w, listDownMarks, c, 0, strong ? gradeStrongDownMark : gradeDownMark);
        }
    }
    lastIndex = index;
}

// A short period gives many events in the window, and every later stage
// costs per event. Once the peaks listed reach densePeaks and the stretch
// covered holds at least denseSpan samples (more than twice the longest
// interval), the machines stop there: dozens of periods remain to count
// intervals and verify a run in, and the refinement still looks at the
// whole window.
constexpr int32_t densePeaks = 36;
constexpr int32_t denseSpan = 1920;

// The peak machine over the whole window. At rest it follows the lowest
// value until the signal rises more than h above it; rising, it follows the
// highest value until the signal falls more than h below it, and the peak is
// listed, confirmed when the fall also exceeds t1; a provisional peak waits
// until the signal rises h above the dip (rest again) or falls t1 below the
// peak (confirmed). Returns where it stopped: the window's end, or earlier
// when the peaks are dense (see denseSpan).
static int32_t findPeaks(PitchEvents &w, const PitchThresholds &t)
{
    constexpr int32_t n = analysisWindowLength;
    const int32_t *x = w.x;
    CrossingLookup look;
    look.extreme = x[0];
    int32_t lowRef = x[0], lastIndex = -1, i = 0;
    while (i < n) {
        if (i >= denseSpan && w.listCount[listPeaks] >= densePeaks) return i;
        for (;;) { // at rest
            int32_t lo, hi;
            while (i + stride <= n) {
                strideExtremes(strides, i, lo, hi);
                const int32_t lowest = std::min(lowRef, lo);
                if (hi - lowest > t.h) break;
                lowRef = lowest;
                i += stride;
            }
            const int32_t end = std::min(i + stride, n);
#if defined(__x86_64__)
            if (i + stride <= n) i += restWithinStride(strides, i, lowRef, t.h);
#endif
            while (i < end && x[i] - lowRef <= t.h) {
                lowRef = x[i] < lowRef ? x[i] : lowRef;
                ++i;
            }
            if (i < end || i >= n) break;
        }
        if (i >= n) break;
        int32_t peak = x[i], peakIndex = i;
        ++i;
        for (;;) { // rising
            int32_t lo, hi;
            while (i + stride <= n) {
                strideExtremes(strides, i, lo, hi);
                const int32_t highest = std::max(peak, hi);
                if (lo < highest - t.h) break;
                if (hi > peak) {
                    peakIndex = i + int32_t(std::find(x + i, x + i + stride, hi) - (x + i));
                    peak = hi;
                }
                i += stride;
            }
            const int32_t end = std::min(i + stride, n);
#if defined(__x86_64__)
            if (i + stride <= n) i += riseWithinStride(strides, i, peak, peakIndex, t.h);
#endif
            for (; i < end && x[i] >= peak - t.h; ++i) {
                if (x[i] > peak) {
                    peak = x[i];
                    peakIndex = i;
                }
            }
            if (i < end || i >= n) break;
        }
        if (i >= n) break;
        if (x[i] < peak - t.t1) {
            listPeak(w, t, look, peakIndex, peak, gradeConfirmedPeak, lastIndex);
            lowRef = x[i++];
            continue;
        }
        listPeak(w, t, look, peakIndex, peak, gradeProvisionalPeak, lastIndex);
        const int32_t dip = x[i++];
        for (; i < n; ++i) {
            if (x[i] >= dip + t.h) {
                lowRef = dip;
                ++i;
                break;
            }
            if (x[i] < peak - t.t1) {
                w.lists[listPeaks][w.listCount[listPeaks] - 1].grade = gradeConfirmedPeak;
                lowRef = x[i++];
                break;
            }
        }
    }
    return n;
}

// The mirror: the valley machine, over the first n samples.
static void findValleys(PitchEvents &w, const PitchThresholds &t, int32_t n)
{
    const int32_t *x = w.x;
    CrossingLookup look;
    look.extreme = x[0];
    int32_t highRef = x[0], lastIndex = -1, i = 0;
    while (i < n) {
        for (;;) { // at rest
            int32_t lo, hi;
            while (i + stride <= n) {
                strideExtremes(strides, i, lo, hi);
                const int32_t highest = std::max(highRef, hi);
                if (lo - highest < -t.h) break;
                highRef = highest;
                i += stride;
            }
            const int32_t end = std::min(i + stride, n);
#if defined(__x86_64__)
            if (i + stride <= n) i += valleyRestWithinStride(strides, i, highRef, t.h);
#endif
            while (i < end && x[i] - highRef >= -t.h) {
                highRef = x[i] > highRef ? x[i] : highRef;
                ++i;
            }
            if (i < end || i >= n) break;
        }
        if (i >= n) break;
        int32_t valley = x[i], valleyIndex = i;
        ++i;
        for (;;) { // falling
            int32_t lo, hi;
            while (i + stride <= n) {
                strideExtremes(strides, i, lo, hi);
                const int32_t lowest = std::min(valley, lo);
                if (hi > lowest + t.h) break;
                if (lo < valley) {
                    valleyIndex = i + int32_t(std::find(x + i, x + i + stride, lo) - (x + i));
                    valley = lo;
                }
                i += stride;
            }
            const int32_t end = std::min(i + stride, n);
#if defined(__x86_64__)
            if (i + stride <= n) i += fallWithinStride(strides, i, valley, valleyIndex, t.h);
#endif
            for (; i < end && x[i] <= valley + t.h; ++i) {
                if (x[i] < valley) {
                    valley = x[i];
                    valleyIndex = i;
                }
            }
            if (i < end || i >= n) break;
        }
        if (i >= n) break;
        if (x[i] > valley + t.t1) {
            listValley(w, t, look, valleyIndex, valley, gradeConfirmedValley, lastIndex);
            highRef = x[i++];
            continue;
        }
        listValley(w, t, look, valleyIndex, valley, gradeProvisionalValley, lastIndex);
        const int32_t bump = x[i++];
        for (; i < n; ++i) {
            if (x[i] <= bump - t.h) {
                highRef = bump;
                ++i;
                break;
            }
            if (x[i] > valley + t.t1) {
                w.lists[listValleys][w.listCount[listValleys] - 1].grade = gradeConfirmedValley;
                highRef = x[i++];
                break;
            }
        }
    }
}

void findPitchEvents(PitchEvents &w, const int16_t *window, int16_t dcOffset, const PitchThresholds &t)
{
    for (int32_t l = 0; l < 4; ++l) w.listCount[l] = 0;
    for (int32_t i = 0; i < analysisWindowLength; ++i) w.x[i] = int32_t(window[i]) + int32_t(dcOffset);
    findStrideExtremes(strides, window, dcOffset);
    // The two machines list into lists of their own, so each runs alone; the
    // valley machine covers the stretch the peak machine covered.
    findValleys(w, t, findPeaks(w, t));
}

// Event positions lie within the window (0 .. 4095.5), so the bit trick
// rounds them as roundToInt32 does, without a library call per event.
static void markEvent(double position, int32_t kind)
{
    const int32_t at = position >= 0.0 && position < double(analysisWindowLength)
                           ? nearestSmallWhole(position)
                           : roundToInt32(position);
    if (at < 0 || at >= analysisWindowLength) stopProgram(at, stopOutOfWindow);
    eventTypeAtSample[at] = kind;
}

static void addMerged(PitchEvents &w, double position, int32_t value, int32_t kind, int32_t grade)
{
    if (w.mergedCount >= mergedCapacity) stopProgram(w.mergedCount, stopListOverflow);
    w.merged[w.mergedCount] = PitchEvent{position, value, kind, grade};
    ++w.mergedCount;
    markEvent(position, kind);
}

// A peak or valley sits in the middle of its flat top or bottom.
static void takeExtremeEvent(PitchEvents &w, ListedEvent &e, int32_t kind)
{
    int32_t count = 0;
    for (int32_t j = e.index + 1; j < analysisWindowLength && w.x[j] == e.value; ++j) ++count;
    e.position = e.index + count / 2.0;
    addMerged(w, e.position, e.value, kind, e.grade);
}

static void takePeakEvent(PitchEvents &w, ListedEvent &e) { takeExtremeEvent(w, e, eventPeak); }
static void takeValleyEvent(PitchEvents &w, ListedEvent &e) { takeExtremeEvent(w, e, eventValley); }

// A crossing sits where the line between its two samples passes 0.
static void takeCrossingEvent(PitchEvents &w, ListedEvent &e, int32_t kind)
{
    const int32_t i = e.index;
    if (i < 1 || i >= analysisWindowLength) stopProgram(i, stopOutOfWindow);
    const int32_t before = w.x[i - 1];
    const int32_t at = w.x[i];
    e.position = double(i - 1) + double(before) / double(before - at);
    addMerged(w, e.position, 0, kind, e.grade);
}

static void takeUpCrossingEvent(PitchEvents &w, ListedEvent &e) { takeCrossingEvent(w, e, eventUpCrossing); }
static void takeDownCrossingEvent(PitchEvents &w, ListedEvent &e)
{
    takeCrossingEvent(w, e, eventDownCrossing);
}

void mergePitchEvents(PitchEvents &w)
{
    w.mergedCount = 0;
    int32_t head[4] = {0, 0, 0, 0};
    const int32_t total = w.listCount[0] + w.listCount[1] + w.listCount[2] + w.listCount[3];
    // The index of each list's next event; past its end, beyond every index.
    auto next = [&](int32_t list) {
        return head[list] < w.listCount[list] ? w.lists[list][head[list]].index : INT32_MAX;
    };
    for (int32_t step = 0; step < total; ++step) {
        // On equal sample index a crossing mark goes first: lists are tried
        // in this order and only a strictly smaller index displaces the choice.
        int32_t chosen = listUpMarks, at = next(listUpMarks);
        const int32_t down = next(listDownMarks), peak = next(listPeaks), valley = next(listValleys);
        if (down < at) { chosen = listDownMarks; at = down; }
        if (peak < at) { chosen = listPeaks; at = peak; }
        if (valley < at) { chosen = listValleys; at = valley; }
        ListedEvent &e = w.lists[chosen][head[chosen]++];
        switch (chosen) {
        case listPeaks: takePeakEvent(w, e); break;
        case listValleys: takeValleyEvent(w, e); break;
        case listUpMarks: takeUpCrossingEvent(w, e); break;
        default: takeDownCrossingEvent(w, e); break;
        }
    }
    for (int32_t list = 0; list < 4; ++list)
        if (head[list] != w.listCount[list]) stopProgram(0, stopMergeIncomplete);
}
