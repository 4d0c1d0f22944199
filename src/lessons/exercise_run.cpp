/*
 * Runs the exercise lesson one frame at a time as a state machine. runExerciseFrame dispatches on
 * r.lessonProgress to one handler, and each handler uses r.progressStep as a frame counter within
 * its state. Preparation loads pictures and sounds; waitInitialisation reads the lesson limits and
 * orders the notes; prepareExercise sets up one note. getExerciseAnswer plays the reference,
 * records a training block series during the delay and a test series while the person sings.
 * exerciseFeedback judges the answer and either loops back or ends the lesson, and statistics
 * hands over to the score overview. Every outside effect goes through the ExerciseHooks, and the
 * run's state lives in exerciseRun.
 */
#include "lessons/exercise_run.h"

#include <cmath>
#include <cstring>

#include "frame/message_panel.h"
#include "base/rounding.h"
#include "base/screen_id.h"
#include "base/shared.h"
#include "base/stops.h"
#include "frame/timer.h"
#include "lessons/exercise_judging.h"
#include "lessons/exercise_parts.h"
#include "lessons/lesson_menu_alert.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_state.h"
#include "lessons/note_ordering.h"
#include "lessons/recording_start.h"
#include "lessons/run_tallies.h"
#include "music/note_voices.h"
#include "store/store_io.h"
#include "store/time_line.h"
#include "store/users_file.h"
#include "music/notes.h"
#include "music/staff_geometry.h"
#include "music/voice_sequencer.h"
#include "sound/pitch_detector.h"

ExerciseRunState exerciseRun;
std::string progressName;
// The third line of the 100th-day alert names where the export is explained.
static const char *const studyAddress = "README.md, Statistics";

// setProgressStep / advanceProgressStep: a state entered with
// setProgressStep(n) sees n in its first frame.
static void setProgressStep(int32_t n);
static void advanceProgressStep();
// Finishes a running recording (one last block from what the device holds).
static void analyseExerciseBlock();
// Delay-phase frame count (c) at which the white noise stops; -1 for delays
// below 7500 ms.
static int32_t noiseStopFrame(double delayMs);

