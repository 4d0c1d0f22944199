// Screen 576: the score overview.
#include "progress/score_overview_screen.h"


#include <GL/gl.h>

#include "frame/control_drawing.h"
#include "frame/gl_draw.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "frame/text.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_loader.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "progress/results_drawing.h"
#include "progress/results_logic.h"
#include "store/score_file.h"
#include "store/users_file.h"
#include "replay/replay_options_screen.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"

// Shared by the whole screen: the control tables below hold pointers to its buttons, and
// scoreOverviewInput holds pointers to its phase, pending and deferred actions and frame counter.
// The entry also stores the rating and whether Replay is offered here.
ScoreOverviewState scoreOverviewState;

// The display reads this font every frame, and createScoreOverviewControls sets it back to
// font9By15.
static int32_t scoreOverviewFont = font9By15;

// These action codes are the leftReleaseCode and returnCode values in scoreOverviewControls, and
// scoreOverviewAction switches on them. In that table, Exit is the only row without a returnCode.
constexpr int32_t replayAction = 25;
constexpr int32_t exitAction = 26;
constexpr int32_t changeLessonAction = 27;
constexpr int32_t repeatLessonAction = 28;

// The teacher source is stopped only when its handle is nonzero, so leaving the screen ends its
// sound without touching an empty slot.
static void stopTeacher()
{
    if (soundSources[teacherSource] != 0) stopSource(soundSources[teacherSource]);
}

// When the options are prepared: ChangeLesson before the focus is removed,
// RepeatLesson right before the lesson loader takes over (its entry).
enum class OptionsSetUp { none, beforeFocus, last };

// This is the common exit path of Exit, ChangeLesson and RepeatLesson. Phase 0 replaces the 1 that
// the entry set, and currentScreen is switched only after all cleanup and option setup is done.
// The options argument decides where the options are prepared in that order.
static void leave(ControlRecord &button, int32_t screen, OptionsSetUp options)
{
    // The button's value is flipped between 0 and 1, so a button created with value 1 ends at 0.
    button.value = button.value == 0 ? 1 : 0;
    stopTeacher();
    button.state = stateIdle;
    if (options == OptionsSetUp::beforeFocus) setUpExerciseOptions();
    setKeyboardFocus(nullptr);
    scoreOverviewState.phase = 0;
    if (options == OptionsSetUp::last) lessonLoaderScreenHandlers.enter();
    currentScreen = screen;
    // The prompt is cleared so that it does not carry over to the next screen.
    promptLine.clear();
}

// Only the four codes of this screen do anything; any other code falls to default and is ignored.
static void scoreOverviewAction(int32_t code)
{
    switch (code) {
    case exitAction: leave(scoreOverviewState.exitButton, quitScreenId, OptionsSetUp::none); break;
    case changeLessonAction: leave(scoreOverviewState.changeButton, lessonMenuScreenId, OptionsSetUp::beforeFocus); break;
    case repeatLessonAction: leave(scoreOverviewState.repeatButton, lessonLoaderScreenId, OptionsSetUp::last); break;
    case replayAction:
        if (!scoreOverviewState.replayShown) break; // Replay is not offered for this lesson
        // The Replay path follows the same steps as leave(), but it runs the replay options entry
        // before the focus is cleared, and OptionsSetUp has no such position.
        scoreOverviewState.replayButton.value = scoreOverviewState.replayButton.value == 0 ? 1 : 0;
        stopTeacher();
        scoreOverviewState.replayButton.state = stateIdle;
        replayOptionsScreenHandlers.enter();
        setKeyboardFocus(nullptr);
        scoreOverviewState.phase = 0;
        currentScreen = replayOptionsScreenId;
        promptLine.clear();
        break;
    default: break;
    }
}

// The order of these rows must match scoreOverviewControlOrder. setLiveRows keeps the first N
// rows, so with N = 3 Replay, the last row, is left out.
static TemplateControl scoreOverviewControls[] = {
    {.control = &scoreOverviewState.exitButton, .leftReleaseCode = exitAction,
     .releaseHint = "Release Button to continue with replay", .clickHint = "Click to to continue with replay"},
    {.control = &scoreOverviewState.changeButton, .leftReleaseCode = changeLessonAction,
     .releaseHint = "Release Button to go to the lesson select menu",
     .clickHint = "Click to go to the lesson select menu", .returnCode = changeLessonAction},
    {.control = &scoreOverviewState.repeatButton, .leftReleaseCode = repeatLessonAction,
     .releaseHint = "Release Button to repeat lesson", .clickHint = "Click to go to repeat the lesson",
     .returnCode = repeatLessonAction},
    {.control = &scoreOverviewState.replayButton, .leftReleaseCode = replayAction,
     .releaseHint = "Release Button to replay the exercise", .clickHint = "Click to replay the exercise",
     .returnCode = replayAction},
};

