// A screen base kept under the logo animation (frame/kept_base.h), in a real
// window: copies leave the pixels and the drawing state of the full drawing,
// also where the base crosses the animation; a base that blends over the
// animation, one drawn while a pop-up list is open, one with a picker and
// one reached from another drawing state are drawn in full.
#include <GL/gl.h>

#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "common/kept_frames.h"
#include "common/window_pixels.h"
#include "frame/control_drawing.h"
#include "frame/gl_draw.h"
#include "frame/frame_stats.h"
#include "frame/kept_base.h"
#include "frame/picture_catalogue.h"
#include "frame/screen_frame.h"
#include "frame/text.h"

namespace {

ControlRecord button, picker;
ControlRecord *const controls[] = {&button};
ControlRecord *const withPicker[] = {&button, &picker};
bool blendOverAnimation = false, pickerShown = false;
const char *trailingText = "after the base";

void drawBefore()
{
    setColour(0, 0, 0, 0.4f);
    drawText(font9By15, "Before the animation", 30, 700);
}

// Over the animation: a bar, a rule and a text with descenders, and lines
// drawn in the width they find.
void drawAfter()
{
    setColour(0.2f, 0.4f, 0.6f, 0.9f);
    fillRect(200, 120, 400, 160, -6);
    drawLine(25, 192, 983, 192, -6);
    setColour(0, 0, 0, 0.4f);
    drawText(font9By15, "gypsy quay", 70, 120);
    drawFrameRect(25, 300, 900, 600, -6);
    if (blendOverAnimation) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        setColour(1, 0, 0, 0.5f);
        fillRect(100, 110, 140, 130, -6);
        glDisable(GL_BLEND);
    }
}

// No animation, no text, no control: what the base leaves of the texture
// coordinate is what the frame came with.
ScreenBase linesOnly()
{
    ScreenBase b;
    b.signature = "lines";
    b.afterAnimation = [] {
        setColour(0.1f, 0.1f, 0.1f, 0.4f);
        drawFrameRect(25, 300, 900, 600, -6);
    };
    return b;
}

ScreenBase base(int32_t animationFrame)
{
    ScreenBase b;
    b.signature = blendOverAnimation ? "blended" : "opaque";
    b.animation = true;
    b.animationFrame = animationFrame;
    b.beforeAnimation = drawBefore;
    b.afterAnimation = drawAfter;
    b.controls = pickerShown ? withPicker : controls;
    b.controlCount = pickerShown ? 2 : 1;
    return b;
}

// One frame: the base, then what the state it leaves decides (a line in the
// current width and colour), an icon and a text, as the message panel ends a
// frame; read back with the state the base left.
ShownFrame frame(const ScreenBase &b)
{
    const int64_t copies = frameStats.screenBasesCopied;
    drawScreenBase(b);
    const DrawState afterBase = captureDrawState();
    drawLine(500, 650, 900, 700, -5);
    setColour(1, 1, 1, 0.4f);
    drawTexturedRect(panelIconTextures[4], 12, 12, 131, 94, -6);
    drawText(font9By15, trailingText, 500, 620);
    ShownFrame f;
    f.pixels = readWindowPixels();
    f.state = afterBase;
    f.copies = frameStats.screenBasesCopied - copies;
    return f;
}

ShownFrame drawn(const ScreenBase &b)
{
    forgetScreenBase();
    return frame(b);
}

// Exits with the number of the first failed check.
[[noreturn]] void drawBases()
{
    openTestWindow("kept_base_test");
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    loadFramePictures();
    initControl(&button, {.kind = kindPushButton, .left = 600, .right = 700, .bottom = 400, .top = 418,
                          .caption = "Button"});
    for (int i = 0; i < 3; ++i) drawn(base(0)); // every text composed as a line

    // Copies over pictures 0, 1, 9 and 0 again, the first frame keeping.
    const int32_t pictures[] = {0, 1, 9, 0};
    std::vector<ShownFrame> full;
    for (const int32_t n : pictures) full.push_back(drawn(base(n)));
    if (full[0].pixels == full[1].pixels) _exit(10);
    for (size_t i = 0; i < full.size(); ++i) {
        const ShownFrame shown = frame(base(pictures[i]));
        if (!sameFrame(shown, full[i])) _exit(11 + i);
        if (shown.copies != (i == 0 ? 0 : 1)) _exit(20 + i);
    }

    // Another drawing state at the frame's start: drawn anew from it, then
    // copied again.
    glLineWidth(3);
    const ShownFrame wide = frame(base(2));
    glLineWidth(3);
    const ShownFrame wideDrawn = drawn(base(2));
    if (wide.copies != 0 || !sameFrame(wide, wideDrawn) || wide.pixels == full[0].pixels) _exit(40);

    // A pop-up list open (its entries hide the first text): never kept.
    ControlRecord opener;
    initControl(&opener, {.kind = kindPopupOpener, .left = 20, .right = 120, .bottom = 720, .top = 738});
    const std::string items[] = {"one", "two"};
    openPopupList(&opener, 1, items, 2);
    const ShownFrame openDrawn = drawn(base(3));
    for (int i = 0; i < 3; ++i) {
        const ShownFrame open = frame(base(3));
        if (open.copies != 0 || !sameFrame(open, openDrawn)) _exit(50);
    }
    closePopupList();

    // A base that leaves the texture coordinate as it came, the frame before
    // ending with one text or another.
    trailingText = "one";
    frame(linesOnly());
    trailingText = "two";
    const ShownFrame afterOne = drawn(linesOnly());
    trailingText = "one";
    const ShownFrame afterTwo = drawn(linesOnly());
    if (afterOne.state == afterTwo.state) _exit(55);
    frame(linesOnly()); // kept
    trailingText = "two";
    const ShownFrame copiedAfterOne = frame(linesOnly());
    trailingText = "one";
    const ShownFrame copiedAfterTwo = frame(linesOnly());
    if (copiedAfterOne.copies != 1 || !sameFrame(copiedAfterOne, afterOne)) _exit(56);
    if (copiedAfterTwo.copies != 1 || !sameFrame(copiedAfterTwo, afterTwo)) _exit(57);
    trailingText = "after the base";

    // A base that blends over the animation, and one with a picker among
    // its controls (its drawing records where it was picked), are drawn in
    // full at every frame, the first that tries to keep it too.
    initControl(&picker, {.kind = kindHorizontalPicker, .left = 600, .right = 800, .bottom = 450, .top = 470});
    if (controlsSignature(controls, 1).empty() || !controlsSignature(withPicker, 2).empty()) _exit(60);
    for (bool *refused : {&blendOverAnimation, &pickerShown}) {
        *refused = true;
        std::vector<ShownFrame> blended;
        for (int i = 0; i < 4; ++i) blended.push_back(drawn(base(4 + 5 * i)));
        for (int i = 0; i < 4; ++i) {
            const ShownFrame shown = frame(base(4 + 5 * i));
            if (shown.copies != 0) _exit(61);
            if (!sameFrame(shown, blended[i])) _exit(62);
        }
        *refused = false;
    }
    _exit(0);
}

} // namespace

TEST(KeptBase, CopiesAreTheFullDrawingAndWhatCannotBeKeptIsDrawnInFull)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawBases(), ::testing::ExitedWithCode(0), "");
}
