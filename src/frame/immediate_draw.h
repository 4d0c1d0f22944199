// The screens draw their frames through this small immediate-mode facade
// (coloured quads and triangles, lines, bitmap texts, textured quads, a
// translation stack, the toolkit's pieces), so a frame can be written down
// and kept (layered_frame.h) and a test can install a recorder and read a
// frame as a trace instead of pixels. glImmediateDraw() is the real one.
#pragma once
#include <cstdint>
#include <string_view>

struct ControlRecord;

enum class DrawnText : int8_t {
    normal,  // drawText: depth -5, hidden under an open pop-up list
    large,   // drawLargeText: Times Roman 24
    control, // drawControlText: depth -2, never hidden
    score,   // drawScoreText: depth -11, hidden under an open pop-up list
};

struct ImmediateDraw;
// The outline of an axis-parallel rectangle through the facade, as
// drawFrameRect draws it (from the upper left corner clockwise).
void frameRect(ImmediateDraw &d, double left, double bottom, double right, double top, double z);

struct ImmediateDraw {
    virtual ~ImmediateDraw() = default;
    virtual void beginFrame() = 0;              // clear the colour buffer, depth test GL_LESS
    virtual void endFrame() = 0;                // glFlush, swap buffers
    virtual void colour(float r, float g, float b, float a) = 0;
    virtual void lineWidth(float width) = 0;
    virtual void quad(double x0, double y0, double x1, double y1, double z) = 0;
    virtual void triangle(double x0, double y0, double x1, double y1, double x2, double y2,
                          double z) = 0;
    virtual void line(double x0, double y0, double x1, double y1, double z) = 0;
    virtual void lineStrip(const double *xy, int n, double z) = 0; // n points
    virtual void lineLoop(const double *xy, int n, double z) = 0;
    virtual void text(DrawnText kind, int32_t font, std::string_view s, double x, double y) = 0;
    // A 190 x 210-style picture quad: texture bound, texturing on, alpha test
    // > 0.1, culling on; corners (x0, y0)-(x1, y1), texture (0, 1) lower left.
    virtual void picture(uint32_t texture, double x0, double y0, double x1, double y1, double z) = 0;
    // A screen's backdrop: a picture lying on the cleared frame with nothing
    // drawn before it, drawn as picture() (a layered frame keeps its pixels
    // with the other staying calls).
    virtual void backdropPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z)
    {
        picture(texture, x0, y0, x1, y1, z);
    }
    // A line whose depth runs from z0 at its first end to z1 at its second.
    virtual void lineDepths(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        line(x0, y0, x1, y1, z0);
    }
    // One smooth point of the given size (the point size is 1 again afterwards).
    virtual void point(double x, double y, double z, float size)
    {
        quad(x - size / 2, y - size / 2, x + size / 2, y + size / 2, z);
    }
    // A filled four-cornered polygon (xy: four corner pairs in order).
    virtual void polygon4(const double *xy, double z)
    {
        triangle(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], z);
        triangle(xy[0], xy[1], xy[4], xy[5], xy[6], xy[7], z);
    }
    // A picture stretched over four corners: texture (0, 1), (1, 1), (1, 0),
    // (0, 0) at corners 0..3; otherwise as picture().
    virtual void picture4(uint32_t texture, const double *xy, double z)
    {
        picture(texture, xy[0], xy[1], xy[4], xy[5], z);
    }
    virtual void pushTranslate(double x, double y) = 0;
    virtual void pop() = 0;
    // Pieces of the frame's toolkit the page frame shares with other screens.
    virtual void frameAnimation(int32_t n) = 0;
    virtual void controls() = 0;                 // the current screen's controls
    virtual void popupList() = 0;
    // The message panel (drawMessagePanel), from (12, 12) to its right edge:
    // mainPanelRightEdge on nearly every screen, lessonPanelRightEdge on the
    // lesson screens.
    virtual void messagePanel(int32_t icon, std::string_view status, int32_t rightEdge) = 0;
    // A quad shaded from the colour `left` at x0 to `right` at x1 (alpha 1),
    // counter-clockwise whichever way round the x range is given.
    virtual void shadedQuad(double, double, double, double, const float *, const float *, double) {}
    // Pictures, dials and diagrams of the introduction (a facade that does
    // not draw them ignores them). A filled fan round xy[0] through the other
    // n - 1 points, texturing off (a dial's sector: counter-clockwise when the
    // rim runs against the clock).
    virtual void fan(const double *, int, double) {}
    virtual void ellipseOutline(int32_t, int32_t, int32_t, double, double, int32_t) {}
    virtual void control(ControlRecord *) {} // drawControl
    // The notation's pieces (music/staff_drawing.h): drawArrow (big false) or
    // drawBigArrow (big true), a treble staff and clef, a staff note. The
    // toolkit does not link the notation, so glImmediateDraw() draws nothing
    // for them; glNotationDraw() (music/notation_draw.h) draws everything.
    virtual void arrow(bool, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual void trebleStaff(int32_t, int32_t) {}
    virtual void trebleClef(int32_t) {}
    virtual void staffNote(int32_t, int32_t, int32_t, int32_t) {}
    // The grand staff from x1 to x2 (x3: the bar line, 0 for none) and its
    // clefs at x (drawGrandStaff, drawGrandStaffClefs).
    virtual void grandStaff(int32_t, int32_t, int32_t) {}
    virtual void grandStaffClefs(int32_t) {}
    // A picture blended over what lies under it in white (blending on for it,
    // then off again), as the verdict pictures are drawn.
    virtual void blendedPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z)
    {
        picture(texture, x0, y0, x1, y1, z);
    }
};

