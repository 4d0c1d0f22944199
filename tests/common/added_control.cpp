#include "common/added_control.h"

#include <cmath>
#include <cstdio>

#include "app/screen_table.h"
#include "base/shared.h"
#include "frame/control_drawing.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "common/window_pixels.h"

AddedControl added;

namespace {

int32_t addedTo = -1;
ScreenHandlers wrapped;

void drawWithAdded()
{
    if (const ScreenHandlers *real = screenHandlersFor(addedTo); real->drawControls) real->drawControls();
    drawControl(&added.control);
}

void passiveMotionWithAdded(int x, int y)
{
    if (const ScreenHandlers *real = screenHandlersFor(addedTo); real->passiveMotion) real->passiveMotion(x, y);
    controlMouseHover(x, y, &added.control, 0);
}

void mouseWithAdded(int button, int state, int x, int y)
{
    if (const ScreenHandlers *real = screenHandlersFor(addedTo); real->mouse) real->mouse(button, state, x, y);
    if (button == 0 && state == 1 && controlContains(added.control, x, y)) ++added.clicks;
}

const ScreenHandlers *lookupWithAdded(int32_t id) { return id == addedTo ? &wrapped : screenHandlersFor(id); }

} // namespace

void addControlToScreen(int32_t id, int32_t left, int32_t bottom)
{
    addedTo = id;
    wrapped = *screenHandlersFor(id);
    wrapped.drawControls = drawWithAdded;
    wrapped.passiveMotion = passiveMotionWithAdded;
    wrapped.mouse = mouseWithAdded;
    initControl(&added.control, {.kind = kindPushButton, .left = left, .right = left + 80, .bottom = bottom,
                                 .top = bottom + 18, .value = 1, .caption = "Added"});
    added.clicks = 0;
    setScreenLookup(lookupWithAdded);
}

bool showsAddedControl(const std::vector<uint8_t> &pixels)
{
    const ControlRecord &c = added.control;
    // Left of the centre: the caption's letters stay clear of it.
    const size_t x = static_cast<size_t>(c.left + 6), y = static_cast<size_t>((c.bottom + c.top) / 2);
    const uint8_t *p = &pixels[4 * (y * static_cast<size_t>(windowWidth) + x)];
    const Rgba want = controlStateColour(c.state);
    const float rgb[3] = {want.r, want.g, want.b};
    for (int k = 0; k < 3; ++k)
        if (std::abs(p[k] - rgb[k] * 255.0f) > 1.0f) {
            std::fprintf(stderr, "the added control (state %d) reads %d %d %d at %zu, %zu\n", c.state, p[0], p[1],
                         p[2], x, y);
            return false;
        }
    return true;
}

int32_t addedX() { return (added.control.left + added.control.right) / 2; }
int32_t addedY() { return windowHeight - (added.control.bottom + added.control.top) / 2; }

int checkAddedControlFrames(const std::function<void(int frame)> &show)
{
    int copiedIdle = 0, copiedLit = 0;
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 10) passiveMotionCurrentScreen(addedX(), addedY());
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
    mouseCurrentScreen(0, 0, addedX(), addedY());
    mouseCurrentScreen(0, 1, addedX(), addedY());
    return added.clicks == 1 ? 0 : 3;
}
