// Screen 578: the replay's real hooks, its drawing and its input.
#include "replay/replay_screen.h"

#include <AL/al.h>
#include <GL/freeglut.h>
#include <algorithm>

#include "base/rounding.h"
#include "base/shared.h"
#include "base/stops.h"
#include "frame/capture.h"
#include "frame/control_drawing.h"
#include "frame/immediate_draw.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/dispatch.h"
#include "frame/message_panel.h"
#include "frame/timer.h"
#include "lessons/pitch_traces.h"
#include "lessons/lesson_state.h"
#include "store/recording_file.h"
#include "replay/replay_run.h"
#include "replay/replay_sounds.h"
#include "replay/replay_view.h"
#include "replay/score_view.h"
#include "sound/recording.h"
#include "sound/sound_bank.h"

// The one screen state the replay's controls, input phase and pending actions live in; the
// anonymous namespace below reaches it through the short alias `s`.
ReplayScreenState replayScreen;

namespace {

ReplayScreenState &s = replayScreen;

ALuint replayBuffers[2];
ALuint replaySource = 0;
// Set once the AL buffers and the replay source exist, so that re-creating the screen reuses them
// instead of generating new ones.
bool alReady = false;

// ---- Input -----------------------------------------------------------------

TemplateControl replayControls[] = {
    {.control = &s.pauseControl, .leftReleaseCode = replayPauseAction,
     .releaseHint = "Release Button to start / stop replay", .clickHint = "Click to start / stop replay"},
    {.control = &s.quitControl, .leftReleaseCode = replayQuitAction,
     .releaseHint = "Release Button to return to the lessons choice menu",
     .clickHint = "Click to return to the lessons choice menu", .returnCode = replayQuitAction},
    {.control = &s.analyseCursor, .leftPressCode = replayCursorPressAction,
     .leftReleaseCode = replayCursorReleaseAction,
     .releaseHint = "Release Button to move analyze cursor to desired location",
     .clickHint = "Click to move analyze cursor to desired location"},
};

// Input is accepted only while `inputPhase` equals `runningPhase` (1); the template routes every
// accepted control code to `replayAction`.
ScreenInput replayInput = {
    .controls = replayControls,
    .pending = &s.pendingAction,
    .deferred = &s.deferredAction,
    .phase = &s.inputPhase,
    .runningPhase = 1,
    .frameCounter = &s.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to select new lesson", ""},
    .returnHelp = {"Click \"Quit\"", "to select new lesson", ""},
    .action = replayAction,
};

// Phase 1 only while the run is in BarCountOff, Replay or Freeze, so clicks before the count-off
// or after the end do nothing.
void updateInputPhase() { s.inputPhase = replayInputActive() ? 1 : 0; }

void replayKeyboard(unsigned char key, int x, int y)
{
    // Refreshed before each event is dispatched, because the run's state can change between
    // display calls.
    updateInputPhase();
    templateKeyboard(replayInput, key, x, y);
}
// Uses the phase set by the last display call or other event.
void replaySpecialKey(int key, int x, int y) { templateSpecialKey(replayInput, key, x, y); }
void replayMouse(int button, int state, int x, int y)
{
    updateInputPhase();
    templateMouse(replayInput, button, state, x, y);
}
void replayMotion(int x, int y)
{
    updateInputPhase();
    templateMotion(replayInput, x, y);
}
void replayPassiveMotion(int x, int y)
{
    updateInputPhase();
    templatePassiveMotion(replayInput, x, y);
}
void handleReplayAction() { templateHandleAction(replayInput); }

// ---- Drawing ---------------------------------------------------------------

bool countOffShown = false;
int32_t cursorBlockShown = 0;
bool cursorFollowsBlock = true;
// Starts far in the past so the first re-analysis frame always passes the 40 ms check in
// drawReplayFrame.
int32_t lastCursorRunMs = -1000;

// Maps the shown block onto the cursor's 450-pixel track: block 100 of 400 gives 450 × 100 / 400 =
// 112.5, which is then rounded. The cursor is not moved while it is being dragged, so the user's
// position holds, and a count of 0 leaves it where it is.
void placeAnalyseCursor()
{
    if (cursorFollowsBlock && replayBlockCount > 0)
        s.analyseCursor.relX = roundToInt32(double(analyseCursorSpan) * cursorBlockShown / replayBlockCount);
}

void drawReplayControls()
{
    // Pause is hidden during the count-off, matching the countOff frame kind.
    if (!countOffShown) drawControl(&s.pauseControl);
    drawControl(&s.quitControl);
    placeAnalyseCursor();
    drawControl(&s.analyseCursor);
}

void drawNavigationPanel(ImmediateDraw &d)
{
    d.colour(0.1f, 0.5f, 0.1f, 0.4f);
    d.text(DrawnText::normal, lessonScreenFont, "Navigation:", 470, 102);
    const double frame[] = {465, 95, 983, 95, 983, 9, 465, 9};
    d.lineStrip(frame, 4, -6);
    d.colour(0, 0, 0, 1);
    d.text(DrawnText::normal, lessonScreenFont, "Quit Replay .....", 470, 40);
    d.text(DrawnText::normal, lessonScreenFont, "Pause ...........", 470, 15);
}

// Copies what the run asks for into the score view's globals, then draws the whole screen. Frames
// that only move the cursor keep the score view's time and indexes.
void drawReplayFrame(const ReplayFrame &f)
{
    if (glutGetWindow() == 0) return; // no window (tests without one)
    ImmediateDraw &d = glImmediateDraw();
    // Only a drag frame detaches the cursor from the played block; any other frame puts it back
    // under block control.
    cursorFollowsBlock = f.kind != ReplayFrameKind::cursorDrag;
    if (f.kind == ReplayFrameKind::cursorRun) {
        // The re-run shows its progress at most every 40 ms.
        const int32_t now = glutGet(GLUT_ELAPSED_TIME);
        if (now - lastCursorRunMs < 40) return;
        lastCursorRunMs = now;
    }
    // A re-run frame updates only the cursor's block, and a drag frame updates nothing, so the
    // score stays where playback left it.
    const bool moving = f.kind == ReplayFrameKind::cursorRun || f.kind == ReplayFrameKind::cursorDrag;
    if (!moving) {
        scoreViewTimeMs = f.clockMs;
        scoreViewNoteIdx = f.nextNote;
        scoreViewChordIdx = f.nextChord;
        scoreViewSheetOnly = f.kind == ReplayFrameKind::sheet || f.kind == ReplayFrameKind::countOff;
        cursorBlockShown = f.cursorBlock;
    } else if (f.kind == ReplayFrameKind::cursorRun) {
        cursorBlockShown = f.cursorBlock;
    }
    countOffShown = f.kind == ReplayFrameKind::countOff;
    // -1 hides the count-in picture outside the count-off.
    scoreViewCountInFrame = countOffShown ? f.countInFrame : -1;
    // In layers (frame/layered_frame.h) while nothing hides texts (an open
    // pop-up list); the analyse cursor, a picker, is a changing layer.
    ImmediateDraw &staying = beginLayeredFrame(d, !popupOpen);
    drawScoreView(staying); // starts the frame
    drawNavigationPanel(staying);
    staying.controls();
    // The sheet before the count-off has no message panel.
    if (countOffShown)
        staying.messagePanel(6, "Prepare for listening to the replay", lessonPanelRightEdge);
    else if (f.kind != ReplayFrameKind::sheet)
        staying.messagePanel(10, "Analyze your performance -> learn", lessonPanelRightEdge);
    endLayeredFrame();
    showLayeredFrame(d);
}

// ---- Real hooks ------------------------------------------------------------

void attachRecording(int32_t samples)
{
    // Clears any earlier error, so the check below sees only errors from stopping and detaching.
    alGetError();
    alSourceStop(replaySource);
    // The buffer must be detached from the source before alBufferData can refill it.
    alSourcei(replaySource, AL_BUFFER, 0);
    if (alGetError() != AL_NO_ERROR) stopProgram(0, stopReplayDetach);
    // The recording itself (at least one block), not the whole buffer behind it.
    const int32_t n = std::clamp(samples, samplesPerBlock, recordingBufferLength);
    // Mono 16-bit, so the byte count is twice the sample count, at 44100 Hz.
    alBufferData(replayBuffers[0], AL_FORMAT_MONO16, recordingBuffer, n * 2, 44100);
    alSourcei(replaySource, AL_BUFFER, static_cast<ALint>(replayBuffers[0]));
    alGetError(); // kept, not acted on
}

void playRecording(int32_t offset)
{
    // The offset is set before play, so playback starts at that sample rather than at the start.
    alSourcei(replaySource, AL_SAMPLE_OFFSET, offset);
    alSourcePlay(replaySource);
    alGetError();
}

double voicePlayedMs()
{
    ALint state = 0, offset = 0;
    alGetSourcei(replaySource, AL_SOURCE_STATE, &state);
    alGetSourcei(replaySource, AL_SAMPLE_OFFSET, &offset);
    alGetError();
    // For example, offset 22050 gives 500 ms. A paused or stopped source gives -1, which the click
    // timing treats as "use the clock".
    return state == AL_PLAYING ? offset * 1000.0 / 44100 : -1;
}

void detachMusic()
{
    // The source is stopped before its buffer is removed, because AL does not allow detaching the
    // buffer of a playing source.
    const ALuint music = soundSources[musicSource];
    alSourceStop(music);
    alSourcei(music, AL_BUFFER, 0);
    alGetError();
}

void drainBlock()
{
    // The block is read only to advance the capture; its samples are discarded when the function
    // returns.
    int16_t block[samplesPerBlock];
    if (captureRunning) readCaptureBlock(block); // the clock only: a late block is judged nowhere
}

const ReplayHooks realHooks = {
    .draw = drawReplayFrame,
    .actionQueued = [] { return templateHasAction(replayInput); },
    .runAction = handleReplayAction,
    .elapsedMs = [] { return static_cast<int32_t>(glutGet(GLUT_ELAPSED_TIME)); },
    .timerDelay = [] { return nextTimerDelay; },
    .startCapture = startCapture,
    .stopCapture = stopCapture,
    .drainBlock = drainBlock,
    .loadRecording = loadReplayRecording,
    .attachRecording = attachRecording,
    .playRecording = playRecording,
    .pauseRecording =
        [] {
            alSourcePause(replaySource);
            alGetError();
        },
    .voicePlayedMs = voicePlayedMs,
    .detachMusic = detachMusic,
    .focusQuit = [](bool on) { setKeyboardFocus(on ? &s.quitControl : nullptr); },
    .cursorPosition = [] { return s.analyseCursor.relX; },
};

// Installs the real hooks before the run is set up, replacing any fakes a previous user of the
// setters installed.
void setUpReplayScreen()
{
    setReplayHooks(realHooks);
    setReplaySoundHooks(realReplaySoundHooks());
    setUpReplayRun();
    if (!alReady) {
        alGetError();
        alGenBuffers(2, replayBuffers);
        alGenSources(1, &replaySource);
        alSource3f(replaySource, AL_POSITION, 0, 0, 0);
        alSource3f(replaySource, AL_VELOCITY, 0, 0, 0);
        // No rolloff, and a listener-relative source at the origin, so the recorded voice plays at
        // full level with no positioning.
        alSourcef(replaySource, AL_ROLLOFF_FACTOR, 0);
        alSourcei(replaySource, AL_SOURCE_RELATIVE, AL_TRUE);
        alGetError();
        alReady = true;
    }
    initControl(&s.quitControl,
                {.kind = kindPushButton, .left = 640, .right = 703, .bottom = 40, .top = 60, .value = 1,
                 .caption = "Quit"});
    initControl(&s.pauseControl,
                {.kind = kindPushButton, .left = 640, .right = 703, .bottom = 15, .top = 35, .value = 1,
                 .caption = "Pause"});
    initControl(&s.analyseCursor,
                {.kind = kindHorizontalPicker, .left = 490, .right = 940, .bottom = 70, .top = 90, .value = 1});
    // The chain runs in creation order (Quit first), not the table's.
    linkControlChain({&s.quitControl, &s.pauseControl, &s.analyseCursor});
    lessonScreenFont = 2;
    // Input stays off until the first display call works out the phase from the run state.
    s.inputPhase = 0;
}

// The caption is set after the frame runs, so it shows the play state any actions in that frame
// left behind.
void displayReplayScreen()
{
    runReplayFrame();
    s.pauseControl.caption = replayRun.playing == 1 ? "Pause" : "Resume";
    updateInputPhase();
    endScreenFrame(s.frameCounter, 190);
}

} // namespace

const ScreenHandlers replayScreenHandlers = {
    .create = setUpReplayScreen,
    .keyboard = replayKeyboard,
    .specialKey = replaySpecialKey,
    .mouse = replayMouse,
    .motion = replayMotion,
    .passiveMotion = replayPassiveMotion,
    .drawControls = drawReplayControls,
    .handleAction = handleReplayAction,
    .display = displayReplayScreen,
    .input = &replayInput,
};
