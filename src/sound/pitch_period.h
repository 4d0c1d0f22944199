// The pitch detector's period measure: the verified period measured against
// the window itself, as the lag nearest it at which the sounding part of the
// window is most like itself, to a fraction of a sample, and checked against
// its half and its multiples (the limits, with their reasons, are in the
// source).
#pragma once
#include "sound/pitch_candidates.h"

#include <cstdint>

// The lag of greatest normalised self-similarity of the window within 3 % of
// estimate (the verified period), to a fraction of a sample; estimate itself
// when there is no maximum within reach. Only the sounding part of the window
// (from the first to the last sample beyond level) takes part, smoothed by a
// box of an eighth of estimate and its loudness evened out.
double refinePeriod(const PitchWorkspace &w, double estimate, int32_t level);

// The period checked against its half, its multiples and the longer
// candidates of w, on the window unsmoothed; a period these checks change is
// refined again.
double wholePeriod(const PitchWorkspace &w, double period, int32_t level);

// The detector's period: the verified estimate refined, then checked as
// wholePeriod checks it.
double measurePeriod(const PitchWorkspace &w, double estimate, int32_t level);
