// A drawing facade that draws nothing: it writes every call down with its
// arguments, in order, and draws them later on another facade (drawOn), call
// for call. The writing is a string of bytes, so two lists compare byte for
// byte: alike lists draw alike pixels as long as what the calls take from
// outside stays the same too. That is the pictures behind texture names,
// the fonts' glyphs, the looks of the screen's controls (controls()), an open
// pop-up list (hidden texts) and the drawing state the first calls find;
// the looks of a control drawn by control() and of the message panels (the
// icon's texture and the lines they show) are written with them, and so are
// a staff note's (what the notation, which draws it, says decides its
// pixels besides the call's arguments: setStaffNoteLooks).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/immediate_draw.h"

// The looks of a staff note besides its arguments, written by the notation
// (music/notation_draw.cpp sets it: the frame does not know the voices).
using StaffNoteLooks = void (*)(std::string &written, int32_t key, int32_t note, int32_t colour);
void setStaffNoteLooks(StaffNoteLooks looks);

struct DrawList final : ImmediateDraw {
    // The calls so far (see above).
    const std::string &bytes() const { return written; }
    // False once a call was written whose pixels depend on more than the
    // list holds (the pop-up list, a message panel whose icon is none of
    // the panel's, the frame's end, a picker control): such a list must not
    // stand for its pixels.
    bool comparable() const { return canCompare; }
    void clear();
    // The calls written from byte `from` (a mark() taken then) to byte `to`.
    void drawOn(ImmediateDraw &target, size_t from, size_t to) const;
    // Where the next call will be written.
    size_t mark() const { return written.size(); }
    // Whether the call written at `at` (a mark) sets the colour before it
    // draws (colour(), a control, a message panel, a shaded quad).
    bool coloursAt(size_t at) const;
    bool beginsFrameAt(size_t at) const;

    void beginFrame() override;
    void endFrame() override;
    void colour(float r, float g, float b, float a) override;
    void lineWidth(float width) override;
    void quad(double x0, double y0, double x1, double y1, double z) override;
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, double z) override;
    void line(double x0, double y0, double x1, double y1, double z) override;
    void lineStrip(const double *xy, int n, double z) override;
    void lineLoop(const double *xy, int n, double z) override;
    void text(DrawnText kind, int32_t font, std::string_view s, double x, double y) override;
    void picture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override;
    void backdropPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override;
    void lineDepths(double x0, double y0, double z0, double x1, double y1, double z1) override;
    void point(double x, double y, double z, float size) override;
    void polygon4(const double *xy, double z) override;
    void picture4(uint32_t texture, const double *xy, double z) override;
    void pushTranslate(double x, double y) override;
    void pop() override;
    void frameAnimation(int32_t n) override;
    void controls() override;
    void popupList() override;
    void messagePanel(int32_t icon, std::string_view status, int32_t rightEdge) override;
    void shadedQuad(double x0, double y0, double x1, double y1, const float *left, const float *right,
                    double z) override;
    void fan(const double *xy, int n, double z) override;
    void ellipseOutline(int32_t cx, int32_t cy, int32_t n, double rx, double ry, int32_t lineWidth) override;
    void control(ControlRecord *c) override;
    void arrow(bool big, int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) override;
    void trebleStaff(int32_t x1, int32_t x2) override;
    void trebleClef(int32_t x) override;
    void staffNote(int32_t x, int32_t key, int32_t note, int32_t colour) override;
    void grandStaff(int32_t x1, int32_t x2, int32_t x3) override;
    void grandStaffClefs(int32_t x) override;
    void blendedPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override;

private:
    void panel(int32_t icon, std::string_view status);
    std::string written;
    bool canCompare = true;
};
