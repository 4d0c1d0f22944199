// Screens 14, 15 and 16: the lesson information screens.
#include "lessons/lesson_info_screens.h"

#include <AL/al.h>
#include <cmath>

#include "base/shared.h"
#include "base/stops.h"
#include "frame/control_drawing.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "frame/text.h"
#include "lessons/lesson_info_texts.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "platform/paths.h"
#include "store/users_file.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"

// Each of the three screens keeps its own state: a phase, a frame counter, its buttons and the
// pending and deferred actions that the ScreenInput records below point into.
InfoScreenState lessonOverviewState;
InfoScreenState exerciseInfoState;
InfoScreenState exerciseSampleState;

namespace {

// Shared by all three screens; each create procedure sets it back to font9By15 before its screen
// draws.
int32_t infoFont = font9By15;

// ---- Screen 16's sound ----------------------------------------------------------

ALuint sampleBuffers[3];
// Set only after alGenBuffers succeeded. The three buffers are made once and kept, and only
// sampleBuffers[1] is loaded with a sample here.
bool sampleBuffersMade = false;

// The first alGetError clears any older error, so the check sees only this detach. Callers pass
// their own stop number, so the stop tells which path failed: playing (stopSampleDetach) or
// closing (stopSampleCloseDetach).
void detachTeacherSource(int32_t stopNumber)
{
    alGetError();
    alSourcei(soundSources[teacherSource], AL_BUFFER, 0);
    if (alGetError() != AL_NO_ERROR) stopProgram(0, stopNumber);
}

// Idempotent. If generation fails, the program stops with stopSampleBuffers before the flag is
// set.
void makeSampleBuffers()
{
    if (sampleBuffersMade) return;
    alGetError();
    alGenBuffers(3, sampleBuffers);
    if (alGetError() != AL_NO_ERROR) stopProgram(0, stopSampleBuffers);
    sampleBuffersMade = true;
}

// The steps run in a fixed order: stop the teacher source, detach its buffer, then reload and
// play. OpenAL will not refill a buffer that is still attached to a source, so the load needs the
// detach first. A decoding failure is stopSampleLoad. A missing file returns before any buffer is
// made.
void playLessonSample(const std::string &path)
{
    // A lesson folder without a sample plays nothing and keeps what plays.
    if (!fileExists(resolveDataPath(path))) return;
    makeSampleBuffers();
    stopSource(soundSources[teacherSource]);
    detachTeacherSource(stopSampleDetach);
    if (!loadOggIntoBuffer(path, sampleBuffers[1])) stopProgram(0, stopSampleLoad);
    playBufferOnSource(soundSources[teacherSource], sampleBuffers[1]);
}

// Leaves the teacher source stopped and without a buffer, so the next playLessonSample or another
// screen can reuse it.
void stopLessonSample()
{
    stopSource(soundSources[teacherSource]);
    detachTeacherSource(stopSampleCloseDetach);
}

// The screens call sampleHooks, never these functions directly. setExerciseSampleHooks can swap
// them, and a null member makes playing or stopping a no-op.
const ExerciseSampleHooks realSampleHooks = {.playSample = playLessonSample, .stopSample = stopLessonSample};
ExerciseSampleHooks sampleHooks = realSampleHooks;

// ---- Leaving ------------------------------------------------------------------------

bool lessonInTable(int32_t L) { return L >= 1 && L <= 557; }

// Phase 0 is the value the create procedures set and enterInfoScreen raises to 1, the runningPhase
// of each ScreenInput. Resetting it here means the next visit starts from the entry procedure
// again.
void finishLeaving(InfoScreenState &st, ControlRecord &button)
{
    finishButtonAction(button);
    setKeyboardFocus(nullptr);
    st.phase = 0;
}

// Start sends lessons 1 and 557 straight to their own lesson screen; every other lesson goes to
// the options first. ChangeLesson prepares the options anew only for lessons 2..557 (for example
// 300, but not 1 or 0) and then always returns to the lesson menu.
void lessonOverviewAction(int32_t code)
{
    InfoScreenState &st = lessonOverviewState;
    const int32_t L = currentLesson;
    if (code == infoStartAction) {
        finishLeaving(st, st.startButton);
        if (L == 1 || L == 557) currentScreen = lessonScreenFor(L);
        else openLessonOptions();
    } else if (code == infoChangeLessonAction) {
        finishLeaving(st, st.changeButton);
        if (L != 1 && lessonInTable(L)) setUpExerciseOptions();
        currentScreen = lessonMenuScreenId;
    }
    promptLine.clear();
}

// Reacts only to Start. A lesson in 1..557 returns to its lesson screen; a lesson outside that
// table opens the options.
void exerciseInfoAction(int32_t code)
{
    InfoScreenState &st = exerciseInfoState;
    if (code != infoStartAction) return;
    const int32_t L = currentLesson;
    finishLeaving(st, st.startButton);
    if (lessonInTable(L)) currentScreen = lessonScreenFor(L);
    else openLessonOptions();
    promptLine.clear();
}

// The frame counter is zeroed before leaving. The sample is stopped after currentScreen changes,
// so playSampleAtPeriodStart, which checks the screen id, cannot start it again.
void exerciseSampleAction(int32_t code)
{
    InfoScreenState &st = exerciseSampleState;
    if (code != infoStartAction) return;
    const int32_t L = currentLesson;
    finishLeaving(st, st.startButton);
    st.frameCounter = 0;
    if (L == 1 || L == 2) currentScreen = lessonScreenFor(L);
    else openLessonOptions();
    if (sampleHooks.stopSample) sampleHooks.stopSample();
    promptLine.clear();
}

// ---- Input ------------------------------------------------------------------------------

TemplateControl overviewControls[] = {
    {.control = &lessonOverviewState.startButton, .leftReleaseCode = infoStartAction,
     .releaseHint = "Release Button to start lesson", .clickHint = "Click to start the lesson",
     .returnCode = infoStartAction},
    {.control = &lessonOverviewState.changeButton, .leftReleaseCode = infoChangeLessonAction,
     .releaseHint = "Release Button to return to the lesson select menu",
     .clickHint = "Click to return to the lesson select menu"},
};
// The single Close button: a left-button release or Return (returnCode) both give infoStartAction.
TemplateControl infoControls[] = {
    {.control = &exerciseInfoState.startButton, .leftReleaseCode = infoStartAction,
     .releaseHint = "Release Button to return to the exercise choices",
     .clickHint = "Click to return to the exercise choices", .returnCode = infoStartAction},
};
TemplateControl sampleControls[] = {
    {.control = &exerciseSampleState.startButton, .leftReleaseCode = infoStartAction,
     .releaseHint = "Release Button to return to exercise choices", .clickHint = "Click to return to exercise choices",
     .returnCode = infoStartAction},
};

// runningPhase 1 matches the phase that enterInfoScreen sets. frameCounter points at the state's
// counter that the display procedures wrap by their period.
ScreenInput overviewInput = {
    .controls = overviewControls,
    .pending = &lessonOverviewState.pendingAction,
    .deferred = &lessonOverviewState.deferredAction,
    .phase = &lessonOverviewState.phase,
    .runningPhase = 1,
    .frameCounter = &lessonOverviewState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to return", ""},
    .returnHelp = {"Click \"Quit\"", "to return", ""},
    .action = lessonOverviewAction,
};
ScreenInput infoInput = {
    .controls = infoControls,
    .pending = &exerciseInfoState.pendingAction,
    .deferred = &exerciseInfoState.deferredAction,
    .phase = &exerciseInfoState.phase,
    .runningPhase = 1,
    .frameCounter = &exerciseInfoState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "", ""},
    .returnHelp = {"Click \"Quit\" to return", "", ""},
    .action = exerciseInfoAction,
};
ScreenInput sampleInput = {
    .controls = sampleControls,
    .pending = &exerciseSampleState.pendingAction,
    .deferred = &exerciseSampleState.deferredAction,
    .phase = &exerciseSampleState.phase,
    .runningPhase = 1,
    .frameCounter = &exerciseSampleState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to return", ""},
    .returnHelp = {"Click \"Quit\" to return", "", ""},
    .action = exerciseSampleAction,
};

