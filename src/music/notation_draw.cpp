#include "music/notation_draw.h"

#include "frame/draw_list.h"
#include "music/staff_drawing.h"

namespace {

// The window's facade with the notation's pieces drawn too.
struct GlNotationDraw final : ForwardingDraw {
    // A staff note written down carries what else decides its pixels.
    GlNotationDraw() : ForwardingDraw(glImmediateDraw()) { setStaffNoteLooks(writeStaffNoteLooks); }
    void arrow(bool big, int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) override
    {
        if (big) drawBigArrow(style, x1, y1, x2, y2, width);
        else drawArrow(style, x1, y1, x2, y2, width);
    }
    void trebleStaff(int32_t x1, int32_t x2) override { drawTrebleStaff(x1, x2); }
    void trebleClef(int32_t x) override { drawTrebleClef(x); }
    void staffNote(int32_t x, int32_t key, int32_t note, int32_t colour) override
    {
        drawStaffNote(x, key, note, colour);
    }
    void grandStaff(int32_t x1, int32_t x2, int32_t x3) override { drawGrandStaff(x1, x2, x3); }
    void grandStaffClefs(int32_t x) override { drawGrandStaffClefs(x); }
};

} // namespace

ImmediateDraw &glNotationDraw()
{
    static GlNotationDraw draw;
    return draw;
}
