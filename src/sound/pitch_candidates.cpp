#include "sound/pitch_candidates.h"

#include "base/rounding.h"
#include "base/stops.h"
#include "sound/pitch_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constexpr int32_t stopBinOutOfRange = 3757; // an interval below histogram bin 0

constexpr int32_t spread[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};

// Histograms of fewer intervals are spread interval by interval.
constexpr int32_t densePairs = 512;

// Each event is paired with the next partnersCounted events of its list at
// most. Twelve reach four periods (the furthest multiple the weighing asks
// of a period) in a list of up to three events per period; only short
// periods have more partners within the longest interval (18 at 1000 Hz),
// and the intervals beyond repeat what the nearer multiples tell.
constexpr int32_t partnersCounted = 12;

// A list of many events (a short period, 64 or more in the window) pairs
// only every second, third, ... event with its partners: some fifty to
// sixty first events give the bins the same shape, at half the pairs or less.
static inline int32_t startStep(int32_t n) { return 1 + n / 64; }

void buildIntervalHistogram(PitchWorkspace &w)
{
    // Intervals are counted per whole sample first and spread over the nine
    // neighbouring bins once at the end (integer sums: the same histogram).
    static int32_t intervals[longestInterval + 1];
    static double position[eventListCapacity];
    std::memset(intervals, 0, sizeof intervals);
    int32_t pairs = 0; // counted where the events are in time order
    for (int32_t list = 0; list < 4; ++list) {
        const int32_t n = w.listCount[list];
        bool rising = true;
        for (int32_t u = 0; u < n; ++u) position[u] = w.lists[list][u].position;
        for (int32_t u = 0; u + 1 < n; ++u) rising = rising && position[u] <= position[u + 1];
        if (rising) {
            // Positions in time order: the partners of each event within the
            // longest interval end no earlier than those of the one before.
            int32_t end = 1;
            for (int32_t u = 0; u + 1 < n; u += startStep(n)) {
                const double from = position[u];
                end = std::max(end, u + 1);
                while (end < n && nearestSmallWhole(position[end] - from) < 832) ++end;
                const int32_t last = std::min(end, u + 1 + partnersCounted);
                pairs += last - (u + 1);
                // Four at a time: the low 32 bits of each hold its interval.
                const DoublePair start = {from, from}, shift = {wholeShift, wholeShift};
                int32_t j = u + 1;
                for (; j + 4 <= last; j += 4) {
                    DoublePair later0, later1;
                    std::memcpy(&later0, position + j, sizeof later0);
                    std::memcpy(&later1, position + j + 2, sizeof later1);
                    const DoublePair shifted0 = (later0 - start) + shift;
                    const DoublePair shifted1 = (later1 - start) + shift;
                    Lanes4 bits0, bits1;
                    std::memcpy(&bits0, &shifted0, sizeof bits0);
                    std::memcpy(&bits1, &shifted1, sizeof bits1);
                    const Lanes4 d = __builtin_shufflevector(bits0, bits1, 0, 2, 4, 6);
                    ++intervals[d[0]];
                    ++intervals[d[1]];
                    ++intervals[d[2]];
                    ++intervals[d[3]];
                }
                for (; j < last; ++j) ++intervals[nearestSmallWhole(position[j] - from)];
            }
            continue;
        }
        for (int32_t u = 0; u + 1 < n; u += startStep(n)) {
            const double from = position[u];
            for (int32_t j = u + 1; j < n && j <= u + partnersCounted; ++j) {
                const int32_t d = nearestSmallWhole(position[j] - from);
                if (d >= 832) break;
                if (d < 0) stopProgram(d, stopBinOutOfRange); // no count below interval 0
                ++intervals[d];
            }
        }
    }
    std::memset(w.histogram, 0, sizeof w.histogram);
    if (pairs < densePairs) {
        for (int32_t d = 0; d <= longestInterval; ++d) {
            const int32_t count = intervals[d];
            if (count == 0) continue;
            for (int32_t k = 0; k < 9; ++k) histogramBin(w, d - 4 + k) += spread[k] * count;
        }
        return;
    }
    // Many intervals: bin b collects spread[k] times the count at b + 4 - k,
    // four bins at a time, from the counts with zeros on either side.
    constexpr int32_t pad = 16, bins = histogramHigh - histogramLow + 1;
    static int32_t padded[pad + longestInterval + 1 + pad];
    static int32_t spreadBins[bins + 3];
    std::memcpy(padded + pad, intervals, sizeof intervals);
    auto counts = [&](int32_t b, int32_t k) {
        Lanes4 count;
        std::memcpy(&count, padded + pad + histogramLow + b + 4 - k, sizeof count);
        return count;
    };
    static_assert(spread[0] == 1 && spread[1] == 2 && spread[2] == 3 && spread[3] == 4 &&
                  spread[4] == 5 && spread[5] == 4 && spread[6] == 3 && spread[7] == 2 &&
                  spread[8] == 1);
    for (int32_t b = 0; b < bins; b += 4) {
        const Lanes4 ones = counts(b, 0) + counts(b, 8), twos = counts(b, 1) + counts(b, 7);
        const Lanes4 threes = counts(b, 2) + counts(b, 6), fours = counts(b, 3) + counts(b, 5);
        const Lanes4 five = counts(b, 4);
        const Lanes4 sum = ones + (twos + twos) + (threes + threes + threes) +
                           ((fours + fours) + (fours + fours)) + ((five + five) + (five + five) + five);
        std::memcpy(spreadBins + b, &sum, sizeof sum);
    }
    std::memcpy(w.histogram, spreadBins, sizeof w.histogram);
}