// ---- Drawing --------------------------------------------------------------------------

void drawInfoFrame(InfoScreenState &st, bool overview, int32_t icon, const char *status,
                   const std::vector<InfoLine> &lines)
{
    // The background animation advances once every 5 frames: counters 0..4 show picture 0, 5..9
    // show picture 1. The overview adds a title and an underline at y 697; the other two screens
    // do not.
    ImmediateDraw &d = beginScreenLayers();
    const auto text = [&d](std::string_view s, double x, double y) { d.text(DrawnText::normal, infoFont, s, x, y); };
    d.frameAnimation(st.frameCounter / 5);
    d.colour(0, 0, 0, 0.4f);
    if (overview) {
        text("Lesson Overview ", 20, 702);
        d.colour(0.5f, 0.5f, 0.1f, 0.4f);
        d.line(15, 697, 1100, 697, -11);
        d.colour(0, 0, 0, 0.4f);
    }
    text("User:", 130, 620);
    text(currentUserName, 190, 620);
    text("Tessitura:", 330, 620);
    text(tessituraName(currentUserTessitura), 430, 620);
    text("Lesson:", 130, 590);
    text(infoLessonTitle(currentLesson), 196, 590);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 585, 980, 585, -6);
    d.colour(1, 1, 1, 0.5f);
    // The white text box runs from x 90 to 980 and y 240 to 560 on the overview; on screens 15 and
    // 16 it is narrower and lower-bounded, x 90 to 910 and y 310 to 560.
    d.quad(90, overview ? 240 : 310, overview ? 980 : 910, 560, -11);
    d.colour(0, 0, 0, 0.5f);
    for (const InfoLine &line : lines) text(line.text, 130, line.y);
    if (overview) {
        drawControlBox(infoFont, "Close Info box and start lesson ..", d);
        text("Choose new lesson ................", 350, 136);
    } else {
        d.colour(0, 0, 0, 0.4f);
        text("start lesson", 130, 290);
    }
    endScreenLayers(d, icon, status);
}

