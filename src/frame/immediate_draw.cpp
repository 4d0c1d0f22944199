/*
 * Draws the screens' frames on OpenGL through the ImmediateDraw facade. Most calls hand their
 * arguments to the gl_draw and control helpers; the rest issue immediate-mode GL themselves.
 * beginFrame clears the colour buffer and restores the frame-start state, and endFrame flushes and
 * swaps buffers. Calls that switch on blending, point smoothing or a point size switch them off
 * again. glImmediateDraw returns one shared instance, and frameRect builds a rectangle outline on
 * any facade.
 */
#include "frame/immediate_draw.h"

#include "frame/screen_frame.h"
#include "frame/control_drawing.h"
#include "frame/gl_draw.h"
#include "frame/message_panel.h"
#include "base/small_routines.h"
#include "frame/text.h"
#include "frame/dispatch.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <string>

namespace {

struct GlImmediateDraw final : ImmediateDraw {
    // The frame starts from the state every call expects: what a call uses
    // it sets itself (the colour, texturing, the alpha test, the bound
    // texture), or it is this, and a call that changes it sets it back.
    void beginFrame() override
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear comes first, then the state reset, so every later call in the frame finds the
        // same starting state.
        setFrameStartState();
    }
    void endFrame() override
    {
        glFlush();
        glutSwapBuffers();
    }
    void colour(float r, float g, float b, float a) override { setColour(r, g, b, a); }
    void lineWidth(float width) override { glLineWidth(width); }
    void quad(double x0, double y0, double x1, double y1, double z) override { fillRect(x0, y0, x1, y1, z); }
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, double z) override
    {
        fillTriangle(x0, y0, x1, y1, x2, y2, z);
    }
    void line(double x0, double y0, double x1, double y1, double z) override { drawLine(x0, y0, x1, y1, z); }
    void lineStrip(const double *xy, int n, double z) override { drawLineStrip(xy, n, z); }
    void lineLoop(const double *xy, int n, double z) override { drawLineLoop(xy, n, z); }
    void text(DrawnText kind, int32_t font, std::string_view s, double x, double y) override
    {
        switch (kind) {
        case DrawnText::normal: drawText(font, s, x, y); break;
        case DrawnText::large: drawLargeText(font, s, x, y); break;
        case DrawnText::control: drawControlText(font, s, x, y); break;
        case DrawnText::score: drawScoreText(font, s, x, y); break;
        }
    }
    void picture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override
    {
        drawTexturedRect(texture, x0, y0, x1, y1, z);
    }
    void blendedPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z) override
    {
        // Blending is turned on only for this picture and off again afterwards, so later calls in
        // the frame draw unblended.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        setColour(1, 1, 1, 1);
        drawTexturedRect(texture, x0, y0, x1, y1, z);
        glDisable(GL_BLEND);
    }
    void lineDepths(double x0, double y0, double z0, double x1, double y1, double z1) override
    {
        // A previous picture may have left texturing on, and a line drawn with a texture bound
        // would be tinted by it.
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_LINES);
        glVertex3d(x0, y0, z0);
        glVertex3d(x1, y1, z1);
        glEnd();
    }
    void point(double x, double y, double z, float size) override
    {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_POINT_SMOOTH);
        glPointSize(size);
        glBegin(GL_POINTS);
        glVertex3d(x, y, z);
        glEnd();
        // Size and smoothing go back to 1 and off, as the interface promises, so later lines and
        // points are unaffected.
        glPointSize(1);
        glDisable(GL_POINT_SMOOTH);
    }
    void polygon4(const double *xy, double z) override
    {
        // Wound counter-clockwise whatever the corner order (culling stays on).
        const bool ccw = signedArea2(xy, 4) >= 0;
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            // With a non-negative doubled area the corners are sent as 0,1,2,3. A clockwise order
            // gives a negative area and is sent as 3,2,1,0, so the quad is never culled.
            const int i = ccw ? k : 3 - k;
            glVertex3d(xy[2 * i], xy[2 * i + 1], z);
        }
        glEnd();
    }
    void picture4(uint32_t texture, const double *xy, double z) override { drawTexturedQuad(texture, xy, z); }
    void pushTranslate(double x, double y) override
    {
        // The matrix mode is set explicitly so the push and the matching pop in pop() both act on
        // the modelview stack.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(x, y, 0);
    }
    void pop() override
    {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    void frameAnimation(int32_t n) override { drawFrameAnimation(n); }
    void controls() override
    {
        // A screen without handlers, or without a drawControls routine, draws no controls.
        if (const ScreenHandlers *h = currentScreenHandlers(); h && h->drawControls) h->drawControls();
    }
    void popupList() override { drawPopupList(); }
    void messagePanel(int32_t icon, std::string_view status, int32_t right) override
    {
        // drawMessagePanel takes a std::string, so the view is copied.
        drawMessagePanel(icon, std::string(status), right);
    }
    void shadedQuad(double x0, double y0, double x1, double y1, const float *left, const float *right,
                    double z) override
    {
        drawShadedQuad(x0, y0, x1, y1, left, right, z);
    }
    void fan(const double *xy, int n, double z) override
    {
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_TRIANGLE_FAN);
        // Every vertex after the first forms a triangle with the first vertex and the previous
        // one, so GL draws nothing when n is below 3.
        for (int i = 0; i < n; ++i) glVertex3d(xy[2 * i], xy[2 * i + 1], z);
        glEnd();
    }
    void ellipseOutline(int32_t cx, int32_t cy, int32_t n, double rx, double ry, int32_t lineWidth) override
    {
        drawEllipseOutline(cx, cy, n, rx, ry, lineWidth);
    }
    void control(ControlRecord *c) override { drawControl(c); }
};

} // namespace

ImmediateDraw &glImmediateDraw()
{
    // The function-local static is built on first use, and every caller shares the same instance.
    static GlImmediateDraw draw;
    return draw;
}

void frameRect(ImmediateDraw &d, double left, double bottom, double right, double top, double z)
{
    // The corners run clockwise from the upper left: for left 0, bottom 0, right 10, top 5 they
    // are (0,5), (10,5), (10,0), (0,0).
    const double corners[] = {left, top, right, top, right, bottom, left, bottom};
    d.lineLoop(corners, 4, z);
}
