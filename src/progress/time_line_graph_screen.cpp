// Screen 574: the time-line graph.
#include "progress/time_line_graph_screen.h"

#include "frame/control_drawing.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "base/stops.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "progress/results_drawing.h"
#include "progress/results_logic.h"
#include "store/time_line.h"
#include "store/users_file.h"

// This state is shared through the control table and timeLineGraphInput. It holds the current
// page, the three buttons, the phase, the pending and deferred actions and the frame counter.
TimeLineGraphState timeLineGraphState;

static int32_t timeLineGraphFont = font9By15;

// The right edge of the title's line, the navigation box and the message
// panel: laid out for a wider window (the box to x 1177, the panel to 1179,
// the line to 2097), they end inside this one, with the page buttons inside
// the box.
constexpr int32_t graphRightEdge = 1117;

// These are the action codes of the three buttons; timeLineGraphAction switches on them.
constexpr int32_t previousPageAction = 23;
constexpr int32_t nextPageAction = 24;
constexpr int32_t quitAction = 27;

// The page is kept in the range 1 to graphPageCount. For example, Previous on page 1 leaves it at
// 1. finishButtonAction runs on the pressed button before the page changes.
static void timeLineGraphAction(int32_t code)
{
    switch (code) {
    case previousPageAction:
        finishButtonAction(timeLineGraphState.previousButton);
        if (timeLineGraphState.page > 1) --timeLineGraphState.page;
        break;
    case nextPageAction:
        finishButtonAction(timeLineGraphState.nextButton);
        if (timeLineGraphState.page < graphPageCount) ++timeLineGraphState.page;
        break;
    // Quit sets phase 0, so the next entry runs again and resets the page to 1.
    case quitAction:
        finishButtonAction(timeLineGraphState.quitButton);
        setKeyboardFocus(nullptr);
        timeLineGraphState.phase = 0;
        currentScreen = lessonMenuScreenId;
        break;
    default: break;
    }
}

// The screen has no text field: a request to close one is an impossible state.
static void timeLineGraphBeforeClose()
{
    // The stop is reached only when an edit is active on a field with a nonzero id; otherwise the
    // close goes ahead.
    if (textEditActive && activeFieldId != 0) stopProgram(0, stopTimeLineFieldEdited);
}

// Quit is the only row with a returnCode, and the entry puts the keyboard focus on Quit.
static TemplateControl timeLineGraphControls[] = {
    {.control = &timeLineGraphState.previousButton, .leftReleaseCode = previousPageAction,
     .releaseHint = "Release Button to get to the previous statistics page",
     .clickHint = "Click to get to the previous statistics page"},
    {.control = &timeLineGraphState.nextButton, .leftReleaseCode = nextPageAction,
     .releaseHint = "Release Button to get to the next statistics page",
     .clickHint = "Click to get to the next statistics page"},
    {.control = &timeLineGraphState.quitButton, .leftReleaseCode = quitAction,
     .releaseHint = "Release Button to return to the lessons choice menu",
     .clickHint = "Click to return to the lessons choice menu", .returnCode = quitAction},
};

static ScreenInput timeLineGraphInput = {
    .controls = timeLineGraphControls,
    .pending = &timeLineGraphState.pendingAction,
    .deferred = &timeLineGraphState.deferredAction,
    .phase = &timeLineGraphState.phase,
    .runningPhase = 1,
    .frameCounter = &timeLineGraphState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to end exercise", ""},
    .returnHelp = {"Click \"Quit\"", "to end exercise", ""},
    .beforeCloseByClick = timeLineGraphBeforeClose,
    .action = timeLineGraphAction,
};

static void createTimeLineGraphControls()
{
    timeLineGraphState.phase = 0;
    // The page buttons (laid out 140 wide from 870 and 1020, the second ran
    // 36 pixels past the window's edge) are 125 wide, 10 apart, between Quit
    // and the navigation box's right edge.
    initControl(&timeLineGraphState.previousButton,
                {.kind = kindPushButton, .left = 845, .right = 970, .bottom = 26, .top = 44, .value = 1,
                 .caption = "Previous Page"});
    // The right edge is 1117 - 12 = 1105, so this button spans 980 to 1105, 125 wide. It starts 10
    // pixels after Previous ends at 970.
    initControl(&timeLineGraphState.nextButton,
                {.kind = kindPushButton, .left = 980, .right = graphRightEdge - 12, .bottom = 26, .top = 44,
                 .value = 1, .caption = "Next Page"});
    // Quit spans 775 to 839, so it ends 6 pixels before Previous Page starts at 845.
    initControl(&timeLineGraphState.quitButton,
                {.kind = kindPushButton, .left = 775, .right = 839, .bottom = 26, .top = 44, .value = 1,
                 .caption = "Quit"});
    // The buttons are chained in table order; this call passes no ChainEnd argument.
    linkTableChain(timeLineGraphInput);
    timeLineGraphFont = font9By15;
}