// Replay is the last control: while it is not offered, the mouse and the
// pointer reach the first three only (the entry sets the live rows).
static ScreenInput scoreOverviewInput = {
    .controls = scoreOverviewControls,
    .pending = &scoreOverviewState.pendingAction,
    .deferred = &scoreOverviewState.deferredAction,
    .phase = &scoreOverviewState.phase,
    .runningPhase = 1,
    .frameCounter = &scoreOverviewState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to return to the lessons choice menu", nullptr},
    .returnHelp = {"Click \"Quit\"", "to return to the lessons choice menu", nullptr},
    .action = scoreOverviewAction,
};

// The four push buttons sit in a 2-by-2 grid. Each is 120 wide and 18 high, with top above bottom.
// Exit and Replay are on the 226–244 row, ChangeLesson and RepeatLesson on the 204–222 row, in
// columns 650–770 and 785–905. Every button starts with value 1, the value that leave() flips.
static void createScoreOverviewControls()
{
    scoreOverviewState.phase = 0;
    initControl(&scoreOverviewState.exitButton,
                {.kind = kindPushButton, .left = 650, .right = 770, .bottom = 226, .top = 244, .value = 1,
                 .caption = "Exit"});
    initControl(&scoreOverviewState.changeButton,
                {.kind = kindPushButton, .left = 650, .right = 770, .bottom = 204, .top = 222, .value = 1,
                 .caption = "ChangeLesson"});
    initControl(&scoreOverviewState.repeatButton,
                {.kind = kindPushButton, .left = 785, .right = 905, .bottom = 204, .top = 222, .value = 1,
                 .caption = "RepeatLesson"});
    // The way into the replay, right of "Exit".
    initControl(&scoreOverviewState.replayButton,
                {.kind = kindPushButton, .left = 785, .right = 905, .bottom = 226, .top = 244, .value = 1,
                 .caption = "Replay"});
    scoreOverviewFont = font9By15;
}

// Each input callback passes this screen's ScreenInput to the matching template routine, so all
// input goes through scoreOverviewInput.
static void scoreOverviewKeyboard(unsigned char key, int x, int y) { templateKeyboard(scoreOverviewInput, key, x, y); }
static void scoreOverviewSpecialKey(int key, int x, int y) { templateSpecialKey(scoreOverviewInput, key, x, y); }
static void scoreOverviewMouse(int button, int state, int x, int y)
{
    templateMouse(scoreOverviewInput, button, state, x, y);
}
static void scoreOverviewMotion(int x, int y) { templateMotion(scoreOverviewInput, x, y); }
static void scoreOverviewPassiveMotion(int x, int y) { templatePassiveMotion(scoreOverviewInput, x, y); }

// This is the draw order; only its first shownControlCount() entries are drawn.
static ControlRecord *const scoreOverviewControlOrder[] = {&scoreOverviewState.exitButton, &scoreOverviewState.changeButton,
                                                           &scoreOverviewState.repeatButton, &scoreOverviewState.replayButton};

// Replay, the last, only while it is offered.
static int32_t shownControlCount() { return scoreOverviewState.replayShown ? 4 : 3; }

// Three buttons are drawn while Replay is not offered, and four while it is.
static void drawScoreOverviewControls()
{
    for (int32_t i = 0; i < shownControlCount(); ++i) drawControl(scoreOverviewControlOrder[i]);
}

static void handleScoreOverviewAction() { templateHandleAction(scoreOverviewInput); }

// The entry runs when the screen is shown. It stores the result of recordFinishedLesson as the
// rating and decides whether Replay is offered. It then sets phase 1, the runningPhase of
// scoreOverviewInput, and puts the focus on ChangeLesson, whose returnCode is changeLessonAction.
static void enterScoreOverviewScreen()
{
    clearScreenMessages();
    scoreOverviewState.rating = recordFinishedLesson();
    scoreOverviewState.replayShown = replayOffered(exerciseType, lastRecordingKind);
    // This call must come after replayShown is set, because shownControlCount() reads it to choose
    // between 3 and 4 live rows.
    setLiveRows(scoreOverviewInput, scoreOverviewControls, shownControlCount());
    scoreOverviewState.phase = 1;
    scoreOverviewState.frameCounter = 0;
    setKeyboardFocus(&scoreOverviewState.changeButton);
}

