// Drawing of controls and of the open pop-up list (GL, immediate mode).
// A frame ends with its controls, the pop-up list, the text caret and the
// message panel (endScreenLayers).
#pragma once
#include "frame/controls.h"

#include <string>

struct Rgba {
    float r, g, b, a;
};
// Background colour of a control or a pop-up entry in a given state.
Rgba controlStateColour(int32_t state);

void drawControl(ControlRecord *control); // also stores a picker's picked position
// While a recorder is set, drawControl hands each control to it instead of
// drawing it (a frame in layers writes the screen's controls down, one by
// one, with their looks); nullptr draws again.
struct ImmediateDraw;
void setControlRecorder(ImmediateDraw *recorder);
// For a frame whose controls' pixels were copied back (drawKeptBox): shows
// them to the control observer as drawing them does.
void passControls(ControlRecord *const *controls, int32_t count);
// Watches every control drawControl draws (tests check where they lie);
// nullptr (the default) watches nothing.
using ControlObserver = void (*)(const ControlRecord &control);
void setControlObserver(ControlObserver observer);
void drawPopupList();                      // nothing while no list is open
