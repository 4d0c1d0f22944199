// The one way a frame keeps its pixels: a frame drawn as layers in a fixed
// order, some of which stay alike frame after frame while others change at
// every frame (the logo animation, a play cursor, a blinking caret, graphs
// growing with the clock), kept apart so that the staying ones are copied
// back instead of drawn.
//
// A screen draws its frame through the facade beginLayeredFrame returns (the
// staying layers), and each changing layer at its place between them as a
// procedure that draws it (changingLayer). The staying calls are written
// down as one DrawList; its bytes, the pictures behind its texture names and
// the clear colour are the signature: no screen writes one. What the facade
// turns into layers by itself:
//   - controls() writes down every control the screen's drawControls draws,
//     with its looks (a control added to a screen is drawn and compared like
//     any other); a picker, whose drawing follows the mouse, is a changing
//     layer;
//   - frameAnimation(n), the logo animation, is a changing layer in its box;
//   - the message panel and the pop-up list are staying calls whose looks
//     (the lines, the alert, the icon) are written down; an open pop-up list
//     keeps nothing.
// Every frame drawn in layers is drawn in two passes:
//   1. the staying layers alone, in order (the picture K), ended by a read
//      or a flush;
//   2. each changing layer (a run of them without a staying call between:
//      one after the other), then the staying layers after it again,
//      clipped (scissor) to the box its pixels lie in (measured from its
//      calls), so they cover it as in the single order.
// Once two frames in a row had the same signature, or at once when the
// frame before copied an earlier K, K is kept (a kept box of the whole
// window), and later frames with it copy K back in place of pass 1. Pass 2 is
// the same list of calls either way, so a copied frame reads back as the
// same frame drawn in full. A frame shown by a copy (showLayeredFrame) leaves
// the back buffer as it drew it, K but in its changing layers' boxes, so the
// next copy takes back only those boxes. (llvmpipe rasterizes a 64 x 64 tile
// of rectangles only on a faster path that rounds some colours one step
// apart: a frame drawn in one pass would have K's pixels depend on where the
// changing layers lie.)
//
// No drawing state is captured or restored: every call sets the state it
// uses (beginFrame starts the frame from the state the others expect, a
// frame that copies K back sets that state after the copy, and a call that
// changes it sets it back), but for the colour, which a staying
// call after a changing layer must set first (else the frame is drawn in the
// single order) and which pass 2 gives each changing layer as pass 1 found it.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "frame/gl_draw.h"       // PixelBox
#include "frame/message_panel.h" // mainPanelRightEdge

struct ImmediateDraw;

// Starts a frame drawn on `target`, in layers when `layered`. Returns the
// facade the staying layers draw through (`target` itself when not in
// layers); the first staying call must start the frame (beginFrame).
ImmediateDraw &beginLayeredFrame(ImmediateDraw &target, bool layered);
// A changing layer at this place among the staying layers drawn through
// `staying`: drawn on the facade it is given. Its box is measured from its
// calls, or given (`box`, when it draws past the facade). When `staying` is
// not the frame's (not in layers) it is drawn on `staying` at once.
void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw);
void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw, const PixelBox &box);
// Ends the frame's layers: draws or copies them (the caller ends the frame
// with showLayeredFrame). True when K was copied.
bool endLayeredFrame();
// Ends the frame on `target` (its endFrame, a swap). A frame that left K
// but in its changing layers' boxes (it copied K or kept it) is shown by a
// copy instead where the renderer allows (showWindowByCopy, platform/
// window_copy.h): the back buffer then stays as it is, and the next frame
// that copies the same K copies back only the boxes this one drew changing
// layers into. Any other frame, or anything that keeps or forgets a kept box
// in between, has the next copy take the whole of K.
void showLayeredFrame(ImmediateDraw &target);

// A full-window screen's frame on the window: in layers unless a pop-up
// list is open, the frame begun (cleared). The screen then draws through the
// facade: its texts and panels, d.frameAnimation(n) where the logo shows.
ImmediateDraw &beginScreenLayers();
// Its end: the screen's controls (drawControls), the open pop-up list, the
// text caret (a changing layer), the message panel (to its right edge: the
// lesson screens' ends at lessonPanelRightEdge); then drawn or copied, and
// shown.
void endScreenLayers(ImmediateDraw &d, int32_t icon, std::string_view status,
                     int32_t panelRightEdge = mainPanelRightEdge);

// How the next frame in layers is drawn, for tests: in layers with nothing
// copied or kept (its signature counts as the last frame's, as any drawn
// frame's), or in the single order, not in layers (it changes nothing).
enum class NextFrame { inFull, inOrder };
void drawNextLayeredFrame(NextFrame how);
// Nothing kept; the next frame keeps no earlier than the frame after it.
void forgetLayeredFrame();
