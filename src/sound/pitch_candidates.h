// The pitch detector's period candidates: intervals between events of the
// same kind vote in a smoothed histogram, the twelve strongest bins are
// weighed (neighbourhood, nearness to the previous period, candidates at
// multiples), and a period is verified by a run of events that repeat one
// period later.
#pragma once
#include "sound/pitch_events.h"

#include <cstdint>

constexpr int32_t longestInterval = 831;
constexpr int32_t histogramLow = -5;
constexpr int32_t histogramHigh = 837;
constexpr int32_t candidateCount = 12;

struct PeriodCandidate {
    int32_t p;
    int32_t score;
    int32_t support;
};

// All working storage of one detection: the events and the candidates.
struct PitchWorkspace : PitchEvents {
    int32_t histogram[histogramHigh - histogramLow + 1]; // bin k at k - histogramLow
    PeriodCandidate candidates[candidateCount];          // rank order, best first
};

inline int32_t &histogramBin(PitchWorkspace &w, int32_t k) { return w.histogram[k - histogramLow]; }

// Interval histogram over same-list pairs less than 832 samples apart, each
// event paired with the next twelve of its list at most; in a list of 64
// events or more, only every second (128: third, ...) event is paired.
void buildIntervalHistogram(PitchWorkspace &w);

// The twelve strongest bins 0..831 (later bin ranks above an earlier equal one).
void chooseCandidates(PitchWorkspace &w);

// Support from neighbouring bins, the previous period and candidates at
// 4, 3 and 2 times each candidate's period; returns the winning period.
int32_t weighCandidates(PitchWorkspace &w, double previousPeriod);

// Whether merged event u repeats about P samples later, and at what distance.
bool matchNextEvent(const PitchEvents &w, int32_t u, double P, int32_t v, double &distance);

// Verification run over the merged list for period P.
void verifyPeriod(const PitchEvents &w, int32_t P, int32_t v, int32_t &bestRun, double &bestSum);

// Length of the verification run that period P needs.
int32_t runNeeded(int32_t P);

// After the winner failed its run: the strongest candidate in support, more
// than 3 bins from every period tried, whose run is long enough (up to three
// tries); failed stays the period when none is.
int32_t verifiedCandidate(const PitchWorkspace &w, int32_t failed, int32_t v, int32_t &bestRun,
                          double &bestSum);
