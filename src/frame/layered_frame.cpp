// Frames drawn as staying and changing layers (see the header).
#include "frame/layered_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "frame/control_drawing.h"
#include "frame/controls.h"
#include "frame/dispatch.h"
#include "frame/draw_list.h"
#include "frame/frame_stats.h"
#include "frame/immediate_draw.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "frame/signature.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "frame/texture_pack.h"
#include "frame/timer.h"
#include "platform/window_copy.h"

namespace {

// A facade in front of a target that knows the box of window pixels each
// call can touch: the corners of its shape, text or picture (the model view
// only ever translates) with a margin of the line width and two pixels
// more. Measuring, it passes every call on and notes the box of them all;
// clipping, it passes on only the calls whose box meets the clip box, and
// every call that draws nothing (colour, line width, translation), so that
// what it passes draws what all of them draw there. Every call that draws
// is measured here: one the base class passed on unmeasured would draw
// outside the box found.
struct BoxedDraw final : ForwardingDraw {
    BoxedDraw(ImmediateDraw &to, const PixelBox *clipTo) : ForwardingDraw(to), clip(clipTo) {}
    const PixelBox *clip; // nullptr: measuring
    float width = 1;      // every layer starts and ends at line width 1
    double dx = 0, dy = 0;
    std::vector<std::pair<double, double>> shifts;
    bool any = false, everywhere = false;
    double left = 0, bottom = 0, right = 0, top = 0;

    // The box of one call, grown point by point, then measured or tested.
    struct Reach {
        bool any = false;
        double left = 0, bottom = 0, right = 0, top = 0;
    } call;
    void take(double x, double y, double margin)
    {
        x += dx, y += dy;
        Reach &r = call;
        if (!r.any) r.left = r.right = x, r.bottom = r.top = y;
        r.left = std::min(r.left, x - margin), r.right = std::max(r.right, x + margin);
        r.bottom = std::min(r.bottom, y - margin), r.top = std::max(r.top, y + margin);
        r.any = true;
    }
    double margin() const { return width / 2.0 + 2; }
    void takePoints(const double *xy, int n)
    {
        for (int i = 0; i < n; ++i) take(xy[2 * i], xy[2 * i + 1], margin());
    }
    // Whether the call just taken is passed on (measuring: always).
    bool reaches()
    {
        const Reach r = call;
        call = {};
        if (clip != nullptr)
            return r.any && r.left < clip->right && clip->left < r.right && r.bottom < clip->top && clip->bottom < r.top;
        if (r.any) {
            if (!any) left = r.left, right = r.right, bottom = r.bottom, top = r.top;
            left = std::min(left, r.left), right = std::max(right, r.right);
            bottom = std::min(bottom, r.bottom), top = std::max(top, r.top);
            any = true;
        }
        return true;
    }
    bool anywhere()
    {
        call = {};
        everywhere = true;
        return true;
    }
    PixelBox box() const
    {
        if (everywhere) return {0, 0, windowWidth, windowHeight};
        if (!any) return {};
        const auto clampX = [](double v) { return static_cast<int32_t>(std::clamp(v, 0.0, double(windowWidth))); };
        const auto clampY = [](double v) { return static_cast<int32_t>(std::clamp(v, 0.0, double(windowHeight))); };
        return {clampX(std::floor(left)), clampY(std::floor(bottom)), clampX(std::ceil(right)), clampY(std::ceil(top))};
    }
    void takeText(int32_t font, std::string_view s, double x, double y)
    {
        const TextBox t = textBox(font, s, x, y);
        take(t.left, t.bottom, 2), take(t.right, t.top, 2);
    }
    bool takeRect(double x0, double y0, double x1, double y1)
    {
        take(x0, y0, 2), take(x1, y1, 2);
        return reaches();
    }
    // The message panel's frame and icon from (12, 12) to its right edge and
    // 82 pixels up; its lines of text start at x 141 and may reach the
    // window's right edge.
    bool takePanel(int32_t rightEdge)
    {
        take(12, 12, 4), take(12 + rightEdge, 12 + 82, 4), take(windowWidth, 12, 4);
        return reaches();
    }

