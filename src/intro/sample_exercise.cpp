/*
 * Replays one sample exercise without a microphone. The page passes a tick, and
 * runSampleExerciseReplay turns it into a phase and hands the delay and sing phases to delayWork
 * and singWork. Each frame those feed one stored pitch from the training or test track into the
 * plot arrays, pitchSamples and the recording counters, as a captured block would. State lives in
 * the global sample, the recording globals and lastFrame; the page's counters are copied in and
 * back out around every call. judgeSampleAnswer runs the real answer judgement over pitchSamples,
 * and the hooks reach the frame's clock and capture counters.
 */
#include "intro/sample_exercise.h"

#include "base/rounding.h"
#include "lessons/exercise_judging.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_state.h"
#include "music/notes.h"
#include "music/staff_geometry.h"
#include "sound/recording.h"

#include <algorithm>
#include <cmath>

SampleExercise sample;

// The teacher's training answer: a voice settling onto F4 (entries 0..43
// are read), fading at the end (80..100 too quiet, 101 empty).
const double sampleTrainingTrack[sampleTrackLength] = {
    337.164, 338.264, 338.083, 337.228, 341.741, 346.086, 344.902, 345.902, 346.750, 346.785, 348.568,
    351.460, 352.195, 351.269, 352.024, 352.160, 350.522, 350.344, 353.281, 354.569, 351.908, 350.862,
    350.885, 351.190, 351.320, 350.787, 351.532, 351.625, 350.762, 350.506, 352.675, 352.745, 349.509,
    349.092, 354.186, 356.043, 351.043, 346.542, 346.358, 349.957, 353.019, 353.125, 351.384, 351.205,
    350.203, 349.574, 351.397, 349.289, 350.976, 356.081, 349.237, 350.873, 349.162, 350.604, 349.280,
    349.356, 350.570, 352.040, 349.476, 349.837, 351.311, 352.482, 351.127, 350.469, 352.587, 349.195,
    352.156, 350.079, 349.550, 349.454, 348.694, 347.396, 344.735, 343.326, 341.515, 339.332, 337.680,
    335.268, 333.430, 324.113, 6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,
    6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,     6.0,
    6.0,     0.0,
};

// The teacher's answer after the delay: sung from before the test (entries
// 0..38), the test's samples 0..43 (entries 39..82), then on (101 empty).
const double sampleTestTrack[sampleTrackLength] = {
    327.712, 336.900, 350.200, 364.481, 361.000, 358.533, 358.755, 359.511, 358.560, 358.648, 358.813,
    357.979, 358.656, 358.901, 359.239, 357.792, 358.225, 357.785, 359.274, 359.033, 357.684, 359.632,
    359.596, 358.951, 358.871, 357.923, 357.628, 358.690, 357.720, 357.990, 358.097, 357.659, 358.557,
    358.508, 359.342, 358.671, 358.922, 358.631, 358.968, 359.490, 359.426, 360.276, 361.734, 359.724,
    356.985, 357.217, 358.554, 358.969, 358.147, 357.566, 357.344, 359.322, 360.162, 358.095, 356.262,
    357.020, 359.171, 359.138, 355.866, 354.998, 356.694, 356.233, 354.959, 356.320, 356.867, 356.557,
    355.789, 354.164, 354.886, 356.414, 355.815, 355.786, 357.821, 358.388, 356.954, 357.252, 356.743,
    354.965, 355.684, 359.303, 358.599, 355.859, 355.612, 358.526, 358.081, 359.871, 359.866, 359.478,
    359.149, 358.173, 357.960, 358.108, 357.565, 359.294, 358.384, 359.494, 358.350, 359.772, 359.496,
    357.392, 357.911, 0.0,
};

// Delay frames of events 4, 5 and 6 (only when the delay is at least 7500 ms).
static int32_t sampleNoiseStartFrame(double delayMs) { return roundToInt32((delayMs - 5000) / sampleFrameMs); }
// With a 7500 ms delay the noise starts at delay frame round(2500 / 46.44) = 54 and ends at
// round(3500 / 46.44) = 75.
static int32_t sampleNoiseEndFrame(double delayMs) { return roundToInt32((delayMs - 4000) / sampleFrameMs); }
// Starts 39 frames before the delay ends, because the test track's entries 0..38 come before its
// test samples: for 7500 ms, round(161.499) - 39 = 122.
static int32_t sampleAnswerFrame(double delayMs) { return roundToInt32(delayMs / sampleFrameMs) - 39; }

