#include "lessons/exercise_drawing.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/rounding.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "frame/controls.h"
#include "frame/immediate_draw.h"
#include "frame/layered_frame.h"
#include "frame/screen_frame.h"
#include "lessons/exercise_judging.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_state.h"
#include "lessons/picture_sets.h"
#include "music/notation_draw.h"
#include "music/note_labels.h"
#include "music/notes.h"
#include "music/staff_drawing.h"
#include "music/staff_geometry.h"

namespace {

const ExerciseRunState &r = exerciseRun;

std::string oneDecimal(double v) { return fixedText(v, 1); }

std::string whole(double v) { return std::to_string(roundToInt32(v)); }

std::string noteName(int32_t note) { return solfegeName(false, note); }

void text(ImmediateDraw &d, std::string_view s, double x, double y)
{
    d.text(DrawnText::normal, lessonScreenFont, s, x, y);
}

void largeText(ImmediateDraw &d, std::string_view s, double x, double y)
{
    d.text(DrawnText::large, lessonScreenFont, s, x, y);
}

// Separate lines (x0, y0, x1, y1 each) in the current colour and width.
void lines(ImmediateDraw &d, std::initializer_list<double> xy, double z)
{
    for (auto p = xy.begin(); p + 3 < xy.end(); p += 4) d.line(p[0], p[1], p[2], p[3], z);
}

// The traces of blocks 0..n of a recording: on the staff (from x 175) and on
// its meter (the training's at x 345, the test's at 615).
void drawStaffTrace(ImmediateDraw &d, bool training, int32_t n)
{
    if (training) drawPitchTrace(d, r.trainingStaffHeights, r.trainingMeterValues, r.trainingRatings, n, 175);
    else drawPitchTrace(d, r.testStaffHeights, r.testMeterValues, r.testRatings, n, 175);
}

void drawMeterTrace(ImmediateDraw &d, bool training, int32_t n)
{
    if (training) drawPitchTrace(d, r.trainingMeterValues, r.trainingMeterValues, r.trainingRatings, n, 345);
    else drawPitchTrace(d, r.testMeterValues, r.testMeterValues, r.testRatings, n, 615);
}

void drawDeviationMeter(ImmediateDraw &d)
{
    d.colour(0, 0, 0, 0.4f);
    for (int32_t m = 0; m < 2; ++m) {
        const double x = m == 0 ? 345 : 615;
        const double lx = m == 0 ? 299 : 569;
        lines(d,
              {x, 300, x, 620, x - 5, 300, x + 5, 300, x - 5, 380, x + 5, 380, x - 5, 540, x + 5, 540, x - 5, 620,
               x + 5, 620, x, 460, x + 125, 460},
              -6);
        text(d, "Deviation", lx, 634);
        text(d, "+100", lx, 616);
        text(d, "+50", lx + 9, 536);
        text(d, "0", lx + 27, 456);
        text(d, "-50", lx + 9, 376);
        text(d, "-100", lx, 296);
    }
}

// The time line's scale and labels; its marker comes apart (drawTimelineMarker).
void drawTimelineScale(ImmediateDraw &d)
{
    d.colour(0, 0, 0, 0.4f);
    lines(d,
          {195, 195, 735, 195, 195, 190, 195, 200, 225, 190, 225, 200, 345, 190, 345, 200, 615, 190, 615, 200, 735, 190,
           735, 200},
          -11);
    d.colour(0, 0.549f, 0, 1);
    text(d, "Designated", 240, 218);
    text(d, "Pitch", 240, 200);
    d.colour(0.8f, 0.4f, 0.6f, 1);
    text(d, "Delay Time", 435, 200);
    d.colour(1, 0, 0, 0.4f);
    text(d, "Tar-", 625, 218);
    text(d, "nova", 625, 200);
}

// The marker: a 3 pixel wide line on the scale's row 195 from x 195, at most
// 540 long (up to x 735).
void drawTimelineMarker(ImmediateDraw &d, int32_t answerPhase, int32_t step)
{
    const double h = timelineMarkerLength(answerPhase, step, r.exerciseDelayMs);
    if (h < 0) return;
    d.colour(1, 0, 0, 0.4f);
    d.lineWidth(3);
    d.line(195, 195, 195 + h, 195, -3);
    d.lineWidth(1);
}

void drawExercisesToDoBox(ImmediateDraw &d)
{
    d.colour(0, 0.6f, 0.6f, 0.4f);
    frameRect(d, 755, 628, 905, 683, -6);
    text(d, "Exercises To Do", 765, 668);
    largeText(d, std::to_string(r.exercisesLeft), 825, 638);
}

void drawProgressBand(ImmediateDraw &d)
{
    d.colour(0, 0, 1, 0.9f);
    d.quad(345, 158, 615, 182, -12);
    d.colour(0, 0, 0.9f, 0.9f);
    d.quad(345, 158, 615, 182, -12);
}

// A verdict picture of Images44 (kind 2 fail, 3 pass), 128 x 128 white and
// blended with its lower left corner at (x, y); any other kind draws nothing.
void drawFeedbackIcon(ImmediateDraw &d, double x, double y, int32_t kind)
{
    if (kind < 1 || kind > 3) return;
    d.blendedPicture(images44Textures[kind], x, y, x + 128, y + 128, -8);
}

// Title and rule.
void drawTitle(ImmediateDraw &d)
{
    d.colour(0, 0, 0, 0.4f);
    largeText(d, "Ear Training: " + whole(r.maxDeviationCents) + " cents", 300, 702);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 697, 1065, 697, -11);
}

