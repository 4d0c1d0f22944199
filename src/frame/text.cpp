// Bitmap text: GLUT's glyphs, drawn from a texture atlas of them.
#include "frame/text.h"

#include "frame/frame_stats.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/controls.h"
#include "frame/gl_draw.h"
#include "platform/fonts.h"

bool textHiddenByPopup(double x, double y)
{
    if (!popupOpen || popupItemCount < 1 || popupItemCount > maxPopupItems)
        return false;
    const ControlRecord &anchor = popupAnchor;
    const ControlRecord &last = popupEntries[popupItemCount - 1];
    return anchor.left - 2 < x && x < anchor.right + 2 && last.bottom - 2 < y &&
           y < anchor.bottom - 2;
}

// GLUT's advance widths of Times Roman 24 for the characters 32..126.
static constexpr uint8_t timesRoman24Widths[95] = {
    6,  8,  10, 13, 12, 19, 18, 8,  8,  8,  12, 14, 7,  14, 6,  7,  12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 6,  7,  13, 14, 13, 11, 22, 17, 16, 16, 17, 15, 14, 18, 19, 8,  11, 17, 14, 22, 18, 18,
    15, 18, 16, 13, 16, 18, 17, 23, 18, 16, 15, 8,  7,  8,  11, 13, 7,  11, 12, 11, 12, 11, 7,  12,
    13, 6,  6,  12, 6,  20, 13, 12, 12, 12, 8,  10, 7,  13, 11, 17, 13, 11, 10, 10, 6,  10, 13};

// GLUT's advance widths of Times Roman 10 for the characters 32..126.
static constexpr uint8_t timesRoman10Widths[95] = {
    2, 3, 4, 5, 5, 8, 8, 3, 4, 4, 5, 6, 3, 7, 3, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 3, 5, 6, 5, 4,
    9, 8, 6, 7, 7, 6, 6, 7, 8, 4, 4, 7, 6, 10, 8, 7, 6, 7, 7, 5, 6, 8, 8, 10, 8, 8, 6, 3, 3, 3,
    5, 5, 3, 4, 5, 4, 5, 4, 4, 5, 5, 3, 3, 5, 4, 8, 5, 5, 5, 5, 4, 4, 4, 5, 5, 8, 6, 5, 5, 4, 2, 4, 7};

TextBox textBox(int32_t font, std::string_view text, double x, double y)
{
    const size_t n = text.size() < size_t(maxTextLength) ? text.size() : size_t(maxTextLength);
    double width = 0;
    const uint8_t *widths = font == fontTimesRoman24   ? timesRoman24Widths
                            : font == fontTimesRoman10 ? timesRoman10Widths
                                                       : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        width += widths == nullptr ? 9 : (c >= 32 && c <= 126 ? widths[c - 32] : widths['M' - 32]);
    }
    if (font == fontTimesRoman24) return {x, y - 5, x + width, y + 17};
    if (font == fontTimesRoman10) return {x, y - 3, x + width, y + 8};
    return {x, y - 3, x + width, y + 11};
}

static TextObserver textObserver = nullptr;

void setTextObserver(TextObserver observer) { textObserver = observer; }

// ---- The glyph atlas
//
// GLUT draws a character as a glBitmap: one fragment in the raster colour
// for every set bit, the bitmap's corner at floor(raster position + 0.0001 -
// origin), and the raster position moved on by the advance. A software
// renderer pays dearly for every glBitmap, so each font's 255 characters are
// drawn once, by GLUT itself, into a texture (white where a bit is set,
// transparent elsewhere); a text is then one textured quad per character at
// the same whole pixels, sampled GL_NEAREST at texel centres and modulated
// by the current colour, the empty texels discarded by the alpha test. The
// pixels are those of the bitmaps. Where the renderer cannot draw into a
// texture, or a text's state could make the two differ, GLUT's own bitmaps
// draw the text as before.

