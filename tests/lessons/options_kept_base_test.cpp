// The note choice draws in layers
// (frame/layered_frame.h): in a real window (the test rig's X server), frames
// copied over the animation's pictures read back as the frames drawn in
// full, and a hovered key, a chosen note and another title draw the base
// anew.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/screen_table.h"
#include "app/startup.h"
#include "base/shared.h"
#include "common/generated_data.h"
#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/dispatch.h"
#include "lessons/lesson_one_screen.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "lessons/options_screen.h"
#include "store/store_fixture.h"

namespace {

void check(int step, int result)
{
    if (result == 0) return;
    std::fprintf(stderr, "step %d: check %d failed\n", step, result);
    _exit(10 * step + result);
}

[[noreturn]] void drawKeptNoteChoice()
{
    openTestWindow("options_kept_base");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    // The keys, their chosen faces and the backdrop, as the loading reads them.
    userDataDirAlt = generatedData();
    for (int32_t step = 0; !loadImages36Step(step); ++step) {
    }
    setScreenLookup(screenHandlersFor);
    resetToolkitState();
    currentUserKey = 1;
    currentLesson = 2;
    setUpExerciseOptions();
    currentScreen = exerciseOptionsScreenId;
    displayCurrentScreen(); // the entry frame opens the dialog
    if (optionsScreen.state != optionsDialog) _exit(2);
    int32_t &counter = optionsScreen.frameCount;

    check(1, checkCopiedFrames(counter));
    // A key under the mouse lights up.
    const ControlRecord &key = optionsScreen.noteKeys[5];
    check(2, checkDrawnAnewAfter(counter, [&] {
        exerciseOptionsScreenHandlers.passiveMotion(ScreenDriver::gx(key), ScreenDriver::gy(key));
    }));
    // A note added to the choice: its tile and the count line.
    check(3, checkDrawnAnewAfter(counter, [] {
        optionsScreen.chosenNotes[optionsScreen.chosenNoteCount + 1] = 33;
        ++optionsScreen.chosenNoteCount;
    }));
    // Another note in its place: only its tile changes.
    check(4, checkDrawnAnewAfter(counter, [] { optionsScreen.chosenNotes[optionsScreen.chosenNoteCount] = 40; }));
    // The title names the lesson that opened the dialog.
    check(5, checkDrawnAnewAfter(counter, [] { currentLesson = 3; }));
    _exit(0);
}

} // namespace

using OptionsKeptBase = StoreFolderTest;

TEST_F(OptionsKeptBase, CopiedFramesAreTheDrawnFramesUntilAKeyTheChoiceOrTheTitleChanges)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    createStore();
    EXPECT_EXIT(drawKeptNoteChoice(), ::testing::ExitedWithCode(0), "");
}