namespace {

ExerciseHooks hooks{};
ExerciseLessonInputs inputs{};
// Every handler reads and writes the run through this alias of exerciseRun.
ExerciseRunState &r = exerciseRun;

// Indexed by lessonProgress. Entries 13 and 14 are null, so lessonProgressName returns null for
// them and runExerciseFrame stops the program.
const char *const progressNames[16] = {
    "preparation",       "waitInitialisation", "Welcome",           "prepareExercise",
    "GetExerciseAnswer", "ExerciseFeedback",   "BarCountOff",       "animation1",
    "DemoExercisePart1", "ExercisePart1",      "DemoExercisePart2", "DemoExercisePart3",
    "statistics",        nullptr,              nullptr,             "finish",
};

int16_t captureBlock[recordingBlockLength];
// Taken before the handler runs, so the drawing sees the step the frame began with, even when the
// handler has set a new one.
int32_t frameStartStep = 0; // progressStep when the frame began

void drawFrame(ExerciseFrameKind kind)
{
    // The draw hook is optional; without it, frames are run but nothing is drawn.
    if (hooks.draw) hooks.draw(ExerciseFrame{kind, frameStartStep});
}

void restartFreeClock(int32_t start)
{
    freeTickCount = 0;
    freeClockStart = start;
}

// ---- Capture and per-block analysis -----------------------------------

void captureExerciseBlock()
{
    // Only a block of the running recording can come too late; the one taken
    // after the stop is whatever the device holds.
    const bool recording = hooks.captureRunning();
    hooks.readBlock(captureBlock);
    // Falling behind counts only while the recording runs, and only if the optional hook is set.
    // The flag is acted on later in getExerciseAnswerFrame.
    if (recording && hooks.captureFellBehind && hooks.captureFellBehind()) r.microphoneStalled = true;
    std::memcpy(&recordingBuffer[r.captureWritePos], captureBlock, sizeof captureBlock);
    // Once the write position has reached captureWrapPos, the next block is written at
    // recordingBlockLength rather than at 0.
    if (r.captureWritePos < captureWrapPos) r.captureWritePos += recordingBlockLength;
    else r.captureWritePos = recordingBlockLength;
}

void analyseOneBlock()
{
    // The block is captured before it is analysed, and samplesConsumed and analysisPos move on by
    // one block only after analyseWindow has run.
    captureExerciseBlock();
    recordingBlockIndex += 1;
    analyseWindow(r.tracker);
    samplesConsumed += recordingBlockLength;
    r.tracker.analysisPos += recordingBlockLength;
    r.blocksAnalysed += 1;
}

void startRecording(bool training)
{
    startLessonRecording(r.captureWritePos, r.tracker);
    r.microphoneStalled = false;
    if (training) {
        // The index starts at -1, so the first recordingFrame makes it 0, which is below start 1.
        // The first frame after the start is therefore skipped, and blocks are analysed on indices
        // 1..end.
        r.trainingIndex = -1;
        r.trainingStart = 1;
        // The training end depends on the delay, while the test end is a fixed count.
        r.trainingEnd = trainingRecordingEnd(r.exerciseDelayMs);
        r.trainingCapture = true;
    } else {
        r.testIndex = -1;
        r.testStart = 1;
        r.testEnd = testRecordingEnd;
    }
    hooks.startCapture();
}

// One frame of a recording: its block, rated and placed on meter and staff.
void recordingFrame(bool training)
{
    int32_t &index = training ? r.trainingIndex : r.testIndex;
    const int32_t start = training ? r.trainingStart : r.testStart;
    const int32_t end = training ? r.trainingEnd : r.testEnd;
    index += 1;
    // With start 1 and end E, k runs 0..E-1, so the arrays hold the analysed blocks in order from
    // index 0.
    if (index < start) return;
    if (index <= end) {
        analyseOneBlock();
        const double f = r.tracker.frequency;
        const int32_t k = index - start;
        double *meter = training ? r.trainingMeterValues : r.testMeterValues;
        int32_t *rating = training ? r.trainingRatings : r.testRatings;
        double *staff = training ? r.trainingStaffHeights : r.testStaffHeights;
        if (k < exerciseArraySize) {
            // A meter height of 160 is what deviationToMeterY scales into, using the run's
            // meterRange.
            meter[k] = deviationToMeterY(r.meterRange, 160, r.targetFrequency, f);
            rating[k] = blockDeviationRating(f, r.targetFrequency, r.maxDeviationCents);
            staff[k] = frequencyToStaffHeight(f);
        }
        pitchSamples[k] = f;
    }
    if (index == end) {
        if (training) {
            // trainingCapture makes the training recording finish only once. The test recording is
            // finished each time its index reaches the end.
            if (r.trainingCapture) {
                analyseExerciseBlock();
                r.trainingCapture = false;
                restartFreeClock(frameTime);
            }
        } else {
            analyseExerciseBlock();
        }
    }
}

// ---- The states ----------------------------------------------------------

void handPendingRecordingToReplay()
{
    // The flag makes the hand-off happen at most once per lesson end, whichever path reaches it
    // first.
    if (!r.recordingForReplayPending) return;
    r.recordingForReplayPending = false;
    hooks.handRecordingToReplay();
}

// The road back to the lesson menu without storing anything (Quit, and a
// lesson that cannot run).
void leaveForLessonMenu()
{
    // The pending replay hand-off comes first, then the last block is finished, and only then are
    // all sources and the capture stopped.
    handPendingRecordingToReplay();
    analyseExerciseBlock();
    hooks.stopTeacherSource();
    stopAllVoices();
    hooks.stopMusicSource(stopExerciseQuitMusic);
    hooks.detachMusicSource(stopExerciseQuitDetach);
    hooks.stopMusicSource(stopExerciseMusicStop);
    hooks.stopCapture();
    hooks.focusQuit(false);
    if (hooks.releaseResources) hooks.releaseResources();
    // Step 0 in preparation, so the next time the exercise screen is entered it starts from the
    // beginning.
    setProgressStep(0);
    r.lessonProgress = progressPreparation;
    hooks.setUpExerciseOptions();
    currentScreen = lessonMenuScreenId;
    promptLine.clear();
}

void preparationFrame()
{
    // At step 0 a queued action waits one frame; from then on it runs instead of the rest of the
    // frame.
    if (r.progressStep != 0 && hooks.actionQueued()) {
        hooks.runAction();
        return;
    }
    setChordVoices(27);
    const int32_t lesson = inputs.lesson;
    switch (r.progressStep) {
    case 0:
        r.exercisePhase = 1;
        restartFreeClock(hooks.elapsedMs());
        recordingBlockIndex = 0;
        hintLine.clear();
        promptLine.clear();
        showAlert("", "Please wait - loading animation images", "");
        hooks.stopMusicSource(stopExercisePrepMusic);
        // Nothing the replay started on the melody and chord sources counts
        // as sounding in a new run.
        melodySoundId = 0;
        chordTrackSoundId = 0;
        // A new run is never scored with another recording's tallies.
        pitchHitCount = onBeatScore = noteOkCount = loudnessOkCount = 0;
        break;
    case 1: hooks.loadPicturePack(25); break;
    case 2:
        hooks.loadPicturePack(49);
        // Outside the params lessons, delayUnits keeps whatever value it already had.
        if (lesson >= firstParamsLesson && lesson <= lastParamsLesson)
            r.delayUnits = limitsOf(lessonParamsTable[lesson]).delayUnits;
        break;
    // Jumps from 3 to 20; because the jump is held, the next frame sees 20. Steps 4..19 never run,
    // and the same holds for 22..39.
    case 3: setProgressStep(20); break;
    case 20:
        hooks.loadTeacherSounds();
        showAlert("", "Please wait - loading animation images", "Please wait - loading animation sounds");
        break;
    case 21: setProgressStep(40); break;
    case 40:
        restartFreeClock(hooks.elapsedMs());
        // The lesson's first part is the current one (exercise_parts.h):
        // the replay's count-off and the score view read it from here.
        currentPartFirst = inputs.firstPart[0];
        currentPartLast = inputs.firstPart[1];
        currentPartRefNote = inputs.firstPart[2];
        currentPartStartNote = inputs.firstPart[3];
        lessonPassed = 0;
        hooks.stopMusicSource(stopExerciseStartMusic);
        showAlert("", "", "");
        r.exercisePrepared = false;
        hooks.focusQuit(true);
        r.lessonProgress = progressWaitInitialisation;
        break;
    default: break;
    }
    drawFrame(ExerciseFrameKind::preparation);
    advanceProgressStep();
}

void waitInitialisationFrame()
{
    // Each frame returns early until the timerDelay hook reports at least 20, so initialisation
    // waits for it.
    if (hooks.timerDelay() < 20) return;
    hooks.resetReplayPlayPosition();
    const int32_t L = inputs.lesson;
    if (L >= 3 && L <= lastExerciseLesson) {
        const ExerciseLimits l = limitsOf(lessonParamsTable[L]);
        r.exerciseDelayMs = l.delayMs;
        r.maxToleranceCents = l.maxTolCents;
        r.maxDeviationCents = l.maxDevCents;
        r.notesToTrain = l.noteCount;
        r.exercisesLeft = l.exercises;
    } else {
        r.maxDeviationCents = 50;
        r.maxToleranceCents = 75;
        r.notesToTrain = 8;
        r.exercisesLeft = 32;
    }
    // A user who has not chosen notes, or whose earlier result holds fewer
    // notes than the lesson trains, cannot run it: nothing is stored and the
    // lesson menu shows why.
    bool canRun = hooks.highestPassedLesson(inputs.userKey) >= 2;
    if (canRun) {
        findPreviousResults(hooks.readLessonBlock, inputs.userKey, L, r.previousResults);
        // All eight slots get the previous note and an invalid mean and deviation. Slots from
        // notesToTrain onwards are also marked not passed.
        for (int32_t k = 0; k < 8; ++k) {
            r.lessonResults.slots[k].note = r.previousResults.slots[k].note;
            r.lessonResults.slots[k].mean = invalidAnswerCents;
            r.lessonResults.slots[k].standardDeviation = invalidAnswerCents;
            if (k >= r.notesToTrain) r.lessonResults.slots[k].passed = 0;
        }
        canRun = orderNotesToTrain(r.previousResults, r.notesToTrain, r.lessonResults);
    }
    if (!canRun) {
        handAlertToLessonMenu(chooseNotesFirstAlert, chooseNotesFirstAlertLine2, "");
        leaveForLessonMenu();
        return;
    }
    r.meterRange = meterRangeFor(r.maxDeviationCents);
    eventSyncMode = 0;
    r.exerciseCount = 0;
    // Phase 2 makes advanceExercisePhase switch to prepareExercise at step 0.
    r.exercisePhase = 2;
    advanceExercisePhase();
}

void setUpExercise()
{
    // Notes cycle through the trained slots: with 8 notes, exercise 8 uses slot 0 again.
    const int32_t slot = r.exerciseCount % r.notesToTrain;
    r.currentExerciseNote = r.lessonResults.slots[slot].note;
    const int32_t note = r.currentExerciseNote;
    setUpExerciseVoices(note, 0);
    playingVoices[1] = noteVoices[1];
    countShownVoices();
    r.targetFrequency = noteFrequencies[note];
    // 1500 ms per unit. For example, 5 units give 7500 ms, the shortest delay in which white noise
    // plays.
    r.exerciseDelayMs = r.delayUnits * 1500.0;
    r.answerPhase = answerPreparing;
    r.trainingCapture = false;
    for (int32_t i = 0; i < exerciseArraySize; ++i) {
        pitchSamples[i] = 0;
        r.trainingMeterValues[i] = r.testMeterValues[i] = 0;
        r.trainingRatings[i] = r.testRatings[i] = 0;
    }
    hooks.startCapture();
    hooks.stopCapture();
    r.exercisePrepared = true;
}

void prepareExerciseFrame()
{
    if (hooks.actionQueued()) {
        hooks.runAction();
        return;
    }
    // The setup runs once per exercise; advanceExercisePhase and feedback step 202 clear the flag.
    if (!r.exercisePrepared) setUpExercise();
    r.answerPhase = answerPreparing;
    drawFrame(ExerciseFrameKind::prepareExercise);
    nextShakeOffset(shakeStep);
    tickVoiceSequencer();
    // After the sixth frame (step 5), phase 3 moves the run to getExerciseAnswer.
    if (r.progressStep >= 5) {
        setProgressStep(0);
        r.exercisePhase += 1;
        advanceExercisePhase();
    }
    advanceProgressStep();
}

// The sound output went away while the reference note played, or before it:
// the person may not have heard what they are to sing.
bool referenceUnheard()
{
    // Without the outputLostSince hook the reference always counts as heard.
    return hooks.outputLostSince && hooks.outputLostSince(r.referenceOutputMark);
}

void getExerciseAnswerFrame()
{
    if (hooks.actionQueued()) {
        hooks.runAction();
        if (r.lessonProgress != progressGetExerciseAnswer) return; // left: no last drawing
    }
    const double D = r.exerciseDelayMs;
    r.previousAnswerPhase = r.answerPhase;
    // The phase comes from the step alone. Comparing it with the previous frame's phase marks each
    // phase's first frame as its entry.
    r.answerPhase = answerPhaseForStep(r.progressStep, D);
    const bool entry = r.answerPhase != r.previousAnswerPhase;
    switch (r.answerPhase) {
    case answerListen:
        if (entry) {
            if (hooks.outputMark) r.referenceOutputMark = hooks.outputMark();
            highlightAllVoices();
            startVoiceSequence(6, 0);
        }
        break;
    case answerDelay:
        if (entry && referenceUnheard()) {
            // Nothing is recorded against a note that could not be heard:
            // the lesson ends here and nothing of it is stored.
            handAlertToLessonMenu(speakersStoppedAlert, lessonNotStoredAlert, speakersCheckAlert);
            leaveForLessonMenu();
            return;
        }
        if (entry) {
            stopAllVoices();
            r.delayFrame = 0;
            startRecording(true);
        } else {
            r.delayFrame += 1;
        }
        // With D = 7500 ms, the noise starts at delay frame round(2500 / exerciseFrameMs) and
        // stops at round(3500 / exerciseFrameMs), about one second later.
        if (D >= 7500) {
            if (r.delayFrame == noiseStartFrame(D)) {
                hooks.stopTeacherSource();
                hooks.playWhiteNoise();
            }
            if (r.delayFrame == noiseStopFrame(D)) hooks.stopTeacherSource();
        }
        recordingFrame(true);
        break;
    case answerSing:
        if (entry) startRecording(false);
        recordingFrame(false);
        break;
    case answerEvaluate:
        if (entry) {
            // Finishes the test recording, then hands over to feedback at step 60, held for the
            // next frame.
            analyseExerciseBlock();
            restartFreeClock(frameTime);
            setProgressStep(60);
            r.lessonProgress = progressExerciseFeedback;
        }
        break;
    default: break;
    }
    // This runs after the phase work, so a stall found during this frame's block already ends the
    // lesson before the frame is drawn.
    if (r.microphoneStalled) {
        // Sound that came too late, or silence in its place, is never
        // judged: the lesson ends here and nothing of it is stored.
        r.microphoneStalled = false;
        handAlertToLessonMenu(microphoneStoppedAlert, lessonNotStoredAlert, microphoneCheckAlert);
        leaveForLessonMenu();
        return;
    }
    drawFrame(ExerciseFrameKind::answer);
    nextShakeOffset(shakeStep);
    tickVoiceSequencer();
    advanceProgressStep();
}

void endLesson()
{
    const bool passed = lessonPassedBy(r.lessonResults, r.notesToTrain, r.maxDeviationCents);
    lessonPassed = passed ? 1 : 0;
    r.lessonResults.done = passed ? 1 : 0;
    const int32_t L = inputs.lesson;
    // The hook both stores the result and reports whether this was the hundredth training day.
    const bool hundredthDay = hooks.storeLessonEnd(inputs.userKey, L, r.lessonResults, passed);
    if (passed) shownLesson = hooks.userCurrentLesson(inputs.userKey);
    // The last test recording is handed to the replay on the next frame (or
    // on the way out, whichever comes first).
    r.recordingForReplayPending = true;
    if (hundredthDay) {
        promptLine.clear();
        showAlert(0, "Congratulations this is your 100th Training day! We would highly appreciate if you export",
                  "the Timeline Statistics and mail it to us as an attachment",
                  std::string("for our study (see ") + studyAddress + ")");
    }
}

void exerciseFeedbackFrame()
{
    handPendingRecordingToReplay();
    if (hooks.actionQueued()) {
        hooks.runAction();
        return;
    }
    r.trainingCapture = false;
    r.answerPhase = answerFeedback;
    const int32_t step = r.progressStep;
    // Steps run 60 ding-dong, 61 verdict pictures, 62 jump to 103 (63..102 never run), 103
    // judging, 143 the note replayed, 202 next exercise or lesson end, 203 silence, 243
    // statistics.
    switch (step) {
    case 60:
        hooks.stopTeacherSource();
        hooks.playDingDong();
        startVoiceSequence(1, 0);
        break;
    case 61: hooks.loadPicturePack(44); break;
    case 62:
        restartFreeClock(hooks.elapsedMs());
        setProgressStep(103);
        break;
    case 103: {
        const AnswerJudgement j =
            judgeAnswer(pitchSamples, r.maxToleranceCents, r.maxDeviationCents, r.targetFrequency);
        r.answerValid = j.valid;
        r.notePassed = j.passed;
        // An invalid answer leaves the previous sung frequency and deviations in place.
        if (j.valid) {
            r.sungFrequency = j.sungFrequency;
            r.meanDeviationCents = j.meanCents;
            r.stdDeviationCents = j.stdCents;
        }
        const int32_t slot = r.exerciseCount % r.notesToTrain;
        // The result goes into the same slot that setUpExercise took the note from.
        r.lessonResults.slots[slot] = judgedNoteSlot(r.currentExerciseNote, j);
        break;
    }
    case 143:
        playingVoices[1] = noteVoices[1];
        countShownVoices();
        highlightAllVoices();
        startVoiceSequence(6, 0);
        break;
    case 202:
        r.exercisesLeft -= 1;
        r.exerciseCount += 1;
        if (r.exercisesLeft > 0) {
            r.exercisePrepared = false;
            r.exercisePhase = 2;
            advanceExercisePhase();
        } else {
            // After the last exercise, step 203 is held; steps 204..242 only draw and tick until
            // 243.
            endLesson();
            setProgressStep(203);
        }
        break;
    case 203:
        hooks.stopTeacherSource();
        hooks.stopMusicSource(stopExerciseMusicStop);
        break;
    case 243:
        setProgressStep(0);
        r.lessonProgress = progressStatistics;
        break;
    default: break;
    }
    drawFrame(ExerciseFrameKind::feedback);
    // During steps 143..202 the shake offset and the voice sequencer advance twice per frame.
    if (step >= 143 && step <= 202) {
        nextShakeOffset(shakeStep);
        tickVoiceSequencer();
    }
    nextShakeOffset(shakeStep);
    tickVoiceSequencer();
    advanceProgressStep();
}

void statisticsFrame()
{
    handPendingRecordingToReplay();
    stopAllVoices();
    restartFreeClock(frameTime);
    // Voices are counted from 1 to voiceCount.
    for (int32_t v = 1; v <= voiceCount; ++v) noteVoices[v].toneHz = 0;
    hooks.stopCapture();
    hooks.focusQuit(false);
    if (hooks.releaseResources) hooks.releaseResources();
    r.lessonProgress = progressPreparation;
    // The progress is reset to preparation first, so entering the screen again starts a new run.
    currentScreen = scoreOverviewScreenId;
}

} // namespace

