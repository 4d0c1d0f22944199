// Screen bases kept under the logo animation.
#include "frame/kept_base.h"

#include <GL/gl.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/shared.h"
#include "frame/control_drawing.h"
#include "frame/frame_stats.h"
#include "frame/gl_draw.h"
#include "frame/screen_frame.h"

void addUnsetDrawState(std::string &signature)
{
    GLfloat clear[4], lineWidth = 1;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    addSignatureBytes(signature, clear);
    addSignatureBytes(signature, lineWidth);
    addSignatureBytes(signature, glIsEnabled(GL_BLEND));
}

// Every item of a drawing state but the texture coordinate and the scissor
// box.
static void addDrawStateBut(std::string &signature, const DrawState &s)
{
    addSignatureBytes(signature, s.colour);
    for (const bool b : {s.texture2d, s.alphaTest, s.cullFace, s.blend, s.depthTest, s.scissorTest, s.pointSmooth,
                         s.depthMask})
        addSignatureBytes(signature, b);
    for (const int32_t v : {static_cast<int32_t>(s.boundTexture), s.textureEnvMode, s.alphaFunc, s.cullFaceMode,
                            s.blendSrcRgb, s.blendDstRgb, s.blendSrcAlpha, s.blendDstAlpha, s.depthFunc,
                            s.matrixMode})
        addSignatureBytes(signature, v);
    for (const float v : {s.alphaRef, s.lineWidth, s.pointSize}) addSignatureBytes(signature, v);
}

void addDrawState(std::string &signature, const DrawState &s)
{
    addDrawStateBut(signature, s);
    addSignatureBytes(signature, s.texCoord);
    addSignatureBytes(signature, s.scissorBox);
}

namespace {

// The box the base's pixels are checked in: the animation's with a pixel
// round it.
constexpr int32_t boxLeft = frameAnimationLeft - 1, boxBottom = frameAnimationBottom - 1;
constexpr int32_t boxWidth = frameAnimationWidth + 2, boxHeight = frameAnimationHeight + 2;
constexpr size_t boxBytes = static_cast<size_t>(boxWidth) * boxHeight * 4;

// Three items of the drawing state can come to a frame, or be left by the
// animation's picture, otherwise than in the frame the base was kept in
// while the signature stays the same: the texture coordinate (the message
// panel's last text gives it), the scissor box while the test is off (a
// picture's inked part sets it) and the bound texture (the picture's). Where
// the base leaves one as the entry or the animation gave it, a copy leaves
// it as they give it in the copy's frame.
struct Items {
    std::array<float, 4> texCoord{};
    std::array<int32_t, 4> scissorBox{};
    uint32_t texture = 0;
};

Items itemsOf(const DrawState &s)
{
    Items i;
    std::memcpy(i.texCoord.data(), s.texCoord, sizeof s.texCoord);
    std::memcpy(i.scissorBox.data(), s.scissorBox, sizeof s.scissorBox);
    i.texture = s.boundTexture;
    return i;
}

Items currentItems()
{
    Items i;
    GLint box[4] = {}, bound = 0;
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, i.texCoord.data());
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (int k = 0; k < 4; ++k) i.scissorBox[k] = box[k];
    i.texture = static_cast<uint32_t>(bound);
    return i;
}

void setItems(const Items &i)
{
    glTexCoord4fv(i.texCoord.data());
    glScissor(i.scissorBox[0], i.scissorBox[1], i.scissorBox[2], i.scissorBox[3]);
    glBindTexture(GL_TEXTURE_2D, i.texture);
}

enum class Source : uint8_t { base, entry, animation };
struct Sources {
    Source texCoord = Source::base, scissorBox = Source::base, texture = Source::base;
};

// Which of the items a drawing sets whatever they were before it.
struct Sets {
    bool texCoord = false, scissorBox = false, texture = false;
};

// The state at the points of the base's drawing: at its entry, after the
// part before the animation, after the animation, at its end; and which
// items the animation sets.
struct BaseStates {
    DrawState entry, before, animation, after;
    Sets animationSets;
};