static void timeLineGraphKeyboard(unsigned char key, int x, int y) { templateKeyboard(timeLineGraphInput, key, x, y); }
static void timeLineGraphSpecialKey(int key, int x, int y) { templateSpecialKey(timeLineGraphInput, key, x, y); }
static void timeLineGraphMouse(int button, int state, int x, int y) { templateMouse(timeLineGraphInput, button, state, x, y); }
static void timeLineGraphMotion(int x, int y) { templateMotion(timeLineGraphInput, x, y); }
static void timeLineGraphPassiveMotion(int x, int y) { templatePassiveMotion(timeLineGraphInput, x, y); }

// pageControls chooses from the current page and graphPageCount which of the three buttons to
// show. It fills at most three entries and returns how many it filled, and only those are drawn.
static void drawTimeLineGraphControls()
{
    TimeLineGraphState &s = timeLineGraphState;
    ControlRecord *controls[3];
    const int32_t n = pageControls(controls, s.page, graphPageCount, s.previousButton, s.nextButton, s.quitButton);
    for (int32_t i = 0; i < n; ++i) drawControl(controls[i]);
}

static void handleTimeLineGraphAction() { templateHandleAction(timeLineGraphInput); }

// The cells of a row, 4 pixels wide and 5 high from (x - 4, y): red for the
// misses from the bottom, green for the successes above. The cells lie
// apart, so all red parts are drawn first, then all green ones: one colour
// call each.
static void drawTimeLineGraphCells(ImmediateDraw &d, int32_t page, int32_t first, int32_t last, int32_t y,
                                   const int32_t *successes, const int32_t *misses)
{
    // A cell is all red (height 5) when it has no successes and no red (height 0) when it has no
    // misses. Otherwise graphCellRedHeight divides it. For example, 0 successes and 3 misses give
    // a red height of 5.
    const auto redHeight = [&](int32_t L) {
        return successes[L] == 0 ? 5 : misses[L] == 0 ? 0 : graphCellRedHeight(successes[L], misses[L]);
    };
    d.colour(1, 0, 0, 1);
    // A cell with no misses gets no red quad.
    for (int32_t L = first; L <= last; ++L)
        if (misses[L] != 0) d.quad(graphCellX(page, L) - 4, y, graphCellX(page, L), y + redHeight(L), -12);
    d.colour(0, 1, 0, 1);
    // The green quad starts where the red part ends, at y + redHeight. With 4 successes and 0
    // misses, it covers y to y + 5.
    for (int32_t L = first; L <= last; ++L)
        if (successes[L] != 0) d.quad(graphCellX(page, L) - 4, y + redHeight(L), graphCellX(page, L), y + 5, -12);
}

// Rows are drawn 6 pixels apart from y = 100, counting only days that get past the two early
// returns. Only such days move rowOffset forward. A row is labelled when rowOffset is a multiple
// of 18, so rowOffset 0, 18, 36 get a label and 6 or 12 do not.
static void drawTimeLineGraphDay(ImmediateDraw &d, int32_t firstBlock, int32_t day, int32_t &rowOffset)
{
    // A user with no slot gets no rows.
    const int32_t slot = userSlotForKey(currentUserKey);
    if (slot < 0) return;
    const TimeLineDay &td = timeLineDay(slot, day);
    const std::string date = formatDayNumber(td.date);
    if (date == "5-May-00") return;
    d.colour(0, 0, 0, 0.9f);
    const int32_t y = rowOffset + 100;
    const bool labelled = rowOffset % 18 == 0;
    if (labelled) d.text(DrawnText::normal, timeLineGraphFont, date, 35, y);
    // Each block counted once, for the day's counts and for the page's cells.
    int32_t successes[lessonBlockCount], misses[lessonBlockCount], daySuccesses = 0, dayMisses = 0;
    for (int32_t L = 0; L < lessonBlockCount; ++L) {
        blockCounts(td.lessonBlocks[L], L, successes[L], misses[L]);
        daySuccesses += successes[L];
        dayMisses += misses[L];
    }
    if (labelled) {
        d.text(DrawnText::normal, timeLineGraphFont, graphCountText(daySuccesses), 125, y);
        d.text(DrawnText::normal, timeLineGraphFont, graphCountText(dayMisses), 185, y);
    }
    // The page whose first group starts at firstBlock is found by scanning every page; the last
    // match wins. If no page matches, page stays 0 and the program stops.
    int32_t page = 0;
    for (int32_t p = 1; p <= graphPageCount; ++p)
        if (graphPageGroups(p)[0].first == firstBlock) page = p;
    if (page == 0) stopProgram(0, stopGraphPageOfBlock);
    // Each page has five groups, so the cells run from the first block of group 0 to the last
    // block of group 4.
    const int32_t lastBlock = graphPageGroups(page)[4].last;
    drawTimeLineGraphCells(d, page, firstBlock, lastBlock, y, successes, misses);
    rowOffset += 6;
}

