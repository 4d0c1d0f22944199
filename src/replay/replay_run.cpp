// The replay's state machine.
#include "replay/replay_run.h"

#include <algorithm>

#include "base/rounding.h"
#include "base/shared.h"
#include "base/stops.h"
#include "base/screen_id.h"
#include "frame/timer.h"
#include "lessons/exercise_parts.h"
#include "lessons/exercise_run.h"
#include "lessons/lesson_loader.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "lessons/recording_start.h"
#include "music/staff_geometry.h"
#include "music/tune_state.h"
#include "frame/message_panel.h"
#include "store/recording_file.h"
#include "replay/replay_options_screen.h"
#include "replay/replay_sounds.h"
#include "replay/replay_state.h"
#include "replay/replay_tracks.h"
#include "replay/replay_view.h"
#include "sound/recording.h"

// The replay's single state record. setUpReplayRun resets it, and the state functions below read
// and write it through the alias s.
ReplayRunState replayRun;

namespace {

ReplayRunState &s = replayRun;

// Starts empty and setReplayHooks fills it. Only draw and voicePlayedMs are checked for nullptr
// before use; every other hook is called directly, so all of them must be set before a frame runs.
ReplayHooks hooks{};

// The last window start before the signal trace's position wraps.
constexpr int32_t replayPositionWrap = 13221808;
// One tick: 2048 samples at 44100 Hz, in ms.
constexpr double tickMs = 46.44;

// Drawing is optional: without a draw hook, frames are built and then dropped.
void draw(const ReplayFrame &f)
{
    if (hooks.draw != nullptr) hooks.draw(f);
}

// Restarts the free clock from the hook's current elapsed time with a zero tick count. This is
// called whenever the replay passes between playing, frozen and left.
void restartClock()
{
    freeClockStart = hooks.elapsedMs();
    freeTickCount = 0;
}

// Converts samples at 44100 Hz to rounded ms. For example, one block of 2048 samples gives
// 1000*2048/44100 = 46.44, which rounds to 46.
int32_t msOfSamples(int64_t samples) { return roundToInt32(1000.0 * static_cast<double>(samples) / 44100.0); }

// Keeps the run's part index and the lesson's current exercise part in step, so parts should only
// change through here.
void setPart(int32_t index)
{
    s.partIndex = index;
    setCurrentExercisePart(index);
}

// The next part becomes current once the current one's last note is over.
void changePartIfDue()
{
    const ExercisePart &p = exerciseParts[s.partIndex];
    // The part carrying the last-part marker, or the final part in the list, never hands on.
    if (p.marker == lastPartMarker || s.partIndex + 1 >= exercisePartCount) return;
    // An out-of-range currentPartLast, whether negative or above the note count, leaves the part
    // unchanged.
    if (currentPartLast < 0 || currentPartLast > lessonNoteCount) return;
    const TimedNote &last = lessonNotes[currentPartLast];
    // The last note's end, shifted by the wait and taken one tick early, is compared with the time
    // at the end of the next block. A note at 1000 ms lasting 500 ms with no shift gives 1453.56,
    // so the part changes once samplesConsumed + 2048 reaches about 1454 ms.
    const double end = last.startMs + last.durationMs + waitShiftMs - tickMs;
    if (end <= msOfSamples(samplesConsumed + 2048)) setPart(s.partIndex + 1);
}

// Copies the rater's wait shift and note row into the globals that the tracks and view read, then
// publishes the tallies.
void syncFromRater()
{
    const ReplayRater &r = replayRater();
    waitShiftMs = r.waitShiftMs;
    currentNoteRow = r.currentNoteRow;
    publishReplayTallies();
}

void advancePosition()
{
    samplesConsumed += 2048;
    // The trace position moves by a block like samplesConsumed, but it drops back to 0 once it has
    // reached the wrap value. From then on the two counts differ.
    s.replayPosition = s.replayPosition < replayPositionWrap ? s.replayPosition + 2048 : 0;
}

// The signal trace's window of the block.
void prepareTraceWindow()
{
    int32_t amplitude;
    int16_t dc;
    double sumAbs;
    preAnalyseWindow(s.replayPosition, amplitude, dc, sumAbs);
}

void resetReachedMarks()
{
    // The note and chord loops include the index equal to their count, while the beat loop stops
    // before it. A value of -1 marks an item not reached yet, which reanalysedBlock tests for.
    for (int32_t i = 0; i <= lessonNoteCount; ++i) lessonNotes[i].reachedMs = -1;
    for (int32_t i = 0; i <= lessonChordCount; ++i) lessonChords[i].reachedMs = -1;
    for (int32_t i = 0; i < beatRecordCount; ++i) beatRecords[i].reachedMark = -1;
}

void soundDueTracks()
{
    // Each track sounds whatever is due at the audio clock and advances its own next index. The
    // clicks get the voice's played time, or -1 when no hook supplies one.
    tickBeatClicks(audioClockMs, nextBeatRecord, hooks.voicePlayedMs != nullptr ? hooks.voicePlayedMs() : -1);
    tickMelodyVoice(audioClockMs, nextMelodyNote);
    tickChordAccompaniment(audioClockMs, nextChord);
}

// The sources stop and the schedule of their events goes with them: the
// capture clock belongs to the next capturing screen as it was before any
// replay (a resume sounds the due events and schedules the next ones anew).
void stopReplaySources()
{
    hooks.pauseRecording();
    stopReplayTrackSources();
    hooks.stopCapture();
    clearSoundEvents();
}

// The head of the recording the playback clears for the signal trace, kept
// to be put back when the replay is left: the recording stays the sung one
// for the export and the next replay.
int16_t recordingHead[analysisWindowLength];
// True while recordingHead holds the saved head, so that a second clearing cannot overwrite the
// saved samples with zeros.
bool recordingHeadCleared = false;

void clearRecordingHeadForTrace()
{
    if (!recordingHeadCleared) std::copy(recordingBuffer, recordingBuffer + analysisWindowLength, recordingHead);
    recordingHeadCleared = true;
    std::fill(recordingBuffer, recordingBuffer + analysisWindowLength, int16_t{0});
}

void restoreRecordingHead()
{
    // There is nothing to put back unless a clearing happened; the flag is reset either way.
    if (recordingHeadCleared) std::copy(recordingHead, recordingHead + analysisWindowLength, recordingBuffer);
    recordingHeadCleared = false;
}

// The common exit for quitting, a failed load and the end of the recording. The head is put back
// before the sources stop, the state returns to preparation so the next entry starts over, and the
// options screen becomes current.
void leaveReplay()
{
    restoreRecordingHead();
    stopReplaySources();
    restartClock();
    hooks.focusQuit(false);
    s.progress = replayPreparation;
    returnToReplayOptions();
    currentScreen = replayOptionsScreenId;
}

// ---- The re-analysis ---------------------------------------------------

bool frozenRun = false; // the re-analysis is the frozen one (with its additions)

// Called for each re-analysed block a at time t in ms. It takes over the rater's shift, row and
// next melody note. In a frozen run it also marks at most one chord and one beat record per block
// as reached, prepares the trace window and draws the cursor at a.
void reanalysedBlock(int32_t a, int32_t t)
{
    s.analysisBlock = a;
    ReplayRater &r = replayRater();
    waitShiftMs = r.waitShiftMs;
    currentNoteRow = r.currentNoteRow;
    nextMelodyNote = r.nextMelodyNote;
    if (frozenRun) {
        // The chord and click tracks follow the notes they mark.
        if (nextChord < lessonChordCount) {
            TimedNote &c = lessonChords[nextChord];
            // For example, a chord starting at 2000 ms with a 150 ms shift is reached at the first
            // block with t of 2150 or more, and reachedMs takes t.
            if (c.reachedMs == -1 && c.startMs + waitShiftMs <= t) {
                c.reachedMs = t;
                ++nextChord;
            }
        }
        if (nextBeatRecord < beatRecordCount) {
            BeatRecord &b = beatRecords[nextBeatRecord];
            if (b.reachedMark == -1 && b.msTime + waitShiftMs <= t) {
                // A beat record's mark is its shifted time, not the block's time.
                b.reachedMark = b.msTime + waitShiftMs;
                ++nextBeatRecord;
            }
        }
        advanceChordIfDue(r, t);
        prepareTraceWindow();
    }
    // The scroll, position and part steps run in every re-analysis, frozen or not, so the view
    // matches the block reached.
    startScrollIfDueAt(t);
    advancePosition();
    changePartIfDue();
    advanceScrollAt(t);
    if (frozenRun) {
        ReplayFrame f{ReplayFrameKind::cursorRun};
        f.cursorBlock = a;
        draw(f);
    }
}

// The analysis from block 0 to lastBlock without the clock.
void reanalyse(int32_t lastBlock, bool frozen)
{
    // Every index, mark and position starts from zero here, so that the analysis from block 0
    // rebuilds the state as it stood at lastBlock.
    recordingBlockIndex = lastBlock;
    resetReachedMarks();
    ReplayRater &r = replayRater();
    resetBlockRating(r);
    waitShiftMs = 0;
    nextMelodyNote = nextChord = nextBeatRecord = 0;
    samplesConsumed = 0;
    s.replayPosition = 0;
    setPart(0);
    resetReplayView();
    // The flag is true only during reanalyseUpToBlock, so only the cursor's re-analysis does the
    // extra chord, click and drawing work.
    frozenRun = frozen;
    reanalyseUpToBlock(r, lastBlock, reanalysedBlock);
    frozenRun = false;
    syncFromRater();
    nextMelodyNote = r.nextMelodyNote;
    // The clocks and the frozen view's values are taken from the samples consumed. Ten blocks, for
    // example, give 20480 samples, which is 464 ms.
    s.blockStartSample = static_cast<int32_t>(samplesConsumed);
    analysisTimeMs = audioClockMs = msOfSamples(samplesConsumed);
    s.frozenClockMs = analysisTimeMs;
    s.frozenNextNote = nextMelodyNote;
    s.frozenNextChord = nextChord;
    advanceScrollAt(analysisTimeMs);
    startScrollIfDueAt(analysisTimeMs);
}

// ---- States ------------------------------------------------------------

void preparation()
{
    alertKind = 0;
    std::string error;
    // On success the recording's block tracks are filled and all blocks are analysed without
    // drawing, and the state then waits for initialisation.
    if (!hooks.loadRecording(error)) {
        // The options screen says why when it shows itself again.
        leaveReplay();
        return;
    }
    // Whatever another screen left on the music source never plays here.
    hooks.detachMusic();
    fillReplayBlockTracks(replayBlockCount, recordedSampleCount);
    reanalyse(replayBlockCount, false);
    s.analyseCursorReleased = false;
    hooks.focusQuit(true);
    restartClock();
    s.progress = replayWaitInitialisation;
}

void waitInitialisation()
{
    hooks.focusQuit(true);
    // Until the timer reports a delay of at least 20, this state simply repeats each frame.
    if (hooks.timerDelay() < 20) return;
    analysisTimeMs = 0;
    viewStartMs = viewOriginMs = 0;
    nextMelodyNote = nextChord = nextBeatRecord = 0;
    s.playbackSampleOffset = 0;
    melodySoundId = chordTrackSoundId = 0;
    samplesConsumed = 0;
    audioClockMs = 0;
    eventSyncMode = 0;
    resetReachedMarks();
    // The chained assignments zero the globals and the rater's own copies together.
    currentNoteRow = replayRater().currentNoteRow = replayRater().currentChordRow = 0;
    waitShiftMs = replayRater().waitShiftMs = 0;
    s.playing = 1;
    restartClock();
    recordingBlockIndex = 0;
    s.analyseCursorReleased = false;
    hooks.attachRecording(recordedSampleCount);
    s.countOffStartMs = freeClockStart;
    countInBeat = 0;
    // The default count-off is four beats in ticks, less 3. At 500 ms per beat, 2000/46.44 = 43.07
    // rounds to 43, giving 40.
    s.countOffLength = roundToInt32(4 * msPerBeat / tickMs) - 3;
    s.countOffTick = -1;
    // Count-off mode 0 goes straight to playing; any other mode prepares a bar count-off.
    s.progress = countOffMode == 0 ? replayPlaying : replayPrepareBarCountOff;
    setScrollSpan(scoreViewPxPerMs);
    scrollOffsetMs = 0;
    s.running = false;
    s.blockStartSample = 0;
    s.resumeRequested = false;
}

void prepareBarCountOff()
{
    const ReplayRater &r = replayRater();
    // Saves the play position, the rater's rows, the wait shift and the scroll values, which are
    // restored when the count-off ends. The save repeats on each frame of this state, so the last
    // frame's values are the ones kept.
    s.saved = {recordingBlockIndex, audioClockMs,   nextBeatRecord, nextMelodyNote,    nextChord,
               analysisTimeMs,      viewStartMs,    viewOriginMs,   scrollStartMs,     r.currentNoteRow,
               r.currentChordRow,   waitShiftMs,    samplesConsumed, scrollGrowing,    scrollActive};
    waitShiftMs = 0;
    replayRater().tallies = ReplayTallies{};
    publishReplayTallies();
    setPart(0);
    draw({ReplayFrameKind::sheet});
    // The sheet is drawn each frame until more than 200 ms have passed since the count-off start.
    if (frameTime - s.countOffStartMs > 200) {
        s.countOffStartMs = frameTime;
        int32_t ticks;
        // A pickup counts its own length in sixteenths of a beat; otherwise a full bar is counted.
        // In 4/4 at 500 ms per beat, 16*4*(4*31.25/4) = 2000 ms, which is 43 ticks, giving a
        // length of 42.
        if (pickupLength != 0)
            ticks = roundToInt32(pickupLength * (msPerBeat / 16) / tickMs);
        else
            ticks = roundToInt32(16.0 * meterNumerator * (4 * (msPerBeat / 16) / meterDenominator) / tickMs);
        s.countOffLength = ticks - 1;
        // barCountOff increments before testing, so the frame that sees tick 0 is the one that
        // starts the count-off.
        s.countOffTick = -1;
        s.progress = replayBarCountOff;
    }
}

void playCountOffNote()
{
    // Nothing plays without an assistance voice, and count-off modes 0 and 1 play no note.
    if (assistanceVoice == 0) return;
    int32_t note;
    switch (countOffMode) {
    case 2: note = lessonNoteCount > 0 ? lessonNotes[0].noteIndex : 0; break; // the lesson's first note
    case 3: note = currentPartRefNote; break;
    case 4: note = currentPartStartNote; break;
    default: return;
    }
    playVoiceNote(assistanceVoice, note, ' ');
}

void barCountOff()
{
    ++s.countOffTick;
    if (s.countOffTick == 0) {
        nextSoundEventMs[0] = 0;
        s.countOffStartMs = frameTime;
        hooks.startCapture();
        tickCountInClicks(0, nextBeatRecord);
        playCountOffNote();
    } else if (hooks.actionQueued()) {
        hooks.runAction();
        // If the action left the count-off, as quitting does, nothing more of the count-off runs.
        if (s.progress != replayBarCountOff) return;
    } else {
        hooks.drainBlock();
        samplesConsumed += 2048;
        const double e = frameTime - s.countOffStartMs;
        // t is the time into the current beat. With 1250 ms elapsed at 500 ms per beat, t is 250,
        // which is frame 24*250/500 = 12 of the beat's 24.
        const double t = std::nearbyint(e - std::trunc(e / msPerBeat) * msPerBeat);
        ReplayFrame f{ReplayFrameKind::countOff};
        f.countInFrame = static_cast<int32_t>(std::trunc(24 * t / msPerBeat));
        f.cursorBlock = recordingBlockIndex;
        draw(f);
    }
    // Once the length is reached, the saved play values return, event sync is set relative to the
    // audio clock, and the beat marks reset so the clicks start from the first record.
    if (s.countOffTick >= s.countOffLength) {
        stopClickAndMelody();
        setScrollSpan(scoreViewPxPerMs);
        eventSyncMode = 1;
        eventSyncOffset = audioClockMs;
        const ReplaySavedPlay &v = s.saved;
        ReplayRater &r = replayRater();
        recordingBlockIndex = v.recordingBlockIndex;
        samplesConsumed = v.samplesConsumed;
        audioClockMs = v.audioClockMs;
        nextBeatRecord = v.nextBeatRecord;
        nextMelodyNote = v.nextMelodyNote;
        nextChord = v.nextChord;
        analysisTimeMs = v.analysisTimeMs;
        viewStartMs = v.viewStartMs;
        viewOriginMs = v.viewOriginMs;
        scrollGrowing = v.scrollGrowing;
        scrollActive = v.scrollActive;
        scrollStartMs = v.scrollStartMs;
        currentNoteRow = r.currentNoteRow = v.currentNoteRow;
        r.currentChordRow = v.currentChordRow;
        waitShiftMs = r.waitShiftMs = v.waitShiftMs;
        for (int32_t i = 0; i < beatRecordCount; ++i) beatRecords[i].reachedMark = -1;
        nextBeatRecord = 0;
        // With running false, the next playing frame goes through startPlayback.
        s.running = false;
        s.progress = replayPlaying;
    }
}

void startPlayback()
{
    // Restarts from sample 0: the analysis state and view are cleared, capture and the recording's
    // playback start, and the due tracks sound at once.
    eventSyncMode = 0;
    s.running = true;
    analysisTimeMs = 0;
    nextMelodyNote = nextChord = nextBeatRecord = 0;
    waitShiftMs = 0;
    resetReplayView();
    ReplayRater &r = replayRater();
    resetBlockRating(r);
    currentNoteRow = r.currentNoteRow;
    publishReplayTallies();
    setPart(0);
    hooks.startCapture();
    s.resumeSampleOffset = 0;
    hooks.playRecording(0);
    s.playbackSampleOffset = 0;
    // Only the signal trace sees this silence: the voice is in the source's
    // buffer, and leaving the replay puts the head back.
    clearRecordingHeadForTrace();
    s.replayPosition = 0;
    restartCaptureCounters();
    s.blockStartSample = 0;
    soundDueTracks();
}

void resumePlayback()
{
    // Restarts capture and playback at the offset that resume set, without resetting any analysis
    // state.
    eventSyncMode = 0;
    s.resumeRequested = false;
    hooks.startCapture();
    hooks.playRecording(s.resumeSampleOffset);
    soundDueTracks();
}

// One block of the playback.
void playBlock()
{
    soundDueTracks();
    ReplayRater &r = replayRater();
    // The next block; its time; the note and chord changes; the scroll.
    if (++recordingBlockIndex > lastReplayBlock) stopProgram(0, stopReplayBlockIndex);
    const int32_t b = recordingBlockIndex;
    s.blockStartSample = static_cast<int32_t>(samplesConsumed);
    analysisTimeMs = msOfSamples(samplesConsumed);
    closeNoteIfDue(r, analysisTimeMs);
    advanceChordIfDue(r, analysisTimeMs);
    advanceScrollAt(audioClockMs);
    hooks.drainBlock();
    prepareTraceWindow();
    advancePosition();
    blockStaffHeight[b] = frequencyToStaffHeight(pitchSamples[b]);
    // A block marked to skip the wait raises the hit streak by 6 before it is rated.
    if (blockSkipWaitMarks[b]) r.hitStreak += 6;
    rateLiveBlock(r, b, analysisTimeMs);
    measureNoteLevels(r, analysisTimeMs, s.blockStartSample, blockLoudness[b], blockPeakOffset[b]);
    syncFromRater();
    buildBatonCurve(audioClockMs, scoreViewPxPerMs);
    ReplayFrame f{ReplayFrameKind::playing, audioClockMs, nextMelodyNote, nextChord, b};
    draw(f);
    startScrollIfDueAt(audioClockMs);
    // The end of the recording is checked after drawing, and the part change is then skipped.
    if (recordingBlockIndex >= replayBlockCount) {
        leaveReplay();
        return;
    }
    changePartIfDue();
}

void replayState()
{
    // A first frame starts playback, a resume request restarts the sources, and a queued action
    // runs in place of a block. Only otherwise does one block play.
    if (!s.running) {
        startPlayback();
    } else if (s.resumeRequested) {
        resumePlayback();
    } else if (hooks.actionQueued()) {
        hooks.runAction();
    } else {
        playBlock();
    }
}

void drawFrozen()
{
    ReplayFrame f{ReplayFrameKind::frozen, s.frozenClockMs, s.frozenNextNote, s.frozenNextChord, recordingBlockIndex};
    draw(f);
}

void freeze()
{
    if (hooks.actionQueued()) {
        hooks.runAction();
        if (s.progress != replayFreeze) return;
    }
    // Until the cursor is released, each frame only redraws the frozen view.
    if (!s.analyseCursorReleased) {
        drawFrozen();
        return;
    }
    s.analyseCursorReleased = false;
    const int32_t position = std::clamp(hooks.cursorPosition(), 0, analyseCursorSpan);
    // Maps the cursor to a block, capped at lastReplayBlock. With 1000 blocks, a span of 400 and
    // position 100, the target is block 250.
    const int32_t target = std::min(roundToInt32(double(replayBlockCount) * position / analyseCursorSpan), lastReplayBlock);
    reanalyse(target, true);
    buildBatonCurve(audioClockMs, scoreViewPxPerMs);
    drawFrozen();
}

void resume()
{
    // Playback resumes at the first sample of the current block, with the audio clock at that
    // block's time.
    s.resumeSampleOffset = s.playbackSampleOffset = recordingBlockIndex * 2048;
    audioClockMs = replayBlockTimeMs(recordingBlockIndex);
    s.playing = 1;
    s.resumeRequested = true;
    s.progress = replayPlaying;
}

// Pause, and the analyse cursor taken while playing.
void pausePlayback()
{
    s.playing = 0;
    stopReplaySources();
    // The clock and the next note and chord are kept here so that drawFrozen shows the paused
    // place.
    s.frozenClockMs = audioClockMs;
    s.frozenNextNote = nextMelodyNote;
    s.frozenNextChord = nextChord;
    restartClock();
    s.progress = replayFreeze;
}

void playingAction(int32_t code)
{
    const bool countOff = s.progress == replayBarCountOff;
    switch (code) {
    case replayQuitAction: leaveReplay(); break;
    case replayPauseAction:
    case replayCursorPressAction:
    case replayCursorReleaseAction:
        // During the count-off, pause and cursor actions are ignored, and only quitting acts.
        if (countOff) break;
        // Any of these actions while not playing stops the program, with a stop code for each
        // action.
        if (s.playing != 1)
            stopProgram(0, code == replayPauseAction       ? stopReplayPauseNotPlaying
                           : code == replayCursorPressAction ? stopReplayCursorPressNotPlaying
                                                             : stopReplayCursorReleaseNotPlaying);
        pausePlayback();
        break;
    default: break;
    }
}

void frozenAction(int32_t code)
{
    switch (code) {
    case replayQuitAction: leaveReplay(); break;
    case replayPauseAction:
        // Resuming while already playing stops the program; otherwise the resume state runs on the
        // next frame.
        if (s.playing == 1) stopProgram(0, stopReplayResumeWhilePlaying);
        s.playing = 1;
        s.progress = replayResume;
        break;
    case replayCursorPressAction: {
        ReplayFrame f{ReplayFrameKind::cursorDrag};
        // Dragging only shows the block under the cursor, clamped to 0..replayBlockCount; the
        // re-analysis waits for the release.
        f.cursorBlock = std::clamp(roundToInt32(double(replayBlockCount) * hooks.cursorPosition() / analyseCursorSpan), 0,
                                   std::max(replayBlockCount, 0));
        draw(f);
        break;
    }
    case replayCursorReleaseAction:
        if (s.playing == 1) stopProgram(0, stopReplayCursorReleaseWhilePlaying);
        s.analyseCursorReleased = true;
        break;
    default: break;
    }
}

// Indexed by the progress value. A nullptr entry has no state name, and runReplayFrame stops the
// program on it.
constexpr const char *progressNames[] = {"preparation", "prepareBarCountOff", "BarCountOff", "animation1",
                                         "ExercisePart1", nullptr, "waitReplayInitialisation", "Replay",
                                         "Freeze", "ResumeReplay", nullptr, nullptr, "finish"};

} // namespace

