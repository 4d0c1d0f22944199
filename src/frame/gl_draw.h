// Small immediate-mode drawing helpers. Back-face culling stays on once the
// first pictures are drawn, so every filled polygon here is wound
// counter-clockwise whatever order the corners are given in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// True when a GL context is current (tests run the toolkit without one).
bool haveGlContext();

void setColour(float r, float g, float b, float a);

// Filled rectangle between two opposite corners, texturing off.
void fillRect(double x0, double y0, double x1, double y1, double z);
// Textured rectangle between two corners; texture coordinates (0, 1) at the
// lower left, (1, 0) at the upper right (pictures are stored top row first).
// Texturing, culling and the alpha test (> 0.1) are enabled; texturing is off
// afterwards, culling and the alpha test stay on. Texture name 0 draws an
// untextured quad in the current colour's alpha test, never a crash.
void drawTexturedRect(unsigned int texture, double x0, double y0, double x1, double y1, double z);
// Makes the bound 2D texture sample one texel per pixel: nearest, clamped
// to its edges, one level (kept pixels, line and glyph textures).
void setTexelExactSampling();
// Notes the part of an uploaded picture that can ever show: the box of its
// texels whose alpha is above 0 (rgba top row first, width x height).
// drawTexturedRect then limits the drawing to that box and a margin wider
// than any filter reaches (every fragment outside it has alpha 0 and the
// alpha test drops it): the same pixels, for a fraction of the work where a
// picture is mostly transparent. Pictures whose edges repeat are not limited.
void notePictureInk(unsigned int texture, int32_t width, int32_t height, const uint8_t *rgba, bool repeats);
// The same in two halves: the inked box of a picture (no GL, any thread;
// width > 0 and height > 0), and noting it for a texture.
struct PictureInk {
    int32_t width = 0, height = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0; // columns left..right-1, rows top..bottom-1
};
PictureInk pictureInkOf(int32_t width, int32_t height, const uint8_t *rgba);
void notePictureInk(unsigned int texture, const PictureInk &ink);

// A texture's picture on four corners (x, y pairs; texture (0, 1), (1, 1),
// (1, 0), (0, 0) at corners 0..3), drawn counter-clockwise whichever way
// they are given; texturing, culling and the alpha test as drawTexturedRect.
void drawTexturedQuad(unsigned int texture, const double *xy, double z);

// A box of the window whose pixels a screen draws alike frame after frame,
// as long as what decides them stays the same (the caller sums that up in
// `signature`, compared byte for byte: what it draws there and what lies
// under it). keepBox keeps
// the box's pixels as they are now; drawKeptBox copies them back, texel for
// pixel, and returns true when the signature, the box and the window are the
// kept ones, under the pixel projection the screens use (otherwise it draws
// nothing and returns false, and the caller draws the box and keeps it).
// Both leave the GL state as they found it; keepBox returns false when it
// kept nothing. Without framebuffer objects nothing is kept. A change of
// screen forgets the box (forgetKeptBox).
bool drawKeptBox(const std::string &signature, int32_t left, int32_t bottom, int32_t width, int32_t height);
bool keepBox(const std::string &signature, int32_t left, int32_t bottom, int32_t width, int32_t height);
void forgetKeptBox();
// Window pixels: columns left..right-1, rows bottom..top-1.
struct PixelBox {
    int32_t left = 0, bottom = 0, right = 0, top = 0;
};
// As drawKeptBox, but copies back only the kept pixels inside `parts` (each
// clipped to the box), for a window that holds the kept ones everywhere
// else already: a fraction of the copy.
bool drawKeptBoxParts(const std::string &signature, int32_t left, int32_t bottom, int32_t width, int32_t height,
                      const std::vector<PixelBox> &parts);
// Changes at every keepBox and forgetKeptBox: what the window held of the
// kept pixels at one count says nothing of them at another.
int64_t keptBoxGeneration();
// Has what is drawn so far rasterized before anything drawn after it.
// llvmpipe rasterizes the drawing between two flushes tile by tile (64 x
// 64 pixels) and takes a faster path in a tile that holds only rectangles;
// that path gives some colours one step apart (a fill's blue of 0.5 can read
// 127 there, 128 otherwise). So what a tile shows can depend on what is
// drawn into it later before the next flush. Keeping a box reads the window
// (a flush); a frame that draws the kept part in full calls this where it
// would have kept it, so the kept pixels are the ones it draws.
void endDrawingPass();

// The state a frame starts from (the window facade's beginFrame sets it
// after the clear; a frame that copies its staying layers back sets it
// after the copy): depth test LESS, blending, scissor and texturing off,
// texture env MODULATE, line width and point size 1, the model view matrix.
void setFrameStartState();

void drawLine(double x0, double y0, double x1, double y1, double z);
// Line strip / closed loop through n points (xy pairs).
void drawLineStrip(const double *xy, int n, double z);
void drawLineLoop(const double *xy, int n, double z);
// The outline of an axis-parallel rectangle: a closed line from the upper
// left corner clockwise (panels, boxes and frames of the screens).
void drawFrameRect(double left, double bottom, double right, double top, double z);
// A quad shaded from the colour `left` (rgb) at x0 to `right` at x1, alpha 1,
// counter-clockwise whichever way round the x range is given (a negative
// extent would otherwise give a back face, which culling drops).
void drawShadedQuad(double x0, double y0, double x1, double y1, const float *left, const float *right, double z);
// Filled triangle, wound counter-clockwise whatever the corner order.
void fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, double z);

// Signed doubled area of a polygon: positive for counter-clockwise corners.
double signedArea2(const double *xy, int n);

// Outline of an axis-parallel ellipse as a closed line of n vertices, in the
// current colour; the line width is 1 again afterwards.
void drawEllipseOutline(int32_t cx, int32_t cy, int32_t n, double rx, double ry, int32_t lineWidth);
