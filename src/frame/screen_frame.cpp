/*
 * Draws the pieces that several full-window screens share: the title rule, the information panel,
 * labelled panels, the control box, the version lines and the looping logo animation. Most of them
 * draw through the ImmediateDraw facade and leave a colour current for the caller's next text.
 */
#include "frame/screen_frame.h"

#include <GL/gl.h>

#include "frame/gl_draw.h"
#include "frame/picture_catalogue.h"
#include "base/version.h"
#include "frame/text.h"

void drawTitleRule(ImmediateDraw &d)
{
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 675, 985, 675, -6);
}

void drawInfoPanel(int32_t font, const char *heading, ImmediateDraw &d)
{
    d.colour(1, 1, 1, 0.5f);
    d.quad(100, 230, 940, 650, -11);
    d.colour(0, 0, 0, 0.5f);
    d.text(DrawnText::normal, font, heading, 130, 620);
}

void drawLabelledPanel(int32_t font, const char *heading, double x, double y, double left, double bottom,
                       double right, double top, ImmediateDraw &d)
{
    d.colour(0.1f, 0.5f, 0.1f, 0.4f);
    d.text(DrawnText::normal, font, heading, x, y);
    frameRect(d, left, bottom, right, top, -6);
    // Leaves translucent black current, so text the caller writes inside the panel, such as
    // drawControlBox's label, comes out black.
    d.colour(0, 0, 0, 0.4f);
}

void drawControlBox(int32_t font, const char *buttonLabel, ImmediateDraw &d)
{
    drawLabelledPanel(font, "Control:", 350, 185, 345, 130, 983, 178, d);
    d.text(DrawnText::normal, font, buttonLabel, 350, 158);
}

void drawVersionLines(int32_t font, ImmediateDraw &d)
{
    // No colour is set here, so these lines take whatever colour the caller left current.
    d.text(DrawnText::normal, font, ownershipNotice, 130, 420);
    d.text(DrawnText::normal, font, "Version", 130, 340);
    d.text(DrawnText::normal, font, programVersionText, 130, 320);
}

int32_t frameAnimationIndex(int32_t n)
{
    // C++ % keeps the sign of n, so n = -1 gives -1, and adding 38 turns it into 37.
    int32_t i = n % frameAnimationCount;
    return i < 0 ? i + frameAnimationCount : i;
}

void drawFrameAnimation(int32_t n)
{
    glPushMatrix();
    glTranslatef(175.0f, 150.0f, 0.0f);
    setColour(1.0f, 1.0f, 1.0f, 0.4f);
    // The ±115 by ±50 quad around the translated origin (175, 150) covers x 60..290 and y
    // 100..200.
    drawTexturedRect(frameAnimationTextures[frameAnimationIndex(n)], -115, -50, 115, 50, -6);
    glPopMatrix();
}