// The name of a state ("preparation", "Replay", ...), nullptr for a value without one.
static const char *replayProgressName(int32_t value)
{
    // A value outside the table is treated like a gap in it.
    if (value < 0 || value >= static_cast<int32_t>(std::size(progressNames))) return nullptr;
    return progressNames[value];
}

void setReplayHooks(const ReplayHooks &h) { hooks = h; }
const ReplayHooks &replayHooks() { return hooks; }

void resetReplayPlayPosition()
{
    analysisTimeMs = 0;
    viewStartMs = viewOriginMs = 0;
    nextMelodyNote = nextChord = nextBeatRecord = 0;
    waitShiftMs = 0;
    replayRun.playbackSampleOffset = 0;
}

void setUpReplayRun()
{
    s = ReplayRunState{};
    resetReplayPlayPosition();
    resetReplayView();
    // A block index of -1 means that no block has been played.
    recordingBlockIndex = -1;
}

bool replayInputActive()
{
    // Actions count only in the count-off, playing and frozen states; replayAction drops them in
    // any other state.
    return s.progress == replayBarCountOff || s.progress == replayPlaying || s.progress == replayFreeze;
}

void replayAction(int32_t code)
{
    if (s.progress == replayFreeze)
        frozenAction(code);
    else if (s.progress == replayBarCountOff || s.progress == replayPlaying)
        playingAction(code);
}

