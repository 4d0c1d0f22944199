// Screen 6: the lesson menu.
#include "lessons/lesson_menu_screen.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/shared.h"
#include "frame/capture.h"
#include "frame/control_drawing.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/text.h"
#include "frame/timer.h"
#include "lessons/picture_sets.h"
#include "lessons/lesson_menu_alert.h"
#include "lessons/lesson_menu_panels.h"
#include "lessons/lesson_one_screen.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_state.h"
#include "store/user_actions.h"
#include "store/users_file.h"

// The menu's one state, reached by the input template through lessonMenuInput's pointers and read
// by tests.
LessonMenuState lessonMenuState;
LessonMenuHooks lessonMenuHooks;

// Reset to font9By15 by enterLessonMenu and used by drawLowerArea for the lower labels.
static int32_t lessonMenuFont = font9By15;
// The note column of the shown lesson, rebuilt by each set-up from lessonNoteColumn and handed to
// the panels on every frame.
static std::array<std::string, chartRows> noteColumn;

// Action codes.
constexpr int32_t firstRowAction = 10; // .. 17: list rows 1..8
constexpr int32_t statisticsAction = 26;
constexpr int32_t timeLineGraphAction = 27;
constexpr int32_t timeLineNumbersAction = 28;
constexpr int32_t previousPageAction = 30;
constexpr int32_t nextPageAction = 31;
constexpr int32_t prevLessonAction = 32;
constexpr int32_t nextLessonAction = 33;
constexpr int32_t startLessonAction = 34;
constexpr int32_t exitAction = 36;
constexpr int32_t changeUserAction = 37;

// The phase setUpLessonMenu ends in. Actions that change what the menu shows put phase back to 0,
// the set-up state.
constexpr int32_t runningPhase = 2;
// The period passed with frameCounter to beginScreenFrame and endScreenFrame.
constexpr int32_t framePeriod = 190;

// ---- The lesson values the menu keeps ----------------------------------------

static int32_t shownWithinLessons(int32_t lesson) { return std::clamp(lesson, 1, lastParamsLesson); }

// Counts from the page's first lesson: page 3, row 2 gives (3-1)*8+1+2 = 19; page 70, row 7 gives
// 560, which std::min cuts to 556.
int32_t lessonMenuRowLesson(int32_t row)
{
    // Pages run to 70; past lesson 556 a row repeats the last lesson.
    return std::min((lessonMenuState.listPage - 1) * lessonMenuListRows + 1 + row, lastParamsLesson);
}

void enterLessonMenu()
{
    // The saved lesson is clamped first, so the page is always 1..70: saved 19 gives page
    // (19-1)/8+1 = 3.
    const int32_t saved = shownWithinLessons(getUserCurrentLesson(currentUserKey));
    lessonMenuState.listPage = (saved - 1) / lessonMenuListRows + 1;
    shownLesson = saved;
    // The raw highest passed lesson; setUpLessonMenu recomputes it with its own rule, under which
    // every lesson becomes startable once lesson 2 is passed.
    lessonMenuState.highestDoableLesson = getHighestPassedLesson(currentUserKey);
    // No lesson is chosen until startLesson sets one, and phase 0 makes the menu run its set-up.
    currentLesson = 0;
    lessonMenuState.phase = 0;
    lessonMenuFont = font9By15;
}

// With highestDoableLesson 1, lessons 1 and 2 are startable; once the set-up sees lesson 2 passed,
// it is 556 and every lesson is.
static bool startLessonClickable() { return shownLesson <= lessonMenuState.highestDoableLesson + 1; }

// The menu's gate, for the mouse and the keys alike: a lesson beyond the
// first one not passed yet (lesson 2, the note choice, until it is passed)
// starts that one instead.
static int32_t gatedLesson(int32_t lesson)
{
    // Example: with highestDoableLesson 0, lesson 7 turns into lesson 1, while lessons up to
    // highestDoableLesson + 1 pass unchanged.
    return lesson > lessonMenuState.highestDoableLesson + 1 ? lessonMenuState.highestDoableLesson + 1 : lesson;
}

// ---- Input -------------------------------------------------------------------

// The controls the mouse and the pointer reach, rebuilt by every set-up (what
// is drawn and what Start Lesson accepts change only there): list row 3
// (hover only), then the buttons drawn, in their test order. Its rows
// change with the state, so the set-up says how many are live.
static TemplateControl activeControls[10];

