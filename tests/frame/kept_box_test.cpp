// Picture toggles copied back from a kept box must leave exactly the pixels
// and the GL state that drawing them leaves; anything that decides the box
// (a toggle's state, the signature, the projection, a change of screen) draws
// it anew. The drawing state a copy restores comes back item for item.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "common/window_pixels.h"
#include "common/rgba_texture.h"
#include "base/shared.h"
#include "frame/control_drawing.h"
#include "frame/dispatch.h"
#include "frame/gl_draw.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

ControlRecord toggles[3];
ControlRecord *const list[3] = {&toggles[0], &toggles[1], &toggles[2]};
constexpr int32_t boxLeft = 40, boxBottom = 60, boxWidth = 230, boxHeight = 128;

// A 128 x 128 picture: a blob of mixed colour and alpha, transparent round it.
GLuint blobPicture(uint8_t shift)
{
    std::vector<uint8_t> rgba(128 * 128 * 4, 0);
    for (int y = 20; y < 100; ++y)
        for (int x = 30; x < 90; ++x) {
            uint8_t *p = &rgba[(y * 128 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 3 + shift);
            p[1] = static_cast<uint8_t>(y * 2);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>((x * 7 + y * 5) & 255);
        }
    const GLuint name = textureFromRgba(rgba, 128, 128, GL_CLAMP_TO_EDGE, false);
    notePictureInk(name, 128, 128, rgba.data(), false);
    return name;
}

// One frame: a panel under the toggles, the toggles drawn (or copied back
// from the kept box when `copy`), then a rectangle and a picture that use the
// colour, blending and alpha test the toggles leave. Empty when `copy` found
// no kept box.
std::vector<uint8_t> frame(bool copy, const std::string &signature)
{
    glClear(GL_COLOR_BUFFER_BIT);
    setColour(0.2f, 0.6f, 0.3f, 0.7f);
    fillRect(20, 40, 200, 160, -9);
    if (copy) {
        if (!drawKeptBox(signature, boxLeft, boxBottom, boxWidth, boxHeight)) return {};
        passPictureToggles(list, 3);
    } else {
        for (ControlRecord *c : list) drawControl(c);
        keepBox(signature, boxLeft, boxBottom, boxWidth, boxHeight);
    }
    fillRect(150, 100, 190, 240, -5);
    drawTexturedRect(toggles[1].pictureOn, 180, 20, 308, 148, -4);
    return readWindowPixels();
}

// Runs in a child process (GLUT is initialised once per process); exits
// with the number of the first check that failed.
[[noreturn]] void drawToggleFrames()
{
    openTestWindow("kept_box_test");
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    const GLuint on = blobPicture(0), off = blobPicture(120);
    for (int i = 0; i < 3; ++i) {
        ControlRecord &c = toggles[i];
        c.kind = kindPictureToggle;
        c.left = boxLeft + 51 * i;
        c.bottom = boxBottom;
        c.pictureOn = on;
        c.pictureOff = off;
        c.pictureWidth = c.pictureHeight = 128;
        c.value = i == 1 ? 0 : 1;
        c.state = i == 2 ? stateHover : stateIdle;
    }
    const std::string under = "panel";
    const std::string signature = under + pictureTogglesSignature(list, 3);
    if (pictureTogglesSignature(list, 3).empty()) _exit(10);
    const std::vector<uint8_t> drawn = frame(false, signature);
    const std::vector<uint8_t> copied = frame(true, signature);
    if (copied != drawn) _exit(11);
    // Another state of a toggle is another signature: nothing is copied.
    toggles[2].state = stateIdle;
    const std::string idle = under + pictureTogglesSignature(list, 3);
    if (idle == signature) _exit(12);
    if (!frame(true, idle).empty()) _exit(13);
    const std::vector<uint8_t> redrawn = frame(false, idle);
    if (redrawn == drawn || frame(true, idle) != redrawn) _exit(14);
    // A moved view is not the pixel projection the box was kept under.
    glTranslated(1, 0, 0);
    const bool moved = drawKeptBox(idle, boxLeft, boxBottom, boxWidth, boxHeight);
    glLoadIdentity();
    if (moved) _exit(15);
    // Another box, or a change of screen, copies nothing.
    if (drawKeptBox(idle, boxLeft, boxBottom, boxWidth + 1, boxHeight)) _exit(16);
    forgetKeptBox();
    if (!frame(true, idle).empty()) _exit(17);
    _exit(0);
}

// One item of the drawing state: how to set it to each of two values, and
// how GL reports it (read directly, apart from captureDrawState).
struct StateItem {
    const char *name;
    std::function<void(bool)> set; // false: the first value, true: the second
    std::function<std::vector<double>()> read;
};

std::vector<double> floats(GLenum what, int n)
{
    GLfloat v[4] = {};
    glGetFloatv(what, v);
    return std::vector<double>(v, v + n);
}

std::vector<double> ints(GLenum what, int n)
{
    GLint v[4] = {};
    glGetIntegerv(what, v);
    return std::vector<double>(v, v + n);
}

StateItem enable(const char *name, GLenum capability)
{
    return {name, [capability](bool b) { b ? glDisable(capability) : glEnable(capability); },
            [capability] { return std::vector<double>{double(glIsEnabled(capability))}; }};
}

[[noreturn]] void restoreEveryItem()
{
    openTestWindow("kept_box_test");
    while (glGetError() != GL_NO_ERROR) {}
    GLuint textures[2];
    glGenTextures(2, textures);
    const StateItem items[] = {
        {"colour", [](bool b) { b ? glColor4f(0.1f, 0.2f, 0.3f, 0.4f) : glColor4f(0.9f, 0.5f, 0.25f, 0.75f); },
         [] { return floats(GL_CURRENT_COLOR, 4); }},
        {"texture coordinate", [](bool b) { b ? glTexCoord4f(0.5f, 0.25f, 0, 1) : glTexCoord4f(1, 0.75f, 0.5f, 1); },
         [] { return floats(GL_CURRENT_TEXTURE_COORDS, 4); }},
        enable("texturing", GL_TEXTURE_2D),
        enable("alpha test", GL_ALPHA_TEST),
        enable("culling", GL_CULL_FACE),
        enable("blending", GL_BLEND),
        enable("depth test", GL_DEPTH_TEST),
        enable("scissor test", GL_SCISSOR_TEST),
        enable("smooth points", GL_POINT_SMOOTH),
        {"bound texture", [&textures](bool b) { glBindTexture(GL_TEXTURE_2D, textures[b]); },
         [] { return ints(GL_TEXTURE_BINDING_2D, 1); }},
        {"texture environment", [](bool b) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, b ? GL_REPLACE : GL_MODULATE); },
         [] {
             GLint v = 0;
             glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &v);
             return std::vector<double>{double(v)};
         }},
        {"alpha function", [](bool b) { b ? glAlphaFunc(GL_LEQUAL, 0.75f) : glAlphaFunc(GL_GREATER, 0.1f); },
         [] {
             std::vector<double> v = ints(GL_ALPHA_TEST_FUNC, 1);
             v.push_back(floats(GL_ALPHA_TEST_REF, 1)[0]);
             return v;
         }},
        {"cull face", [](bool b) { glCullFace(b ? GL_FRONT : GL_BACK); }, [] { return ints(GL_CULL_FACE_MODE, 1); }},
        {"blend factors",
         [](bool b) {
             b ? glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_DST_ALPHA, GL_ONE)
               : glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
         },
         [] {
             std::vector<double> v;
             for (GLenum f : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA})
                 v.push_back(ints(f, 1)[0]);
             return v;
         }},
        {"depth function", [](bool b) { glDepthFunc(b ? GL_ALWAYS : GL_LESS); }, [] { return ints(GL_DEPTH_FUNC, 1); }},
        {"depth writes", [](bool b) { glDepthMask(b ? GL_TRUE : GL_FALSE); },
         [] {
             GLboolean v = GL_FALSE;
             glGetBooleanv(GL_DEPTH_WRITEMASK, &v);
             return std::vector<double>{double(v)};
         }},
        {"line width", [](bool b) { glLineWidth(b ? 1.0f : 3.0f); }, [] { return floats(GL_LINE_WIDTH, 1); }},
        {"point size", [](bool b) { glPointSize(b ? 1.0f : 3.0f); }, [] { return floats(GL_POINT_SIZE, 1); }},
        {"scissor box", [](bool b) { b ? glScissor(0, 0, 50, 60) : glScissor(10, 20, 300, 400); },
         [] { return ints(GL_SCISSOR_BOX, 4); }},
        {"matrix mode", [](bool b) { glMatrixMode(b ? GL_PROJECTION : GL_MODELVIEW); },
         [] { return ints(GL_MATRIX_MODE, 1); }},
    };
    // Each item at its first value; what GL then reports is what a restore
    // must bring back after every item moved to its second value.
    std::vector<std::vector<double>> first;
    for (const StateItem &item : items) {
        item.set(false);
        first.push_back(item.read());
    }
    const DrawState kept = captureDrawState();
    int failed = 0;
    for (size_t i = 0; i < std::size(items); ++i) {
        items[i].set(true);
        if (items[i].read() == first[i]) {
            std::fprintf(stderr, "%s: the second value is the first\n", items[i].name);
            ++failed;
        }
    }
    if (captureDrawState() == kept) ++failed;
    restoreDrawState(kept);
    for (size_t i = 0; i < std::size(items); ++i)
        if (items[i].read() != first[i]) {
            std::fprintf(stderr, "%s: not restored\n", items[i].name);
            ++failed;
        }
    if (glGetError() != GL_NO_ERROR) ++failed;
    _exit(failed == 0 ? 0 : 1);
}

} // namespace

TEST(KeptBox, DrawStateComesBackItemForItem)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(restoreEveryItem(), ::testing::ExitedWithCode(0), "");
}

TEST(KeptBox, CopiedTogglesLeaveTheDrawnPixelsAndStateUntilWhatDecidesThemChanges)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawToggleFrames(), ::testing::ExitedWithCode(0), "");
}