void runReplayFrame()
{
    const char *name = replayProgressName(s.progress);
    if (name == nullptr) {
        progressName = "unknown replayprogress " + std::to_string(s.progress);
        stopProgram(0, stopReplayUnknownProgress);
    }
    progressName = name;
    // Full work happens on the first playing frame, on unshortened ticks and during event sync. A
    // shortened tick otherwise only sounds the due tracks or clicks.
    const bool fullWork = (s.progress == replayPlaying && !s.running) || !shortenedTick || eventSyncMode;
    if (!fullWork) {
        // An early tick for a sound event: only the tracks.
        if (s.progress == replayBarCountOff && s.countOffTick >= 0) {
            tickCountInClicks(audioClockMs, nextBeatRecord);
        } else if (s.progress == replayPlaying || s.progress == replayResume) {
            soundDueTracks();
            if (hooks.actionQueued()) hooks.runAction();
        }
        return;
    }
    switch (s.progress) {
    case replayPreparation: preparation(); break;
    case replayPrepareBarCountOff: prepareBarCountOff(); break;
    case replayBarCountOff: barCountOff(); break;
    case replayWaitInitialisation: waitInitialisation(); break;
    case replayPlaying: replayState(); break;
    case replayFreeze: freeze(); break;
    case replayResume: resume(); break;
    // A named state with no handler here, such as animation1, stops the program.
    default: stopProgram(0, stopReplayNoHandler);
    }
}
