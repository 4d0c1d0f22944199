// A control added to a screen from outside, as a developer adds one: the
// screen's handlers are wrapped (through the dispatcher's lookup) so that its
// drawControls draws the control after its own, passive motion lights it up
// and a click on it is counted. A screen that draws its controls through one
// mechanism draws it, and shows its state, at every frame, copied or not.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "frame/controls.h"

struct AddedControl {
    ControlRecord control;
    int32_t clicks = 0;
};
extern AddedControl added;

// Puts the control (a push button at `left`, `bottom`, 80 x 18) on screen
// `id`; the other screens stay the program's.
void addControlToScreen(int32_t id, int32_t left, int32_t bottom);

// Whether the frame in `pixels` (readWindowPixels) shows the added control in
// its state's colour at its centre.
bool showsAddedControl(const std::vector<uint8_t> &pixels);

// GLUT coordinates of the added control's centre.
int32_t addedX();
int32_t addedY();

// Thirty frames shown by `show` (given the frame's number): the pointer
// rests on the added control from the tenth to the twentieth, then the
// control is clicked. Every frame must show it in its state, and frames must
// copy their staying layers both while it rests (at least ten) and while it
// is lit (at least five). 0, or the number of the failed check (1: a frame
// without it, 2: too few copies, 3: the click did not reach it).
int checkAddedControlFrames(const std::function<void(int frame)> &show);