ImmediateDraw &glImmediateDraw();

// A facade that passes every call on to another: a decorator derives from it
// and overrides only what it changes (measures, clips, records).
struct ForwardingDraw : ImmediateDraw {
    explicit ForwardingDraw(ImmediateDraw &to) : target(to) {}
    ImmediateDraw &target;
    using T = DrawnText;
    using D = double;
    void beginFrame() override { target.beginFrame(); }
    void endFrame() override { target.endFrame(); }
    void colour(float r, float g, float b, float a) override { target.colour(r, g, b, a); }
    void lineWidth(float width) override { target.lineWidth(width); }
    void quad(D x0, D y0, D x1, D y1, D z) override { target.quad(x0, y0, x1, y1, z); }
    void triangle(D x0, D y0, D x1, D y1, D x2, D y2, D z) override { target.triangle(x0, y0, x1, y1, x2, y2, z); }
    void line(D x0, D y0, D x1, D y1, D z) override { target.line(x0, y0, x1, y1, z); }
    void lineStrip(const D *xy, int n, D z) override { target.lineStrip(xy, n, z); }
    void lineLoop(const D *xy, int n, D z) override { target.lineLoop(xy, n, z); }
    void text(T kind, int32_t font, std::string_view s, D x, D y) override { target.text(kind, font, s, x, y); }
    void picture(uint32_t p, D l, D b, D r, D t, D z) override { target.picture(p, l, b, r, t, z); }
    void backdropPicture(uint32_t p, D l, D b, D r, D t, D z) override { target.backdropPicture(p, l, b, r, t, z); }
    void blendedPicture(uint32_t p, D l, D b, D r, D t, D z) override { target.blendedPicture(p, l, b, r, t, z); }
    void lineDepths(D x0, D y0, D z0, D x1, D y1, D z1) override { target.lineDepths(x0, y0, z0, x1, y1, z1); }
    void point(D x, D y, D z, float size) override { target.point(x, y, z, size); }
    void polygon4(const D *xy, D z) override { target.polygon4(xy, z); }
    void picture4(uint32_t t, const D *xy, D z) override { target.picture4(t, xy, z); }
    void pushTranslate(D x, D y) override { target.pushTranslate(x, y); }
    void pop() override { target.pop(); }
    void frameAnimation(int32_t n) override { target.frameAnimation(n); }
    void controls() override { target.controls(); }
    void popupList() override { target.popupList(); }
    void messagePanel(int32_t icon, std::string_view s, int32_t right) override { target.messagePanel(icon, s, right); }
    void shadedQuad(D x0, D y0, D x1, D y1, const float *l, const float *r, D z) override
    {
        target.shadedQuad(x0, y0, x1, y1, l, r, z);
    }
    void fan(const D *xy, int n, D z) override { target.fan(xy, n, z); }
    void ellipseOutline(int32_t x, int32_t y, int32_t n, D rx, D ry, int32_t w) override
    {
        target.ellipseOutline(x, y, n, rx, ry, w);
    }
    void control(ControlRecord *c) override { target.control(c); }
    void arrow(bool big, int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w) override
    {
        target.arrow(big, style, x1, y1, x2, y2, w);
    }
    void trebleStaff(int32_t x1, int32_t x2) override { target.trebleStaff(x1, x2); }
    void trebleClef(int32_t x) override { target.trebleClef(x); }
    void staffNote(int32_t x, int32_t key, int32_t note, int32_t c) override { target.staffNote(x, key, note, c); }
    void grandStaff(int32_t x1, int32_t x2, int32_t x3) override { target.grandStaff(x1, x2, x3); }
    void grandStaffClefs(int32_t x) override { target.grandStaffClefs(x); }
};