// ---- Public --------------------------------------------------------------

const char *lessonProgressName(int32_t value)
{
    // Values outside 0..15, as well as 13 and 14, give null.
    if (value < 0 || value > 15) return nullptr;
    return progressNames[value];
}

int32_t answerPhaseForStep(int32_t step, double delayMs)
{
    const double s = step;
    // The phases follow one another by step: relax, listen, then delay up to (D + 2500) ms of
    // frames, sing for the next 2000 ms, and evaluate after that. For example, D = 3000 gives
    // delay to 5500 ms and sing to 7500 ms.
    if (s <= relaxFrameLimit) return answerRelax;
    if (s <= listenFrameLimit) return answerListen;
    if (s <= (delayMs + 2500) / exerciseFrameMs) return answerDelay;
    if (s <= (delayMs + 4500) / exerciseFrameMs) return answerSing;
    return answerEvaluate;
}

int32_t trainingRecordingEnd(double delayMs)
{
    // Below 2000 ms the training recording spans the delay's own frame count; from 2000 ms on it
    // uses the fixed longTrainingEnd.
    return delayMs < 2000 ? roundToInt32(delayMs / exerciseFrameMs) : longTrainingEnd;
}

int32_t noiseStartFrame(double delayMs)
{
    return delayMs >= 7500 ? roundToInt32((delayMs - 5000) / exerciseFrameMs) : -1;
}