namespace {

void noHook() {}
// No-op hooks until setSampleRecordingHooks installs the page's, so the replay also runs with none
// installed.
SampleRecordingHooks recordingHooks{noHook, noHook, noHook};
SampleReplayFrame lastFrame;

// One block per stored track entry, matching the tracks' Hz per 2048-sample block.
constexpr int32_t blockSamples = 2048;

int32_t ratingOf(double f)
{
    return blockDeviationRating(f, sample.referenceHz, sample.maxDevCents);
}

// Steps 2 to 4 of feeding a sample into entry i of a track.
void storeEntry(double *plotY, int32_t *rating, double *staffY, int32_t i, double s)
{
    sample.currentHz = s;
    plotY[i] = sampleDeviationToPlotY(samplePlotRangeCents, 160, s, sample.referenceHz);
    rating[i] = ratingOf(s);
    staffY[i] = frequencyToStaffHeight(s);
}

// Feeding as if one block had been captured and analysed.
void feedEntry(double *plotY, int32_t *rating, double *staffY, int32_t i, double s)
{
    sample.currentHz = s;
    // The block index rises before the hook and the analysis position moves on by a block, so the
    // counters look as they would after a real capture; the index is 0 at the first feed after
    // restartRecording sets it to -1.
    ++recordingBlockIndex;
    recordingHooks.blockFed();
    sample.analysisPos += blockSamples;
    storeEntry(plotY, rating, staffY, i, s);
    pitchSamples[i] = s;
}

// A recording starts again, as for a new capture.
void restartRecording()
{
    // Clears two blocks of audio and the first 2000 event types before the capture counters
    // restart.
    std::fill(recordingBuffer, recordingBuffer + 2 * blockSamples, int16_t{0});
    std::fill(eventTypeAtSample, eventTypeAtSample + 2000, 0);
    recordingHooks.restartCapture();
    recordingBlockIndex = -1;
    sample.analysisPos = 0;
}

void clearPlots()
{
    std::fill(std::begin(sample.trainingPlotY), std::end(sample.trainingPlotY), 0.0);
    std::fill(std::begin(sample.trainingRating), std::end(sample.trainingRating), 0);
    std::fill(std::begin(sample.testPlotY), std::end(sample.testPlotY), 0.0);
    std::fill(std::begin(sample.testRating), std::end(sample.testRating), 0);
    std::fill(pitchSamples, pitchSamples + sampleArraySize, 0.0);
}

void judgeSampleAnswer()
{
    // The exercise's own judgement of blocks 1..22; an invalid answer keeps
    // the mean and spread shown last (they are not shown for it).
    const AnswerJudgement j = judgeAnswer(pitchSamples, sample.maxTolCents, sample.maxDevCents, sample.referenceHz);
    sample.answerValid = j.valid;
    sample.answerPassed = j.passed;
    if (!j.valid) return;
    sample.meanHz = j.sungFrequency;
    sample.meanDeviationCents = j.meanCents;
    sample.stdCents = j.stdCents;
}

// Phase 4, every frame.
int32_t delayWork(SampleReplayFrame &f, bool first)
{
    int32_t event = sampleEventNone;
    // The first delay frame sets the counters to -1 so that the increments below make them 0:
    // nothing is fed on this frame, and entry c - 1 is fed from c 1 on.
    if (first) {
        event = sampleEventDelay;
        sample.delayFrame = -1;
        sample.trainingCounter = -1;
        // Delays of 2000 ms or more feed 44 samples, shorter ones about one per frame of the
        // delay: 1500 ms gives round(32.30) = 32.
        sample.trainingLast = sample.delayMs >= 2000 ? 43 : roundToInt32(sample.delayMs / sampleFrameMs);
        sample.clockRebasePending = true;
        restartRecording();
    }
    ++sample.delayFrame;
    ++sample.trainingCounter;
    const int32_t c = sample.trainingCounter;
    if (c >= 1) {
        // samplePlotFrames is a double, so the division does not truncate: c 43 puts the cursor at
        // 42 / 43.0664 * 120, about 117.0.
        sample.trainingCursorX = (c - 1) / samplePlotFrames * 120;
        if (c <= sample.trainingLast) {
            if (c - 1 < sampleArraySize)
                feedEntry(sample.trainingPlotY, sample.trainingRating, sample.trainingStaffY, c - 1,
                          sampleTrainingTrack[std::min(c - 1, sampleTrackLength - 1)]);
            f.trainingShown = c - 1;
            f.trainingCursor = true;
        } else {
            // Past the last sample the plot stays on it and the end line replaces the cursor.
            f.trainingShown = sample.trainingLast - 1;
            f.trainingCursor = false;
        }
    }
    if (c == sample.trainingLast) {
        event = sampleEventTrainingDone;
        // The tick grid restarts only once per delay phase, at the last training sample.
        if (sample.clockRebasePending) {
            sample.clockRebasePending = false;
            recordingHooks.restartTickGrid();
        }
    }
    // Only long delays raise events 4 to 6; each check below overrides any event set before it in
    // the same frame.
    if (sample.delayMs >= 7500) {
        const int32_t d = sample.delayFrame;
        if (d == sampleNoiseStartFrame(sample.delayMs)) event = sampleEventNoiseStart;
        if (d == sampleNoiseEndFrame(sample.delayMs)) event = sampleEventNoiseEnd;
        if (d == sampleAnswerFrame(sample.delayMs)) event = sampleEventAnswer;
    }
    return event;
}

// Phase 5, every frame.
int32_t singWork(SampleReplayFrame &f, bool first)
{
    if (first) {
        sample.testCounter = -1;
        restartRecording();
    }
    ++sample.testCounter;
    const int32_t t = sample.testCounter;
    if (t >= 1) {
        sample.testCursorX = (t - 1) / samplePlotFrames * 120;
        // Test sample t - 1 comes from track entry t + 38, so the first one fed, at t 1, is entry
        // 39.
        if (t <= sample.testLast) {
            feedEntry(sample.testPlotY, sample.testRating, sample.testStaffY, t - 1,
                      sampleTestTrack[std::min(t - 1 + sampleTestTrackOffset, sampleTrackLength - 1)]);
            f.testShown = t - 1;
            f.testCursor = true;
        } else {
            f.testShown = sample.testLast - 1;
            f.testCursor = false;
        }
    }
    return t == sample.testLast ? sampleEventTestDone : sampleEventNone;
}

} // namespace

