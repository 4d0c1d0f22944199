// A changing layer finds the colour the staying calls before it leave
// (frame/layered_frame.h). On a model screen, in a real window (the test
// rig's X server), a layer that draws in the colour it finds moves across a
// colour call while the staying calls stay alike: the frame after the move
// must not copy the staying layers kept with the layer at its old place (its
// colour would be the old one), and reads back as the frame drawn in full.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/immediate_draw.h"
#include "frame/layered_frame.h"
#include "frame/text.h"

namespace {

// Red panel, blue panel; the moving square lies between the two colour
// calls or after the blue one, and sets no colour of its own.
bool squareAfterBlue = false;

void drawModelScreen()
{
    ImmediateDraw &d = beginScreenLayers();
    d.colour(1, 0, 0, 1);
    d.quad(100, 300, 300, 500, -8);
    const auto square = [](ImmediateDraw &g) { g.quad(450, 380, 530, 460, -4); };
    if (!squareAfterBlue) changingLayer(d, square);
    d.colour(0, 0, 1, 1);
    d.quad(700, 300, 900, 500, -8);
    if (squareAfterBlue) changingLayer(d, square);
    d.colour(0, 0, 0, 0.4f);
    d.text(DrawnText::normal, font9By15, "A square between the panels", 130, 620);
    endScreenLayers(d, 3, "Model screen");
}

ShownFrame drawn(bool afterBlue)
{
    return drawnFrame([afterBlue] {
        squareAfterBlue = afterBlue;
        drawModelScreen();
    });
}

ShownFrame shown(bool afterBlue)
{
    return showFrame([afterBlue] {
        squareAfterBlue = afterBlue;
        drawModelScreen();
    });
}

// Exits with the number of the first check that failed.
[[noreturn]] void moveTheSquareAcrossTheColour()
{
    openTestWindow("moved_layer");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    loadFramePictures();
    resetToolkitState();
    currentScreen = -1; // a screen with no controls of its own
    // Texts new to the window are drawn glyph by glyph first (text.h).
    for (int i = 0; i < 3; ++i) drawn(false);
    const ShownFrame before = drawn(false), after = drawn(true);
    if (before.pixels.empty() || after.pixels.empty()) _exit(2);
    if (before.pixels == after.pixels) _exit(3); // the square's colour shows
    // Both ways across: from before the blue call to after it, and back.
    for (const bool from : {false, true}) {
        const int base = from ? 20 : 10;
        const ShownFrame &fromDrawn = from ? after : before, &toDrawn = from ? before : after;
        shown(from);
        shown(from); // kept
        const ShownFrame copied = shown(from);
        if (copied.copies != 1 || !sameFrame(copied, fromDrawn)) _exit(base + 1);
        const ShownFrame moved = shown(!from);
        if (!sameFrame(moved, toDrawn)) _exit(base + 2);
        if (moved.copies != 0) _exit(base + 3);
        shown(!from); // kept at the new place
        const ShownFrame again = shown(!from);
        if (again.copies != 1 || !sameFrame(again, toDrawn)) _exit(base + 4);
    }
    _exit(0);
}

} // namespace

TEST(LayeredFrameWindow, ALayerMovedPastAColourCallIsNotCopiedWithTheOldColour)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(moveTheSquareAcrossTheColour(), ::testing::ExitedWithCode(0), "");
}
