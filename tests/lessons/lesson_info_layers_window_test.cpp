// The lesson information screens (14, 15, 16) draw in layers
// (frame/layered_frame.h): in a real window (the test rig's X server), frames
// copied over the animation's pictures read back as the frames drawn in
// full, and a hovered button or another user draws them anew.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/screen_table.h"
#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/dispatch.h"
#include "lessons/lesson_info_screens.h"
#include "lessons/lesson_state.h"
#include "store/user_table.h"

namespace {

// Ends the child with the screen's base plus the failed check's number.
void check(int base, int result)
{
    if (result == 0) return;
    std::fprintf(stderr, "check %d failed\n", base + result);
    _exit(base + result);
}

[[noreturn]] void drawInfoScreensInLayers()
{
    openTestWindow("lesson_info_layers");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    setScreenLookup(screenHandlersFor);
    setExerciseSampleHooks({[](const std::string &) {}, [] {}}); // no sound
    currentUserName = "Administrator";
    currentUserTessitura = 3;
    struct Screen {
        int32_t id;
        int32_t lesson;
        InfoScreenState &state;
        int base;
    };
    // The overview of lesson 2 (eight lines of text), the information and
    // the sample of lesson 30 (the challenge lines' lesson).
    const Screen screens[] = {{lessonOverviewScreenId, 2, lessonOverviewState, 10},
                              {exerciseInfoScreenId, 30, exerciseInfoState, 100},
                              {exerciseSampleScreenId, 30, exerciseSampleState, 200}};
    for (const Screen &s : screens) {
        resetToolkitState();
        screenHandlersFor(s.id)->create();
        currentLesson = s.lesson;
        currentScreen = s.id;
        displayCurrentScreen(); // the entry frame
        check(s.base, checkCopiedFrames(s.state.frameCounter));
        const ControlRecord &button = s.state.startButton;
        check(s.base + 40, checkDrawnAnewAfter(s.state.frameCounter, [&] {
            screenHandlersFor(s.id)->passiveMotion(ScreenDriver::gx(button), ScreenDriver::gy(button));
        }));
        check(s.base + 60, checkDrawnAnewAfter(s.state.frameCounter, [] { currentUserName = "Bea"; }));
        currentUserName = "Administrator";
    }
    _exit(0);
}

} // namespace

TEST(LessonInfoLayers, CopiedFramesAreTheDrawnFramesUntilAButtonOrTheUserChanges)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawInfoScreensInLayers(), ::testing::ExitedWithCode(0), "");
}