void drawStaffAndParameters(ImmediateDraw &d)
{
    const int32_t L = exerciseLessonInputs().lesson;
    const bool known = L >= firstParamsLesson && L <= lastParamsLesson;
    const LessonParams p = known ? lessonParamsTable[L] : LessonParams{8, 1500, 50, 75, 8};
    d.grandStaff(100, 280, 0);
    d.grandStaffClefs(100);
    d.staffNote(220, 0, r.currentExerciseNote, 1);
    d.colour(0, 0, 0, 0.4f);
    largeText(d, noteName(r.currentExerciseNote), 220, 295);
    largeText(d, "Delay " + oneDecimal(p.delayMs / 1000) + " sec", 50, 637);
    largeText(d, std::to_string(p.noteCount) + " Notes", 50, 662);
    largeText(d, "max. Tol. " + whole(p.maxTolCents) + " cents", 910, 662);
    largeText(d, "max. Dev. " + whole(p.maxDevCents) + " cents", 910, 637);
    largeText(d, "Training", 298, 662);
    largeText(d, "Test", 570, 662);
    drawDeviationMeter(d);
}

void drawNavigation(ImmediateDraw &d)
{
    drawLabelledPanel(lessonScreenFont, "Navigation:", 620, 77, 615, 22, 1067, 70, d);
    text(d, "Quit Exercise ... ", 620, 28);
}

void drawDelayLine(ImmediateDraw &d)
{
    d.colour(0, 0, 0, 0.4f);
    largeText(d, "Delay=" + oneDecimal(r.exerciseDelayMs / 1000) + " sec", 440, 130);
}

void drawScale(ImmediateDraw &d, double x0, double x1)
{
    d.colour(0, 0, 0, 0.4f);
    lines(d, {x0, 245, x1, 245, x0, 240, x0, 250, x1, 240, x1, 250}, -7);
}

void drawTrainingLabel(ImmediateDraw &d)
{
    drawScale(d, 345, 465);
    text(d, "Training", 360, 250);
    largeText(d, noteName(r.currentExerciseNote), 360, 270);
}

void drawTestLabel(ImmediateDraw &d)
{
    drawScale(d, 615, 735);
    text(d, "test", 630, 250);
    largeText(d, noteName(r.currentExerciseNote), 640, 270);
}

// A frame on the window with the notation's pieces, in layers unless a
// pop-up list is open (it hides texts).
ImmediateDraw &beginExerciseFrame()
{
    ImmediateDraw &d = beginLayeredFrame(glNotationDraw(), !popupOpen);
    d.beginFrame();
    return d;
}

// The end of every frame but the preparation's: the rule over the message
// panel, then the Quit button, the caret and the panel.
void endExerciseFrame(ImmediateDraw &d, int32_t icon, const char *status)
{
    d.colour(1, 0, 1, 0.4f);
    d.line(1, 100, 1065, 100, -11);
    endScreenLayers(d, icon, status, lessonPanelRightEdge);
}

void drawPreparationFrame(int32_t step)
{
    ImmediateDraw &d = beginExerciseFrame();
    d.frameAnimation(step < 20 ? step / 5 : step);
    d.colour(0, 0, 0, 0.5f);
    largeText(d, "Pellomar ", 130, 680);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 697, 1065, 697, -11);
    drawNavigation(d);
    d.colour(0.5f, 0, 0.3f, 0.9f);
    d.quad(615, 100, 865, 120, -9);
    d.colour(1, 0, 0.3f, 0.9f);
    if (step > 0) d.quad(615, 100, 615 + step / 29.0 * 250, 120, -6);
    endScreenLayers(d, 1, "Please wait: Initializing", lessonPanelRightEdge);
}