void chooseCandidates(PitchWorkspace &w)
{
    PeriodCandidate *c = w.candidates;
    for (int32_t r = 0; r < candidateCount; ++r) c[r] = PeriodCandidate{0, 0, 0};
    for (int32_t k = 0; k <= longestInterval; ++k) {
        // Eight bins at a time while none beats the weakest candidate.
        while (k + 8 <= longestInterval + 1) {
            Lanes4 a, b;
            std::memcpy(&a, &histogramBin(w, k), sizeof a);
            std::memcpy(&b, &histogramBin(w, k + 4), sizeof b);
            const Lanes4 weakest = Lanes4{} + c[candidateCount - 1].score;
            const Lanes4 beats = (a > weakest) | (b > weakest);
            if (beats[0] | beats[1] | beats[2] | beats[3]) break;
            k += 8;
        }
        if (k > longestInterval) break;
        const int32_t count = histogramBin(w, k);
        if (count <= c[candidateCount - 1].score) continue;
        int32_t r = 0;
        while (c[r].score > count) ++r;
        for (int32_t s = candidateCount - 1; s > r; --s) c[s] = c[s - 1];
        c[r] = PeriodCandidate{k, count, 0};
    }
}

// Whether a candidate lies within one bin of twice candidate r's period and
// candidate r's own support is at least 9/10 of the strongest such one.
static bool nearlyAsStrongAsDouble(const PeriodCandidate *c, const int32_t *ownSupport,
                                   int32_t r)
{
    const int32_t twice = 2 * c[r].p;
    int32_t strongest = 0;
    bool found = false;
    for (int32_t d = 0; d < candidateCount; ++d) {
        if (d == r || c[d].p - 1 > twice || twice > c[d].p + 1) continue;
        found = true;
        strongest = ownSupport[d] > strongest ? ownSupport[d] : strongest;
    }
    return found && int64_t(ownSupport[r]) * 10 >= int64_t(strongest) * 9;
}

int32_t weighCandidates(PitchWorkspace &w, double previousPeriod)
{
    PeriodCandidate *c = w.candidates;
    const double q = roundNearest(previousPeriod);
    for (int32_t r = 0; r < candidateCount; ++r) {
        int32_t support = 0;
        for (int32_t k = c[r].p - 3; k <= c[r].p + 3; ++k) support += histogramBin(w, k);
        const double gap = double(c[r].p) - q;
        if (gap >= -2.0 && gap <= 2.0) support += c[r].score / 16;
        c[r].support = support;
    }

    // Supports before any vote, for the second look at four times a period below.
    int32_t ownSupport[candidateCount];
    for (int32_t r = 0; r < candidateCount; ++r) ownSupport[r] = c[r].support;

    // Candidates at two, three or four times a period vote for it; supports
    // grow in place, so later candidates and passes see the raised values.
    for (int32_t m = 4; m >= 2; --m) {
        for (int32_t r = 0; r < candidateCount; ++r) {
            const int32_t p = c[r].p;
            const int32_t t = p <= 166 ? 1 : roundToInt32(p / 166.0 * 4.0);
            const int32_t multiple = m * p;
            // One vote per multiple: the strongest candidate within the
            // tolerance. A histogram peak that straddles two bins (a period
            // of 75.08 samples fills 450 and 451 at three periods) is one
            // multiple, and voting twice let the double period win a steady
            // 587 Hz tone an octave low.
            int32_t voter = -1;
            for (int32_t d = 0; d < candidateCount; ++d) {
                if (d == r) continue;
                if (c[d].p - t <= multiple && multiple <= c[d].p + t &&
                    (voter < 0 || c[d].support > c[voter].support))
                    voter = d;
            }
            const bool voted = voter >= 0;
            if (voted) c[r].support += c[voter].support / 10;
            // A candidate is a whole bin, so four times it can lie two bins
            // from the bin where four periods land: a tone of 739.99 Hz (59.6
            // samples) has its one-period bin at 60 but its four-period bin
            // at 238, not within one bin of 240. The candidate at twice the
            // period (119) still collects all three of its multiples and wins
            // an octave low; steady tones between about 510 and 875 Hz failed
            // so. So when the one-bin window finds nothing at four times a
            // short period, candidates within two bins vote instead, but only
            // for a candidate at least 9/10 as strong as the candidate at twice
            // its period, as a true period is. A half period (a voice with a
            // strong second harmonic) is clearly weaker than the true period
            // at its double, and widening its window would let it win an
            // octave high.
            if (!voted && m == 4 && p <= 166 && nearlyAsStrongAsDouble(c, ownSupport, r)) {
                for (int32_t d = 0; d < candidateCount; ++d) {
                    if (d == r) continue;
                    if (c[d].p - 2 <= multiple && multiple <= c[d].p + 2 &&
                        (voter < 0 || c[d].support > c[voter].support))
                        voter = d;
                }
                if (voter >= 0) c[r].support += c[voter].support / 10;
            }
        }
    }

    int32_t best = 0;
    for (int32_t r = 1; r < candidateCount; ++r)
        if (c[r].support > c[best].support) best = r;
    return c[best].p;
}