    void beginFrame() override
    {
        if (anywhere()) target.beginFrame();
    }
    void lineWidth(float w) override
    {
        width = w;
        target.lineWidth(w);
    }
    void quad(double x0, double y0, double x1, double y1, double z) override
    {
        if (takeRect(x0, y0, x1, y1)) target.quad(x0, y0, x1, y1, z);
    }
    void shadedQuad(double x0, double y0, double x1, double y1, const float *l, const float *r, double z) override
    {
        if (takeRect(x0, y0, x1, y1)) target.shadedQuad(x0, y0, x1, y1, l, r, z);
    }
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, double z) override
    {
        take(x0, y0, 2), take(x1, y1, 2), take(x2, y2, 2);
        if (reaches()) target.triangle(x0, y0, x1, y1, x2, y2, z);
    }
    void line(double x0, double y0, double x1, double y1, double z) override
    {
        take(x0, y0, margin()), take(x1, y1, margin());
        if (reaches()) target.line(x0, y0, x1, y1, z);
    }
    void lineStrip(const double *xy, int n, double z) override
    {
        takePoints(xy, n);
        if (reaches()) target.lineStrip(xy, n, z);
    }
    void lineLoop(const double *xy, int n, double z) override
    {
        takePoints(xy, n);
        if (reaches()) target.lineLoop(xy, n, z);
    }
    void text(DrawnText kind, int32_t font, std::string_view s, double x, double y) override
    {
        takeText(kind == DrawnText::large ? fontTimesRoman24 : font, s, x, y);
        if (reaches()) target.text(kind, font, s, x, y);
    }
    void picture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override
    {
        if (takeRect(x0, y0, x1, y1)) target.picture(texture, x0, y0, x1, y1, z);
    }
    void backdropPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override
    {
        if (takeRect(x0, y0, x1, y1)) target.backdropPicture(texture, x0, y0, x1, y1, z);
    }
    void blendedPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override
    {
        if (takeRect(x0, y0, x1, y1)) target.blendedPicture(texture, x0, y0, x1, y1, z);
    }
    void lineDepths(double x0, double y0, double z0, double x1, double y1, double z1) override
    {
        take(x0, y0, margin()), take(x1, y1, margin());
        if (reaches()) target.lineDepths(x0, y0, z0, x1, y1, z1);
    }
    void point(double x, double y, double z, float size) override
    {
        take(x, y, size / 2.0 + 2);
        if (reaches()) target.point(x, y, z, size);
    }
    void polygon4(const double *xy, double z) override
    {
        takePoints(xy, 4);
        if (reaches()) target.polygon4(xy, z);
    }
    void picture4(uint32_t texture, const double *xy, double z) override
    {
        takePoints(xy, 4);
        if (reaches()) target.picture4(texture, xy, z);
    }
    void pushTranslate(double x, double y) override
    {
        shifts.emplace_back(dx, dy);
        dx += x, dy += y;
        target.pushTranslate(x, y);
    }
    void pop() override
    {
        if (!shifts.empty()) {
            std::tie(dx, dy) = shifts.back();
            shifts.pop_back();
        }
        target.pop();
    }
    void frameAnimation(int32_t n) override
    {
        const double l = frameAnimationLeft, b = frameAnimationBottom;
        if (takeRect(l, b, l + frameAnimationWidth, b + frameAnimationHeight)) target.frameAnimation(n);
    }
    void messagePanel(int32_t icon, std::string_view status, int32_t right) override
    {
        if (takePanel(right)) target.messagePanel(icon, status, right);
    }
    void fan(const double *xy, int n, double z) override
    {
        takePoints(xy, n);
        if (reaches()) target.fan(xy, n, z);
    }
    void ellipseOutline(int32_t cx, int32_t cy, int32_t n, double rx, double ry, int32_t w) override
    {
        take(cx - rx, cy - ry, w / 2.0 + 2), take(cx + rx, cy + ry, w / 2.0 + 2);
        if (reaches()) target.ellipseOutline(cx, cy, n, rx, ry, w);
    }
    // A control's rectangle (a picker's line 3 pixels past it) and its
    // caption; the marks a picker draws while pressed or just released (20
    // and 40 pixels past it, at the mouse), and whatever other kinds draw,
    // within 20 and 40 pixels past it and the mouse.
    void control(ControlRecord *c) override
    {
        if (c == nullptr) return;
        const bool picker = c->kind == kindHorizontalPicker || c->kind == kindVerticalPicker;
        const bool marks = picker && (c->state == stateLeftPressed || c->state == stateLeftReleased);
        if (c->kind < 10 && !marks) {
            take(c->left - 3, c->bottom - 3, 3), take(c->right + 3, c->top + 3, 3);
        } else {
            take(std::min<double>(c->left - 20, c->mouseX), std::min<double>(c->bottom - 20, c->mouseY), 3);
            take(std::max<double>(c->right + 20, c->mouseX), std::max<double>(c->top + 40, c->mouseY), 3);
        }
        if (!c->caption.empty()) takeText(controlFont, c->caption, c->left + 4, c->bottom + 4);
        if (reaches()) target.control(c);
    }
    // Pieces whose reach the facade does not know: anywhere.
    void controls() override
    {
        if (anywhere()) target.controls();
    }
    void popupList() override
    {
        if (anywhere()) target.popupList();
    }
    void arrow(bool big, int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w) override
    {
        if (anywhere()) target.arrow(big, style, x1, y1, x2, y2, w);
    }
    void trebleStaff(int32_t x1, int32_t x2) override
    {
        if (anywhere()) target.trebleStaff(x1, x2);
    }
    void trebleClef(int32_t x) override
    {
        if (anywhere()) target.trebleClef(x);
    }
    void staffNote(int32_t x, int32_t key, int32_t note, int32_t colour) override
    {
        if (anywhere()) target.staffNote(x, key, note, colour);
    }
    void grandStaff(int32_t x1, int32_t x2, int32_t x3) override
    {
        if (anywhere()) target.grandStaff(x1, x2, x3);
    }
    void grandStaffClefs(int32_t x) override
    {
        if (anywhere()) target.grandStaffClefs(x);
    }
};

