// A control added to a screen as a developer adds one: a row appended to the
// screen's control table (ScreenHandlers::input), and nothing else: no count
// raised, no chain linked by hand. The input template then lights it under
// the pointer and posts its code when it is clicked; a screen that draws its
// table draws it, and a screen whose chain is its table's order links it
// when it creates its controls. A screen that draws its controls in an
// order of its own gets the line a developer adds to its drawControls (its
// handlers' drawControls draws the control after its own). Either way it is
// drawn, and shows its state, at every frame, copied or not.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "frame/controls.h"

struct AddedControl {
    ControlRecord control;
    int32_t clicks = 0; // clicks that posted the row's code
};
extern AddedControl added;

// The added row's release code: no screen's own.
constexpr int32_t addedControlAction = 9000;

enum class AddedDrawing {
    byTable,          // the screen draws its table
    afterOwnControls, // the screen draws its own order: drawControls draws it after
};

// Puts the control (a push button at `left`, `bottom`, 80 x 18) on screen
// `id`: creates it and appends its row to the rows the screen's input has
// now. A screen that links its chain from its table links it at its next
// creation; one whose set-up sets its live rows takes it after that set-up.
// The other screens stay the program's.
void addControlToScreen(int32_t id, int32_t left, int32_t bottom, AddedDrawing drawing);
// The screen's table as it was, and the program's screen lookup.
void removeAddedControl();

// Presses and releases the left button over the added control through the
// dispatcher; a release that posts the row's code counts as a click.
void clickAddedControl();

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
// without it, 2: too few copies, 3: the click did not reach it, 4: the
// pointer did not light it).
int checkAddedControlFrames(const std::function<void(int frame)> &show);
