// The pitch detector: turns one prepared 4096-sample window (see
// sound/recording.h) into a frequency in Hz or a status code below 10.
//
// It times recurring waveform events instead of transforming the signal:
// peaks, valleys and zero-crossing marks are found in one pass, merged into a
// time-ordered list (sound/pitch_events.h), intervals between events of the
// same kind vote in a smoothed histogram, twelve candidate periods are
// weighed (neighbourhood, nearness to the previous period, candidates at
// multiples), and the winner is verified by a run of events that repeat one
// period later (sound/pitch_candidates.h). The verified period is then
// measured against the window itself: the lag nearest it at which the
// sounding part of the window is most like itself, to a fraction of a
// sample, checked against half and multiples of it (sound/pitch_period.h).
// The stages' vectorised inner loops are in sound/pitch_kernels.h.
//
// Pure function of the window, its measures and the previous period: no GL,
// no AL, no clock, no heap. Working storage is fixed and reused by every call.
#pragma once
#include "sound/recording.h"

#include <cstdint>

// Status codes returned in place of a frequency. Every consumer treats a
// frequency below 55 Hz as "no pitch".
constexpr double pitchTooQuiet = 6.0;        // amplitude below 2500
constexpr double pitchTooLittleEnergy = 3.0; // sum of |samples| at most 50000
constexpr double pitchTooFewEvents = 5.0;    // fewer than 2 peaks or 2 upward marks
constexpr double pitchNoStablePeriod = 1.0;  // verification run too short

// Analyses one block on a tracker: prepares the window at
// tracker.analysisPos into analysisWindow with its measures
// (preAnalyseWindow), then detects its pitch with the tracker's previous
// period. Writes frequency always, period as the result demands (unchanged
// after 6.0 and 5.0, 0 after 3.0 and 1.0, the measured period in samples
// otherwise), extraCount (the number of events in the merged list, 0 when the
// detector stops before merging) and eventTypeAtSample.
void analyseWindow(PitchTracker &tracker);
