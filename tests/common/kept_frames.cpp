/*
 * Shows frames of the current screen and checks them against frames drawn in full. showFrame
 * draws, reads the window back and counts the layers copied from the change in
 * frameStats.layersCopied. drawnFrame draws the same frame in the single order and in layers with
 * nothing kept, and checks that both agree; the result is the reference. checkCopiedFrames and
 * checkDrawnAnewAfter compare frames shown in the normal way, which may copy kept layers, against
 * those references. The frame pictures must be loaded first.
 */
#include "common/kept_frames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/generated_data.h"
#include "common/window_pixels.h"
#include "base/shared.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "frame/layered_frame.h"
#include "frame/picture_catalogue.h"

void loadFramePictures()
{
    imagesDir = generatedData() + "images.prod/";
    loadFrameAnimationPictures();
    // Sixteen steps, 304 through 319 inclusive.
    for (int32_t step = 304; step <= 319; ++step) loadImages9Step(step);
}

ShownFrame showFrame(int32_t &frameCounter, int32_t counter)
{
    // Sets the screen's frame counter just before drawing, so the frame shows the picture of that
    // counter.
    return showFrame([&frameCounter, counter] {
        frameCounter = counter;
        displayCurrentScreen();
    });
}

ShownFrame drawnFrame(int32_t &frameCounter, int32_t counter)
{
    const ShownFrame f = drawnFrame([&frameCounter, counter] {
        frameCounter = counter;
        displayCurrentScreen();
    });
    // Empty pixels mark a reference that failed; this line adds the counter to the failure's
    // report.
    if (f.pixels.empty()) std::fprintf(stderr, "(the frame at %d)\n", counter);
    return f;
}

ShownFrame showFrame(const std::function<void()> &draw)
{
    const int64_t copies = frameStats.layersCopied;
    draw();
    ShownFrame f;
    f.pixels = readWindowPixels();
    // Layers copied while drawing this one frame.
    f.copies = frameStats.layersCopied - copies;
    return f;
}

ShownFrame drawnFrame(const std::function<void()> &draw)
{
    // In the single order, then in layers with nothing kept: alike.
    forgetKeptBox();
    // forgetKeptBox comes first, so no layer kept from earlier frames enters the reference.
    drawNextLayeredFrame(NextFrame::inOrder);
    const ShownFrame single = showFrame(draw);
    drawNextLayeredFrame(NextFrame::inFull);
    ShownFrame full = showFrame(draw);
    if (!sameFrame(single, full)) {
        std::fprintf(stderr, "a frame drawn in layers is not the one drawn in the single order\n");
        // Emptied pixels make any later sameFrame with this frame fail on size.
        full.pixels.clear();
    }
    return full;
}

bool sameFrame(const ShownFrame &a, const ShownFrame &b)
{
    // A size mismatch, such as a cleared reference, fails without a report.
    if (a.pixels.size() != b.pixels.size()) return false;
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        if (std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0 && differ++ == 0) first = i / 4;
    if (differ != 0)
        std::fprintf(stderr, "%zu pixels differ, the first at %zu, %zu: %d %d %d %d, not %d %d %d %d\n", differ,
                     first % windowWidth, first / windowWidth, a.pixels[4 * first], a.pixels[4 * first + 1],
                     a.pixels[4 * first + 2], a.pixels[4 * first + 3], b.pixels[4 * first], b.pixels[4 * first + 1],
                     b.pixels[4 * first + 2], b.pixels[4 * first + 3]);
    return differ == 0;
}

int checkCopiedFrames(int32_t &frameCounter, bool animated)
{
    // Pictures 0, 1, 7, 37 and 0 again (the counter runs to 189).
    const int32_t counters[] = {2, 8, 36, 187, 3};
    // Texts new to the screen are drawn glyph by glyph, from their third
    // frame on as whole lines (text.h): the same pixels, another texture
    // coordinate left.
    for (int i = 0; i < 3; ++i) drawnFrame(frameCounter, counters[0]);
    std::vector<ShownFrame> drawn;
    for (const int32_t c : counters) drawn.push_back(drawnFrame(frameCounter, c));
    // Counters 2 and 8 must give different pixels exactly when the screen is animated; otherwise
    // the result is 1.
    if (animated == (drawn[0].pixels == drawn[1].pixels)) return 1; // the animation shows
    for (size_t i = 0; i < drawn.size(); ++i) {
        const ShownFrame shown = showFrame(frameCounter, counters[i]);
        if (!sameFrame(shown, drawn[i])) return 10 + static_cast<int>(i);
        // The first frame after the references copies nothing; each later one must copy one layer.
        // A mismatch at counter 36 gives 12, and a wrong copy count there gives 22.
        if (shown.copies != (i == 0 ? 0 : 1)) return 20 + static_cast<int>(i);
    }
    return 0;
}

int checkDrawnAnewAfter(int32_t &frameCounter, const std::function<void()> &change)
{
    // Frame 38 first, so frame 40 has a kept layer to copy.
    showFrame(frameCounter, 38);
    const ShownFrame before = showFrame(frameCounter, 40);
    if (before.copies != 1) return 5;
    change();
    const ShownFrame changed = showFrame(frameCounter, 40);
    // The reference is drawn after the changed frame is shown, so its drawing cannot affect what
    // that frame copied.
    const ShownFrame drawn = drawnFrame(frameCounter, 40);
    if (changed.copies != 0) return 1;
    if (!sameFrame(changed, drawn)) return 2;
    // The hovered button must change the pixels, not only the copy count.
    if (changed.pixels == before.pixels) return 3;
    showFrame(frameCounter, 41);
    // After one frame drawn anew, frame 42 must go back to copying one layer.
    const ShownFrame copied = showFrame(frameCounter, 42);
    if (copied.copies != 1 || !sameFrame(copied, drawnFrame(frameCounter, 42))) return 4;
    return 0;
}

ShownFrame showFrameOf(const std::function<void()> &frame)
{
    // The same reading and counting as showFrame, around any drawing.
    const int64_t copies = frameStats.layersCopied;
    frame();
    ShownFrame f;
    f.pixels = readWindowPixels();
    f.copies = frameStats.layersCopied - copies;
    return f;
}

// The single order may round a rectangle's colour one step apart where
// llvmpipe draws it on its faster path in one of the two (a tile holding
// only rectangles: layered_frame.h), nothing more.
static bool withinAStep(const ShownFrame &single, const ShownFrame &layered)
{
    // Every byte, alpha included, may differ by at most 1.
    if (single.pixels.size() != layered.pixels.size()) return false;
    for (size_t i = 0; i < single.pixels.size(); ++i)
        if (std::abs(single.pixels[i] - layered.pixels[i]) > 1) {
            const size_t p = i / 4;
            std::fprintf(stderr, "pixel %zu, %zu reads %d in the single order, %d in layers\n", p % windowWidth,
                         p / windowWidth, single.pixels[i], layered.pixels[i]);
            return false;
        }
    return true;
}

ShownFrame drawnFrameOf(const std::function<void()> &frame)
{
    // Unlike drawnFrame, kept layers are not forgotten first, and the two drawings may differ by
    // one step.
    drawNextLayeredFrame(NextFrame::inOrder);
    const ShownFrame single = showFrameOf(frame);
    drawNextLayeredFrame(NextFrame::inFull);
    ShownFrame full = showFrameOf(frame);
    if (!withinAStep(single, full)) {
        std::fprintf(stderr, "the frame drawn in layers is not the one drawn in the single order\n");
        full.pixels.clear();
    }
    return full;
}