static void drawTimeLineGraphPage(ImmediateDraw &d)
{
    const auto text = [&d](std::string_view s, double x, double y) {
        d.text(DrawnText::normal, timeLineGraphFont, s, x, y);
    };
    drawUserHeader(754, d); // its tallest letters end in the window's top row
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 747, graphRightEdge, 747, -6);

    d.colour(0, 0, 0, 0.4f);
    const GraphGroup *groups = graphPageGroups(timeLineGraphState.page);
    // If graphPageGroups finds no groups for the current page, the program stops before any
    // groups[i] is read.
    if (!groups) stopProgram(0, stopGraphPage);
    text("Date:", 35, 710);
    text("Total Attempts", 112, 730);
    text("Succ", 125, 710);
    text("Miss", 185, 710);
    // The five group headings are placed from x 255, moved by each group's offset, in two lines at
    // 730 and 710.
    for (int i = 0; i < 5; ++i) {
        text(groups[i].heading1, 255 + groups[i].offset, 730);
        text(groups[i].heading2, 255 + groups[i].offset, 710);
    }
    d.colour(0.2f, 0.1f, 0.3f, 0.9f);
    d.line(20, 705, 1019, 705, -5);

    int32_t rowOffset = 0;
    // All days are drawn in order with one shared rowOffset, so rows skipped by
    // drawTimeLineGraphDay leave no gaps.
    for (int32_t day = 0; day < timeLineDayCount; ++day) drawTimeLineGraphDay(d, groups[0].first, day, rowOffset);

    d.colour(0.2f, 0.1f, 0.3f, 0.9f);
    // Six vertical lines, 154 apart from 249 to 1019, bound the five group columns from y 100 to
    // 745.
    for (double x : {249.0, 403.0, 557.0, 711.0, 865.0, 1019.0}) d.line(x, 100, x, 745, -5);
    drawLabelledPanel(timeLineGraphFont, "Navigation:", 625, 55, 620, 18, graphRightEdge, 48, d);
    text("Quit Statistcs:", 625, 30);
}

// Each entry starts on page 1 with the focus on Quit, and sets phase 1 to match runningPhase.
static void enterTimeLineGraphScreen()
{
    clearScreenMessages();
    timeLineGraphState.page = 1;
    setKeyboardFocus(&timeLineGraphState.quitButton);
    timeLineGraphState.phase = 1;
}

static void displayTimeLineGraphScreen()
{
    // When beginScreenFrame returns false, nothing is drawn this frame. endScreenFrame gets the
    // same counter and 190.
    if (!beginScreenFrame(timeLineGraphInput, enterTimeLineGraphScreen, handleTimeLineGraphAction, timeLineGraphState.frameCounter, 190)) return;

    // No animation is drawn here.
    ImmediateDraw &d = beginScreenLayers();
    drawTimeLineGraphPage(d);
    endScreenLayers(d, 13, "Track Progress", graphRightEdge - 12); // the panel is drawn 12 pixels in

    endScreenFrame(timeLineGraphState.frameCounter, 190);
}

const ScreenHandlers timeLineGraphScreenHandlers = {
    .create = createTimeLineGraphControls,
    .keyboard = timeLineGraphKeyboard,
    .specialKey = timeLineGraphSpecialKey,
    .mouse = timeLineGraphMouse,
    .motion = timeLineGraphMotion,
    .passiveMotion = timeLineGraphPassiveMotion,
    .drawControls = drawTimeLineGraphControls,
    .handleAction = handleTimeLineGraphAction,
    .display = displayTimeLineGraphScreen,
    .input = &timeLineGraphInput,
};
