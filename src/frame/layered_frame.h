// A frame drawn as layers in a fixed order, some of which stay alike frame
// after frame while others change at every frame (a play cursor, graphs
// growing with the clock), kept apart so that the staying ones are copied
// back instead of drawn.
//
// The staying layers are written down as one DrawList (the facade
// beginLayeredFrame returns); a changing layer is added at its place
// between them as a procedure that draws it. The list's bytes, the pictures
// behind its texture names, what the caller adds (`what`) and the drawing
// state the frame starts from make the signature. Every frame drawn in
// layers is drawn in two passes:
//   1. the staying layers alone, in order (the picture K), ended by a read
//      or a flush;
//   2. each changing layer (a run of them without a staying call between:
//      one after the other) from the state the staying layers before it
//      left, then the staying layers after it again, clipped (scissor) to
//      the box its pixels lie in, so they cover it as in the single order.
// Once two frames in a row had the same signature, or at once when the
// frame before copied an earlier K (a change after layers that stood still
// mostly stays a while), K is kept (a kept box of the whole window), and
// later frames with it copy K back in place of pass 1. Pass 2 is the same
// list of calls either way, so a copied frame reads back as the same frame
// drawn in full. A frame shown by a copy (showLayeredFrame) leaves the back
// buffer as it drew it, K but in its changing layers' boxes, so the next
// copy takes back only those boxes. (llvmpipe rasterizes a 64 x 64
// tile of rectangles only on a faster path that rounds some colours one
// step apart: a frame drawn in one pass would have K's pixels depend on
// where the changing layers lie.)
//
// A frame is drawn in the single order at once, nothing kept, when it is not
// drawn in layers (another facade, e.g. a test's recorder, or a caller that
// says so), when blending is on, when a staying call follows a changing
// layer without setting its colour first, or when a changing layer leaves
// the drawing state otherwise than it found it (but for the colour, the
// texture coordinate, the bound texture and the scissor box, which every
// call that uses them sets).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "frame/gl_draw.h" // PixelBox

struct ImmediateDraw;

// Starts a frame drawn on `target`, in layers when `layered`. Returns the
// facade the staying layers draw through (the list, or `target` itself
// when not in layers); the first staying call must start the frame.
ImmediateDraw &beginLayeredFrame(ImmediateDraw &target, bool layered);
// A changing layer at this place among the staying layers drawn through
// `staying`: drawn on the facade it is given. Its box is measured from its
// calls, or given (`box`, when it draws past the facade). When `staying` is
// not the frame's list (not in layers, or a view drawn on its own) it is
// drawn on `staying` at once.
void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw);
void changingLayer(ImmediateDraw &staying, const std::function<void(ImmediateDraw &)> &draw, const PixelBox &box);
// Ends the frame's layers: draws or copies them (the caller ends the frame
// with showLayeredFrame). `what`: what else decides the staying layers'
// pixels. `passStaying` runs when K was copied, in place of what drawing the
// staying layers does besides pixels. True when K was copied.
bool endLayeredFrame(const std::string &what, const std::function<void()> &passStaying);
// Ends the frame on `target` (its endFrame, a swap). A frame that left K
// but in its changing layers' boxes (it copied K or kept it) is shown by a
// copy instead where the renderer allows (showWindowByCopy, gl_draw.h): the
// back buffer then stays as it is, and the next frame that copies the same
// K copies back only the boxes this one drew changing layers into. Any other
// frame, or anything that keeps or forgets a kept box in between, has the
// next copy take the whole of K.
void showLayeredFrame(ImmediateDraw &target);

// The next frame is drawn in layers without copying or keeping (tests).
void drawNextLayeredFrameInFull();
// The next frame is drawn in the single order, not in layers (tests).
void drawNextLayeredFrameInOrder();
// Nothing kept; the next frame with a signature keeps no earlier than the
// frame after it.
void forgetLayeredFrame();
// Frames whose staying layers were copied back since the start.
int64_t layeredFramesCopied();
// Of those, the frames that copied back only the last frame's boxes.
int64_t layeredFramesCopiedInParts();
