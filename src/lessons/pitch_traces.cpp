/*
 * Draws the sung-answer pictures. traceMark makes each block of a pitch trace a point, a line from
 * the block before, or nothing, and each mark takes its rating's colour. The signal trace picks a
 * start sample from the recorded event kinds, plots 301 window samples and writes the frequency
 * readout. signalTraceBox derives its pixel box from the same readout text.
 */
#include "lessons/pitch_traces.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "frame/text.h"
#include "lessons/lesson_state.h"
#include "sound/recording.h"

int32_t lessonScreenFont = 2;
// Falls back to 1 once a frame finds no event of this kind after the first kind-1 event; nothing
// here sets it to any other value.
static int32_t scopeTriggerKind = 0; // event kind the signal trace prefers to start at

void blockRatingColour(int32_t rating, ImmediateDraw &d)
{
    switch (rating) {
    case 1: d.colour(1, 0, 1, 1); break;
    case 2: d.colour(0, 0.549f, 0, 1); break;
    case 3: d.colour(0.8f, 0.8f, 0, 1); break;
    default: d.colour(0, 0, 0, 1);
    }
}

TraceMark traceMark(const double *values, const double *meter, int32_t j)
{
    // Block 0 is always a point, even when its meter value is 0.
    if (j == 0) return TraceMark::point;
    if (meter[j] == 0) return TraceMark::nothing;
    // A line needs the block before to be above 10, this one to be nonzero and the step to be
    // under 320. For example, 100 then 400 is a line, but 100 then 500 is a point.
    if (values[j - 1] > 10 && values[j] != 0 && std::fabs(values[j] - values[j - 1]) < 320) return TraceMark::line;
    return TraceMark::point;
}

void drawPitchTrace(ImmediateDraw &d, const double *values, const double *meter, const int32_t *ratings,
                    int32_t count, double x0)
{
    if (count >= exerciseArraySize) count = exerciseArraySize - 1;
    bool wide = false; // the lines between two points are drawn 3 pixels wide
    for (int32_t j = 0; j <= count; ++j) {
        const TraceMark m = traceMark(values, meter, j);
        if (m == TraceMark::nothing) continue;
        const double x = tracePlotX(x0, j);
        const double y = 300 + values[j];
        if (m == TraceMark::point) {
            if (wide) d.lineWidth(1);
            wide = false;
            blockRatingColour(ratings[j], d);
            d.point(x, y, -6, 3);
        } else {
            if (!wide) d.lineWidth(3);
            wide = true;
            blockRatingColour(ratings[j], d);
            d.line(tracePlotX(x0, j - 1), 300 + values[j - 1], x, y, -6);
        }
    }
    if (wide) d.lineWidth(1);
}

std::string scopeReadout(double hz)
{
    // Hundredths are rounded once and then split. For example, 440.496 gives 44050, so i = 440,
    // rest = 50 and the text is "f= 440.50". The prefix shrinks as i grows.
    const int64_t v = roundToInt64(100 * hz);
    const int64_t i = v / 100; // toward zero
    const int64_t rest = v - 100 * i;
    std::string text;
    // Below 9 the integer part is written as 0.
    if (i < 9) {
        text = "f=    0.";
    } else {
        const char *prefix = i > 999 ? "f=" : i > 99 ? "f= " : i > 9 ? "f=  " : "f=    ";
        text = prefix + std::to_string(i) + ".";
    }
    if (rest < 10) text += "0";
    text += std::to_string(rest);
    return text;
}

namespace {

// The block whose frequency the readout shows.
int32_t readoutBlock()
{
    return recordingBlockIndex >= 0 && recordingBlockIndex < blockTrackSize ? recordingBlockIndex : 0;
}

} // namespace

PixelBox signalTraceBox()
{
    // The readout's ink with a margin of 2, and the trace with its base line.
    const TextBox text = textBox(lessonScreenFont, scopeReadout(pitchSamples[readoutBlock()]), 364, 10);
    // Clamped first, since casting a double outside the int32_t range to an integer is undefined.
    const auto edge = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e6, 1e6)); };
    return {edge(std::floor(std::min(text.left - 2, 146.0))), edge(std::floor(std::min(text.bottom - 2, -4.0))),
            edge(std::ceil(std::max(text.right + 2, 458.0))), edge(std::ceil(std::max(text.top + 2, 68.0)))};
}

void drawSignalTrace()
{
    int32_t start = 0;
    int32_t t = -1;
    // The trace starts at the first kind-1 event among the first 1000 samples, or at sample 0 when
    // there is none.
    for (int32_t i = 0; i < 1000 && t < 0; ++i)
        if (eventTypeAtSample[i] == 1) t = i;
    if (t >= 0) {
        start = t;
        if (scopeTriggerKind != 1) {
            int32_t found = -1;
            for (int32_t i = t; i < 1000 && found < 0; ++i)
                if (eventTypeAtSample[i] == scopeTriggerKind) found = i;
            if (found < 0) scopeTriggerKind = 1;
            else start = found;
        }
    }
    double xy[2 * 301];
    for (int32_t k = 0; k <= 300; ++k) {
        xy[2 * k] = 150 + k;
        // Each sample is divided by 1024 and truncated toward zero, then placed around the base
        // line at y 32.
        xy[2 * k + 1] = std::trunc(analysisWindow[start + k] / 1024.0) + 32;
    }
    setColour(0.6f, 0.5f, 0.3f, 0.9f);
    drawLineStrip(xy, 301, -9);
    setColour(1, 0, 1, 0.4f);
    drawLine(150, 32, 454, 32, -11);
    setColour(0, 0, 0, 0.4f);
    drawText(lessonScreenFont, scopeReadout(pitchSamples[readoutBlock()]), 364, 10);
}