static void lessonMenuAction(int32_t code);
static bool lessonMenuOwnKey(unsigned char key);
static void lessonMenuOwnSpecialKey(int32_t key);

// The live rows come from collectActiveControls through setLiveRows, and the own-key handlers add
// Return and Up/Down on the hidden list and page buttons.
static ScreenInput lessonMenuInput = {
    // No live rows before the first set-up.
    .pending = &lessonMenuState.pendingAction,
    .deferred = &lessonMenuState.deferredAction,
    .phase = &lessonMenuState.phase,
    .runningPhase = runningPhase,
    .frameCounter = &lessonMenuState.frameCounter,
    .keyHelp = {"Click a lesson or hit <Return>", "to start the lesson", "or \"Quit\" to return"},
    .returnHelp = {"Click a leeson", "to start the lesson", "or \"Quit\" to return"},
    .ownKey = lessonMenuOwnKey,
    .ownSpecialKey = lessonMenuOwnSpecialKey,
    .action = lessonMenuAction,
};

static void collectActiveControls()
{
    LessonMenuState &s = lessonMenuState;
    int n = 0;
    auto add = [&](const TemplateControl &row) { activeControls[n++] = row; };
    // Row 3 has no release code, so it gives only its hint; it is live only while its lesson lies
    // within 1..556.
    if (s.listStart + 2 <= lastParamsLesson) add({.control = &s.listRows[2], .clickHint = "Click to select lesson"});
    add({.control = &s.statisticsButton, .leftReleaseCode = statisticsAction,
         .releaseHint = "Release Button to display statistics", .clickHint = "Click to display statistics"});
    add({.control = &s.graphButton, .leftReleaseCode = timeLineGraphAction,
         .releaseHint = "Release Button to display TimeLineGraph", .clickHint = "Click to display TimeLineGraph"});
    add({.control = &s.numbersButton, .leftReleaseCode = timeLineNumbersAction,
         .releaseHint = "Release Button to display TimeLineNumbers", .clickHint = "Click to display TimeLineNumbers"});
    // Prev and Next are live under the same conditions under which drawLessonMenuControls draws
    // them.
    if (shownLesson > 1)
        add({.control = &s.prevButton, .leftReleaseCode = prevLessonAction,
             .releaseHint = "Release Button to select previous lessons",
             .clickHint = "Click to select previous lessons"});
    if (shownLesson < lastParamsLesson)
        add({.control = &s.nextButton, .leftReleaseCode = nextLessonAction,
             .releaseHint = "Release Button to select further lessons",
             .clickHint = "Click to select further lessons"});
    // Start Lesson is always drawn, but it is live to the mouse only when the shown lesson is
    // startable; Return on it goes through the gate instead.
    if (startLessonClickable())
        add({.control = &s.startButton, .leftReleaseCode = startLessonAction,
             .releaseHint = "Release Button to select further lessons",
             .clickHint = "Click to select further lessons"});
    add({.control = &s.exitButton, .leftReleaseCode = exitAction, .releaseHint = "Release Button to exit the program",
         .clickHint = "Click to ext program"});
    add({.control = &s.changeUserButton, .leftReleaseCode = changeUserAction,
         .releaseHint = "Release Button to select another User",
         .clickHint = "Click to return to the User selection dialog"});
    setLiveRows(lessonMenuInput, activeControls, n);
}

// The action Return posts on the control with the keyboard focus; 0 none.
static int32_t returnActionOfFocus()
{
    LessonMenuState &s = lessonMenuState;
    for (int32_t r = 0; r < lessonMenuListRows; ++r)
        if (keyboardFocus == &s.listRows[r]) return firstRowAction + r;
    if (keyboardFocus == &s.previousPageButton) return previousPageAction;
    if (keyboardFocus == &s.nextPageButton) return nextPageAction;
    if (keyboardFocus == &s.prevButton) return prevLessonAction;
    if (keyboardFocus == &s.nextButton) return nextLessonAction;
    if (keyboardFocus == &s.startButton) return startLessonAction;
    // Statistics, the two TimeLine buttons, Exit and Change User give 0, so the menu does not take
    // Return on them.
    return 0;
}

static bool lessonMenuOwnKey(unsigned char key)
{
    if (key != keyReturn) return false;
    const int32_t code = returnActionOfFocus();
    if (code == 0) return false; // the template shows the Return help
    // Both fields take the code, but deferredAction keeps an earlier code that is still waiting;
    // returning true marks the key as handled.
    lessonMenuState.pendingAction = code;
    if (lessonMenuState.deferredAction == 0) lessonMenuState.deferredAction = code;
    return true;
}

