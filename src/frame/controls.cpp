// Controls, hit tests, chains and the shared pop-up list.
#include "frame/controls.h"

#include <vector>

#include "base/shared.h"
#include "frame/text.h"

// Changed by setKeyboardFocus, which also moves the focused flag; initControl clears it when the
// re-filled control held the focus.
ControlRecord *keyboardFocus = nullptr;
static int32_t controlClickPhase = 0; // 1 after a left press on a control, 2 other press, 0 release
int32_t controlFont = font9By15;

bool popupOpen = false;
int32_t openPopupId = 0;
int32_t popupItemCount = 0;
ControlRecord popupAnchor;
ControlRecord popupEntries[maxPopupItems];
int32_t popupChosenItem = popupNoChoice;

// Keeps the first 255 characters: a 300-character caption becomes its first 255, and a shorter one
// is returned whole. Length counts bytes, as std::string does.
std::string cutText(const std::string &text)
{
    return text.size() > size_t(maxTextLength) ? text.substr(0, maxTextLength) : text;
}

void initControl(ControlRecord *control, const ControlSpec &spec)
{
    // self holds the record's own address, so a copy of a record (as popupAnchor is) keeps a self
    // that names the original.
    control->self = control;
    control->id = spec.id;
    control->kind = spec.kind;
    control->left = spec.left;
    control->right = spec.right;
    control->bottom = spec.bottom;
    control->top = spec.top;
    control->state = spec.state;
    control->value = spec.value;
    control->caption = cutText(spec.caption);
    control->markX = spec.left;
    control->markY = spec.bottom;
    ControlRecord *previous = spec.previous;
    // A re-filled control loses the focus: its flag is cleared and, if it was the focused control,
    // the global pointer too, so the pointer never names an unfocused control.
    control->focused = false;
    if (keyboardFocus == control)
        keyboardFocus = nullptr; // the focus flag and the focus pointer stay in step
    if (previous != nullptr)
        previous->next = control;
    else
        control->next = nullptr;
    controlFont = font9By15;
}

// Turns GLUT's top-down y into the y-up frame with windowHeight. Example: height 600 and y 500
// give up 100, inside a control with bottom 90 and top 110; y 510 gives up 90, on the edge, which
// misses.
bool controlContains(const ControlRecord &c, int32_t x, int32_t y)
{
    const int32_t up = windowHeight - y;
    return c.left < x && x < c.right && c.bottom < up && up < c.top;
}

// Example: left 50, bottom 90, height 600, click at (60, 500) gives mouseY 100, relX 10, relY 10.
static void recordPosition(ControlRecord *c, int32_t x, int32_t y)
{
    c->mouseX = x;
    c->mouseY = windowHeight - y;
    c->relX = x - c->left;
    c->relY = (windowHeight - y) - c->bottom;
}

bool controlMouseButton(const MouseButtonEvent &event, ControlRecord *c, const ButtonCodes &codes, int32_t &deferred)
{
    const int32_t button = event.button, buttonState = event.state, x = event.x, y = event.y;
    const int32_t leftPressCode = codes.leftPress, otherPressCode = codes.otherPress;
    const int32_t leftReleaseCode = codes.leftRelease, otherReleaseCode = codes.otherRelease;
    if (!controlContains(*c, x, y))
        return false;
    // State 0 is a press. Button 0 is left; button 1 (middle) falls through both branches, and any
    // other number counts as the other button.
    if (buttonState == 0) {
        if (button == 0) {
            controlClickPhase = 1;
            c->state = stateLeftPressed;
            recordPosition(c, x, y);
            c->actionCode = leftPressCode;
        } else if (button != 1) {
            controlClickPhase = 2;
            c->state = stateOtherPressed;
            recordPosition(c, x, y);
            c->actionCode = otherPressCode;
        }
    } else {
        // Every release resets the click phase before the button is checked, the middle button's
        // included.
        controlClickPhase = 0;
        if (button == 0) {
            c->state = stateLeftReleased;
            recordPosition(c, x, y);
            c->actionCode = leftReleaseCode;
            deferred = leftReleaseCode;
        } else if (button != 1) {
            c->state = stateOtherReleased;
            recordPosition(c, x, y);
            c->actionCode = otherReleaseCode;
            deferred = otherReleaseCode;
        }
    }
    return true;
}

