// The pictures of a sung answer that several screens share: the pitch
// traces of a recording (a point or a line per block, in its rating's
// colour) and the signal trace of the block last analysed with its frequency
// readout. The exercise screen draws both; the options screen's sung-note
// check and the replay's score view draw the signal trace and the rating
// colours; the introduction's sample exercise writes its texts in the same
// font.
#pragma once
#include <cstdint>
#include <string>

#include "frame/gl_draw.h" // PixelBox
#include "frame/immediate_draw.h"
#include "lessons/exercise_run.h"

extern int32_t lessonScreenFont; // 2 (the 9 x 15 font) after the exercise screen's set-up

// The colour of a block rated 1 (below), 2 (fits) or 3 (above); black otherwise.
void blockRatingColour(int32_t rating, ImmediateDraw &d = glImmediateDraw());

// How block j of a trace is drawn: values are staff heights or meter values,
// meter the recording's meter values (0 = block not taken).
enum class TraceMark : int32_t { nothing, point, line };
TraceMark traceMark(const double *values, const double *meter, int32_t j);

// x of block j of a trace (or of the cursor) starting at x0.
inline double tracePlotX(double x0, double j) { return x0 + j / blocksPerPlot * 120.0; }

// A pitch trace over blocks 0..count at x0, each at y 300 + its value: a
// point of 3 pixels or a 3 pixel wide line from the block before, in the
// block's rating colour; line width 1 again afterwards.
void drawPitchTrace(ImmediateDraw &d, const double *values, const double *meter, const int32_t *ratings,
                    int32_t count, double x0);

// The signal trace's readout of a block frequency ("f= 440.50").
std::string scopeReadout(double hz);
// The signal trace of the last analysed window with the block's frequency
// readout, drawn on the window (GL) where the screens draw it while
// showScope is set.
void drawSignalTrace();
// The window pixels it can touch: the trace, its base line and the readout.
PixelBox signalTraceBox();
