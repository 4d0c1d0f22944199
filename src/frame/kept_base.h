// The base of a full-window screen's frame, kept while it stays the same.
//
// Most screens draw their frame in one order: the clear, perhaps a few
// texts, the logo animation (drawFrameAnimation, a picture that changes every
// 5 frames), the rest of what the screen shows, its controls, and then what
// finishScreenFrame adds (the pop-up list, the caret, the message panel).
// Everything up to the controls but the animation is the base: it comes back
// alike frame after frame. drawScreenBase draws it as the screen would, and
// once two frames in a row had the same signature it keeps the base's pixels
// without the animation (a kept box of the whole window, gl_draw.h). Later
// frames with that signature copy them back and draw the animation over the
// copy, then set the drawing state the base left.
//
// The animation is drawn first but covered by whatever the base draws over
// its box, so the order matters where the base touches that box. When a base
// is kept, its part inside the box is drawn a second time, clipped to the
// box, on another background: pixels left as they were are untouched, pixels
// alike on both backgrounds are the base's own, drawn opaquely. Those are
// drawn again over the animation, from a small picture of them, at every
// copy (the frame rule of a screen that crosses the animation). A pixel that
// differs any other way (blending with what lies beneath) is not kept:
// that base is drawn in full at every frame.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "frame/controls.h"
#include "frame/signature.h"

// Appends what a drawing takes from the GL state without setting it: the
// clear colour, the line width and whether blending is on.
void addUnsetDrawState(std::string &signature);
// Appends every item of a drawing state (gl_draw.h).
struct DrawState;
void addDrawState(std::string &signature, const DrawState &state);

struct ScreenBase {
    // What decides the pixels the two parts below draw (texts, users,
    // numbers, chosen rows, fonts, pictures), compared byte for byte.
    // drawScreenBase adds the controls' signature, the drawing state the
    // frame starts with and the clear colour itself. Empty: drawn in full at
    // every frame, never kept.
    std::string signature;
    // The logo animation, drawFrameAnimation(animationFrame), drawn between
    // the two parts.
    bool animation = false;
    int32_t animationFrame = 0;
    std::function<void()> beforeAnimation; // after the clear (may be empty)
    std::function<void()> afterAnimation;  // (may be empty)
    // Drawn last with drawControl, in this order, as part of the base.
    ControlRecord *const *controls = nullptr;
    int32_t controlCount = 0;
};

// Draws the frame's base: clearScreenFrame, beforeAnimation, the animation,
// afterAnimation and the controls, or copies it back as described above.
// Either way the pixels and the drawing state (gl_draw.h, DrawState) are
// those the drawing leaves. Nothing is kept while a pop-up list is open (it
// hides the texts under it). A change of screen forgets the kept base.
void drawScreenBase(const ScreenBase &base);

// The next base is drawn in full and kept no earlier than the frame after it,
// as on a screen's first frame (tests).
void forgetScreenBase();