struct KeptBase {
    std::string lastSignature;    // the last frame's, kept or not
    std::string refusedSignature; // a base that cannot be kept
    DrawState beforeAnimationState, afterBaseState;
    Sources beforeSources, afterSources;
    bool overlay = false; // pixels of the base over the animation
    GLuint overlayTexture = 0;
};

KeptBase kept;

// The drawing state the frame starts with, as bytes: all that drawing the
// base can take from it but the three items above, the scissor box only
// while the test is on.
void addEntryState(std::string &signature, const DrawState &s)
{
    addDrawStateBut(signature, s);
    if (s.scissorTest) addSignatureBytes(signature, s.scissorBox);
}

// Where an item comes from at the base's end: the base sets it after the
// animation, or the animation sets it, or it passes from the entry.
template <class Item> Source sourceOf(const Item &entry, const Item &before, const Item &animation,
                                      const Item &after, bool animationSets)
{
    if (!(after == animation)) return Source::base;
    if (animationSets) return Source::animation;
    return before == entry ? Source::entry : Source::base;
}

// Where the three items come from at the animation and at the base's end.
void findSources(const BaseStates &s, Sources &atAnimation, Sources &atEnd)
{
    const Items e = itemsOf(s.entry), b = itemsOf(s.before), a = itemsOf(s.animation), z = itemsOf(s.after);
    atAnimation.texCoord = b.texCoord == e.texCoord ? Source::entry : Source::base;
    atAnimation.scissorBox = b.scissorBox == e.scissorBox ? Source::entry : Source::base;
    atAnimation.texture = b.texture == e.texture ? Source::entry : Source::base;
    atEnd.texCoord = sourceOf(e.texCoord, b.texCoord, a.texCoord, z.texCoord, s.animationSets.texCoord);
    atEnd.scissorBox = sourceOf(e.scissorBox, b.scissorBox, a.scissorBox, z.scissorBox, s.animationSets.scissorBox);
    atEnd.texture = sourceOf(e.texture, b.texture, a.texture, z.texture, s.animationSets.texture);
}

// The kept state with the three items taken from where they come from.
DrawState withSources(DrawState state, const Sources &sources, const DrawState &entry, const Items *animation)
{
    const Items from = itemsOf(entry);
    const auto pick = [&](Source source) -> const Items * {
        return source == Source::entry ? &from : source == Source::animation ? animation : nullptr;
    };
    if (const Items *i = pick(sources.texCoord)) std::memcpy(state.texCoord, i->texCoord.data(), sizeof state.texCoord);
    if (const Items *i = pick(sources.scissorBox)) std::memcpy(state.scissorBox, i->scissorBox.data(), sizeof state.scissorBox);
    if (const Items *i = pick(sources.texture)) state.boundTexture = i->texture;
    return state;
}

bool fromAnimation(const Sources &s)
{
    return s.texCoord == Source::animation || s.scissorBox == Source::animation || s.texture == Source::animation;
}

void drawControls(const ScreenBase &base)
{
    for (int32_t i = 0; i < base.controlCount; ++i) drawControl(base.controls[i]);
}