// ---- The three screens ------------------------------------------------------------------

void enterInfoScreen(InfoScreenState &st)
{
    // Clears the alert, hint and prompt lines left by the previous screen. It puts focus on the
    // Start or Close button and marks the screen as running (phase 1).
    alertKind = 0;
    hintLine.clear();
    promptLine.clear();
    clearAlertLines();
    setKeyboardFocus(&st.startButton);
    st.phase = 1;
}

// The two buttons are stacked 2 px apart: Start occupies y 158..176 and ChangeLesson y 138..156.
void createLessonOverviewControls()
{
    InfoScreenState &st = lessonOverviewState;
    st.phase = 0;
    initControl(&st.startButton,
                {.kind = kindPushButton, .left = 660, .right = 780, .bottom = 158, .top = 176, .value = 1,
                 .caption = "Start"});
    initControl(&st.changeButton,
                {.kind = kindPushButton, .left = 660, .right = 780, .bottom = 138, .top = 156, .value = 1,
                 .caption = "ChangeLesson"});
    infoFont = font9By15;
}
void createExerciseInfoControls()
{
    exerciseInfoState.phase = 0;
    initControl(&exerciseInfoState.startButton,
                {.kind = kindPushButton, .left = 130, .right = 193, .bottom = 270, .top = 288, .value = 1,
                 .caption = "Close"});
    infoFont = font9By15;
}
void createExerciseSampleControls()
{
    exerciseSampleState.phase = 0;
    initControl(&exerciseSampleState.startButton,
                {.kind = kindPushButton, .left = 130, .right = 193, .bottom = 270, .top = 288, .value = 1,
                 .caption = "Close"});
    infoFont = font9By15;
}

// The generated action handler is handle followed by the name as written, for example
// handlelessonOverviewAction. The lower-case letter after handle is what the handler tables and
// display procedures refer to.
#define INFO_INPUT(name, input)                                                                              \
    void name##Keyboard(unsigned char key, int x, int y) { templateKeyboard(input, key, x, y); }          \
    void name##SpecialKey(int key, int x, int y) { templateSpecialKey(input, key, x, y); }                \
    void name##Mouse(int button, int state, int x, int y) { templateMouse(input, button, state, x, y); }  \
    void name##Motion(int x, int y) { templateMotion(input, x, y); }                                      \
    void name##PassiveMotion(int x, int y) { templatePassiveMotion(input, x, y); }                        \
    void handle##name##Action() { templateHandleAction(input); }

INFO_INPUT(lessonOverview, overviewInput)
INFO_INPUT(exerciseInfo, infoInput)
INFO_INPUT(exerciseSample, sampleInput)

void enterLessonOverview() { enterInfoScreen(lessonOverviewState); }
void enterExerciseInfo() { enterInfoScreen(exerciseInfoState); }
// The counter is zeroed before entry so the sample starts on the screen's first frame, not partway
// through a period.
void enterExerciseSample()
{
    exerciseSampleState.frameCounter = 0;
    enterInfoScreen(exerciseSampleState);
}

// These are the loop lengths in frames that beginScreenFrame and endScreenFrame share for screens
// 14 and 15. Screen 16 takes its length from the lesson's sample.
constexpr int32_t overviewPeriod = 190;
constexpr int32_t exerciseInfoPeriod = 112;

// Screen 16 repeats its sample: the frames of one sample and the pause after
// it, rounded up (the counter wraps once it reaches the exact figure).
int32_t samplePeriod() { return static_cast<int32_t>(std::ceil(sampleRepeatFrames(currentLesson))); }

