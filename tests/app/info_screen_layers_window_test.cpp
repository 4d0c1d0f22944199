// The About and unsupported-input screens draw in layers
// (frame/layered_frame.h): in a real window (the test rig's X server), frames
// copied over the animation's pictures read back as the frames drawn in
// full, and a hovered Close button draws them anew.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/about_screen.h"
#include "app/screen_table.h"
#include "app/unsupported_screen.h"
#include "app/startup.h"
#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/dispatch.h"

namespace {

[[noreturn]] void drawKeptAbout()
{
    openTestWindow("about_kept_base");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    setScreenLookup(screenHandlersFor);
    resetToolkitState();
    aboutScreenHandlers.create();
    currentScreen = aboutScreenId;
    displayCurrentScreen(); // the entry frame
    if (const int f = checkCopiedFrames(aboutState.frameCounter); f != 0) _exit(10 + f);
    const ControlRecord &close = aboutState.closeButton;
    const int f = checkDrawnAnewAfter(aboutState.frameCounter, [&] {
        aboutScreenHandlers.passiveMotion(ScreenDriver::gx(close), ScreenDriver::gy(close));
    });
    _exit(f == 0 ? 0 : 50 + f);
}

// Shown before the loading screen has read any picture, the screen reads
// the animation and the icons itself (from the generated data folder here).
[[noreturn]] void drawUnsupportedInLayers()
{
    openTestWindow("unsupported_layers");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    setScreenLookup(screenHandlersFor);
    resetToolkitState();
    unsupportedScreenHandlers.create();
    currentScreen = unsupportedDeviceScreenId;
    displayCurrentScreen(); // the entry frame
    if (const int f = checkCopiedFrames(unsupportedState.frameCounter); f != 0) _exit(10 + f);
    const ControlRecord &close = unsupportedState.closeButton;
    const int f = checkDrawnAnewAfter(unsupportedState.frameCounter, [&] {
        unsupportedScreenHandlers.passiveMotion(ScreenDriver::gx(close), ScreenDriver::gy(close));
    });
    _exit(f == 0 ? 0 : 50 + f);
}

} // namespace

TEST(AboutKeptBase, CopiedFramesAreTheDrawnFramesUntilTheCloseButtonChanges)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawKeptAbout(), ::testing::ExitedWithCode(0), "");
}

TEST(UnsupportedLayers, CopiedFramesAreTheDrawnFramesUntilTheCloseButtonChanges)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawUnsupportedInLayers(), ::testing::ExitedWithCode(0), "");
}