void setSampleRecordingHooks(const SampleRecordingHooks &hooks) { recordingHooks = hooks; }


double sampleDeviationToPlotY(double rangeCents, double halfHeight, double f, double reference)
{
    // Frequency and reference swap places to fit the meter mapping's argument order.
    return deviationToMeterY(rangeCents, halfHeight, reference, f);
}

void prepareSampleExercise(bool topicEntry)
{
    sample.note = sampleNoteIndex;
    sample.delayFrame = 0;
    sample.trainingCounter = 0;
    const ExerciseLimits l = limitsOf(lessonParamsTable[sampleLessonIndex]);
    sample.delayMs = l.delayMs;
    sample.maxTolCents = l.maxTolCents;
    sample.maxDevCents = l.maxDevCents;
    sample.noteCount = l.noteCount;
    sample.exercisesToDo = l.exercises;
    // On topic entry the reference is F4 through a staff-value round trip, and the delay becomes
    // 1500 ms per delay unit, replacing the limits' delay.
    if (topicEntry) {
        sample.referenceHz = noteFrequencies[noteOfStaffValue(staffValueOfNote(sample.note))];
        sample.delayMs = 1500.0 * l.delayUnits;
    }
    sample.phase = samplePhaseNotStarted;
    sample.clockRebasePending = false;
    if (topicEntry) clearPlots();
}

void fillSamplePlotsFromTracks()
{
    // Stores without feeding, so the recording counters are left alone; only the test samples go
    // into pitchSamples, which is what judging reads.
    for (int32_t i = 0; i <= 43; ++i)
        storeEntry(sample.trainingPlotY, sample.trainingRating, sample.trainingStaffY, i, sampleTrainingTrack[i]);
    sample.trainingLast = 43;
    for (int32_t i = 0; i <= 43; ++i) {
        const double s = sampleTestTrack[i + sampleTestTrackOffset];
        storeEntry(sample.testPlotY, sample.testRating, sample.testStaffY, i, s);
        pitchSamples[i] = s;
    }
    sample.testLast = 44;
}

