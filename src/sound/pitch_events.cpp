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

// The valley machine is the peak machine upside down, so one template
// writes both as the peak machine, with every comparison turned round for
// valleys: above(a, b) is a > b for the peak machine and a < b for the valley
// machine, and plus(a, d) is a + d and a - d.
template <bool peak> static inline bool above(int32_t a, int32_t b) { return peak ? a > b : a < b; }
template <bool peak> static inline int32_t plus(int32_t a, int32_t d) { return peak ? a + d : a - d; }

// The running extremes and the latest crossings a listed extreme reads are
// taken when it is listed: listed extremes of one kind come in rising index
// order, so each stretch of the window is looked at once.
struct CrossingLookup {
    int32_t extremeUpTo = 0; // samples folded into extreme so far
    int32_t extreme = 0;     // lowest (peaks) or highest (valleys) of x[0 .. extremeUpTo)
};

// Lists a peak and right after it the upward-crossing mark leading to it: the
// latest upward crossing after the previous peak's index and before this one,
// when the swing from the lowest value before the peak is large enough. The
// mirror for a valley and its downward-crossing mark.
template <bool peak>
static void listExtreme(PitchEvents &w, const PitchThresholds &t, CrossingLookup &look, int32_t index,
                        int32_t value, int32_t grade, int32_t &lastIndex)
{
    appendEvent(w, peak ? listPeaks : listValleys, index, value, grade);
    if (index >= 1) {
        const int32_t *x = w.x;
        const int32_t t2 = plus<peak>(0, t.t2), t3 = plus<peak>(0, t.t3); // as the machine sees them
        // Once below -t2 the lowest value decides no more: it only falls.
        int32_t lo = look.extreme;
        if (!above<peak>(-t2, lo))
            for (int32_t i = look.extremeUpTo; i < index; ++i) lo = above<peak>(lo, x[i]) ? x[i] : lo;
        look.extreme = lo;
        look.extremeUpTo = index;
        int32_t c = index - 1;
        const int32_t earliest = lastIndex + 1 > 1 ? lastIndex + 1 : 1;
        while (c >= earliest && !(above<peak>(0, x[c - 1]) && !above<peak>(0, x[c]))) --c;
        if (c >= earliest && above<peak>(-t3, lo) && above<peak>(value, t3)) {
            const bool strong = above<peak>(-t2, lo) && above<peak>(value, t2);
            appendEvent(w, peak ? listUpMarks : listDownMarks, c, 0,
                        peak ? (strong ? gradeStrongUpMark : gradeUpMark)
                             : (strong ? gradeStrongDownMark : gradeDownMark));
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

// The peak machine (and the valley machine) over the first n samples. At
// rest it follows the lowest value until the signal rises more than h above
// it; rising, it follows the highest value until the signal falls more than h
// below it, and the peak is listed, confirmed when the fall also exceeds t1;
// a provisional peak waits until the signal rises h above the dip (rest
// again) or falls t1 below the peak (confirmed). Most samples pass while the
// signal stays within h of a running extreme: eight at a time where the
// eight's extremes (near the rest, far from it) cannot end that, then sample
// by sample. The peak machine returns where it stopped: the window's end, or
// earlier when the peaks are dense (see denseSpan).
template <bool peak> static int32_t runMachine(PitchEvents &w, const PitchThresholds &t, int32_t n)
{
    const int32_t *x = w.x;
    const int32_t list = peak ? listPeaks : listValleys;
    CrossingLookup look;
    look.extreme = x[0];
    int32_t lowRef = x[0], lastIndex = -1, i = 0;
    int32_t near, far; // of the eight samples from i
    auto stride8 = [&] {
        int32_t lo, hi;
        strideExtremes(strides, i, lo, hi);
        near = peak ? lo : hi;
        far = peak ? hi : lo;
    };
    while (i < n) {
        if (peak && i >= denseSpan && w.listCount[listPeaks] >= densePeaks) return i;
        for (;;) { // at rest
            while (i + stride <= n) {
                stride8();
                const int32_t lowest = above<peak>(lowRef, near) ? near : lowRef;
                if (above<peak>(far, plus<peak>(lowest, t.h))) break;
                lowRef = lowest;
                i += stride;
            }
            const int32_t end = std::min(i + stride, n);
#if defined(__x86_64__)
            if (i + stride <= n) i += restWithinStride<peak>(strides, i, lowRef, t.h);
#endif
            while (i < end && !above<peak>(x[i], plus<peak>(lowRef, t.h))) {
                lowRef = above<peak>(lowRef, x[i]) ? x[i] : lowRef;
                ++i;
            }
            if (i < end || i >= n) break;
        }
        if (i >= n) break;
        int32_t top = x[i], topIndex = i;
        ++i;
        for (;;) { // rising
            while (i + stride <= n) {
                stride8();
                const int32_t highest = above<peak>(far, top) ? far : top;
                if (above<peak>(highest, plus<peak>(near, t.h))) break;
                if (above<peak>(far, top)) {
                    topIndex = i + int32_t(std::find(x + i, x + i + stride, far) - (x + i));
                    top = far;
                }
                i += stride;
            }
            const int32_t end = std::min(i + stride, n);
#if defined(__x86_64__)
            if (i + stride <= n) i += riseWithinStride<peak>(strides, i, top, topIndex, t.h);
#endif
            for (; i < end && !above<peak>(top, plus<peak>(x[i], t.h)); ++i) {
                if (above<peak>(x[i], top)) {
                    top = x[i];
                    topIndex = i;
                }
            }
            if (i < end || i >= n) break;
        }
        if (i >= n) break;
        if (above<peak>(top, plus<peak>(x[i], t.t1))) {
            listExtreme<peak>(w, t, look, topIndex, top, peak ? gradeConfirmedPeak : gradeConfirmedValley,
                              lastIndex);
            lowRef = x[i++];
            continue;
        }
        listExtreme<peak>(w, t, look, topIndex, top, peak ? gradeProvisionalPeak : gradeProvisionalValley,
                          lastIndex);
        const int32_t dip = x[i++];
        for (; i < n; ++i) {
            if (!above<peak>(plus<peak>(dip, t.h), x[i])) {
                lowRef = dip;
                ++i;
                break;
            }
            if (above<peak>(top, plus<peak>(x[i], t.t1))) {
                w.lists[list][w.listCount[list] - 1].grade = peak ? gradeConfirmedPeak : gradeConfirmedValley;
                lowRef = x[i++];
                break;
            }
        }
    }
    return n;
}

void findPitchEvents(PitchEvents &w, const int16_t *window, int16_t dcOffset, const PitchThresholds &t)
{
    for (int32_t l = 0; l < 4; ++l) w.listCount[l] = 0;
    for (int32_t i = 0; i < analysisWindowLength; ++i) w.x[i] = int32_t(window[i]) + int32_t(dcOffset);
    findStrideExtremes(strides, window, dcOffset);
    // The two machines list into lists of their own, so each runs alone; the
    // valley machine covers the stretch the peak machine covered.
    runMachine<false>(w, t, runMachine<true>(w, t, analysisWindowLength));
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
