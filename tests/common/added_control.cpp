/*
 * Adds one push button to a chosen screen for tests by appending a row to the table that the
 * screen's input reads, and by putting a lookup in front of screenHandlersFor that returns wrapped
 * handlers for that screen. The file-local globals hold what must be undone: the screen id, its
 * input, the table as it was, and the rows the input now views. removeAddedControl puts the table
 * and lookup back. The click, pixel and frame checks assume the control has been added first.
 * checkAddedControlFrames drives thirty frames, moving the pointer onto the control and away, then
 * clicks it.
 */
#include "common/added_control.h"

#include <cmath>
#include <cstdio>

#include "app/screen_table.h"
#include "base/shared.h"
#include "frame/control_drawing.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "frame/input_template.h"
#include "common/window_pixels.h"

// Shared with the tests through the header; clicks is reset at each addition.
AddedControl added;

namespace {

// -1 while no control is added, so lookupWithAdded passes every id through.
int32_t addedTo = -1;
ScreenInput *addedInput = nullptr;
// The span the input held before the addition, put back by removeAddedControl.
std::span<const TemplateControl> tableBefore;
// The input's controls are set to view this vector, so its storage must stay alive while the
// control is added.
std::vector<TemplateControl> rows; // the screen's rows and the added one
// A copy of the screen's own handlers; only drawControls may be replaced.
ScreenHandlers wrapped;

void drawWithAdded()
{
    // Goes to screenHandlersFor, not the installed lookup, which would return wrapped and call
    // this function again. A screen without drawControls still gets the added control.
    if (const ScreenHandlers *real = screenHandlersFor(addedTo); real->drawControls) real->drawControls();
    drawControl(&added.control);
}

// Every other id gets the program's handlers unchanged.
const ScreenHandlers *lookupWithAdded(int32_t id) { return id == addedTo ? &wrapped : screenHandlersFor(id); }

} // namespace

void addControlToScreen(int32_t id, int32_t left, int32_t bottom, AddedDrawing drawing)
{
    const ScreenHandlers *real = screenHandlersFor(id);
    addedTo = id;
    addedInput = real->input;
    // 80 wide and 18 high from left and bottom, with value 1 and the caption "Added".
    initControl(&added.control, {.kind = kindPushButton, .left = left, .right = left + 80, .bottom = bottom,
                                 .top = bottom + 18, .value = 1, .caption = "Added"});
    added.clicks = 0;
    // Taken before the table is replaced, so it is the screen's own rows.
    tableBefore = addedInput->controls;
    rows.assign(tableBefore.begin(), tableBefore.end());
    rows.push_back({.control = &added.control, .leftReleaseCode = addedControlAction,
                    .releaseHint = "Release Button to try the added control",
                    .clickHint = "Click to try the added control"});
    addedInput->controls = rows;
    wrapped = *real;
    // With byTable, wrapped keeps the screen's drawControls, which draws the table and with it the
    // new row.
    if (drawing == AddedDrawing::afterOwnControls) wrapped.drawControls = drawWithAdded;
    setScreenLookup(lookupWithAdded);
}

void removeAddedControl()
{
    // Does nothing to the table when no control was added; the ids and the lookup are reset
    // anyway.
    if (addedInput != nullptr) addedInput->controls = tableBefore;
    addedInput = nullptr;
    addedTo = -1;
    setScreenLookup(screenHandlersFor);
}

void clickAddedControl()
{
    // Left button press, then release, both at the control's centre.
    mouseCurrentScreen(0, 0, addedX(), addedY());
    mouseCurrentScreen(0, 1, addedX(), addedY());
    // Counts only a release that left the row's code as the input's deferred action.
    if (addedInput != nullptr && *addedInput->deferred == addedControlAction) ++added.clicks;
}

bool showsAddedControl(const std::vector<uint8_t> &pixels)
{
    const ControlRecord &c = added.control;
    // Left of the centre: the caption's letters stay clear of it.
    const size_t x = static_cast<size_t>(c.left + 6), y = static_cast<size_t>((c.bottom + c.top) / 2);
    const uint8_t *p = &pixels[4 * (y * static_cast<size_t>(windowWidth) + x)];
    const Rgba want = controlStateColour(c.state);
    const float rgb[3] = {want.r, want.g, want.b};
    // Each of red, green and blue must be within 1 of the wanted colour scaled to 0 to 255; alpha
    // is not checked.
    for (int k = 0; k < 3; ++k)
        if (std::abs(p[k] - rgb[k] * 255.0f) > 1.0f) {
            std::fprintf(stderr, "the added control (state %d) reads %d %d %d at %zu, %zu\n", c.state, p[0], p[1],
                         p[2], x, y);
            return false;
        }
    return true;
}

int32_t addedX() { return (added.control.left + added.control.right) / 2; }
// GLUT counts y from the top, so the control's mid-height is flipped against the window height.
int32_t addedY() { return windowHeight - (added.control.bottom + added.control.top) / 2; }

int checkAddedControlFrames(const std::function<void(int frame)> &show)
{
    int copiedIdle = 0, copiedLit = 0;
    for (int frame = 0; frame < 30; ++frame) {
        // The pointer arrives before frame 10 is shown, so frames 10 to 19 show it lit; if it is
        // not hovered, the check stops with 4.
        if (frame == 10) {
            passiveMotionCurrentScreen(addedX(), addedY());
            if (added.control.state != stateHover) {
                std::fprintf(stderr, "the pointer on the added control left it in state %d\n", added.control.state);
                return 4;
            }
        }
        // Moves the pointer to 0, 0 before frame 20 is shown.
        if (frame == 20) passiveMotionCurrentScreen(0, 0);
        const int64_t copies = frameStats.layersCopied;
        show(frame);
        const bool copied = frameStats.layersCopied != copies;
        (frame >= 10 && frame < 20 ? copiedLit : copiedIdle) += copied;
        if (!showsAddedControl(readWindowPixels())) {
            std::fprintf(stderr, "frame %d (%s): the added control is not shown in its state\n", frame,
                         copied ? "copied" : "drawn");
            return 1;
        }
    }
    if (copiedIdle < 10 || copiedLit < 5) {
        std::fprintf(stderr, "%d resting and %d lit frames copied\n", copiedIdle, copiedLit);
        return 2;
    }
    // Clicking comes last, after the pixel and copy checks have passed.
    clickAddedControl();
    return added.clicks == 1 ? 0 : 3;
}