namespace {

constexpr int glyphPad = 12;      // free texels round a character's origin in its cell
constexpr int atlasWidth = 1024;
constexpr int maxFontId = 8;      // GLUT fonts 2..8 (platform/fonts.h)

struct Glyph {
    int16_t left = 0, bottom = 0, right = 0, top = 0; // inked box, pixels from the origin
    int16_t texelX = 0, texelY = 0;                    // the box's lower left texel in the atlas
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;              // its texels' outer edges
    bool inked = false;
};

struct FontAtlas {
    bool tried = false;
    GLuint texture = 0; // 0: no atlas, the font is drawn with bitmaps
    Glyph glyphs[256];
    float advance[256] = {};
    int16_t lowest = 0, highest = 0;  // the font's inked rows, from the base line
    std::vector<uint8_t> coverage;    // the atlas texels' alpha (0 or 255), atlasWidth a row
};

FontAtlas atlases[maxFontId + 1];
bool atlasAllowed = true;

bool canDrawIntoTextures()
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (version && version[0] >= '3' && version[0] <= '9' && version[1] == '.') return true;
    return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object");
}

// Draws the font's characters 1..255 with GLUT into a texture, one cell
// each, and finds every character's inked box. Leaves the GL state as it
// found it.
void buildAtlas(int32_t font, FontAtlas &a)
{
    a.tried = true;
    if (!canDrawIntoTextures()) return;
    void *handle = glutBitmapFont(font);
    int maxWidth = 1;
    for (int c = 1; c < 256; ++c) {
        const int w = glutBitmapWidth(handle, c);
        a.advance[c] = static_cast<float>(w);
        maxWidth = std::max(maxWidth, w);
    }
    const int height = std::max(1, glutBitmapHeight(handle));
    const int cellW = maxWidth + 2 * glyphPad, cellH = height + 2 * glyphPad;
    const int columns = atlasWidth / cellW;
    if (columns < 1) return;
    const int rows = (255 + columns - 1) / columns;
    int atlasHeight = 1;
    while (atlasHeight < rows * cellH) atlasHeight *= 2;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setTexelExactSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasWidth, atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<uint8_t> pixels;
    if (ok) {
        glViewport(0, 0, atlasWidth, atlasHeight);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DITHER);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        for (int c = 1; c < 256; ++c) {
            const int cell = c - 1;
            glWindowPos2i(cell % columns * cellW + glyphPad, cell / columns * cellH + glyphPad);
            glutBitmapCharacter(handle, c);
        }
        pixels.resize(static_cast<size_t>(atlasWidth) * atlasHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, atlasWidth, atlasHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glPopClientAttrib();
    glPopAttrib();

    // Every character's inked box; ink on a cell's edge would mean a glyph
    // larger than its cell, which the atlas cannot hold: bitmaps then.
    for (int c = 1; ok && c < 256; ++c) {
        const int cell = c - 1;
        const int x0 = cell % columns * cellW, y0 = cell / columns * cellH;
        int left = cellW, bottom = cellH, right = -1, top = -1;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x) {
                const uint8_t *p = &pixels[(static_cast<size_t>(y0 + y) * atlasWidth + x0 + x) * 4];
                if (p[3] == 0 && p[0] == 0) continue;
                if (p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 255) ok = false;
                if (x == 0 || y == 0 || x == cellW - 1 || y == cellH - 1) ok = false;
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        Glyph &g = a.glyphs[c];
        if (right < 0) continue; // a character with no ink (the space)
        g.inked = true;
        g.texelX = static_cast<int16_t>(x0 + left);
        g.texelY = static_cast<int16_t>(y0 + bottom);
        g.left = static_cast<int16_t>(left - glyphPad);
        g.right = static_cast<int16_t>(right + 1 - glyphPad);
        g.bottom = static_cast<int16_t>(bottom - glyphPad);
        g.top = static_cast<int16_t>(top + 1 - glyphPad);
        g.u0 = static_cast<float>(x0 + left) / atlasWidth;
        g.u1 = static_cast<float>(x0 + right + 1) / atlasWidth;
        g.v0 = static_cast<float>(y0 + bottom) / atlasHeight;
        g.v1 = static_cast<float>(y0 + top + 1) / atlasHeight;
    }
    if (ok) {
        a.texture = texture;
        a.coverage.resize(static_cast<size_t>(atlasWidth) * atlasHeight);
        for (size_t i = 0; i < a.coverage.size(); ++i) a.coverage[i] = pixels[i * 4 + 3];
        for (int c = 1; c < 256; ++c)
            if (a.glyphs[c].inked) {
                a.lowest = std::min(a.lowest, a.glyphs[c].bottom);
                a.highest = std::max(a.highest, a.glyphs[c].top);
            }
    } else {
        glDeleteTextures(1, &texture);
    }
}

FontAtlas *atlasFor(int32_t font)
{
    if (!atlasAllowed || font < 0 || font > maxFontId) return nullptr;
    // Only the making needs a context: asking for one costs a system call
    // (the GL library's fork check), and without one every GL call of a
    // text drawn from a made atlas does nothing, as the bitmaps would.
    FontAtlas &a = atlases[font];
    if (!a.tried) {
        if (!haveGlContext()) return nullptr;
        buildAtlas(font, a);
    }
    return a.texture != 0 ? &a : nullptr;
}

// ---- Lines kept whole
//
// Even from the atlas a text costs the renderer a quad per character, and
// most texts of a screen come back frame after frame. So a text drawn again
// in a later frame is composed once, on the CPU, from the atlas's texels
// into a texture of whole lines (every glyph's texels where its advance puts
// them), and from the frame after it is one quad: the same texels at the
// same window pixels, the rest of the quad transparent and dropped by the
// alpha test like the empty texels round every glyph. Composed lines reach
// the texture at the start of the next frame (startTextFrame), never between
// two draws of one frame. When the texture is full, or holds more texts than
// any screen shows, it starts again empty at the next frame.

constexpr int lineTextureWidth = 4096, lineTextureHeight = 512;
constexpr size_t maxLineEntries = 4096;

struct Line {
    enum State : uint8_t { seen, queued, ready, unkept };
    State state = seen;
    bool overlaps = false;        // two glyphs ink one pixel: drawn twice under blending
    uint32_t seenFrame = 0;
    int16_t left = 0, bottom = 0; // the inked box, from the first pen pixel and the base row
    int16_t width = 0, height = 0;
    int16_t texelX = 0, texelY = 0;
};

struct Shelf {
    int y = -1, x = 0; // a font's current row of lines in the texture
};

struct LineCache {
    GLuint texture = 0;
    bool textureFailed = false;
    std::vector<uint8_t> texels; // the texture's alpha, lineTextureWidth a row
    std::unordered_map<std::string, Line> lines; // font id byte + text; nodes stay put
    std::vector<Line *> uploads;                 // composed, for the next frame's start
    Shelf shelves[maxFontId + 1];
    int nextShelfY = 0;
    bool full = false;
    uint32_t frame = 1;
    std::string key; // reused for look-ups
};

LineCache lineCache;

// Places the line in the texture and copies its glyphs' texels there.
void composeLine(int32_t font, const FontAtlas &a, std::string_view text, Line &line)
{
    LineCache &lc = lineCache;
    int pen = 0, left = 1 << 30, right = -(1 << 30), bottom = 1 << 30, top = -(1 << 30);
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) continue;
        const Glyph &g = a.glyphs[c];
        if (g.inked) {
            left = std::min(left, pen + g.left);
            right = std::max(right, pen + g.right);
            bottom = std::min(bottom, int(g.bottom));
            top = std::max(top, int(g.top));
        }
        pen += static_cast<int>(a.advance[c]);
    }
    if (right < left) { // no ink: nothing to draw
        line.state = Line::ready;
        return;
    }
    const int width = right - left, height = top - bottom;
    const int shelfHeight = a.highest - a.lowest + 1; // a free row between shelves
    if (width > lineTextureWidth || height >= shelfHeight) {
        line.state = Line::unkept;
        return;
    }
    Shelf &shelf = lc.shelves[font];
    if (shelf.y < 0 || shelf.x + width > lineTextureWidth) {
        if (lc.nextShelfY + shelfHeight > lineTextureHeight) {
            lc.full = true;
            return;
        }
        shelf.y = lc.nextShelfY;
        shelf.x = 0;
        lc.nextShelfY += shelfHeight;
    }
    if (lc.texels.empty()) lc.texels.resize(static_cast<size_t>(lineTextureWidth) * lineTextureHeight);
    line.left = static_cast<int16_t>(left);
    line.bottom = static_cast<int16_t>(bottom);
    line.width = static_cast<int16_t>(width);
    line.height = static_cast<int16_t>(height);
    line.texelX = static_cast<int16_t>(shelf.x);
    line.texelY = static_cast<int16_t>(shelf.y);
    shelf.x += width + 1;
    for (int row = 0; row < height; ++row)
        std::memset(&lc.texels[static_cast<size_t>(line.texelY + row) * lineTextureWidth + line.texelX], 0,
                    static_cast<size_t>(width));
    pen = 0;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) continue;
        const Glyph &g = a.glyphs[c];
        if (g.inked) {
            const int toX = line.texelX + pen + g.left - left, toY = line.texelY + g.bottom - bottom;
            for (int row = 0; row < g.top - g.bottom; ++row) {
                const uint8_t *from = &a.coverage[static_cast<size_t>(g.texelY + row) * atlasWidth + g.texelX];
                uint8_t *to = &lc.texels[static_cast<size_t>(toY + row) * lineTextureWidth + toX];
                for (int col = 0; col < g.right - g.left; ++col) {
                    if (from[col] == 0) continue;
                    if (to[col] != 0) line.overlaps = true;
                    to[col] = from[col];
                }
            }
        }
        pen += static_cast<int>(a.advance[c]);
    }
    line.state = Line::queued;
    ++frameStats.textLinesComposed;
    lc.uploads.push_back(&line);
}