// Index 0..7 of the focused list row, or -1 when the focus is elsewhere.
static int32_t focusedRow()
{
    for (int32_t r = 0; r < lessonMenuListRows; ++r)
        if (keyboardFocus == &lessonMenuState.listRows[r]) return r;
    return -1;
}

static void lessonMenuOwnSpecialKey(int32_t key)
{
    LessonMenuState &s = lessonMenuState;
    if (key != keyUp && key != keyDown) return;
    const int32_t row = focusedRow();
    const bool onPageButton = keyboardFocus == &s.previousPageButton || keyboardFocus == &s.nextPageButton;
    ControlRecord *to;
    // Up from row 0 leaves the list for a page button (PreviousPage when there is an earlier page,
    // else NextPage). From a page button it goes to row 7, and from any other control to row 0.
    if (key == keyUp) {
        if (row == 0) to = s.listPage > 1 ? &s.previousPageButton : &s.nextPageButton;
        else if (row > 0) to = &s.listRows[row - 1];
        else if (onPageButton) to = &s.listRows[lessonMenuListRows - 1];
        else to = &s.listRows[0];
    } else {
        // Down from row 7 goes to NextPage, except on page 70, where it goes to PreviousPage. From
        // a page button or any other control it goes to row 0.
        if (row >= 0 && row < lessonMenuListRows - 1) to = &s.listRows[row + 1];
        else if (row == lessonMenuListRows - 1) to = s.listPage < lessonMenuLastPage ? &s.nextPageButton : &s.previousPageButton;
        else to = &s.listRows[0];
    }
    setKeyboardFocus(to);
    promptLine.clear();
    // A move cancels any action posted on the control left behind.
    s.pendingAction = 0;
}

// Window callbacks passed on to the input template with the menu's input description.
static void lessonMenuKeyboard(unsigned char key, int x, int y) { templateKeyboard(lessonMenuInput, key, x, y); }
static void lessonMenuSpecialKey(int key, int x, int y) { templateSpecialKey(lessonMenuInput, key, x, y); }
static void lessonMenuMouse(int button, int state, int x, int y) { templateMouse(lessonMenuInput, button, state, x, y); }
static void lessonMenuMotion(int x, int y) { templateMotion(lessonMenuInput, x, y); }
static void lessonMenuPassiveMotion(int x, int y) { templatePassiveMotion(lessonMenuInput, x, y); }

// ---- Actions -------------------------------------------------------------------

static void prepareLessonStart()
{
    // A test hook replaces both default steps.
    if (lessonMenuHooks.prepareLessonStart != nullptr) {
        lessonMenuHooks.prepareLessonStart();
        return;
    }
    setUpLessonOneScreen();
    setUpExerciseOptions();
}

static void leaveTo(int32_t screen)
{
    // The menu picture is loaded by the set-up of every visit; leaving frees it.
    if (screen != lessonMenuScreenId) freeImages51Textures();
    // Dropping the focus leaves the next screen no pointer into the menu's controls, and phase 0
    // makes the next visit run the set-up.
    setKeyboardFocus(nullptr);
    lessonMenuState.phase = 0;
    currentScreen = screen;
}

// The lesson start: the loader takes currentLesson, which becomes the user's
// current lesson (saved) for the next time the user is chosen.
static void startLesson(int32_t lesson)
{
    // currentLesson is set first, for the loader; the save after the switch stores the same gated
    // lesson.
    currentLesson = lesson;
    prepareLessonStart();
    leaveTo(lessonLoaderScreenId);
    setUserCurrentLesson(currentUserKey, currentLesson);
}

