// A control added to a screen (a row appended to its table, and nothing
// else, common/added_control.h) is drawn, in its state, lit and hit at every
// frame, whether the frame draws its staying layers or copies them back
// (frame/layered_frame.h): on a model screen (About), on the options dialog,
// which draws its table, and on the lesson menu, whose rows change with its
// state, in a real window (the test rig's X server).
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/about_screen.h"
#include "app/screen_table.h"
#include "common/added_control.h"
#include "common/generated_data.h"
#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "lessons/lesson_menu_screen.h"
#include "lessons/lesson_one_screen.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "lessons/options_screen.h"
#include "store/store_fixture.h"

namespace {

// Thirty frames of the current screen through the dispatcher (exits with
// the number of the failed check past `base`).
[[noreturn]] void checkAddedControl(int base)
{
    const int failed = checkAddedControlFrames([](int) { displayCurrentScreen(); });
    _exit(failed == 0 ? 0 : base + failed);
}

[[noreturn]] void addToAbout()
{
    openTestWindow("added_control_about");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    resetToolkitState();
    aboutScreenHandlers.create();
    addControlToScreen(aboutScreenId, 700, 300, AddedDrawing::afterOwnControls);
    currentScreen = aboutScreenId;
    displayCurrentScreen(); // the entry frame
    checkAddedControl(10);
}

[[noreturn]] void addToOptionsDialog()
{
    openTestWindow("added_control_options");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    userDataDirAlt = generatedData();
    for (int32_t step = 0; !loadImages36Step(step); ++step) {
    }
    resetToolkitState();
    currentUserKey = 1;
    currentLesson = 2;
    setUpExerciseOptions();
    addControlToScreen(exerciseOptionsScreenId, 800, 262, AddedDrawing::byTable);
    currentScreen = exerciseOptionsScreenId;
    displayCurrentScreen(); // the entry frame opens the dialog
    if (optionsScreen.state != optionsDialog) _exit(2);
    checkAddedControl(20);
}

// The lesson menu of lesson 3 with its picture: the control among the
// panels, between Prev and the delay dial. Its set-up makes its live rows,
// so the row comes after it.
[[noreturn]] void addToLessonMenu()
{
    openTestWindow("added_control_menu");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    resetToolkitState();
    currentUserKey = 1;
    lessonMenuScreenHandlers.create();
    enterLessonMenu();
    shownLesson = 3;
    currentScreen = lessonMenuScreenId;
    lessonMenuScreenHandlers.display(); // the set-up, which loads the picture
    addControlToScreen(lessonMenuScreenId, 330, 200, AddedDrawing::afterOwnControls);
    checkAddedControl(30);
}

bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

} // namespace

using AddedControlWindow = StoreFolderTest;

TEST_F(AddedControlWindow, AControlAddedToAModelScreenIsDrawnAndHitAtEveryFrame)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(addToAbout(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AddedControlWindow, AControlAddedToTheOptionsDialogIsDrawnAndHitAtEveryFrame)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    createStore();
    EXPECT_EXIT(addToOptionsDialog(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AddedControlWindow, AControlAddedToTheLessonMenuIsDrawnAndHitAtEveryFrame)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    createStore();
    EXPECT_EXIT(addToLessonMenu(), ::testing::ExitedWithCode(0), "");
}