// The text's composed line when it is in the texture; notes and composes
// texts on the way there.
const Line *keptLine(int32_t font, const FontAtlas &a, std::string_view text)
{
    LineCache &lc = lineCache;
    if (lc.textureFailed) return nullptr;
    lc.key.assign(1, static_cast<char>(font));
    lc.key.append(text);
    const auto [at, added] = lc.lines.try_emplace(lc.key);
    Line &line = at->second;
    if (added) {
        line.seenFrame = lc.frame;
        return nullptr;
    }
    if (line.state == Line::ready) return &line;
    // Texts drawn in one frame only (a count that changes every frame) are
    // never composed.
    if (line.state == Line::seen && line.seenFrame != lc.frame && !lc.full) composeLine(font, a, text, line);
    return nullptr;
}

void forgetLines()
{
    LineCache &lc = lineCache;
    ++frameStats.textLineTextureResets;
    lc.lines.clear();
    lc.uploads.clear();
    for (Shelf &shelf : lc.shelves) shelf = Shelf{};
    lc.nextShelfY = 0;
    lc.full = false;
}

// Draws the text's characters from the atlas where the bitmaps would have
// drawn them, the raster position already set; false (nothing drawn) when
// the state asks for the bitmaps.
bool atlasText(int32_t font, FontAtlas &a, std::string_view text, double x, double y, double z)
{
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return true; // the bitmaps draw nothing either
    GLfloat raster[4], colour[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
    // The alpha test (alpha above a limit of 0 or more) drops the empty
    // texels as the bitmaps never made them; without it one of alpha above
    // 0 does, unless the colour's own alpha is 0.
    const bool alphaTest = glIsEnabled(GL_ALPHA_TEST);
    GLint func = GL_ALWAYS;
    GLfloat ref = 0;
    if (alphaTest) {
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        if (func != GL_GREATER || ref < 0) return false;
    } else if (!(colour[3] > 0)) {
        return false;
    }
    // GLUT's pen is a float: a composed line holds the glyphs at whole
    // advances from the first, which is where the pen puts them unless
    // rounding moves one (far from the origin).
    const GLfloat epsilon = 0.0001F;
    const GLfloat first = std::floor(raster[0] + epsilon);
    bool whole = true;
    {
        GLfloat pen = raster[0];
        int advanced = 0;
        for (const char ch : text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == 0) continue;
            if (a.glyphs[c].inked && std::floor(pen + epsilon) != first + static_cast<GLfloat>(advanced)) whole = false;
            pen += a.advance[c];
            advanced += static_cast<int>(a.advance[c]);
        }
    }
    const Line *line = whole ? keptLine(font, a, text) : nullptr;
    if (line && line->overlaps && glIsEnabled(GL_BLEND)) line = nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, line ? lineCache.texture : a.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (!alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0);
    }
    // Window pixels to the text's own coordinates (the model view only ever
    // translates).
    const double dx = x - raster[0], dy = y - raster[1];
    const GLfloat baseY = std::floor(raster[1] + epsilon);
    glBegin(GL_QUADS);
    if (line) {
        if (line->width > 0) {
            const double left = first + dx + line->left, bottom = baseY + dy + line->bottom;
            const double right = left + line->width, top = bottom + line->height;
            const float u0 = static_cast<float>(line->texelX) / lineTextureWidth;
            const float u1 = static_cast<float>(line->texelX + line->width) / lineTextureWidth;
            const float v0 = static_cast<float>(line->texelY) / lineTextureHeight;
            const float v1 = static_cast<float>(line->texelY + line->height) / lineTextureHeight;
            glTexCoord2f(u0, v0);
            glVertex3d(left, bottom, z);
            glTexCoord2f(u1, v0);
            glVertex3d(right, bottom, z);
            glTexCoord2f(u1, v1);
            glVertex3d(right, top, z);
            glTexCoord2f(u0, v1);
            glVertex3d(left, top, z);
            ++frameStats.textLineQuads;
        }
    } else {
        GLfloat pen = raster[0];
        for (const char ch : text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == 0) continue; // GLUT draws nothing for it and does not advance
            const Glyph &g = a.glyphs[c];
            if (g.inked) {
                const double left = std::floor(pen + epsilon) + dx;
                const double bottom = baseY + dy;
                glTexCoord2f(g.u0, g.v0);
                glVertex3d(left + g.left, bottom + g.bottom, z);
                glTexCoord2f(g.u1, g.v0);
                glVertex3d(left + g.right, bottom + g.bottom, z);
                glTexCoord2f(g.u1, g.v1);
                glVertex3d(left + g.right, bottom + g.top, z);
                glTexCoord2f(g.u0, g.v1);
                glVertex3d(left + g.left, bottom + g.top, z);
            }
            pen += a.advance[c];
        }
    }
    glEnd();
    if (!alphaTest) glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

} // namespace