static void displayScoreOverviewScreen()
{
    // When beginScreenFrame returns false, nothing is drawn this frame. It is given the entry and
    // the action handler, and endScreenFrame at the end gets the same frame counter and 19000.
    if (!beginScreenFrame(scoreOverviewInput, enterScoreOverviewScreen, handleScoreOverviewAction, scoreOverviewState.frameCounter, 19000)) return;

    // What the frame shows.
    const int32_t lesson = currentLesson;
    // The known flag guards every access to lessonParamsTable and the user block lookup. Outside
    // firstParamsLesson..lastParamsLesson, notes is 0 and the block stays empty.
    const bool known = lesson >= firstParamsLesson && lesson <= lastParamsLesson;
    // The title table is read only for lessons 0 to 557; any other lesson gets an empty title.
    const char *title = lesson >= 0 && lesson <= 557 ? lessonTitleTable[lesson] : "";
    const std::string typeTitle = exerciseTypeTitle(exerciseType);
    int32_t rating = 0;
    // This rating is recomputed every frame from the current exercise score. It is used for the
    // colour of the note table, not the rating stored at entry.
    ratingForScore(exerciseScore(exerciseType), lesson, rating);
    int32_t tessitura = 0, personalRating = 0;
    const int32_t personal = getUserScoreRating(lesson, currentUserKey, tessitura, personalRating);
    int32_t holder = 0, holderTessitura = 0, bestRating = 0;
    std::string holderName;
    const int32_t best = getLessonBest(lesson, holder, holderTessitura, bestRating, holderName);
    // The holder's name is drawn in the colour of the best rating only when the record holder is
    // not the current user.
    const bool holderColoured = holder != currentUserKey;
    const int32_t notes = known ? lessonParamsTable[lesson].noteCount : 0;
    LessonBlock block = emptyLessonBlock();
    // The block is read for index lesson - 2, and only when known is true.
    if (known) getUserLessonBlock(currentUserKey, lesson - 2, block);

    const int32_t font = scoreOverviewFont;
    ImmediateDraw &d = beginScreenLayers();
    const auto text = [&d, font](std::string_view s, double x, double y) { d.text(DrawnText::normal, font, s, x, y); };
    d.colour(0, 0, 0, 0.4f);
    text(std::string("Exercise Title: ") + title, 30, 650);
    text(typeTitle, 470, 650);
    // The animation frame is (counter mod 190) / 5, which is always between 0 and 37. For example,
    // counter 384 gives 384 mod 190 = 4, and 4 / 5 = 0.
    d.frameAnimation((scoreOverviewState.frameCounter % 190) / 5);
    d.colour(0, 0, 0, 0.4f);
    text("User:", 30, 630);
    text(currentUserName, 90, 630);
    text("Tessitura:", 470, 630);
    text(tessituraName(currentUserTessitura), 605, 630);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 623, 930, 623, -6);

    drawLabelledPanel(font, "Score Overview: ", 30, 587, 25, 532, 912, 580, d);
    text("Lesson:", 30, 560);
    text(title, 30, 540);
    text("PersonalScore", 300, 560);
    text("Tessit.", 430, 560);
    text("HighScore ", 530, 560);
    text("Tessit. ", 620, 560);
    text("Who: ", 710, 560);
    text(std::to_string(personal), 300, 540);
    text(tessituraName(tessitura), 430, 540);
    text(std::to_string(best), 530, 540);
    text(tessituraName(holderTessitura), 620, 540);
    if (holderColoured) ratingColour(d, bestRating);
    text(holderName, 710, 540);
    // The colour goes back to the grey text colour after the holder's name, which may have been
    // drawn in the rating colour.
    d.colour(0, 0, 0, 0.4f);

    if (known) {
        d.colour(0.1f, 0.5f, 0.1f, 0.4f);
        text(requirementLine(lessonParamsTable[lesson]), 30, 495);
    }
    // The rating colour set here applies to both the frame rectangle and the note result table
    // after it.
    ratingColour(d, rating);
    frameRect(d, 25, 305, 912, 488, -6);
    drawNoteResultTable(d, block, notes);

    drawLabelledPanel(font, "Control:", 470, 257, 405, 202, 912, 250, d);
    text("Exit Program ....", 410, 230);
    text("Choose new Lesson  ......", 410, 208);
    endScreenLayers(d, 11, "Check Your Progress");

    endScreenFrame(scoreOverviewState.frameCounter, 19000);
}

const ScreenHandlers scoreOverviewScreenHandlers = {
    .create = createScoreOverviewControls,
    .keyboard = scoreOverviewKeyboard,
    .specialKey = scoreOverviewSpecialKey,
    .mouse = scoreOverviewMouse,
    .motion = scoreOverviewMotion,
    .passiveMotion = scoreOverviewPassiveMotion,
    .drawControls = drawScoreOverviewControls,
    .handleAction = handleScoreOverviewAction,
    .display = displayScoreOverviewScreen,
    .input = &scoreOverviewInput,
};