struct Changing {
    size_t mark = 0; // where it lies among the staying calls
    std::function<void(ImmediateDraw &)> draw;
    bool boxGiven = false;
    PixelBox box;
};

// The colour the staying calls before a run of changing layers leave (what
// the run finds in the single order).
struct Colour {
    float rgba[4] = {1, 1, 1, 1};
};

// The staying facade: the calls go to the frame's list, but for what turns
// into layers by itself (the header).
struct Recorder final : ForwardingDraw {
    explicit Recorder(DrawList &list) : ForwardingDraw(list) {}
    std::vector<ControlRecord *> controlsWritten; // shown to the control observer when K is copied
    void control(ControlRecord *c) override;
    void controls() override;
    void frameAnimation(int32_t n) override;
    // A closed list draws nothing; an open one hides texts: nothing kept.
    void popupList() override
    {
        if (popupOpen) target.popupList();
    }
};

struct Layers {
    ImmediateDraw *target = nullptr;
    bool layered = false;
    DrawList staying;
    Recorder recorder{staying};
    std::vector<Changing> changing;
    std::string lastSignature;
    // The last frame drawn in layers (not in full) copied K back.
    bool lastCopied = false;
    // When K was kept: the colour at each run of changing layers.
    std::vector<Colour> keptColours;
    bool nextInFull = false, nextInOrder = false;
    // This frame's changing boxes (in the window, not empty), and whether it
    // leaves K everywhere else (it copied K or kept it).
    std::vector<PixelBox> drawnBoxes;
    bool leavesK = false;
    // The back buffer holds K but in backBoxes: the last frame left K and
    // was shown by a copy, at this kept-box generation.
    bool backHoldsK = false;
    std::vector<PixelBox> backBoxes;
    int64_t backGeneration = 0;
};

Layers layers;

void addChanging(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw, bool boxGiven,
                 const PixelBox &box)
{
    if (!layers.layered || &staying != &layers.recorder) draw(staying);
    else layers.changing.push_back({layers.staying.mark(), draw, boxGiven, box});
}

void Recorder::control(ControlRecord *c)
{
    if (c == nullptr) return;
    if (c->kind == kindHorizontalPicker || c->kind == kindVerticalPicker) {
        addChanging(*this, [c](ImmediateDraw &g) { g.control(c); }, false, {});
        return;
    }
    controlsWritten.push_back(c);
    target.control(c);
}

