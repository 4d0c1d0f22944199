// Drawing pieces that several full-window screens share (through the
// drawing facade; the window's own by default).
#pragma once
#include <cstdint>

#include "frame/immediate_draw.h"

// The olive rule under a screen's title line.
void drawTitleRule(ImmediateDraw &d = glImmediateDraw());

// The white panel of the information screens (About, loading) with its
// heading in black.
void drawInfoPanel(int32_t font, const char *heading, ImmediateDraw &d = glImmediateDraw());

// A labelled panel: the heading in green at (x, y), the panel's outline
// (drawFrameRect at depth -6), then black for what is written inside.
void drawLabelledPanel(int32_t font, const char *heading, double x, double y, double left, double bottom,
                       double right, double top, ImmediateDraw &d = glImmediateDraw());

// The "Control:" box at the lower right of the information screens: the
// green heading and outline, and buttonLabel in black beside the place of
// the screen's one button.
void drawControlBox(int32_t font, const char *buttonLabel, ImmediateDraw &d = glImmediateDraw());

// The ownership notice and the program version, in the current colour.
void drawVersionLines(int32_t font, ImmediateDraw &d = glImmediateDraw());

// Draws picture n mod 38 of the logo animation centred on (175, 150).
void drawFrameAnimation(int32_t n);
// The window box it draws into (pixels 60..289 x 100..199).
constexpr int32_t frameAnimationLeft = 60, frameAnimationBottom = 100;
constexpr int32_t frameAnimationWidth = 230, frameAnimationHeight = 100;
// Index into frameAnimationTextures for a counter n (negative n wraps too).
int32_t frameAnimationIndex(int32_t n);
