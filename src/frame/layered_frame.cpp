// Frames drawn as staying and changing layers (see the header).
#include "frame/layered_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "frame/controls.h"
#include "frame/draw_list.h"
#include "frame/gl_draw.h"
#include "frame/immediate_draw.h"
#include "frame/kept_base.h"
#include "frame/message_panel.h"
#include "frame/text.h"
#include "frame/texture_pack.h"

namespace {

// A facade in front of a target that knows the box of window pixels each
// call can touch: the corners of its shape, text or picture (the model view
// only ever translates) with a margin of the line width and two pixels
// more. Measuring, it passes every call on and notes the box of them all;
// clipping, it passes on only the calls whose box meets the clip box, and
// every call that draws nothing (colour, line width, translation), so that
// what it passes draws what all of them draw there.
struct BoxedDraw final : ImmediateDraw {
    BoxedDraw(ImmediateDraw &to, const PixelBox *clipTo) : target(to), clip(clipTo)
    {
        glGetFloatv(GL_LINE_WIDTH, &width);
    }
    ImmediateDraw &target;
    const PixelBox *clip; // nullptr: measuring
    float width = 1;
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

    void beginFrame() override
    {
        if (anywhere()) target.beginFrame();
    }
    void endFrame() override { target.endFrame(); }
    void colour(float r, float g, float b, float a) override { target.colour(r, g, b, a); }
    void lineWidth(float w) override
    {
        width = w;
        target.lineWidth(w);
    }
    void quad(double x0, double y0, double x1, double y1, double z) override
    {
        take(x0, y0, 2), take(x1, y1, 2);
        if (reaches()) target.quad(x0, y0, x1, y1, z);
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
        take(x0, y0, 2), take(x1, y1, 2);
        if (reaches()) target.picture(texture, x0, y0, x1, y1, z);
    }
    void backdropPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override
    {
        take(x0, y0, 2), take(x1, y1, 2);
        if (reaches()) target.backdropPicture(texture, x0, y0, x1, y1, z);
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
    // Pieces whose reach the facade does not know: anywhere.
    void frameAnimation(int32_t n) override
    {
        if (anywhere()) target.frameAnimation(n);
    }
    void controls() override
    {
        if (anywhere()) target.controls();
    }
    void popupList() override
    {
        if (anywhere()) target.popupList();
    }
    // The lesson panel's frame and icon from (12, 12) to its right edge and
    // 82 pixels up; its lines of text start at x 141 and may reach the
    // window's right edge.
    void lessonMessagePanel(int32_t icon, std::string_view status) override
    {
        take(12, 12, 4), take(12 + lessonPanelRightEdge, 12 + 82, 4), take(windowWidth, 12, 4);
        if (reaches()) target.lessonMessagePanel(icon, status);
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
        if (c == nullptr) {
            target.control(c);
            return;
        }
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
};

struct Changing {
    size_t mark = 0; // where it lies among the staying calls
    std::function<void(ImmediateDraw &)> draw;
    bool boxGiven = false;
    PixelBox box;
};

struct Layers {
    ImmediateDraw *target = nullptr;
    bool layered = false;
    DrawList staying;
    std::vector<Changing> changing;
    std::string lastSignature, refusedSignature;
    // The last frame drawn in layers (not in full) copied K back.
    bool lastCopied = false;
    // When K was kept: the state at each changing layer's mark and at the
    // staying layers' end.
    std::vector<DrawState> keptStates;
    DrawState keptEnd;
    bool nextInFull = false, nextInOrder = false;
    int64_t copies = 0, copiesInParts = 0;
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

// Pass 1: the staying layers, and the state at each changing layer's mark.
void drawStaying(ImmediateDraw &target, std::vector<DrawState> &states)
{
    size_t at = 0;
    states.clear();
    for (const Changing &c : layers.changing) {
        if (c.mark != at || states.empty()) {
            layers.staying.drawOn(target, at, c.mark);
            at = c.mark;
            states.push_back(captureDrawState());
        }
    }
    layers.staying.drawOn(target, at, layers.staying.mark());
}

// Alike but for what every call that uses it sets first.
bool sameUnderCalls(DrawState a, const DrawState &b)
{
    std::copy(std::begin(b.colour), std::end(b.colour), a.colour);
    std::copy(std::begin(b.texCoord), std::end(b.texCoord), a.texCoord);
    a.boundTexture = b.boundTexture;
    if (!a.scissorTest && !b.scissorTest) std::copy(std::begin(b.scissorBox), std::end(b.scissorBox), a.scissorBox);
    return a == b;
}

// Pass 2 (see the header): false when a changing layer left the state
// otherwise than it found it while staying calls follow it.
bool drawChanging(ImmediateDraw &target, const std::vector<DrawState> &states, const DrawState &end)
{
    const size_t last = layers.staying.mark();
    size_t k = 0;
    for (size_t i = 0; i < layers.changing.size(); ++k) {
        const size_t mark = layers.changing[i].mark;
        restoreDrawState(states[k]);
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
        if (!sameUnderCalls(captureDrawState(), states[k])) return false;
        for (const PixelBox &b : boxes) {
            if (b.right <= b.left || b.top <= b.bottom) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.left, b.bottom, b.right - b.left, b.top - b.bottom);
            BoxedDraw clipped(target, &b);
            layers.staying.drawOn(clipped, mark, last);
            glDisable(GL_SCISSOR_TEST);
        }
    }
    restoreDrawState(end);
    return true;
}

// Whether the staying layers can be drawn apart from the changing ones.
bool drawableApart()
{
    const DrawList &list = layers.staying;
    if (!list.beginsFrameAt(0) || glIsEnabled(GL_BLEND)) return false;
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
    layers.changing.clear();
    layers.drawnBoxes.clear();
    layers.leavesK = false;
    if (!layered) layers.lastSignature.clear();
    return layers.layered ? static_cast<ImmediateDraw &>(layers.staying) : target;
}

void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw)
{
    if (!layers.layered || &staying != &layers.staying) draw(staying);
    else layers.changing.push_back({layers.staying.mark(), draw, false, {}});
}

void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw, const PixelBox &box)
{
    if (!layers.layered || &staying != &layers.staying) draw(staying);
    else layers.changing.push_back({layers.staying.mark(), draw, true, box});
}

bool endLayeredFrame(const std::string &what, const std::function<void()> &passStaying)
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
        drawInOrder(target);
        return false;
    }
    const DrawState entry = captureDrawState();
    std::string signature;
    if (layers.staying.comparable() && !inFull) {
        signature = "layers";
        addSignatureText(signature, what);
        addDrawState(signature, entry);
        addUnsetDrawState(signature);
        addSignatureBytes(signature, texturePicturesChanged());
        for (const Changing &c : layers.changing) addSignatureBytes(signature, c.mark);
        signature += layers.staying.bytes();
    }
    // A frame whose changing layers left the state otherwise is drawn in the
    // single order, and so is every later one with its signature.
    if (!signature.empty() && signature == layers.refusedSignature) {
        layers.lastSignature = signature;
        layers.lastCopied = false;
        drawInOrder(target);
        return false;
    }
    const auto refuse = [&] {
        layers.refusedSignature = signature;
        layers.lastCopied = false;
        forgetKeptBox();
        restoreDrawState(entry);
        drawInOrder(target);
    };
    const bool copied =
        !signature.empty() &&
        (backHoldsK ? drawKeptBoxParts(signature, 0, 0, windowWidth, windowHeight, layers.backBoxes)
                    : drawKeptBox(signature, 0, 0, windowWidth, windowHeight));
    if (copied) {
        endDrawingPass();
        if (passStaying) passStaying();
        layers.lastSignature = signature;
        if (!drawChanging(target, layers.keptStates, layers.keptEnd)) {
            refuse();
            return false;
        }
        ++layers.copies;
        layers.copiesInParts += backHoldsK;
        layers.lastCopied = true;
        layers.leavesK = true;
        return true;
    }
    std::vector<DrawState> states;
    drawStaying(target, states);
    const DrawState end = captureDrawState();
    // Kept once two frames in a row had the signature, or at once after a
    // frame that copied: the layers stood still until this change, which
    // then mostly stays for frames (a note reached), where a frame of a
    // sliding view changes at every frame and keeps nothing.
    const bool keep = !signature.empty() && (signature == layers.lastSignature || layers.lastCopied) &&
                      keepBox(signature, 0, 0, windowWidth, windowHeight);
    if (!inFull) {
        layers.lastSignature = signature;
        layers.lastCopied = false;
    }
    endDrawingPass();
    if (!drawChanging(target, states, end)) {
        refuse();
        return false;
    }
    if (keep) {
        layers.keptStates = std::move(states);
        layers.keptEnd = end;
        layers.leavesK = true;
    }
    return false;
}

void showLayeredFrame(ImmediateDraw &target)
{
    if (layers.leavesK && showWindowByCopy(windowWidth, windowHeight)) {
        layers.backHoldsK = true;
        std::swap(layers.backBoxes, layers.drawnBoxes);
        layers.backGeneration = keptBoxGeneration();
    } else {
        target.endFrame();
        layers.backHoldsK = false;
    }
    layers.leavesK = false;
}

void drawNextLayeredFrameInFull() { layers.nextInFull = true; }
void drawNextLayeredFrameInOrder() { layers.nextInOrder = true; }

void forgetLayeredFrame()
{
    forgetKeptBox();
    layers.lastSignature.clear();
    layers.refusedSignature.clear();
    layers.lastCopied = false;
}

int64_t layeredFramesCopied() { return layers.copies; }
int64_t layeredFramesCopiedInParts() { return layers.copiesInParts; }