void setUpSampleForLesson()
{
    // The order matters: prepare clears pitchSamples, the fill writes the test samples back, and
    // only then can the judgement see them.
    prepareSampleExercise(true);
    fillSamplePlotsFromTracks();
    judgeSampleAnswer();
}

// The phase a tick lies in (2, 3, 4, 5 or 7) with the delay in ms.
static int32_t samplePhaseOfTick(int32_t tick, double delayMs)
{
    // Thresholds in frames: 500 / 46.44 = 10.77 makes ticks 0..10 relax and 2500 / 46.44 = 53.83
    // makes 11..53 listen; with a 7500 ms delay, ticks 54..215 are the delay and 216..258 the
    // singing.
    if (tick <= 500 / sampleFrameMs) return samplePhaseRelax;
    if (tick <= 2500 / sampleFrameMs) return samplePhaseListen;
    if (tick <= (delayMs + 2500) / sampleFrameMs) return samplePhaseDelay;
    if (tick <= (delayMs + 4500) / sampleFrameMs) return samplePhaseSing;
    return samplePhaseFinished;
}

int32_t runSampleExerciseReplay(int32_t, int32_t &phase, int32_t &delayFrame, int32_t &trainingCounter,
                                int32_t &testCounter, int32_t tick)
{
    // The counters are the page's; the replay works on them in place.
    sample.delayFrame = delayFrame;
    sample.trainingCounter = trainingCounter;
    sample.testCounter = testCounter;
    SampleReplayFrame f;
    f.tick = tick;
    f.phaseBefore = phase;
    sample.previousPhase = phase;
    phase = samplePhaseOfTick(tick, sample.delayMs);
    sample.phase = phase;
    // A change from the phase the page passed in marks the first frame of a phase and triggers
    // that phase's setup.
    const bool first = phase != sample.previousPhase;
    int32_t event = sampleEventNone;
    switch (phase) {
    case samplePhaseListen:
        if (first) event = sampleEventListen;
        break;
    case samplePhaseDelay: event = delayWork(f, first); break;
    case samplePhaseSing: event = singWork(f, first); break;
    // Every finished frame raises event 8 and restarts the tick grid again.
    case samplePhaseFinished:
        event = sampleEventFinished;
        recordingHooks.restartTickGrid();
        break;
    default: break;
    }
    delayFrame = sample.delayFrame;
    trainingCounter = sample.trainingCounter;
    testCounter = sample.testCounter;
    f.event = event;
    lastFrame = f;
    sample.replayEvent = event;
    return event;
}

const SampleReplayFrame &lastSampleReplayFrame() { return lastFrame; }

int32_t showSampleExerciseFeedback(int32_t stage, int32_t &, int32_t &, int32_t &, int32_t tick)
{
    int32_t event = sampleEventNone;
    if (stage == 0 && tick == 0) event = sampleEventFeedback;
    // Stage 1 judges pitchSamples again, once, at its first tick.
    if (stage == 1 && tick == 0) judgeSampleAnswer();
    sample.replayEvent = event;
    return event;
}

double sampleTimeLineLength(int32_t phase, int32_t tick, double delayMs)
{
    const double f = sampleFrameMs;
    switch (phase) {
    // The lengths join up: relax grows to 30 pixels by tick 10.77, listen reaches 150 at tick
    // 53.833 (2500 ms), the delay adds 270 over delayMs to reach 420, and singing adds 120 over
    // 2000 ms to reach 540.
    case samplePhaseRelax: return tick * f / 500 * 30;
    case samplePhaseListen: return tick * f / 2500 * 150;
    case samplePhaseDelay: return (tick - 53.833) * f / delayMs * 270 + 150;
    case samplePhaseSing: return (tick - (delayMs + 2500) / f) * f / 2000 * 120 + 420;
    case samplePhaseFinished:
    case samplePhaseFeedback: return 540;
    default: return 0;
    }
}