// The sample starts on the first frame of each period, with or without a
// window.
void playSampleAtPeriodStart()
{
    // Plays only at counter 0 and only while screen 16 is current. The file is resourceDir, then
    // the lesson title, then /SampleSound.ogg; playLessonSample ignores the file if it does not
    // exist.
    if (exerciseSampleState.frameCounter == 0 && currentScreen == exerciseSampleScreenId && sampleHooks.playSample)
        sampleHooks.playSample(resourceDir + infoLessonTitle(currentLesson) + "/SampleSound.ogg");
}

// When beginScreenFrame returns false, the frame draws nothing and the counter is not advanced
// here.
void displayLessonOverviewScreen()
{
    InfoScreenState &st = lessonOverviewState;
    if (!beginScreenFrame(overviewInput, enterLessonOverview, handlelessonOverviewAction, st.frameCounter,
                          overviewPeriod))
        return;
    drawInfoFrame(st, true, 3, "Read the Introduction to the lesson", lessonOverviewLines(currentLesson));
    endScreenFrame(st.frameCounter, overviewPeriod);
}

void displayExerciseInfoScreen()
{
    InfoScreenState &st = exerciseInfoState;
    if (!beginScreenFrame(infoInput, enterExerciseInfo, handleexerciseInfoAction, st.frameCounter,
                          exerciseInfoPeriod))
        return;
    drawInfoFrame(st, false, 3, "Info about Song/Exercise", exerciseInfoLines(currentLesson));
    endScreenFrame(st.frameCounter, exerciseInfoPeriod);
}

void displayExerciseSampleScreen()
{
    InfoScreenState &st = exerciseSampleState;
    // Recomputed on every frame from the current lesson. For example, a sample lasting 87.2 frames
    // gives a period of 88, and the sample restarts when the counter wraps back to 0.
    const int32_t period = samplePeriod();
    if (!beginScreenFrame(sampleInput, enterExerciseSample, handleexerciseSampleAction, st.frameCounter, period,
                          playSampleAtPeriodStart))
        return;
    drawInfoFrame(st, false, 3, "Listen to Song/Exercisesample", exerciseSampleLines(currentLesson));
    endScreenFrame(st.frameCounter, period);
}

void drawLessonOverviewControls() { templateDrawControls(overviewInput); }
void drawExerciseInfoControls() { templateDrawControls(infoInput); }
void drawExerciseSampleControls() { templateDrawControls(sampleInput); }

} // namespace

// Gives back the OpenAL-based hooks so they can be restored after setExerciseSampleHooks replaced
// them.
const ExerciseSampleHooks &realExerciseSampleHooks() { return realSampleHooks; }
void setExerciseSampleHooks(const ExerciseSampleHooks &hooks) { sampleHooks = hooks; }

// Each table wires the macro-generated input functions, the create and display procedures and the
// ScreenInput of one screen. The three tables have the same shape and differ only in which
// screen's members they name.
const ScreenHandlers lessonOverviewScreenHandlers = {
    .create = createLessonOverviewControls,
    .keyboard = lessonOverviewKeyboard,
    .specialKey = lessonOverviewSpecialKey,
    .mouse = lessonOverviewMouse,
    .motion = lessonOverviewMotion,
    .passiveMotion = lessonOverviewPassiveMotion,
    .drawControls = drawLessonOverviewControls,
    .handleAction = handlelessonOverviewAction,
    .display = displayLessonOverviewScreen,
    .input = &overviewInput,
};
const ScreenHandlers exerciseInfoScreenHandlers = {
    .create = createExerciseInfoControls,
    .keyboard = exerciseInfoKeyboard,
    .specialKey = exerciseInfoSpecialKey,
    .mouse = exerciseInfoMouse,
    .motion = exerciseInfoMotion,
    .passiveMotion = exerciseInfoPassiveMotion,
    .drawControls = drawExerciseInfoControls,
    .handleAction = handleexerciseInfoAction,
    .display = displayExerciseInfoScreen,
    .input = &infoInput,
};
const ScreenHandlers exerciseSampleScreenHandlers = {
    .create = createExerciseSampleControls,
    .keyboard = exerciseSampleKeyboard,
    .specialKey = exerciseSampleSpecialKey,
    .mouse = exerciseSampleMouse,
    .motion = exerciseSampleMotion,
    .passiveMotion = exerciseSamplePassiveMotion,
    .drawControls = drawExerciseSampleControls,
    .handleAction = handleexerciseSampleAction,
    .display = displayExerciseSampleScreen,
    .input = &sampleInput,
};
