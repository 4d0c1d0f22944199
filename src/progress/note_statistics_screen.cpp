// Screen 573: note statistics.
#include "progress/note_statistics_screen.h"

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
#include "lessons/lesson_state.h"
#include "progress/results_drawing.h"
#include "progress/results_logic.h"
#include "store/users_file.h"

// Buttons, page, phase, pending and deferred actions and the frame counter, shared by the control
// table, the ScreenInput below and every handler of this screen.
NoteStatisticsState noteStatisticsState;

static int32_t noteStatisticsFont = font9By15;

// The codes a left release of each button delivers (leftReleaseCode in the table below);
// noteStatisticsAction switches on them.
constexpr int32_t previousPageAction = 23;
constexpr int32_t nextPageAction = 24;
constexpr int32_t quitAction = 25;

// Runs an action code once the template input delivers it: each case first finishes its button's
// action and then applies the effect, and unknown codes do nothing.
static void noteStatisticsAction(int32_t code)
{
    switch (code) {
    case previousPageAction:
        finishButtonAction(noteStatisticsState.previousButton);
        // Page never goes below 1.
        if (noteStatisticsState.page > 1) --noteStatisticsState.page;
        break;
    case nextPageAction:
        finishButtonAction(noteStatisticsState.nextButton);
        // With one page the bound keeps page at 1; the Next button is not drawn anyway, since
        // pageControls shows it only when page < pages.
        if (noteStatisticsState.page < 1) ++noteStatisticsState.page; // one page only
        break;
    case quitAction:
        finishButtonAction(noteStatisticsState.quitButton);
        setKeyboardFocus(nullptr);
        // Phase goes back to 0, out of the runningPhase 1 that enterNoteStatisticsScreen sets,
        // before the screen switches to the lesson menu.
        noteStatisticsState.phase = 0;
        currentScreen = lessonMenuScreenId;
        break;
    default: break;
    }
}

// Each entry ties a control to the code its left release delivers and to its two hints; only Quit
// also has a returnCode, quitAction.
static TemplateControl noteStatisticsControls[] = {
    {.control = &noteStatisticsState.previousButton, .leftReleaseCode = previousPageAction,
     .releaseHint = "Release Button to get to the previous statistics page",
     .clickHint = "Click to get to the previous statistics page"},
    {.control = &noteStatisticsState.nextButton, .leftReleaseCode = nextPageAction,
     .releaseHint = "Release Button to get to the next statistics page",
     .clickHint = "Click to get to the next statistics page"},
    {.control = &noteStatisticsState.quitButton, .leftReleaseCode = quitAction,
     .releaseHint = "Release Button to return to the lessons choice menu",
     .clickHint = "Click to return to the lessons choice menu", .returnCode = quitAction},
};

// Binds the control table and this screen's state fields to the template handlers; runningPhase 1
// is the phase enterNoteStatisticsScreen sets.
static ScreenInput noteStatisticsInput = {
    .controls = noteStatisticsControls,
    .pending = &noteStatisticsState.pendingAction,
    .deferred = &noteStatisticsState.deferredAction,
    .phase = &noteStatisticsState.phase,
    .runningPhase = 1,
    .frameCounter = &noteStatisticsState.frameCounter,
    .action = noteStatisticsAction,
};

// Places the three buttons and resets phase and font; linkTableChain runs only after all three
// controls are initialised.
static void createNoteStatisticsControls()
{
    noteStatisticsState.phase = 0;
    initControl(&noteStatisticsState.previousButton,
                {.kind = kindPushButton, .left = 660, .right = 790, .bottom = 230, .top = 248, .value = 1,
                 .caption = "PreviousPage"});
    initControl(&noteStatisticsState.nextButton,
                {.kind = kindPushButton, .left = 820, .right = 950, .bottom = 230, .top = 248, .value = 1,
                 .caption = "NextPage"});
    initControl(&noteStatisticsState.quitButton,
                {.kind = kindPushButton, .left = 660, .right = 709, .bottom = 208, .top = 226, .value = 1,
                 .caption = "quit"});
    linkTableChain(noteStatisticsInput);
    noteStatisticsFont = font9By15;
}

static void noteStatisticsKeyboard(unsigned char key, int x, int y) { templateKeyboard(noteStatisticsInput, key, x, y); }
static void noteStatisticsSpecialKey(int key, int x, int y) { templateSpecialKey(noteStatisticsInput, key, x, y); }
static void noteStatisticsMouse(int button, int state, int x, int y)
{
    templateMouse(noteStatisticsInput, button, state, x, y);
}
static void noteStatisticsMotion(int x, int y) { templateMotion(noteStatisticsInput, x, y); }
static void noteStatisticsPassiveMotion(int x, int y) { templatePassiveMotion(noteStatisticsInput, x, y); }