static void lessonMenuAction(int32_t code)
{
    LessonMenuState &s = lessonMenuState;
    promptLine.clear();
    // Row codes 10..17 map to rows 0..7: code 12 on page 1 is row 2, lesson 3, which is then
    // gated.
    if (code >= firstRowAction && code < firstRowAction + lessonMenuListRows) {
        startLesson(gatedLesson(lessonMenuRowLesson(code - firstRowAction)));
        return;
    }
    switch (code) {
    case statisticsAction: leaveTo(noteStatisticsScreenId); break;
    case timeLineGraphAction: leaveTo(timeLineGraphScreenId); break;
    case timeLineNumbersAction: leaveTo(timeLineNumbersScreenId); break;
    // Page and step actions only move a value and return to phase 0, so the next set-up rebuilds
    // the captions, note column and live rows from it. Stepping the shown lesson does not move the
    // hidden list's page.
    case previousPageAction:
        if (s.listPage > 1) --s.listPage;
        s.phase = 0;
        break;
    case nextPageAction:
        if (s.listPage < lessonMenuLastPage) ++s.listPage;
        s.phase = 0;
        break;
    case prevLessonAction:
        if (shownLesson > 1) --shownLesson;
        s.phase = 0;
        break;
    case nextLessonAction:
        if (shownLesson < lastParamsLesson) ++shownLesson;
        s.phase = 0;
        break;
    case startLessonAction:
        // Return reaches Start Lesson beyond what a click accepts: it starts
        // the first lesson not passed yet instead.
        shownLesson = gatedLesson(shownLesson);
        startLesson(shownLesson);
        break;
    case exitAction: leaveTo(quitScreenId); break;
    case changeUserAction: leaveTo(userManagementScreenId); break;
    default: break;
    }
}

// Runs a recorded action through lessonMenuInput, whose action handler is lessonMenuAction.
static void handleLessonMenuAction() { templateHandleAction(lessonMenuInput); }

// ---- Set-up ----------------------------------------------------------------------

static void loadMenuPicture()
{
    // A test hook replaces the picture load.
    if (lessonMenuHooks.loadMenuPicture != nullptr) {
        lessonMenuHooks.loadMenuPicture();
        return;
    }
    loadImages51MenuPicture(); // through the pack's one owner, shared with the introduction
}

static void createLessonMenuControls()
{
    LessonMenuState &s = lessonMenuState;
    // Row bottoms from the top row down; each row's top is its bottom plus 18.
    static constexpr int32_t rowBottom[lessonMenuListRows] = {568, 546, 524, 502, 480, 458, 438, 416};
    // The chain runs in creation order (the list rows, then the buttons of
    // the table below), not in the test order of the set-up's live rows.
    std::vector<ControlRecord *> chain;
    // Captions come from the current page, so listPage must already be set and clamped when this
    // runs.
    for (int32_t r = 0; r < lessonMenuListRows; ++r) {
        initControl(&s.listRows[r],
                    {.kind = kindPushButton, .left = 30, .right = 290, .bottom = rowBottom[r], .top = rowBottom[r] + 18,
                     .value = 1, .caption = lessonTitleTable[lessonMenuRowLesson(r)]});
        chain.push_back(&s.listRows[r]);
    }
    struct Button {
        ControlRecord *control;
        int32_t left, right, bottom, top;
        const char *caption;
    };
    // PreviousPage and NextPage are created and chained but never drawn, so only Up, Down and
    // Return reach them.
    const Button buttons[] = {
        {&s.previousPageButton, 30, 150, 354, 372, "PreviousPage"},
        {&s.nextPageButton, 170, 290, 354, 372, "NextPage"},
        {&s.prevButton, 30, 90, 172, 190, "Prev"},
        {&s.nextButton, 870, 930, 172, 190, "Next"},
        {&s.startButton, 940, 1060, 172, 190, "Start Lesson"},
        {&s.statisticsButton, 30, 290, 110, 128, "Statistics"},
        {&s.graphButton, 310, 570, 110, 128, "TimeLine Graph"},
        {&s.numbersButton, 590, 850, 110, 128, "TimeLine Numbers"},
        {&s.exitButton, 650, 699, 48, 66, "Exit"},
        {&s.changeUserButton, 650, 760, 26, 44, "Change User"},
    };
    for (const Button &b : buttons) {
        initControl(b.control,
                    {.kind = kindPushButton, .left = b.left, .right = b.right, .bottom = b.bottom, .top = b.top,
                     .value = 1, .caption = b.caption});
        chain.push_back(b.control);
    }
    linkControlChain(chain);
}