static int32_t noiseStopFrame(double delayMs)
{
    return delayMs >= 7500 ? roundToInt32((delayMs - 4000) / exerciseFrameMs) : -1;
}

void setExerciseHooks(const ExerciseHooks &h) { hooks = h; }
const ExerciseHooks &exerciseHooks() { return hooks; }
void setExerciseLessonInputs(const ExerciseLessonInputs &in) { inputs = in; }
const ExerciseLessonInputs &exerciseLessonInputs() { return inputs; }

static void setProgressStep(int32_t n)
{
    r.progressStep = n;
    // The hold makes the next advanceProgressStep skip its increment, so the following frame sees
    // n.
    r.progressStepHold = true;
}

static void advanceProgressStep()
{
    if (r.progressStepHold) r.progressStepHold = false;
    else r.progressStep += 1;
}

void advanceExercisePhase()
{
    // Both sources are stopped on every call, including for the phases that do nothing else.
    hooks.stopTeacherSource();
    hooks.stopClickSource();
    switch (r.exercisePhase) {
    case 2:
    case 3:
        hooks.stopTeacherSource();
        hooks.stopMusicSource(stopExerciseMusicStop);
        r.exercisePrepared = false;
        setProgressStep(0);
        // Phases 2 and 3 both restart at step 0, and they differ only in the state they enter.
        r.lessonProgress = r.exercisePhase == 2 ? progressPrepareExercise : progressGetExerciseAnswer;
        break;
    case 1:
    case 4:
    case 5: break; // handlers the run never uses
    default: stopProgram(r.exercisePhase, stopExercisePhase);
    }
}

