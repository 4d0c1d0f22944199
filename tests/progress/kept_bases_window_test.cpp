// The setup, user management, note statistics, time-line and score overview
// screens draw in layers (frame/layered_frame.h): in a real window (the test
// rig's X server), frames copied back over the animation's pictures read back
// as the frames drawn in full, and a change of what decides them (a typed
// name, a hovered button, the user, a result, a page, the export form's
// boxes) draws them anew.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/screen_table.h"
#include "app/startup.h"
#include "base/shared.h"
#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/dispatch.h"
#include "lessons/lesson_state.h"
#include "progress/note_statistics_screen.h"
#include "progress/score_overview_screen.h"
#include "progress/setup_screen.h"
#include "progress/time_line_graph_screen.h"
#include "progress/time_line_numbers_screen.h"
#include "progress/user_management_screen.h"
#include "store/store_fixture.h"
#include "store/user_actions.h"

namespace {

int32_t today = 44100;
int32_t fixedDay() { return today; }

// Notes passed and missed, so rows and bars of both kinds show.
LessonBlock resultBlock(double shift)
{
    LessonBlock block = emptyLessonBlock();
    for (int j = 0; j < 8; ++j) block.slots[j] = NoteSlot{27 + j, -9.5 + 3 * j + shift, 2.5 + j, uint8_t(j % 3 != 0)};
    block.done = 1;
    return block;
}

// A screen entered as its way in leaves it: nothing edited, no message.
void enter(int32_t id)
{
    resetToolkitState();
    currentScreen = id;
    displayCurrentScreen(); // the entry frame
}

// Ends the child with 1, naming the screen and the check, when one failed.
void check(int32_t screen, int result)
{
    if (result == 0) return;
    std::fprintf(stderr, "screen %d: check %d failed\n", screen, result);
    _exit(1);
}

[[noreturn]] void drawKeptBases()
{
    openTestWindow("kept_bases");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    setScreenLookup(screenHandlersFor);
    for (int32_t id : {setupScreenId, userManagementScreenId, noteStatisticsScreenId, timeLineGraphScreenId,
                       timeLineNumbersScreenId, scoreOverviewScreenId})
        screenHandlersFor(id)->create();

    // The setup: the name field edited, its caret blinking; typing redraws.
    enter(setupScreenId);
    check(2, checkCopiedFrames(setupState.frameCounter));
    check(2, checkDrawnAnewAfter(setupState.frameCounter, [] { setupScreenHandlers.keyboard('A', 0, 0); }));

    // The users and results of the other screens.
    currentUserKey = 1;
    currentUserName = "Administrator";
    currentUserTessitura = 3;
    setTodayFunction(fixedDay);
    setUserLessonBlock(1, 0, resultBlock(0));
    setUserLessonBlock(1, 1, resultBlock(0));
    for (int d = 0; d < 3; ++d, ++today) addTimeLineEntry(1, 1, resultBlock(d));
    screenHandlersFor(userManagementScreenId)->create();

    // User management: hovering a name lights it up.
    enter(userManagementScreenId);
    check(3, checkCopiedFrames(userManagementState.frameCounter));
    const ControlRecord &row = userManagementState.nameButtons[0];
    check(3, checkDrawnAnewAfter(userManagementState.frameCounter, [&] {
        userManagementScreenHandlers.passiveMotion(ScreenDriver::gx(row), ScreenDriver::gy(row));
    }));

    // The note statistics of lesson 3 (block 1): another user's name.
    shownLesson = 3;
    enter(noteStatisticsScreenId);
    check(573, checkCopiedFrames(noteStatisticsState.frameCounter));
    check(573, checkDrawnAnewAfter(noteStatisticsState.frameCounter, [] { currentUserName = "Bea"; }));

    // The graph: a day's result added to the time line shows.
    enter(timeLineGraphScreenId);
    check(574, checkCopiedFrames(timeLineGraphState.frameCounter, false));
    check(574, checkDrawnAnewAfter(timeLineGraphState.frameCounter, [] { addTimeLineEntry(1, 2, resultBlock(1)); }));

    // The numbers: a result added to the shown block, another block, then
    // the export form with a box ticked. The frame's bottom line crosses the
    // animation, which the copies draw beneath it.
    enter(timeLineNumbersScreenId);
    check(575, checkCopiedFrames(timeLineNumbersState.frameCounter));
    check(575, checkDrawnAnewAfter(timeLineNumbersState.frameCounter, [] { addTimeLineEntry(1, 1, resultBlock(2)); }));
    check(575, checkDrawnAnewAfter(timeLineNumbersState.frameCounter, [] { timeLineNumbersState.shownLessonBlock = 2; }));
    const ControlRecord &exportButton = timeLineNumbersState.controls[tlnExport];
    mouseCurrentScreen(0, 0, ScreenDriver::gx(exportButton), ScreenDriver::gy(exportButton));
    mouseCurrentScreen(0, 1, ScreenDriver::gx(exportButton), ScreenDriver::gy(exportButton));
    displayCurrentScreen();
    if (timeLineNumbersState.phase != 2) check(575, 50);
    check(575, checkCopiedFrames(timeLineNumbersState.frameCounter));
    check(575, checkDrawnAnewAfter(timeLineNumbersState.frameCounter,
                                   [] { timeLineNumbersState.controls[tlnReport2].value = 0; }));

    // The score overview of lesson 3: the user's result block changes.
    currentLesson = 3;
    exerciseType = 0;
    enter(scoreOverviewScreenId);
    check(576, checkCopiedFrames(scoreOverviewState.frameCounter));
    check(576, checkDrawnAnewAfter(scoreOverviewState.frameCounter, [] { setUserLessonBlock(1, 1, resultBlock(4)); }));
    _exit(0);
}

} // namespace

using KeptBasesWindow = StoreFolderTest;

TEST_F(KeptBasesWindow, CopiedFramesAreTheDrawnFramesUntilWhatDecidesThemChanges)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    createStore();
    EXPECT_EXIT(drawKeptBases(), ::testing::ExitedWithCode(0), "");
}