bool controlMouseDrag(int32_t x, int32_t y, ControlRecord *c, int32_t leftCode, int32_t otherCode)
{
    if (!controlContains(*c, x, y)) {
        c->state = stateIdle;
        return false;
    }
    // Any phase but 1 (another button pressed, or none since a release) reports the other button's
    // state and code.
    const bool left = controlClickPhase == 1;
    c->state = left ? stateLeftPressed : stateOtherPressed;
    recordPosition(c, x, y);
    c->actionCode = left ? leftCode : otherCode;
    return true;
}

bool controlMouseHover(int32_t x, int32_t y, ControlRecord *c, int32_t code)
{
    if (!controlContains(*c, x, y)) {
        c->state = stateIdle;
        return false;
    }
    c->state = stateHover;
    recordPosition(c, x, y);
    c->actionCode = code;
    return true;
}

void linkControlChain(std::span<ControlRecord *const> order, ChainEnd end)
{
    // The last control leads to the first for a ring, else to nullptr. A one-control ring points
    // at itself, and an empty span links nothing, so front() is never reached.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->next = i + 1 < order.size() ? order[i + 1] : end == ChainEnd::ring ? order.front() : nullptr;
}

void linkControlChain(std::initializer_list<ControlRecord *> order, ChainEnd end)
{
    linkControlChain(std::span(order.begin(), order.size()), end);
}

void linkControlChain(std::span<ControlRecord> controls, ChainEnd end)
{
    std::vector<ControlRecord *> order;
    order.reserve(controls.size());
    for (ControlRecord &c : controls) order.push_back(&c);
    linkControlChain(order, end);
}

ControlRecord *nextFieldInChain(ControlRecord *from)
{
    ControlRecord *found = nullptr;
    if (from == nullptr)
        return nullptr;
    // Walk from the control after `from`; walkChain stops when the ring
    // returns to a control already seen, `from` included.
    const ControlRecord *start = from;
    walkChain(from->next, [&](ControlRecord *c) {
        // Controls with id 0 are skipped even when they are text fields; found keeps its first
        // match while the walk goes on to the chain's end.
        if (found == nullptr && c != start && c->id != 0 &&
            (c->kind == kindTextField || c->kind == kindPasswordField))
            found = c;
    });
    // A ring seen from `from->next` comes back to itself only after passing
    // `from`; anything found after `from` would be a second lap, which the
    // first-match rule above never reaches.
    return found;
}

void setKeyboardFocus(ControlRecord *control)
{
    // Clearing the old flag first keeps at most one control focused; passing the focused control
    // again clears and then resets its flag, so it stays focused.
    if (keyboardFocus != nullptr)
        keyboardFocus->focused = false;
    keyboardFocus = control;
    if (control != nullptr)
        control->focused = true;
}

void initPopupEntry(int32_t i, int32_t kind, int32_t left, int32_t right, int32_t anchorBottom,
                    int32_t anchorTop, int32_t state, int32_t value, const std::string &caption)
{
    if (i < 0 || i >= maxPopupItems)
        return;
    ControlRecord &e = popupEntries[i];
    e.kind = kind;
    e.left = left;
    e.right = right;
    e.state = state;
    e.value = value;
    e.caption = cutText(caption);
    // Row i sits 22*(i+1) pixels below the anchor: with anchor bottom 300 and top 320, entry 0
    // spans 278..298 and entry 1 spans 256..276.
    e.bottom = anchorBottom - 22 * (i + 1);
    e.top = anchorTop - 22 * (i + 1);
}

void openPopupList(ControlRecord *opener, int32_t listId, const std::string *items, int count)
{
    // Count is clamped to 0..16, and a negative count still marks a list open with no entries.
    // items must hold at least the clamped count.
    if (count > maxPopupItems)
        count = maxPopupItems;
    if (count < 0)
        count = 0;
    popupOpen = true;
    openPopupId = listId;
    opener->value = 2;
    opener->state = stateIdle;
    popupAnchor = *opener;
    popupItemCount = count;
    for (int i = 0; i < count; ++i)
        initPopupEntry(i, kindPushButton, opener->left, opener->right, opener->bottom, opener->top,
                       stateIdle, 1, items[i]);
}

void closePopupList()
{
    // Only the open flag and the id change; the entries, popupItemCount and the opener's value of
    // 2 stay until something else resets them.
    popupOpen = false;
    openPopupId = 0;
}