void Recorder::controls()
{
    const ScreenHandlers *h = currentScreenHandlers();
    if (h == nullptr || h->drawControls == nullptr) return;
    setControlRecorder(this);
    h->drawControls();
    setControlRecorder(nullptr);
}

void Recorder::frameAnimation(int32_t n)
{
    addChanging(*this, [n](ImmediateDraw &g) { g.frameAnimation(n); }, false, {});
}

// The staying layers and the changing ones in their single order.
void drawInOrder(ImmediateDraw &target)
{
    size_t at = 0;
    for (const Changing &c : layers.changing) {
        layers.staying.drawOn(target, at, c.mark);
        at = c.mark;
        c.draw(target);
    }
    layers.staying.drawOn(target, at, layers.staying.mark());
}

// Pass 1: the staying layers, and the colour at each run of changing layers.
void drawStaying(ImmediateDraw &target, std::vector<Colour> &colours)
{
    size_t at = 0;
    colours.clear();
    for (const Changing &c : layers.changing) {
        if (c.mark != at || colours.empty()) {
            layers.staying.drawOn(target, at, c.mark);
            at = c.mark;
            colours.emplace_back();
            glGetFloatv(GL_CURRENT_COLOR, colours.back().rgba);
        }
    }
    layers.staying.drawOn(target, at, layers.staying.mark());
}

// Pass 2 (see the header).
void drawChanging(ImmediateDraw &target, const std::vector<Colour> &colours)
{
    const size_t last = layers.staying.mark();
    size_t k = 0;
    for (size_t i = 0; i < layers.changing.size(); ++k) {
        const size_t mark = layers.changing[i].mark;
        glColor4fv(colours[k].rgba);
        std::vector<PixelBox> boxes;
        for (; i < layers.changing.size() && layers.changing[i].mark == mark; ++i) {
            const Changing &c = layers.changing[i];
            if (c.boxGiven) {
                c.draw(target);
                boxes.push_back(c.box);
            } else {
                BoxedDraw measuring(target, nullptr);
                c.draw(measuring);
                boxes.push_back(measuring.box());
            }
        }
        for (PixelBox &b : boxes) {
            b.left = std::max(b.left, 0), b.bottom = std::max(b.bottom, 0);
            b.right = std::min(b.right, int32_t(windowWidth)), b.top = std::min(b.top, int32_t(windowHeight));
            if (b.right > b.left && b.top > b.bottom) layers.drawnBoxes.push_back(b);
        }
        if (mark == last) continue;
        for (const PixelBox &b : boxes) {
            if (b.right <= b.left || b.top <= b.bottom) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.left, b.bottom, b.right - b.left, b.top - b.bottom);
            BoxedDraw clipped(target, &b);
            layers.staying.drawOn(clipped, mark, last);
            glDisable(GL_SCISSOR_TEST);
        }
    }
}

// Whether the staying layers can be drawn apart from the changing ones: the
// list starts the frame, and a staying call after a changing layer sets the
// colour first.
bool drawableApart()
{
    const DrawList &list = layers.staying;
    if (!list.beginsFrameAt(0)) return false;
    for (const Changing &c : layers.changing)
        if (c.mark < list.mark() && !list.coloursAt(c.mark)) return false;
    return true;
}

} // namespace

ImmediateDraw &beginLayeredFrame(ImmediateDraw &target, bool layered)
{
    layers.target = &target;
    layers.layered = layered && !layers.nextInOrder;
    layers.nextInOrder = false;
    layers.staying.clear();
    layers.recorder.controlsWritten.clear();
    layers.changing.clear();
    layers.drawnBoxes.clear();
    layers.leavesK = false;
    if (!layered) layers.lastSignature.clear();
    return layers.layered ? static_cast<ImmediateDraw &>(layers.recorder) : target;
}

void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw)
{
    addChanging(staying, draw, false, {});
}

void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw, const PixelBox &box)
{
    addChanging(staying, draw, true, box);
}

