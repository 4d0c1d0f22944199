#include "sound/pitch_detector.h"

#include "base/stops.h"
#include "sound/pitch_candidates.h"
#include "sound/pitch_events.h"
#include "sound/pitch_period.h"

constexpr int32_t stopDetectorReentered = 3754;

constexpr int32_t quietLimit = 2500;
constexpr double energyLimit = 50000.0;

static int32_t pitchDetectorBusy = 0;
static PitchWorkspace workspace;

// Always leaves the busy flag cleared on the way out.
struct BusyGuard {
    BusyGuard()
    {
        if (pitchDetectorBusy == 1) stopProgram(0, stopDetectorReentered);
        pitchDetectorBusy = 1;
    }
    ~BusyGuard() { pitchDetectorBusy = 0; }
};

// The tracker's window (analysisWindow, prepared) with its measures and the
// previous block's period.
static void detectPitch(PitchTracker &tracker)
{
    BusyGuard busy;
    tracker.extraCount = 0;
    clearEventMarks();

    if (tracker.amplitude < quietLimit) {
        tracker.frequency = pitchTooQuiet;
        return;
    }
    const PitchThresholds t = pitchThresholds(tracker.amplitude);
    PitchWorkspace &w = workspace;
    findPitchEvents(w, analysisWindow, tracker.dcOffset, t);

    if (tracker.sumAbs <= energyLimit) {
        tracker.frequency = pitchTooLittleEnergy;
        tracker.period = 0.0;
        return;
    }
    if (w.listCount[listPeaks] < 2 || w.listCount[listUpMarks] < 2) {
        tracker.frequency = pitchTooFewEvents;
        return;
    }
    mergePitchEvents(w);
    tracker.extraCount = w.mergedCount;

    buildIntervalHistogram(w);
    chooseCandidates(w);
    int32_t P = weighCandidates(w, tracker.period);

    int32_t bestRun = 0;
    double bestSum = 0.0;
    verifyPeriod(w, P, t.v, bestRun, bestSum);
    // A low voice with jitter and vibrato can give the ringing of its first
    // formant the most votes, and the ringing does not repeat from one period
    // to the next: the next candidates in support, away from periods already
    // tried, are verified in turn.
    if (bestRun < runNeeded(P)) P = verifiedCandidate(w, P, t.v, bestRun, bestSum);
    if (bestRun >= runNeeded(P)) {
        tracker.period = measurePeriod(w, bestSum / bestRun, t.t3);
        tracker.frequency = double(recordingSampleRate) / tracker.period;
    } else {
        tracker.period = 0.0;
        tracker.frequency = pitchNoStablePeriod;
    }
}

void analyseWindow(PitchTracker &tracker)
{
    preAnalyseWindow(tracker);
    detectPitch(tracker);
}