void resetExerciseRun()
{
    r.exercisePhase = 1;
    r.progressStepHold = false;
    r.progressStep = 0;
    r.lessonProgress = progressPreparation;
}

static void analyseExerciseBlock()
{
    // When capture is running, one last block is analysed, but only if this recording has taken at
    // least one block. Otherwise the capture is just stopped.
    if (hooks.captureRunning()) {
        hooks.stopCapture();
        if (recordingBlockIndex > 0) analyseOneBlock();
        restartFreeClock(frameTime);
    } else {
        hooks.stopCapture();
    }
}

void quitExercise() { leaveForLessonMenu(); }

void runExerciseFrame()
{
    const char *name = lessonProgressName(r.lessonProgress);
    if (!name) {
        // The unknown number is kept in progressName before the stop.
        progressName = std::to_string(r.lessonProgress) + "unknown lessonprogress";
        stopProgram(0, stopExerciseUnknownProgress);
    }
    progressName = name;
    frameStartStep = r.progressStep;
    switch (r.lessonProgress) {
    case progressPreparation: preparationFrame(); break;
    case progressWaitInitialisation: waitInitialisationFrame(); break;
    case progressPrepareExercise: prepareExerciseFrame(); break;
    case progressGetExerciseAnswer: getExerciseAnswerFrame(); break;
    case progressExerciseFeedback: exerciseFeedbackFrame(); break;
    case progressStatistics: statisticsFrame(); break;
    default: stopProgram(0, stopExerciseNoBranch);
    }
}