// What a preparing or answer frame shows under its time line's marker: the
// target's triangle (when the answer came from the delay, the singing or the
// evaluation), the title, staff, parameters, meters, the time line's scale,
// the box of exercises to do, the navigation and the band.
void drawAnswerBase(ImmediateDraw &d, bool triangle, double targetY)
{
    if (triangle) {
        // Under the staff and the meter.
        d.colour(0.6f, 1, 0.8f, 0.4f);
        d.triangle(241, targetY, 337, 300, 337, 620, -12);
    }
    drawTitle(d);
    drawStaffAndParameters(d);
    drawTimelineScale(d);
    drawExercisesToDoBox(d);
    drawNavigation(d);
    drawProgressBand(d);
}

// The traces of one recording: while it runs a changing layer with its
// cursor, and the signal trace (drawn past the facade, so in its given box);
// once it ended the complete traces with the end line.
void drawRecording(ImmediateDraw &d, bool training)
{
    const int32_t index = training ? r.trainingIndex : r.testIndex;
    const int32_t start = training ? r.trainingStart : r.testStart;
    const int32_t end = training ? r.trainingEnd : r.testEnd;
    const double x0 = training ? 345 : 615;
    if (index < start) return;
    if (index > end) {
        drawStaffTrace(d, training, end - start);
        drawMeterTrace(d, training, end - start);
        d.colour(0, 0, 0, 0.4f);
        d.line(x0 + 120, 240, x0 + 120, 620, -6);
        return;
    }
    const int32_t k = index - start;
    changingLayer(d, [training, k, x0](ImmediateDraw &g) {
        drawStaffTrace(g, training, k);
        drawMeterTrace(g, training, k);
        g.colour(1, 0, 1, 1);
        const double x = tracePlotX(x0, k);
        g.line(x, 240, x, 620, -6);
    });
    if (exerciseLessonInputs().showScope) changingLayer(d, [](ImmediateDraw &) { drawSignalTrace(); }, signalTraceBox());
}

void drawAnswerFrame(int32_t step)
{
    const int32_t phase = r.answerPhase;
    const double D = r.exerciseDelayMs;
    const double f = exerciseFrameMs;
    const double targetY = 300 + roundToInt32(frequencyToStaffHeight(r.targetFrequency));
    const int32_t before = r.previousAnswerPhase;
    const bool triangle = before == answerDelay || before == answerSing || before == answerEvaluate;
    // What drawing the note does besides its pixels, also when they are copied.
    takeStaffNoteVoices(r.currentExerciseNote);
    ImmediateDraw &d = beginExerciseFrame();
    drawAnswerBase(d, triangle, targetY);
    changingLayer(d, [phase, step](ImmediateDraw &g) { drawTimelineMarker(g, phase, step); });
    if (phase == answerDelay) {
        const double left = 345 + r.delayFrame * f / D * 270;
        changingLayer(d, [left](ImmediateDraw &g) {
            g.colour(1, 0, 0, 1);
            g.quad(left, 156, 615, 184, -5);
        });
        drawRecording(d, true);
    }
    if (phase == answerSing) drawRecording(d, false);
    if (phase == answerDelay || phase == answerSing || phase == answerEvaluate) {
        d.colour(0, 0, 0, 0.4f); // the arrow's style sets its own
        d.arrow(false, 1, 241, static_cast<int32_t>(targetY), 320, 460, 3);
        drawTrainingLabel(d);
        if (phase != answerDelay) {
            drawTestLabel(d);
            drawMeterTrace(d, true, r.trainingEnd - r.trainingStart);
        }
        if (phase == answerEvaluate) {
            drawStaffTrace(d, false, r.testEnd - r.testStart);
            drawMeterTrace(d, false, r.testEnd - r.testStart);
        }
    }
    if (step >= 54) {
        const int32_t shown = noteOfStaffValue(roundToInt32(frequencyToStaffHeight(r.targetFrequency) + 20.0));
        d.colour(0, 0, 0, 0.4f);
        largeText(d, noteName(shown), 360, 270);
    }
    drawDelayLine(d);
    if (D >= 7500 && phase == answerDelay && r.delayFrame >= (D - 5000) / f) {
        changingLayer(d, [D, f](ImmediateDraw &g) {
            drawScale(g, 495, 615);
            text(g, "Prepare", 510, 250);
            if (r.delayFrame >= (D - 4500) / f) {
                const double xb = 495 + roundToInt32((r.delayFrame - roundToInt32((D - 4500) / f)) / 97.0 * 120);
                g.colour(1, 0, 1, 1);
                g.lineWidth(3);
                g.line(495, 245, xb, 245, -6);
                g.lineWidth(1);
                g.line(xb, 240, xb, 620, -6);
            }
        });
    }
    const bool trainingRunning = r.trainingIndex <= r.trainingEnd;
    const ExerciseStatus st = answerStatus(phase, step, D, trainingRunning);
    endExerciseFrame(d, st.icon, st.text);
}