// The animation's effect on the drawing state, without a pixel of it.
void passAnimation(int32_t n)
{
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawFrameAnimation(n);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

// Which items the animation sets, found by passing it from two sets of
// values; the state is left as it was.
Sets animationSets(int32_t n, const DrawState &state)
{
    const Items found = itemsOf(state);
    Items one, two;
    one.texCoord = {0.25f, 0.5f, 0, 1};
    two.texCoord = {0.75f, 0.125f, 0, 1};
    one.scissorBox = {1, 2, 3, 4};
    two.scissorBox = {5, 6, 7, 8};
    one.texture = 0;
    if (kept.overlayTexture == 0) glGenTextures(1, &kept.overlayTexture);
    two.texture = kept.overlayTexture;
    setItems(one);
    passAnimation(n);
    const Items fromOne = currentItems();
    restoreDrawState(state);
    setItems(two);
    passAnimation(n);
    const Items fromTwo = currentItems();
    restoreDrawState(state);
    setItems(found);
    return {fromOne.texCoord == fromTwo.texCoord, fromOne.scissorBox == fromTwo.scissorBox,
            fromOne.texture == fromTwo.texture};
}

// What follows the clear: the parts, the animation (or its effect on the
// state only) and the controls; `states` (when given) gets the state after
// the part before the animation, after the animation and at the end, and
// which items the animation sets.
void drawParts(const ScreenBase &base, bool animationPixels, BaseStates *states)
{
    if (base.beforeAnimation) base.beforeAnimation();
    if (states != nullptr) {
        states->before = captureDrawState();
        if (base.animation) states->animationSets = animationSets(base.animationFrame, states->before);
    }
    if (base.animation) {
        if (animationPixels) drawFrameAnimation(base.animationFrame);
        else passAnimation(base.animationFrame);
    }
    if (states != nullptr) states->animation = base.animation ? captureDrawState() : states->before;
    if (base.afterAnimation) base.afterAnimation();
    drawControls(base);
    if (states != nullptr) states->after = captureDrawState();
}

void drawInFull(const ScreenBase &base)
{
    clearScreenFrame();
    drawParts(base, true, nullptr);
}

void readBox(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t *rgba)
{
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

// The base's pixels in the animation's box: drawn (`drawn`, on the clear
// colour, which the window's clear left as `cleared`) and drawn again,
// clipped to the box, on a background of another colour, from the state the
// frame started with. Fills `overlay` with the pixels the base drew (alpha 0
// elsewhere); false when a pixel of the box depends on what lay beneath it,
// or the base draws one the overlay cannot show (alpha 0). The window's box
// is left scribbled on.
bool findOverlay(const ScreenBase &base, const DrawState &entry, const uint8_t cleared[4],
                 const std::vector<uint8_t> &drawn, std::vector<uint8_t> &overlay, bool &any)
{
    // The other background: black with alpha 0, or white where the clear
    // colour reads as that. (Not the clear colour itself: a clear of part of
    // the window may round it otherwise than one of the whole window.)
    const bool white = cleared[0] == 0 && cleared[1] == 0 && cleared[2] == 0 && cleared[3] == 0;
    const uint8_t other = white ? 255 : 0;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glEnable(GL_SCISSOR_TEST);
    glScissor(boxLeft, boxBottom, boxWidth, boxHeight);
    glClearColor(white ? 1 : 0, white ? 1 : 0, white ? 1 : 0, white ? 1 : 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    restoreDrawState(entry);
    glEnable(GL_DEPTH_TEST); // as clearScreenFrame leaves it
    glDepthFunc(GL_LESS);
    glEnable(GL_SCISSOR_TEST);
    glScissor(boxLeft, boxBottom, boxWidth, boxHeight);
    drawParts(base, false, nullptr);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> again(boxBytes);
    readBox(boxLeft, boxBottom, boxWidth, boxHeight, again.data());

    overlay.assign(boxBytes, 0);
    any = false;
    for (size_t p = 0; p < boxBytes; p += 4) {
        const uint8_t *a = &drawn[p], *b = &again[p];
        const bool untouched = std::memcmp(a, cleared, 4) == 0 && b[0] == other && b[1] == other &&
                               b[2] == other && b[3] == other;
        if (untouched) continue;
        if (std::memcmp(a, b, 4) != 0 || a[3] == 0) return false;
        std::memcpy(&overlay[p], a, 4);
        any = true;
    }
    return true;
}

void uploadOverlay(const std::vector<uint8_t> &rgba)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (kept.overlayTexture == 0) glGenTextures(1, &kept.overlayTexture);
    glBindTexture(GL_TEXTURE_2D, kept.overlayTexture);
    setTexelExactSampling();
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, boxWidth, boxHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// The base's pixels in the animation's box over it: texel for pixel, the
// untouched ones (alpha 0) dropped. The caller sets the state afterwards.
void drawOverlay()
{
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, kept.overlayTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    const double l = boxLeft, b = boxBottom, r = boxLeft + boxWidth, t = boxBottom + boxHeight;
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(l, b, -1);
    glTexCoord2d(1, 0);
    glVertex3d(r, b, -1);
    glTexCoord2d(1, 1);
    glVertex3d(r, t, -1);
    glTexCoord2d(0, 1);
    glVertex3d(l, t, -1);
    glEnd();
}

// A kept base back in the window, the animation and the base's pixels over
// it, then the state the base left; `entry` is the frame's state at its start.
void copyBase(const ScreenBase &base, const DrawState &entry)
{
    Items animation;
    if (base.animation) {
        restoreDrawState(withSources(kept.beforeAnimationState, kept.beforeSources, entry, nullptr));
        drawFrameAnimation(base.animationFrame);
        if (fromAnimation(kept.afterSources)) animation = currentItems();
        if (kept.overlay) drawOverlay();
    }
    restoreDrawState(withSources(kept.afterBaseState, kept.afterSources, entry, &animation));
}

// Draws the base from `entry` and keeps it; false (and nothing kept, the
// window's pixels to be drawn again) when it cannot be kept.
bool drawAndKeep(const ScreenBase &base, const std::string &signature, const DrawState &entry)
{
    clearScreenFrame();
    uint8_t cleared[4] = {};
    if (base.animation) readBox(boxLeft, boxBottom, 1, 1, cleared);
    BaseStates states;
    states.entry = entry;
    drawParts(base, false, &states);
    std::vector<uint8_t> drawn, overlay;
    if (base.animation) {
        drawn.resize(boxBytes);
        readBox(boxLeft, boxBottom, boxWidth, boxHeight, drawn.data());
    }
    if (!keepBox(signature, 0, 0, windowWidth, windowHeight)) return false;
    bool any = false;
    if (base.animation) {
        const bool found = findOverlay(base, entry, cleared, drawn, overlay, any);
        // The window as the base left it, the scribbles in the box gone.
        if (!found || !drawKeptBox(signature, 0, 0, windowWidth, windowHeight)) {
            forgetKeptBox();
            return false;
        }
        if (any) uploadOverlay(overlay);
    }
    kept.beforeAnimationState = states.before;
    kept.afterBaseState = states.after;
    findSources(states, kept.beforeSources, kept.afterSources);
    kept.overlay = any;
    copyBase(base, entry);
    return true;
}

} // namespace

void drawScreenBase(const ScreenBase &base)
{
    std::string signature;
    DrawState entry;
    if (!base.signature.empty() && !popupOpen) {
        const std::string controls = controlsSignature(base.controls, base.controlCount);
        if (!controls.empty()) {
            entry = captureDrawState();
            signature = base.signature;
            addSignatureBytes(signature, base.animation);
            addEntryState(signature, entry);
            GLfloat clear[4] = {};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            addSignatureBytes(signature, clear);
            signature += controls;
        }
    }
    if (!signature.empty() && drawKeptBox(signature, 0, 0, windowWidth, windowHeight)) {
        // The copy covers the whole window: no clear.
        copyBase(base, entry);
        passControls(base.controls, base.controlCount);
        kept.lastSignature = signature;
        ++frameStats.screenBasesCopied;
        return;
    }
    // Kept only when the frame before drew the same base: one that changes
    // at every frame is drawn without the cost of keeping it.
    const bool keep = !signature.empty() && signature == kept.lastSignature && signature != kept.refusedSignature;
    kept.lastSignature = signature;
    if (keep) {
        if (drawAndKeep(base, signature, entry)) return;
        kept.refusedSignature = signature;
        restoreDrawState(entry);
    }
    drawInFull(base);
}

void forgetScreenBase()
{
    forgetKeptBox();
    kept.lastSignature.clear();
    kept.refusedSignature.clear();
}

