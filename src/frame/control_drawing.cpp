// Drawing of controls and of the open pop-up list.
#include "frame/control_drawing.h"

#include <GL/gl.h>

#include "frame/gl_draw.h"
#include "frame/immediate_draw.h"
#include "frame/text.h"

// Background colour of a control or pop-up entry by its state; every colour has alpha 0.4, and any
// state not named here, released included, gets the same green-grey as the idle control.
Rgba controlStateColour(int32_t state)
{
    switch (state) {
    case stateHover: return {0.6f, 0.8f, 0.9f, 0.4f};
    case stateLeftPressed: return {0.6f, 0.8f, 0.3f, 0.4f};
    case stateEditing: return {0.6f, 0.6f, 0.9f, 0.4f};
    default: return {0.6f, 0.8f, 0.5f, 0.4f};
    }
}

// Tint of a picture toggle in a given state.
static Rgba pictureToggleTint(int32_t state)
{
    // Unlike controlStateColour, a released toggle has its own tint, and any other state gives
    // opaque white, so the picture is drawn without a tint.
    switch (state) {
    case stateHover: return {0.6f, 0.8f, 0.9f, 0.4f};
    case stateLeftPressed: return {0.6f, 0.8f, 0.3f, 0.4f};
    case stateLeftReleased: return {0.6f, 0.8f, 0.5f, 0.4f};
    case stateEditing: return {0.6f, 0.6f, 0.9f, 0.4f};
    default: return {1, 1, 1, 1};
    }
}

static void useColour(const Rgba &c) { setColour(c.r, c.g, c.b, c.a); }

// The closed line of a push button, 2 pixels inside its rectangle.
static void buttonOutline(const ControlRecord &c, double z)
{
    // For a button spanning 10..110 by 20..50 the outline runs from (12,22) to (107,48): the right
    // edge sits 3 pixels in, the others 2.
    drawFrameRect(c.left + 2.0, c.bottom + 2.0, c.right - 3.0, c.top - 2.0, z);
}

// Draws a marker only while the picker is pressed or just released: translucent blue while
// pressed, opaque black once released.
static void drawPickerMarker(ControlRecord *c)
{
    if (c->state != stateLeftPressed && c->state != stateLeftReleased)
        return;
    if (c->state == stateLeftPressed)
        setColour(0.5f, 0.5f, 1.0f, 0.4f);
    else
        setColour(0, 0, 0, 1.0f);
    // A horizontal picker gets a vertical line at the mouse from 20 below to 40 above; a vertical
    // one gets a short line across its left edge while pressed, and one spanning its whole width
    // plus 20 each side once released.
    if (c->kind == kindHorizontalPicker) {
        drawLine(c->mouseX, c->bottom - 20, c->mouseX, c->top + 40, -5);
    } else if (c->state == stateLeftPressed) {
        drawLine(c->left - 20, c->mouseY, c->left + 20, c->mouseY, -5);
    } else {
        drawLine(c->left - 20, c->mouseY, c->right + 20, c->mouseY, -6);
    }
    // The record keeps where the marker was last drawn, which is why this takes a non-const
    // record.
    c->markX = c->mouseX;
    c->markY = c->mouseY;
}

// The figure of each kind, drawn at depth -5 over the background that drawControl fills at -6.
static void drawFigure(const ControlRecord &c)
{
    const Rgba focusRed = {1, 0, 0, 0.4f};
    const Rgba dark = {0.1f, 0.1f, 0.1f, 0.4f};
    switch (c.kind) {
    case kindPushButton:
        useColour(c.focused ? focusRed : dark);
        buttonOutline(c, -5);
        break;
    case kindToggle:
        useColour(c.focused ? focusRed : dark);
        // Value 0 draws a cross from corner to corner; any other value draws two upright bars near
        // the sides.
        if (c.value == 0) {
            drawLine(c.left, c.bottom, c.right, c.top, -5);
            drawLine(c.right, c.bottom, c.left, c.top, -5);
        } else {
            drawLine(c.left + 2, c.bottom, c.left + 2, c.top, -5);
            drawLine(c.right - 3, c.bottom, c.right - 3, c.top, -5);
        }
        break;
    case kindFramedToggle: {
        if (c.value == 0)
            setColour(0.2f, 0.4f, 0.8f, 0.4f);
        else
            setColour(0.6f, 0.8f, 1.0f, 0.4f);
        const double l = c.left, r = c.right, b = c.bottom, t = c.top;
        // Two rectangles, one pixel apart, as one strip of 10 points; the fifth point closes the
        // inner one and the strip's join to the outer one's first corner is a short diagonal.
        const double pts[] = {l + 2, b + 2, r - 1, b + 2, r - 1, t - 1, l + 2, t - 1, l + 2, b + 2,
                              l + 1, b + 1, r,     b + 1, r,     t,     l + 1, t,     l + 1, b + 1};
        drawLineStrip(pts, 10, -5);
        break;
    }
    case kindHorizontalPicker:
        setColour(0.3f, 0.3f, 0.3f, 0.4f);
        // relX is the marker's offset from the left edge; the line overshoots the control by 3
        // pixels above and below.
        drawLine(c.left + c.relX, c.bottom - 3, c.left + c.relX, c.top + 3, -5);
        break;
    case kindVerticalPicker:
        setColour(0.3f, 0.3f, 0.3f, 0.4f);
        drawLine(c.left - 3, c.bottom + c.relY, c.right + 3, c.bottom + c.relY, -5);
        break;
    case kindPopupOpener:
        setColour(0.6f, 0.6f, 0.9f, 0.4f);
        // A downward triangle near the right edge: top corners 12 and 2 pixels in, tip 6 pixels in
        // at the bottom.
        fillTriangle(c.right - 12, c.top - 2, c.right - 6, c.bottom + 2, c.right - 2, c.top - 2, -5);
        break;
    case kindTextField:
    case kindPasswordField:
        if (c.focused)
            useColour(focusRed);
        else
            setColour(0.6f, 0.6f, 0.9f, 0.4f);
        drawLine(c.left, c.bottom, c.right, c.bottom, -5);
        drawLine(c.left, c.top, c.right, c.top, -5);
        drawLine(c.left, c.bottom, c.left, c.top, -5);
        drawLine(c.right, c.bottom, c.right, c.top, -5);
        break;
    default:
        break;
    }
}