// The statistics have one page.
static int32_t shownControls(ControlRecord *controls[3])
{
    NoteStatisticsState &s = noteStatisticsState;
    // On page 1 of 1 neither Previous (page > 1) nor Next (page < 1) qualifies, so n is 1 and only
    // Quit is drawn.
    return pageControls(controls, s.page, 1, s.previousButton, s.nextButton, s.quitButton);
}

static void drawNoteStatisticsControls()
{
    ControlRecord *controls[3];
    const int32_t n = shownControls(controls);
    for (int32_t i = 0; i < n; ++i) drawControl(controls[i]);
}

static void handleNoteStatisticsAction() { templateHandleAction(noteStatisticsInput); }

// Entry step: clears messages, starts at page 1, gives Quit the keyboard focus and sets the
// running phase.
static void enterNoteStatisticsScreen()
{
    clearScreenMessages();
    noteStatisticsState.page = 1;
    setKeyboardFocus(&noteStatisticsState.quitButton);
    noteStatisticsState.phase = 1;
}

static void displayNoteStatisticsScreen()
{
    // When beginScreenFrame returns false nothing is drawn this call; the same counter and 190 go
    // to endScreenFrame at the end.
    if (!beginScreenFrame(noteStatisticsInput, enterNoteStatisticsScreen, handleNoteStatisticsAction, noteStatisticsState.frameCounter, 190)) return;

    const int32_t slot = userSlotForKey(currentUserKey);
    bool currentLevel = false;
    // No record for the current user gives -1, like noteStatisticsBlock's own "none"; otherwise L
    // is lesson - 2, or the highest level block for lesson 2, with currentLevel set.
    const int32_t L = slot < 0 ? -1 : noteStatisticsBlock(userRecords[slot], shownLesson, currentLevel);
    ImmediateDraw &d = beginScreenLayers();
    d.frameAnimation(noteStatisticsState.frameCounter / 5);
    const auto text = [&d](std::string_view s, double x, double y) {
        d.text(DrawnText::normal, noteStatisticsFont, s, x, y);
    };
    drawUserHeader(705, d);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 697, 980, 697, -6);
    drawLabelledPanel(noteStatisticsFont, "Note Statistics:", 30, 677, 25, 272, 983, 670, d);
    // Without a block only the notice is drawn; the table and requirement line are left out.
    if (L < 0) {
        d.colour(0.1f, 0.5f, 0.1f, 0.4f);
        text("No Statistics yet", 30, 495);
    } else {
        // Block L belongs to lesson L + 2, so these are the parameters of the lesson whose results
        // are shown.
        const LessonParams &p = lessonParamsTable[L + 2];
        d.colour(0.1f, 0.5f, 0.1f, 0.4f);
        // The heading depends on which case noteStatisticsBlock chose: the current highest level,
        // or the lesson's title.
        text(currentLevel ? std::string("Stats for your current highest level:")
                          : std::string("Stats for lesson: ") + lessonTitleTable[shownLesson],
             30, 535);
        text(requirementLine(p), 30, 495);
        frameRect(d, 25, 305, 967, 488, -6);
        // The row count comes from the lesson's noteCount; drawNoteResultTable caps it at 8.
        drawNoteResultTable(d, userRecords[slot].lessonBlocks[L], p.noteCount);
    }
    drawLabelledPanel(noteStatisticsFont, "Navigation:", 470, 257, 465, 202, 983, 250, d);
    text("Quit Statistcs .....", 470, 208);
    endScreenLayers(d, 12, "Recognize Trends");

    endScreenFrame(noteStatisticsState.frameCounter, 190);
}

const ScreenHandlers noteStatisticsScreenHandlers = {
    .create = createNoteStatisticsControls,
    .keyboard = noteStatisticsKeyboard,
    .specialKey = noteStatisticsSpecialKey,
    .mouse = noteStatisticsMouse,
    .motion = noteStatisticsMotion,
    .passiveMotion = noteStatisticsPassiveMotion,
    .drawControls = drawNoteStatisticsControls,
    .handleAction = handleNoteStatisticsAction,
    .display = displayNoteStatisticsScreen,
    .input = &noteStatisticsInput,
};