bool matchNextEvent(const PitchEvents &w, int32_t u, double P, int32_t v, double &distance)
{
    const PitchEvent &e = w.merged[u];
    const bool crossing = e.kind == eventUpCrossing || e.kind == eventDownCrossing;
    const double target = e.position + P;
    const double half = (crossing ? 0.11 : 0.09) * P;
    const double from = target - half;
    const double to = target + half;
    bool found = false;
    double nearest = 0.0;
    for (int32_t j = u + 1; j < w.mergedCount; ++j) {
        const PitchEvent &f = w.merged[j];
        if (f.position >= to) break;
        if (f.kind == e.kind && from < f.position &&
            (crossing || (e.value - v < f.value && f.value < e.value + v))) {
            const double gap = std::fabs(f.position - target);
            if (!found || gap < nearest) {
                found = true;
                nearest = gap;
                distance = f.position - e.position;
            }
        }
    }
    return found;
}

static bool isStrongGrade(int32_t grade)
{
    return grade == gradeConfirmedPeak || grade == gradeConfirmedValley ||
           grade == gradeStrongUpMark || grade == gradeStrongDownMark;
}

void verifyPeriod(const PitchEvents &w, int32_t P, int32_t v, int32_t &bestRun, double &bestSum)
{
    double sum = 0.0;
    int32_t run = 0;
    bestRun = 0;
    bestSum = 0.0;
    for (int32_t u = 0; u < w.mergedCount; ++u) {
        double distance = 0.0;
        if (matchNextEvent(w, u, double(P), v, distance)) {
            sum += distance;
            ++run;
            if (run >= bestRun) {
                bestRun = run;
                bestSum = sum;
            }
        } else if (!isStrongGrade(w.merged[u].grade)) {
            run = 0;
            sum = 0.0;
        }
    }
}

int32_t runNeeded(int32_t P)
{
    if (P >= 501) return 3;
    if (P >= 338) return 4;
    if (P >= 251) return 6;
    if (P >= 174) return 7;
    return 10;
}

// Candidates verified in turn after the winner of the weighing fails.
constexpr int32_t retriedCandidates = 3;

int32_t verifiedCandidate(const PitchWorkspace &w, int32_t failed, int32_t v, int32_t &bestRun,
                          double &bestSum)
{
    int32_t tried[retriedCandidates + 1] = {failed};
    int32_t triedCount = 1;
    while (triedCount <= retriedCandidates) {
        int32_t next = -1;
        for (int32_t r = 0; r < candidateCount; ++r) {
            const PeriodCandidate &c = w.candidates[r];
            bool near = c.p < 2;
            for (int32_t k = 0; k < triedCount && !near; ++k) near = std::abs(c.p - tried[k]) <= 3;
            if (!near && (next < 0 || c.support > w.candidates[next].support)) next = r;
        }
        if (next < 0) break;
        const int32_t P = w.candidates[next].p;
        tried[triedCount++] = P;
        int32_t run = 0;
        double sum = 0.0;
        verifyPeriod(w, P, v, run, sum);
        if (run >= runNeeded(P)) {
            bestRun = run;
            bestSum = sum;
            return P;
        }
    }
    return failed;
}
