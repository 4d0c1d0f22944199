// Frames of a screen drawn in layers (frame/layered_frame.h), read back in a
// real window: frames copied back against the frames drawn in the single
// order, not in layers, and in layers with nothing kept, at several pictures
// of the logo animation.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>


// The logo animation and the message panel's icons from the generated data
// folder (distinct pictures, as the program shows them).
void loadFramePictures();

struct ShownFrame {
    std::vector<uint8_t> pixels; // the back buffer after the frame
    int64_t copies = 0;          // staying layers copied back in the frame
};

// One frame of the current screen through the dispatcher, its frame counter
// set to `counter` first (the animation shows picture counter / 5).
ShownFrame showFrame(int32_t &frameCounter, int32_t counter);
// The same frame drawn in full: what was kept forgotten first.
ShownFrame drawnFrame(int32_t &frameCounter, int32_t counter);
// The same for a frame that `draw` draws (a screen whose frames depend on
// more than a counter: the test sets what they show).
ShownFrame showFrame(const std::function<void()> &draw);
ShownFrame drawnFrame(const std::function<void()> &draw);
bool sameFrame(const ShownFrame &a, const ShownFrame &b);

// The same for a screen whose frames move on by themselves (the state a
// frame leaves is the next one's): `frame` sets the state the frame starts
// from, then draws it. Drawn in full it is drawn in the single order and in
// layers with nothing kept, which must read back alike (but for colours one
// step apart where llvmpipe rounds a rectangle on its faster path); what is
// kept stays, so the next frame shown may copy it.
ShownFrame showFrameOf(const std::function<void()> &frame);
ShownFrame drawnFrameOf(const std::function<void()> &frame);

// Frames at counters over several animation pictures, each drawn in full,
// then shown in a row (the first keeps the base, the others copy it): 0 when
// every frame is its drawn one and every frame after the first a copy, else
// the number of the check that failed. `animated`: the screen shows the
// animation (else its frames are alike at every counter).
int checkCopiedFrames(int32_t &frameCounter, bool animated = true);

// After `change` (made while the screen is shown, its base kept) the next
// frame is drawn anew, like a frame drawn in full with the change and unlike
// the frame before the change, and the frame after it is a copy again: 0,
// or the number of the failed check.
int checkDrawnAnewAfter(int32_t &frameCounter, const std::function<void()> &change);