void setTextAtlasAllowed(bool allowed) { atlasAllowed = allowed; }

bool textAtlasReady(int32_t font) { return atlasFor(font) != nullptr; }

void startTextFrame()
{
    LineCache &lc = lineCache;
    ++lc.frame;
    if (lc.full || lc.lines.size() > maxLineEntries) {
        forgetLines();
        return;
    }
    if (lc.uploads.empty() || !haveGlContext()) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (lc.texture == 0) {
        glGenTextures(1, &lc.texture);
        if (lc.texture == 0) {
            lc.textureFailed = true;
            forgetLines();
            return;
        }
        glBindTexture(GL_TEXTURE_2D, lc.texture);
        setTexelExactSampling();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, lineTextureWidth, lineTextureHeight, 0, GL_ALPHA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, lc.texture);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, lineTextureWidth);
    for (Line *line : lc.uploads) {
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, line->texelX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, line->texelY);
        glTexSubImage2D(GL_TEXTURE_2D, 0, line->texelX, line->texelY, line->width, line->height, GL_ALPHA,
                        GL_UNSIGNED_BYTE, lc.texels.data());
        line->state = Line::ready;
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    lc.uploads.clear();
}


static void rasterText(int32_t font, std::string_view text, double x, double y, double z)
{
    if (textObserver != nullptr) textObserver(font, text, x, y);
    const size_t n = text.size() < size_t(maxTextLength) ? text.size() : size_t(maxTextLength);
    text = text.substr(0, n);
    FontAtlas *atlas = atlasFor(font);
    glDisable(GL_TEXTURE_2D);
    glRasterPos3d(x, y, z);
    if (atlas && atlasText(font, *atlas, text, x, y, z)) return;
    void *handle = glutBitmapFont(font);
    for (const char c : text) glutBitmapCharacter(handle, static_cast<unsigned char>(c));
}

void drawText(int32_t font, std::string_view text, double x, double y)
{
    if (!textHiddenByPopup(x, y))
        rasterText(font, text, x, y, -5);
}

void drawScoreText(int32_t font, std::string_view text, double x, double y)
{
    if (!textHiddenByPopup(x, y))
        rasterText(font, text, x, y, -11);
}

void drawLargeText(int32_t, std::string_view text, double x, double y)
{
    if (!textHiddenByPopup(x, y))
        rasterText(fontTimesRoman24, text, x, y, -5);
}

void drawControlText(int32_t font, std::string_view text, double x, double y)
{
    rasterText(font, text, x, y, -2);
}