static void drawPictureToggle(const ControlRecord &c)
{
    useColour(pictureToggleTint(c.state));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The picture's size comes from pictureWidth and pictureHeight, not from the control's
    // rectangle.
    drawTexturedRect(c.value == 0 ? c.pictureOff : c.pictureOn, c.left, c.bottom,
                     c.left + c.pictureWidth, c.bottom + c.pictureHeight, -6);
    // Blending is switched off again so drawing that follows is not blended.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}

static ControlObserver controlObserver = nullptr;

void setControlObserver(ControlObserver observer) { controlObserver = observer; }

static ImmediateDraw *controlRecorder = nullptr;

void setControlRecorder(ImmediateDraw *recorder) { controlRecorder = recorder; }

void drawControl(ControlRecord *c)
{
    if (c == nullptr)
        return;
    // With a recorder set the control is only handed to it: nothing is drawn and the observer is
    // not called.
    if (controlRecorder != nullptr) {
        controlRecorder->control(c);
        return;
    }
    if (controlObserver != nullptr)
        controlObserver(*c);
    // Kinds below 10 share the state-coloured fill; the green box and the picture toggle have
    // their own looks, and any other kind draws only its caption.
    if (c->kind < 10) {
        useColour(controlStateColour(c->state));
        fillRect(c->left, c->bottom, c->right, c->top, -6);
        if (c->kind == kindHorizontalPicker || c->kind == kindVerticalPicker)
            drawPickerMarker(c);
        drawFigure(*c);
    } else if (c->kind == kindGreenBox) {
        setColour(0, 8.0f / 15.0f, 0, 0.8f);
        fillRect(c->left, c->bottom, c->right, c->top, -6);
        setColour(0.1f, 0.1f, 0.1f, 0.4f);
        buttonOutline(*c, -5);
    } else if (c->kind == kindPictureToggle) {
        drawPictureToggle(*c);
    }
    if (!c->caption.empty()) {
        setColour(0.1f, 0.1f, 0.1f, 0.4f);
        drawText(controlFont, c->caption, c->left + 4, c->bottom + 4);
    }
}

// Shows controls to the observer without drawing them; null entries are skipped, and nothing
// happens without an observer.
void passControls(ControlRecord *const *controls, int32_t count)
{
    if (controlObserver == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        if (controls[i] != nullptr) controlObserver(*controls[i]);
}

static void drawPopupEntry(const ControlRecord &e)
{
    useColour(controlStateColour(e.state));
    fillRect(e.left, e.bottom, e.right, e.top, -3);
    setColour(0.1f, 0.1f, 0.1f, 0.4f);
    buttonOutline(e, -2);
    if (!e.caption.empty())
        drawControlText(controlFont, e.caption, e.left + 4, e.bottom + 4);
}

void drawPopupList()
{
    // A count outside 1..maxPopupItems draws nothing, which also keeps popupItemCount - 1 a valid
    // index.
    if (!popupOpen || popupItemCount < 1 || popupItemCount > maxPopupItems)
        return;
    const ControlRecord &anchor = popupAnchor;
    const ControlRecord &last = popupEntries[popupItemCount - 1];
    setColour(0.6f, 0.3f, 0.5f, 0.4f);
    // The backing spans from the anchor's top down to the last entry's bottom, 2 pixels wider on
    // each side, at depth -4, between the entries' fill at -3 and their outline at -2.
    fillRect(anchor.left - 2, last.bottom - 2, anchor.right + 2, anchor.top + 2, -4);
    if (!anchor.caption.empty()) {
        setColour(0.1f, 0.1f, 0.1f, 0.4f);
        drawControlText(controlFont, anchor.caption, anchor.left + 4, anchor.bottom + 4);
    }
    for (int i = 0; i < popupItemCount; ++i)
        drawPopupEntry(popupEntries[i]);
}