bool endLayeredFrame()
{
    if (!layers.layered) return false;
    layers.layered = false;
    ImmediateDraw &target = *layers.target;
    const bool inFull = layers.nextInFull;
    layers.nextInFull = false;
    // Where the back buffer holds K but in the last frame's boxes, copying
    // those back is copying K.
    const bool backHoldsK = layers.backHoldsK && layers.backGeneration == keptBoxGeneration();
    layers.backHoldsK = false;
    if (!drawableApart()) {
        layers.lastSignature.clear();
        layers.lastCopied = false;
        ++frameStats.layersDrawn;
        drawInOrder(target);
        return false;
    }
    std::string signature;
    if (layers.staying.comparable()) {
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        addSignatureBytes(signature, clear);
        addSignatureBytes(signature, texturePicturesChanged());
        for (const Changing &c : layers.changing) addSignatureBytes(signature, c.mark);
        signature += layers.staying.bytes();
    }
    const double copyStart = readClockMs(CLOCK_MONOTONIC);
    const bool copied =
        !signature.empty() && !inFull &&
        (backHoldsK ? drawKeptBoxParts(signature, 0, 0, windowWidth, windowHeight, layers.backBoxes)
                    : drawKeptBox(signature, 0, 0, windowWidth, windowHeight));
    if (copied) {
        frameStats.layersCopyMs += readClockMs(CLOCK_MONOTONIC) - copyStart;
        // The copy stands for pass 1, which started with beginFrame.
        setFrameStartState();
        endDrawingPass();
        const std::vector<ControlRecord *> &shown = layers.recorder.controlsWritten;
        passControls(shown.data(), static_cast<int32_t>(shown.size()));
        layers.lastSignature = signature;
        drawChanging(target, layers.keptColours);
        ++frameStats.layersCopied;
        frameStats.layersCopiedInParts += backHoldsK;
        layers.lastCopied = true;
        layers.leavesK = true;
        return true;
    }
    ++frameStats.layersDrawn;
    std::vector<Colour> colours;
    drawStaying(target, colours);
    // Kept once two frames in a row had the signature, or at once after a
    // frame that copied: the layers stood still until this change, which
    // then mostly stays for frames (a note reached), where a frame of a
    // sliding view changes at every frame and keeps nothing.
    const double keepStart = readClockMs(CLOCK_MONOTONIC);
    const bool keep = !signature.empty() && !inFull &&
                      (signature == layers.lastSignature || layers.lastCopied) &&
                      keepBox(signature, 0, 0, windowWidth, windowHeight);
    if (keep) {
        frameStats.layersKeepMs += readClockMs(CLOCK_MONOTONIC) - keepStart;
        ++frameStats.layersKept;
    }
    layers.lastSignature = signature;
    if (!inFull) layers.lastCopied = false;
    endDrawingPass();
    drawChanging(target, colours);
    if (keep) {
        layers.keptColours = std::move(colours);
        layers.leavesK = true;
    }
    return false;
}

void showLayeredFrame(ImmediateDraw &target)
{
    const double start = readClockMs(CLOCK_MONOTONIC);
    if (layers.leavesK && showWindowByCopy(windowWidth, windowHeight)) {
        layers.backHoldsK = true;
        std::swap(layers.backBoxes, layers.drawnBoxes);
        layers.backGeneration = keptBoxGeneration();
    } else {
        target.endFrame();
        layers.backHoldsK = false;
    }
    layers.leavesK = false;
    frameStats.layersShowMs += readClockMs(CLOCK_MONOTONIC) - start;
}

ImmediateDraw &beginScreenLayers()
{
    ImmediateDraw &d = beginLayeredFrame(glImmediateDraw(), !popupOpen);
    d.beginFrame();
    return d;
}

void endScreenLayers(ImmediateDraw &d, int32_t icon, std::string_view status, int32_t panelRightEdge)
{
    d.controls();
    d.popupList();
    // The caret blinks: a changing layer at every frame, empty while hidden.
    const CaretRect caret = caretRect;
    caretRect.x = 0;
    changingLayer(d, [caret](ImmediateDraw &g) {
        if (caret.x == 0) return;
        g.colour(0, 0, 0, 0.4f);
        g.line(caret.x, caret.bottom, caret.x, caret.top, -2);
    });
    d.messagePanel(icon, status, panelRightEdge);
    endLayeredFrame();
    showLayeredFrame(glImmediateDraw());
}

void drawNextLayeredFrame(NextFrame how)
{
    if (how == NextFrame::inFull) layers.nextInFull = true;
    else layers.nextInOrder = true;
}

void forgetLayeredFrame()
{
    forgetKeptBox();
    layers.lastSignature.clear();
    layers.lastCopied = false;
}