void drawFeedbackFrame(int32_t step)
{
    const bool meter = step >= 60 && step <= 202;
    if (meter) takeStaffNoteVoices(r.currentExerciseNote);
    ImmediateDraw &d = beginExerciseFrame();
    drawTitle(d);
    drawTimelineScale(d);
    drawTimelineMarker(d, answerFeedback, step);
    drawExercisesToDoBox(d);
    drawTrainingLabel(d);
    drawTestLabel(d);
    drawDelayLine(d);
    drawNavigation(d);
    if (step >= 103 && step <= 202) {
        // Under the meter and its traces.
        d.colour(0.8f, 1, 1, 0.4f);
        d.quad(615, 300, 675, 620, -11);
        if (!r.answerValid) {
            const double t = r.targetFrequency;
            const double k = std::pow(2.0, r.maxToleranceCents / 1200);
            d.colour(1, 1, 0.8f, 0.4f);
            d.quad(615, 300 + deviationToMeterY(r.meterRange, 160, t, t / k), 675,
                   300 + deviationToMeterY(r.meterRange, 160, t, t * k), -10);
        }
    }
    if (meter) {
        drawStaffAndParameters(d);
        drawMeterTrace(d, true, r.trainingEnd - r.trainingStart);
        drawMeterTrace(d, false, r.testEnd - r.testStart);
        drawStaffTrace(d, false, r.testEnd - r.testStart);
        drawProgressBand(d);
    }
    if (step >= 103 && step <= 142) {
        d.colour(0, 0, 1, 1);
        largeText(d, "Feedback", 760, 600);
    }
    if (step >= 143 && step <= 202) {
        if (r.answerValid) {
            const double y = 300 + deviationToMeterY(r.meterRange, 160, r.targetFrequency, r.sungFrequency);
            d.colour(0, 0, 1, 1);
            d.line(615, y, 675, y, -11);
        }
        drawFeedbackIcon(d, 880, 482, r.notePassed ? 3 : 2);
        if (r.answerValid) {
            const double dev = centsOfHz(r.sungFrequency) - centsOfHz(r.targetFrequency);
            d.colour(0, 0, 1, 1);
            largeText(d, "Mean Deviation in cents=" + whole(dev), 740, 455);
            largeText(d, "STD=" + whole(r.stdDeviationCents), 740, 430);
        } else {
            drawOutOfPrecision(d);
        }
    }
    endExerciseFrame(d, 3, "See the answer");
}

void drawPrepareExerciseFrame()
{
    takeStaffNoteVoices(r.currentExerciseNote);
    ImmediateDraw &d = beginExerciseFrame();
    drawAnswerBase(d, false, 0);
    endExerciseFrame(d, 1, "Preparing Exercise");
}

} // namespace

void drawOutOfPrecision(ImmediateDraw &d)
{
    d.colour(0.85f, 0.1f, 0.1f, 1);
    d.text(DrawnText::large, lessonScreenFont, "Out of required precision", 760, 455);
}

void loadExercisePicturePack(int32_t pack)
{
    // The screen draws only the verdict pictures; Images25, Images49 and the
    // rest of Images44 would be loaded without being drawn (about 160 MB of
    // textures), so the first two are only checked as the reader checks a pack.
    if (pack == 25) checkPicturePack("Images25");
    else if (pack == 49) checkPicturePack("Images49");
    else if (pack == 44) loadImages44VerdictPictures();
}

void freeExercisePictures() { freeImages44Textures(); }

void drawExerciseFrame(const ExerciseFrame &frame)
{
    switch (frame.kind) {
    case ExerciseFrameKind::preparation: drawPreparationFrame(frame.step); break;
    case ExerciseFrameKind::prepareExercise: drawPrepareExerciseFrame(); break;
    case ExerciseFrameKind::answer: drawAnswerFrame(frame.step); break;
    case ExerciseFrameKind::feedback: drawFeedbackFrame(frame.step); break;
    }
}

// ---- Layout rules --------------------------------------------------------

double timelineMarkerLength(int32_t answerPhase, int32_t step, double D)
{
    const double f = exerciseFrameMs;
    switch (answerPhase) {
    case answerRelax: return step * f / 500 * 30;
    case answerListen: return step * f / 2500 * 150;
    case answerDelay: return 150 + (step - listenFrameLimit) * f / D * 270;
    case answerSing: return 420 + (step - (D + 2500) / f) * f / 2000 * 120;
    case answerEvaluate:
    case answerFeedback: return 540;
    default: return -1;
    }
}

ExerciseStatus answerStatus(int32_t answerPhase, int32_t step, double D, bool trainingRunning)
{
    switch (answerPhase) {
    case answerRelax: return {1, "Relax"};
    case answerListen: return {5, "Listen"};
    case answerDelay:
        if (trainingRunning) return {7, "Sing"};
        if (step >= (D + 2500 - 5000) / exerciseFrameMs) return {6, "Prepare"};
        return {1, "relax"};
    default: return {7, "Sing"};
    }
}