static void setUpLessonMenu()
{
    LessonMenuState &s = lessonMenuState;
    // The set-up starts from a clean slate: no alert kind, a fresh free grid and no screen
    // messages.
    alertKind = 0;
    restartFreeGrid();
    clearScreenMessages();
    // Clamped again so that listStart, the captions and row 3's check stay within the lessons;
    // page 70 gives listStart 553.
    s.listPage = std::clamp(s.listPage, 1, lessonMenuLastPage);
    s.listStart = (s.listPage - 1) * lessonMenuListRows + 1;
    shownLesson = shownWithinLessons(shownLesson);
    // Controls are rebuilt on every visit so that the row captions follow the page.
    createLessonMenuControls();
    loadMenuPicture();
    const int32_t highestPassed = getHighestPassedLesson(currentUserKey);
    // Once lesson 2 (the note choice) is passed, every lesson is startable. Before that, the limit
    // is the highest passed lesson, so Start Lesson accepts up to one lesson past it.
    s.highestDoableLesson = highestPassed >= 2 ? lastParamsLesson : highestPassed;
    // No recording runs behind the menu.
    stopCapture();
    noteColumn = lessonNoteColumn(shownLesson, highestPassed, getUserLessonBlock, currentUserKey);
    // Must follow the limit and shownLesson above, which decide which buttons are live.
    collectActiveControls();
    s.phase = runningPhase;
    // Start Lesson takes the focus, so Return starts the shown lesson through the gate.
    setKeyboardFocus(&s.startButton);
    // An alert another screen handed over: after the set-up, which cleared the lines.
    showPendingMenuAlert();
}

// ---- Drawing -------------------------------------------------------------------

static void drawLessonMenuControls()
{
    // The hidden list and the page buttons are not drawn; Prev and Next follow the live-row
    // conditions.
    LessonMenuState &s = lessonMenuState;
    drawControl(&s.statisticsButton);
    drawControl(&s.graphButton);
    drawControl(&s.numbersButton);
    if (shownLesson > 1) drawControl(&s.prevButton);
    if (shownLesson < lastParamsLesson) drawControl(&s.nextButton);
    drawControl(&s.startButton);
    drawControl(&s.exitButton);
    drawControl(&s.changeUserButton);
}

static void drawLowerArea(ImmediateDraw &draw)
{
    // Translucent green labels and frames for the statistics and control boxes, then black labels
    // beside Exit and Change User.
    draw.colour(0.1f, 0.5f, 0.1f, 0.4f);
    draw.text(DrawnText::normal, lessonMenuFont, "Display Statistics: ", 30, 137);
    frameRect(draw, 25, 107, 979, 130, -6);
    draw.text(DrawnText::normal, lessonMenuFont, "Control:", 470, 75);
    frameRect(draw, 465, 20, 983, 68, -6);
    draw.colour(0, 0, 0, 0.4f);
    draw.text(DrawnText::normal, lessonMenuFont, "Quit Program .....", 470, 48);
    draw.text(DrawnText::normal, lessonMenuFont, "Change User ......", 470, 26);
}

static void displayLessonMenuScreen()
{
    LessonMenuState &s = lessonMenuState;
    // On false, nothing more is drawn in this call.
    if (!beginScreenFrame(lessonMenuInput, setUpLessonMenu, handleLessonMenuAction, s.frameCounter, framePeriod))
        return;
    LessonMenuPanelInput panels;
    panels.lesson = shownLesson;
    panels.userName = currentUserName;
    panels.tessitura = currentUserTessitura;
    panels.picture = diagramTextures[1];
    panels.column = noteColumn;
    // A test's facade sees every call of the frame: not in layers.
    ImmediateDraw *hook = lessonMenuHooks.draw;
    // With a test facade, the frame is drawn straight into the facade and begun by hand; otherwise
    // the screen's layers are the drawing target.
    ImmediateDraw &d = hook != nullptr ? beginLayeredFrame(*hook, false) : beginScreenLayers();
    if (hook != nullptr) d.beginFrame();
    drawLessonMenuPanels(d, panels);
    drawLowerArea(d);
    endScreenLayers(d, 4, "Select a lesson");
    endScreenFrame(s.frameCounter, framePeriod);
}

// create only rebuilds the controls; the full set-up runs from the display path, and enter
// prepares the state before the switch.
const ScreenHandlers lessonMenuScreenHandlers = {
    .create = createLessonMenuControls,
    .keyboard = lessonMenuKeyboard,
    .specialKey = lessonMenuSpecialKey,
    .mouse = lessonMenuMouse,
    .motion = lessonMenuMotion,
    .passiveMotion = lessonMenuPassiveMotion,
    .drawControls = drawLessonMenuControls,
    .handleAction = handleLessonMenuAction,
    .display = displayLessonMenuScreen,
    .enter = enterLessonMenu,
    .input = &lessonMenuInput,
};
