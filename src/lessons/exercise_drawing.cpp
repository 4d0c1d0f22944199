#include "lessons/exercise_drawing.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "frame/control_drawing.h"
#include "frame/controls.h"
#include "frame/gl_draw.h"
#include "frame/immediate_draw.h"
#include "frame/kept_base.h"
#include "frame/screen_frame.h"
#include "frame/message_panel.h"
#include "base/rounding.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "frame/texture_pack.h"
#include "frame/timer.h"
#include "lessons/picture_sets.h"
#include "lessons/exercise_judging.h"
#include "lessons/exercise_screen.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_state.h"
#include "music/note_labels.h"
#include "music/notes.h"
#include "music/staff_drawing.h"
#include "music/staff_geometry.h"
#include "sound/recording.h"

int32_t lessonScreenFont = 2;
int32_t scopeTriggerKind = 0;

void blockRatingColour(int32_t rating)
{
    switch (rating) {
    case 1: setColour(1, 0, 1, 1); break;
    case 2: setColour(0, 0.549f, 0, 1); break;
    case 3: setColour(0.8f, 0.8f, 0, 1); break;
    default: setColour(0, 0, 0, 1);
    }
}

namespace {

const ExerciseRunState &r = exerciseRun;

std::string oneDecimal(double v) { return fixedText(v, 1); }

std::string whole(double v) { return std::to_string(roundToInt32(v)); }

void lineWidth(float w) { glLineWidth(w); }

void point(double x, double y, double z)
{
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
    glPointSize(1);
}

// Separate lines (x0, y0, x1, y1 each) in the current colour and width, in
// one batch: the pixels of as many drawLine calls, in their order.
void drawLines(std::initializer_list<double> xy, double z)
{
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    for (auto p = xy.begin(); p + 3 < xy.end(); p += 4) {
        glVertex3d(p[0], p[1], z);
        glVertex3d(p[2], p[3], z);
    }
    glEnd();
}

// A pitch trace over blocks 0..count at x0: a point or a 3 pixel wide line
// from the block before, in the block's rating colour. The lines between
// two points go in one batch, each with its colour (a colour may change
// between the lines of a batch), so a trace is a few draws, not one per block.
void drawTrace(const double *values, const double *meter, const int32_t *ratings, int32_t count, double x0)
{
    if (count >= exerciseArraySize) count = exerciseArraySize - 1;
    bool batch = false; // a GL_LINES batch is open
    for (int32_t j = 0; j <= count; ++j) {
        const TraceMark m = traceMark(values, meter, j);
        if (m == TraceMark::nothing) continue;
        const double x = tracePlotX(x0, j);
        const double y = 300 + values[j];
        if (m == TraceMark::point) {
            if (batch) {
                glEnd();
                lineWidth(1);
                batch = false;
            }
            blockRatingColour(ratings[j]);
            point(x, y, -6);
        } else {
            if (!batch) {
                glDisable(GL_TEXTURE_2D);
                lineWidth(3);
                glBegin(GL_LINES);
                batch = true;
            }
            blockRatingColour(ratings[j]);
            glVertex3d(tracePlotX(x0, j - 1), 300 + values[j - 1], -6);
            glVertex3d(x, y, -6);
        }
    }
    if (batch) {
        glEnd();
        lineWidth(1);
    }
}

void drawTrainingStaffTrace(int32_t n) { drawTrace(r.trainingStaffHeights, r.trainingMeterValues, r.trainingRatings, n, 175); }
void drawTestStaffTrace(int32_t n) { drawTrace(r.testStaffHeights, r.testMeterValues, r.testRatings, n, 175); }
void drawTrainingMeterTrace(int32_t n) { drawTrace(r.trainingMeterValues, r.trainingMeterValues, r.trainingRatings, n, 345); }
void drawTestMeterTrace(int32_t n) { drawTrace(r.testMeterValues, r.testMeterValues, r.testRatings, n, 615); }

void drawDeviationMeter()
{
    const int32_t font = lessonScreenFont;
    setColour(0, 0, 0, 0.4f);
    for (int32_t m = 0; m < 2; ++m) {
        const double x = m == 0 ? 345 : 615;
        const double lx = m == 0 ? 299 : 569;
        drawLines({x, 300, x, 620, x - 5, 300, x + 5, 300, x - 5, 380, x + 5, 380, x - 5, 540, x + 5, 540,
                   x - 5, 620, x + 5, 620, x, 460, x + 125, 460},
                  -6);
        drawText(font, "Deviation", lx, 634);
        drawText(font, "+100", lx, 616);
        drawText(font, "+50", lx + 9, 536);
        drawText(font, "0", lx + 27, 456);
        drawText(font, "-50", lx + 9, 376);
        drawText(font, "-100", lx, 296);
    }
}

// The time line's scale and labels; its marker comes apart (drawTimelineMarker).
void drawTimelineScale()
{
    const int32_t font = lessonScreenFont;
    setColour(0, 0, 0, 0.4f);
    drawLines({195, 195, 735, 195, 195, 190, 195, 200, 225, 190, 225, 200, 345, 190, 345, 200, 615, 190, 615, 200,
               735, 190, 735, 200},
              -11);
    setColour(0, 0.549f, 0, 1);
    drawText(font, "Designated", 240, 218);
    drawText(font, "Pitch", 240, 200);
    setColour(0.8f, 0.4f, 0.6f, 1);
    drawText(font, "Delay Time", 435, 200);
    setColour(1, 0, 0, 0.4f);
    drawText(font, "Tar-", 625, 218);
    drawText(font, "nova", 625, 200);
}

// The marker: a 3 pixel wide line on the scale's row 195 from x 195, at most
// 540 long (up to x 735).
void drawTimelineMarker(int32_t answerPhase, int32_t step)
{
    const double h = timelineMarkerLength(answerPhase, step, r.exerciseDelayMs);
    if (h >= 0) {
        setColour(1, 0, 0, 0.4f);
        lineWidth(3);
        drawLine(195, 195, 195 + h, 195, -3);
        lineWidth(1);
    }
}

void drawExerciseTimeline(int32_t answerPhase, int32_t step)
{
    drawTimelineScale();
    drawTimelineMarker(answerPhase, step);
}

void drawExercisesToDoBox()
{
    setColour(0, 0.6f, 0.6f, 0.4f);
    drawFrameRect(755, 628, 905, 683, -6);
    drawText(lessonScreenFont, "Exercises To Do", 765, 668);
    drawLargeText(lessonScreenFont, std::to_string(r.exercisesLeft), 825, 638);
}

void drawProgressBand()
{
    setColour(0, 0, 1, 0.9f);
    fillRect(345, 158, 615, 182, -12);
    setColour(0, 0, 0.9f, 0.9f);
    fillRect(345, 158, 615, 182, -12);
}

void drawFeedbackIcon(double x, double y, int32_t kind) { drawVerdictPicture(images44Textures + 1, x, y, kind); }

void drawSignalAndFrequency()
{
    if (exerciseLessonInputs().showScope) drawSignalTrace();
}

std::string noteName(int32_t note) { return solfegeName(false, note); }

// Title, rule, timeline-independent parts every exercise frame shares.
void drawTitle()
{
    setColour(0, 0, 0, 0.4f);
    drawLargeText(lessonScreenFont, "Ear Training: " + whole(r.maxDeviationCents) + " cents", 300, 702);
    setColour(0.5f, 0.5f, 0.1f, 0.4f);
    drawLine(25, 697, 1065, 697, -11);
}

void drawStaffAndParameters()
{
    const int32_t L = exerciseLessonInputs().lesson;
    const bool known = L >= firstParamsLesson && L <= lastParamsLesson;
    const LessonParams p = known ? lessonParamsTable[L] : LessonParams{8, 1500, 50, 75, 8};
    drawGrandStaff(100, 280, 0);
    drawGrandStaffClefs(100);
    drawStaffNote(220, 0, r.currentExerciseNote, 1);
    setColour(0, 0, 0, 0.4f);
    drawLargeText(lessonScreenFont, noteName(r.currentExerciseNote), 220, 295);
    drawLargeText(lessonScreenFont, "Delay " + oneDecimal(p.delayMs / 1000) + " sec", 50, 637);
    drawLargeText(lessonScreenFont, std::to_string(p.noteCount) + " Notes", 50, 662);
    drawLargeText(lessonScreenFont, "max. Tol. " + whole(p.maxTolCents) + " cents", 910, 662);
    drawLargeText(lessonScreenFont, "max. Dev. " + whole(p.maxDevCents) + " cents", 910, 637);
    drawLargeText(lessonScreenFont, "Training", 298, 662);
    drawLargeText(lessonScreenFont, "Test", 570, 662);
    drawDeviationMeter();
}

void drawNavigation()
{
    drawLabelledPanel(lessonScreenFont, "Navigation:", 620, 77, 615, 22, 1067, 70);
    drawText(lessonScreenFont, "Quit Exercise ... ", 620, 28);
}

void drawDelayLine()
{
    setColour(0, 0, 0, 0.4f);
    drawLargeText(lessonScreenFont, "Delay=" + oneDecimal(r.exerciseDelayMs / 1000) + " sec", 440, 130);
}

void drawScale(double x0, double x1)
{
    setColour(0, 0, 0, 0.4f);
    drawLines({x0, 245, x1, 245, x0, 240, x0, 250, x1, 240, x1, 250}, -7);
}

void drawTrainingLabel()
{
    drawScale(345, 465);
    drawText(lessonScreenFont, "Training", 360, 250);
    drawLargeText(lessonScreenFont, noteName(r.currentExerciseNote), 360, 270);
}

void drawTestLabel()
{
    drawScale(615, 735);
    drawText(lessonScreenFont, "test", 630, 250);
    drawLargeText(lessonScreenFont, noteName(r.currentExerciseNote), 640, 270);
}

void clearFrame()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

void drawPreparationFrame(int32_t step)
{
    clearFrame();
    drawFrameAnimation(step < 20 ? step / 5 : step);
    setColour(0, 0, 0, 0.5f);
    drawLargeText(lessonScreenFont, "Pellomar ", 130, 680);
    setColour(0.5f, 0.5f, 0.1f, 0.4f);
    drawLine(25, 697, 1065, 697, -11);
    drawNavigation();
    setColour(0.5f, 0, 0.3f, 0.9f);
    fillRect(615, 100, 865, 120, -9);
    setColour(1, 0, 0.3f, 0.9f);
    if (step > 0) fillRect(615, 100, 615 + step / 29.0 * 250, 120, -6);
    exerciseScreenHandlers.drawControls();
    drawPopupList();
    drawTextCaret();
    drawLessonMessagePanel(1, "Please wait: Initializing");
    glFlush();
    glutSwapBuffers();
}

// ---- Kept frames ------------------------------------------------------------
//
// Each frame of an answer or a feedback starts with a base drawn alike frame
// after frame: the cleared window and the title, staff, parameters, meters,
// time line and panels (in a feedback all but the tail, which changes only at
// a few steps). After it come parts: some change at every frame (the time
// line's marker, the delay bar, a recording while it runs), the others stay
// while the phase lasts (the arrow, the labels, finished traces, texts, and
// the tail: the rule, the Quit button and the message panel).
//
// Once two frames in a row had the same signature (the bytes of everything
// that decides the base and the staying parts it holds) the window is kept
// as the base with the staying parts drawn over it, and later frames copy it
// back and draw only the changing parts. That changes the order in which the
// parts are drawn, so a staying part goes into the kept picture only where
// no part drawn before it and again at every frame can touch the same pixel:
// their boxes (a margin round every line, point and glyph) must not meet. A
// staying part that meets one (the test label under the running recording's
// cursor, a hint in the panel under the signal trace) is drawn again at every
// frame after the changing parts, in its order among them. The parts drawn
// at every frame start from the state the base leaves, and the frame ends
// with the state its last part leaves.

struct Box {
    double left, bottom, right, top;
};

bool boxesMeet(const Box &a, const Box &b)
{
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// The box of a line of `width` pixels, with a margin.
Box lineBox(double x0, double y0, double x1, double y1, double width)
{
    const double m = width / 2 + 2;
    return {std::min(x0, x1) - m, std::min(y0, y1) - m, std::max(x0, x1) + m, std::max(y0, y1) + m};
}

// The box a text inks, with a margin.
Box textInkBox(int32_t font, const std::string &text, double x, double y)
{
    const TextBox t = textBox(font, text, x, y);
    return {t.left - 2, t.bottom - 2, t.right + 2, t.top + 2};
}

// The box of a trace's blocks 0..count at x0 (3 pixel lines and points), or
// nothing when no block is drawn.
void addTraceBox(std::vector<Box> &boxes, const double *values, const double *meter, int32_t count, double x0)
{
    if (count >= exerciseArraySize) count = exerciseArraySize - 1;
    bool any = false;
    double left = 0, bottom = 0, right = 0, top = 0;
    const auto take = [&](double x, double y) {
        if (!any) left = right = x, bottom = top = y;
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
        any = true;
    };
    for (int32_t j = 0; j <= count; ++j) {
        const TraceMark m = traceMark(values, meter, j);
        if (m == TraceMark::nothing) continue;
        take(tracePlotX(x0, j), 300 + values[j]);
        if (m == TraceMark::line) take(tracePlotX(x0, j - 1), 300 + values[j - 1]);
    }
    if (any) boxes.push_back({left - 4, bottom - 4, right + 4, top + 4});
}

struct FramePart {
    bool changing = false;
    std::vector<Box> boxes;
    std::string signature; // a staying part's: what decides its pixels
    std::function<void()> draw;
};

// What every base shares: the window's clear colour, the font, the title's
// cents and the exercises to do.
std::string baseSignature(char kind)
{
    std::string signature(1, kind);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    addSignatureBytes(signature, clear);
    addSignatureBytes(signature, lessonScreenFont);
    addSignatureBytes(signature, r.maxDeviationCents);
    addSignatureBytes(signature, r.exercisesLeft);
    return signature;
}

// What decides drawStaffAndParameters.
void addStaffAndParameters(std::string &signature)
{
    addSignatureBytes(signature, exerciseLessonInputs().lesson);
    addSignatureText(signature, noteName(r.currentExerciseNote));
    signature += staffNoteSignature(0, r.currentExerciseNote, 1);
}

// The states a kept frame needs: the base's end (where the changing parts
// start) and the frame's end (after the tail), captured when it was kept.
DrawState keptBaseState, keptEndState;
// The last frame's signature: a frame is kept only when the frame before had
// the same one, so one that changes at every frame (a shaking or fading
// note) is drawn without the cost of keeping it.
std::string lastSignature;

// An open pop-up list hides texts under it: nothing is kept meanwhile.
bool keepable() { return !popupOpen; }

ExerciseFrameCounts frameCounts;

void finishFrame()
{
    const double start = readClockMs(CLOCK_MONOTONIC);
    glFlush();
    glutSwapBuffers();
    frameCounts.swapMs += readClockMs(CLOCK_MONOTONIC) - start;
}

// Draws a frame: the base (`drawBase`, into the cleared window), then the
// parts in their order, then the swap; keeps and copies as described above.
// `baseSignature` empty: nothing is kept. `onCopy` runs when the base was
// copied instead of drawn (what drawing it does besides its pixels).
template <class DrawBase, class OnCopy>
void drawKeptFrame(std::string signature, DrawBase drawBase, OnCopy onCopy, const std::vector<FramePart> &parts)
{
    const size_t n = parts.size();
    std::vector<bool> kept(n, false);
    if (!signature.empty()) {
        const auto meet = [&](size_t i, size_t j) {
            for (const Box &a : parts[i].boxes)
                for (const Box &b : parts[j].boxes)
                    if (boxesMeet(a, b)) return true;
            return false;
        };
        // A staying part is kept unless a part drawn before it and again at
        // every frame (a changing one, or a staying one kept out) meets it.
        for (size_t i = 0; i < n; ++i) kept[i] = !parts[i].changing;
        for (bool again = true; again;) {
            again = false;
            for (size_t j = 0; j < n; ++j)
                for (size_t i = 0; i < j && kept[j]; ++i)
                    if (!kept[i] && meet(i, j)) {
                        kept[j] = false;
                        again = true;
                    }
        }
        signature += 'K';
        for (size_t i = 0; i < n; ++i)
            if (kept[i]) {
                addSignatureBytes(signature, i);
                addSignatureText(signature, parts[i].signature);
            }
    }
    // The frame ends with the state its last part leaves: drawn last, or
    // (kept) as it was when kept.
    const bool lastKept = n > 0 && kept[n - 1];
    const auto drawRest = [&] {
        for (size_t i = 0; i < n; ++i)
            if (!kept[i] && parts[i].draw) parts[i].draw();
    };
    const double copyStart = readClockMs(CLOCK_MONOTONIC);
    if (!signature.empty() && drawKeptBox(signature, 0, 0, windowWidth, windowHeight)) {
        frameCounts.copyMs += readClockMs(CLOCK_MONOTONIC) - copyStart;
        ++frameCounts.copied;
        // The copy covers the whole window, so it needs no clear.
        onCopy();
        restoreDrawState(keptBaseState);
        drawRest();
        if (lastKept) restoreDrawState(keptEndState);
        lastSignature = signature;
        finishFrame();
        return;
    }
    ++frameCounts.drawn;
    clearFrame();
    drawBase();
    const bool keep = !signature.empty() && signature == lastSignature;
    lastSignature = signature;
    if (!keep) {
        for (const FramePart &part : parts)
            if (part.draw) part.draw();
        finishFrame();
        return;
    }
    const DrawState baseState = captureDrawState();
    bool withParts = false;
    for (size_t i = 0; i < n; ++i)
        if (kept[i] && parts[i].draw) {
            parts[i].draw();
            withParts = true;
        }
    const DrawState endState = withParts ? captureDrawState() : baseState;
    const double keepStart = readClockMs(CLOCK_MONOTONIC);
    const bool keptNow = keepBox(signature, 0, 0, windowWidth, windowHeight);
    frameCounts.keepMs += readClockMs(CLOCK_MONOTONIC) - keepStart;
    if (keptNow) {
        ++frameCounts.kept;
        keptBaseState = baseState;
        keptEndState = endState;
    }
    restoreDrawState(baseState);
    drawRest();
    if (lastKept) restoreDrawState(endState);
    finishFrame();
}

// The tail every answer and feedback frame ends with: the rule, the Quit
// button, the pop-up list, the caret and the message panel.
FramePart tailPart(int32_t icon, const char *status)
{
    FramePart p;
    ControlRecord *quit = &exerciseScreen.quitControl;
    p.signature = controlsSignature(&quit, 1);
    const PanelLayout panel = messagePanelLayout(icon, status);
    addSignatureBytes(p.signature, panel.icon);
    addSignatureBytes(p.signature, panel.redFrame);
    for (const PanelText &line : panel.lines) {
        addSignatureBytes(p.signature, line.y);
        addSignatureText(p.signature, line.text);
    }
    addSignatureBytes(p.signature, caretRect);
    if (p.signature.empty() || popupOpen) p.changing = true; // a picker's or a list's drawing is never kept
    p.boxes.push_back(lineBox(1, 100, 1065, 100, 1));
    p.boxes.push_back({double(quit->left) - 4, double(quit->bottom) - 4, double(quit->right) + 4, double(quit->top) + 4});
    if (!quit->caption.empty())
        p.boxes.push_back(textInkBox(controlFont, quit->caption, quit->left + 4, quit->bottom + 4));
    if (caretRect.x != 0) p.boxes.push_back(lineBox(caretRect.x, caretRect.bottom, caretRect.x, caretRect.top, 1));
    // The panel, its lower left corner at (12, 12): the frame's four lines,
    // the icon and the lines of text.
    const double right = 12 + lessonPanelRightEdge;
    p.boxes.push_back(lineBox(136, 94, right, 94, 1));
    if (panel.redFrame) {
        p.boxes.push_back(lineBox(right, 12, right, 94, 1));
        p.boxes.push_back(lineBox(136, 12, right, 12, 1));
    } else {
        p.boxes.push_back(lineBox(right, 74, right, 94, 1));
        p.boxes.push_back(lineBox(136, 74, right, 74, 1));
        p.boxes.push_back(lineBox(136, 12, 136, 74, 1));
    }
    p.boxes.push_back({10, 10, 133, 96});
    for (const PanelText &line : panel.lines)
        if (!line.text.empty()) p.boxes.push_back(textInkBox(font9By15, line.text, 141, line.y + 12));
    p.draw = [icon, status] {
        setColour(1, 0, 1, 0.4f);
        drawLine(1, 100, 1065, 100, -11);
        exerciseScreenHandlers.drawControls();
        drawPopupList();
        drawTextCaret();
        drawLessonMessagePanel(icon, status);
    };
    return p;
}

FramePart textPart(bool large, const std::string &text, double x, double y)
{
    FramePart p;
    p.signature = std::string(1, large ? 'L' : 'T') + text;
    p.boxes.push_back(textInkBox(large ? fontTimesRoman24 : lessonScreenFont, text, x, y));
    p.draw = [large, text, x, y] {
        setColour(0, 0, 0, 0.4f);
        if (large) drawLargeText(lessonScreenFont, text, x, y);
        else drawText(lessonScreenFont, text, x, y);
    };
    return p;
}

// The base of a preparing or answer frame: the target's triangle (when the
// answer came from the delay, the singing or the evaluation) and the common
// elements without the time line's marker.
std::string answerBaseSignature(char kind, bool triangle, double targetY)
{
    if (!keepable()) return {};
    std::string signature = baseSignature(kind);
    addStaffAndParameters(signature);
    addSignatureBytes(signature, triangle);
    addSignatureBytes(signature, triangle ? targetY : 0.0);
    return signature;
}

void drawAnswerBase(bool triangle, double targetY)
{
    if (triangle) {
        // Under the staff and the meter.
        setColour(0.6f, 1, 0.8f, 0.4f);
        fillTriangle(241, targetY, 337, 300, 337, 620, -12);
    }
    drawTitle();
    drawStaffAndParameters();
    drawTimelineScale();
    drawExercisesToDoBox();
    drawNavigation();
    drawProgressBand();
}

// The marker over an answer base, then the colour the base left.
FramePart markerPart(int32_t answerPhase, int32_t step)
{
    FramePart p;
    p.changing = true;
    const double h = timelineMarkerLength(answerPhase, step, r.exerciseDelayMs);
    if (h < 0) return p;
    p.boxes.push_back(lineBox(195, 195, 195 + h, 195, 3));
    p.draw = [answerPhase, step] {
        drawTimelineMarker(answerPhase, step);
        setColour(0, 0, 0.9f, 0.9f);
    };
    return p;
}

// The running or finished traces of one recording.
void drawRecording(bool training)
{
    const int32_t index = training ? r.trainingIndex : r.testIndex;
    const int32_t start = training ? r.trainingStart : r.testStart;
    const int32_t end = training ? r.trainingEnd : r.testEnd;
    const double x0 = training ? 345 : 615;
    if (index < start) return;
    if (index <= end) {
        const int32_t k = index - start;
        if (training) {
            drawTrainingStaffTrace(k);
            drawTrainingMeterTrace(k);
        } else {
            drawTestStaffTrace(k);
            drawTestMeterTrace(k);
        }
        setColour(1, 0, 1, 1);
        const double x = tracePlotX(x0, k);
        drawLine(x, 240, x, 620, -6);
        drawSignalAndFrequency();
    } else {
        if (training) {
            drawTrainingStaffTrace(end - start);
            drawTrainingMeterTrace(end - start);
        } else {
            drawTestStaffTrace(end - start);
            drawTestMeterTrace(end - start);
        }
        setColour(0, 0, 0, 0.4f);
        drawLine(x0 + 120, 240, x0 + 120, 620, -6);
    }
}

// The traces of one recording: changing while it runs (with its cursor and
// the signal trace), staying once it ended (with the end line).
FramePart recordingPart(bool training)
{
    FramePart p;
    const int32_t index = training ? r.trainingIndex : r.testIndex;
    const int32_t start = training ? r.trainingStart : r.testStart;
    const int32_t end = training ? r.trainingEnd : r.testEnd;
    const double x0 = training ? 345 : 615;
    if (index < start) return p;
    const double *staff = training ? r.trainingStaffHeights : r.testStaffHeights;
    const double *meter = training ? r.trainingMeterValues : r.testMeterValues;
    const int32_t *ratings = training ? r.trainingRatings : r.testRatings;
    const bool running = index <= end;
    const int32_t k = running ? index - start : end - start;
    p.changing = running;
    addTraceBox(p.boxes, staff, meter, k, 175);
    addTraceBox(p.boxes, meter, meter, k, x0);
    const double x = running ? tracePlotX(x0, k) : x0 + 120;
    p.boxes.push_back(lineBox(x, 240, x, 620, 1));
    if (running && exerciseLessonInputs().showScope) {
        p.boxes.push_back({146, -4, 458, 68}); // the signal trace and its base line
        const int32_t b = recordingBlockIndex >= 0 && recordingBlockIndex < blockTrackSize ? recordingBlockIndex : 0;
        p.boxes.push_back(textInkBox(lessonScreenFont, scopeReadout(pitchSamples[b]), 364, 10));
    }
    if (!running) {
        p.signature = training ? "training" : "test";
        addSignatureBytes(p.signature, k);
        for (const void *a : {static_cast<const void *>(staff), static_cast<const void *>(meter)})
            p.signature.append(static_cast<const char *>(a), sizeof(double) * exerciseArraySize);
        p.signature.append(reinterpret_cast<const char *>(ratings), sizeof(int32_t) * exerciseArraySize);
    }
    p.draw = [training] { drawRecording(training); };
    return p;
}

// A finished meter trace of blocks 0..count at x0.
FramePart meterTracePart(bool training)
{
    FramePart p;
    const double *meter = training ? r.trainingMeterValues : r.testMeterValues;
    const int32_t *ratings = training ? r.trainingRatings : r.testRatings;
    const int32_t count = training ? r.trainingEnd - r.trainingStart : r.testEnd - r.testStart;
    const double x0 = training ? 345 : 615;
    addTraceBox(p.boxes, meter, meter, count, x0);
    p.signature = training ? "training meter" : "test meter";
    addSignatureBytes(p.signature, count);
    p.signature.append(reinterpret_cast<const char *>(meter), sizeof(double) * exerciseArraySize);
    p.signature.append(reinterpret_cast<const char *>(ratings), sizeof(int32_t) * exerciseArraySize);
    p.draw = [training, count] {
        if (training) drawTrainingMeterTrace(count);
        else drawTestMeterTrace(count);
    };
    return p;
}

FramePart labelPart(bool training)
{
    FramePart p;
    const double x0 = training ? 345 : 615;
    p.boxes.push_back(lineBox(x0, 240, x0 + 120, 250, 1));
    const std::string word = training ? "Training" : "test";
    const std::string note = noteName(r.currentExerciseNote);
    p.boxes.push_back(textInkBox(lessonScreenFont, word, training ? 360 : 630, 250));
    p.boxes.push_back(textInkBox(fontTimesRoman24, note, training ? 360 : 640, 270));
    p.signature = word + '\0' + note;
    p.draw = [training] {
        if (training) drawTrainingLabel();
        else drawTestLabel();
    };
    return p;
}

void drawAnswerFrame(int32_t step)
{
    const int32_t phase = r.answerPhase;
    const double D = r.exerciseDelayMs;
    const double f = exerciseFrameMs;
    const double targetY = 300 + roundToInt32(frequencyToStaffHeight(r.targetFrequency));
    const int32_t before = r.previousAnswerPhase;
    const bool triangle = before == answerDelay || before == answerSing || before == answerEvaluate;
    std::vector<FramePart> parts;
    parts.push_back(markerPart(phase, step));
    if (phase == answerDelay) {
        FramePart bar;
        bar.changing = true;
        const double left = 345 + r.delayFrame * f / D * 270;
        bar.boxes.push_back({left - 2, 154, 617, 186});
        bar.draw = [left] {
            setColour(1, 0, 0, 1);
            fillRect(left, 156, 615, 184, -5);
        };
        parts.push_back(std::move(bar));
        parts.push_back(recordingPart(true));
    }
    if (phase == answerSing) parts.push_back(recordingPart(false));
    if (phase == answerDelay || phase == answerSing || phase == answerEvaluate) {
        FramePart arrow;
        const ArrowHead h = arrowHeadPoints(241, static_cast<int32_t>(targetY), 320, 460, 12, 4);
        arrow.boxes.push_back(lineBox(241, targetY, 320, 460, 3));
        arrow.boxes.push_back(lineBox(h.leftX, h.leftY, h.rightX, h.rightY, 3));
        arrow.boxes.push_back(lineBox(h.leftX, h.leftY, 320, 460, 3));
        arrow.boxes.push_back(lineBox(h.rightX, h.rightY, 320, 460, 3));
        arrow.signature = "arrow";
        addSignatureBytes(arrow.signature, targetY);
        arrow.draw = [targetY] { drawArrow(1, 241, static_cast<int32_t>(targetY), 320, 460, 3); };
        parts.push_back(std::move(arrow));
        parts.push_back(labelPart(true));
        if (phase != answerDelay) parts.push_back(labelPart(false));
        if (phase != answerDelay) parts.push_back(meterTracePart(true));
        if (phase == answerEvaluate) {
            FramePart traces;
            addTraceBox(traces.boxes, r.testStaffHeights, r.testMeterValues, r.testEnd - r.testStart, 175);
            const FramePart meter = meterTracePart(false);
            traces.boxes.insert(traces.boxes.end(), meter.boxes.begin(), meter.boxes.end());
            traces.signature = meter.signature;
            traces.signature.append(reinterpret_cast<const char *>(r.testStaffHeights), sizeof r.testStaffHeights);
            traces.draw = [] {
                drawTestStaffTrace(r.testEnd - r.testStart);
                drawTestMeterTrace(r.testEnd - r.testStart);
            };
            parts.push_back(std::move(traces));
        }
    }
    if (step >= 54) {
        const int32_t shown = noteOfStaffValue(roundToInt32(frequencyToStaffHeight(r.targetFrequency) + 20.0));
        parts.push_back(textPart(true, noteName(shown), 360, 270));
    }
    parts.push_back(textPart(true, "Delay=" + oneDecimal(D / 1000) + " sec", 440, 130));
    if (D >= 7500 && phase == answerDelay && r.delayFrame >= (D - 5000) / f) {
        FramePart prepare;
        prepare.changing = true;
        prepare.boxes.push_back({0, 0, double(windowWidth), double(windowHeight)}); // drawn in order
        prepare.draw = [D, f] {
            drawScale(495, 615);
            drawText(lessonScreenFont, "Prepare", 510, 250);
            if (r.delayFrame >= (D - 4500) / f) {
                const double xb = 495 + roundToInt32((r.delayFrame - roundToInt32((D - 4500) / f)) / 97.0 * 120);
                setColour(1, 0, 1, 1);
                lineWidth(3);
                drawLine(495, 245, xb, 245, -6);
                lineWidth(1);
                drawLine(xb, 240, xb, 620, -6);
            }
        };
        parts.push_back(std::move(prepare));
    }
    const bool trainingRunning = r.trainingIndex <= r.trainingEnd;
    const ExerciseStatus st = answerStatus(phase, step, D, trainingRunning);
    parts.push_back(tailPart(st.icon, st.text));
    drawKeptFrame(
        answerBaseSignature('A', triangle, targetY), [&] { drawAnswerBase(triangle, targetY); },
        [] { takeStaffNoteVoices(r.currentExerciseNote); }, parts);
}

// The feedback's base: all of it but the tail. It changes only where a
// step range begins (60, 103, 143, 203).
std::string feedbackBaseSignature(int32_t step)
{
    if (!keepable()) return {};
    const bool meter = step >= 60 && step <= 202, band = step >= 103 && step <= 202;
    const bool feedbackWord = step >= 103 && step <= 142, verdict = step >= 143 && step <= 202;
    std::string signature = baseSignature('F');
    for (const bool b : {meter, band, feedbackWord, verdict}) addSignatureBytes(signature, b);
    addSignatureText(signature, noteName(r.currentExerciseNote));
    addSignatureBytes(signature, r.exerciseDelayMs);
    if (meter) {
        addStaffAndParameters(signature);
        for (const int32_t v : {r.trainingStart, r.trainingEnd, r.testStart, r.testEnd}) addSignatureBytes(signature, v);
        addSignatureBytes(signature, r.trainingMeterValues);
        addSignatureBytes(signature, r.trainingRatings);
        addSignatureBytes(signature, r.testMeterValues);
        addSignatureBytes(signature, r.testRatings);
        addSignatureBytes(signature, r.testStaffHeights);
    }
    if (band || verdict) {
        addSignatureBytes(signature, r.answerValid);
        addSignatureBytes(signature, r.targetFrequency);
        addSignatureBytes(signature, r.maxToleranceCents);
        addSignatureBytes(signature, r.meterRange);
    }
    if (verdict) {
        addSignatureBytes(signature, r.sungFrequency);
        addSignatureBytes(signature, r.stdDeviationCents);
        addSignatureBytes(signature, r.notePassed);
        addSignatureBytes(signature, images44Textures[r.notePassed ? 3 : 2]);
    }
    return signature;
}

void drawFeedbackBase(int32_t step)
{
    drawTitle();
    drawExerciseTimeline(answerFeedback, step);
    drawExercisesToDoBox();
    drawTrainingLabel();
    drawTestLabel();
    drawDelayLine();
    drawNavigation();
    if (step >= 103 && step <= 202) {
        // Under the meter and its traces.
        setColour(0.8f, 1, 1, 0.4f);
        fillRect(615, 300, 675, 620, -11);
        if (!r.answerValid) {
            const double t = r.targetFrequency;
            const double k = std::pow(2.0, r.maxToleranceCents / 1200);
            setColour(1, 1, 0.8f, 0.4f);
            fillRect(615, 300 + deviationToMeterY(r.meterRange, 160, t, t / k), 675,
                     300 + deviationToMeterY(r.meterRange, 160, t, t * k), -10);
        }
    }
    if (step >= 60 && step <= 202) {
        drawStaffAndParameters();
        drawTrainingMeterTrace(r.trainingEnd - r.trainingStart);
        drawTestMeterTrace(r.testEnd - r.testStart);
        drawTestStaffTrace(r.testEnd - r.testStart);
        drawProgressBand();
    }
    if (step >= 103 && step <= 142) {
        setColour(0, 0, 1, 1);
        drawLargeText(lessonScreenFont, "Feedback", 760, 600);
    }
    if (step >= 143 && step <= 202) {
        if (r.answerValid) {
            const double y = 300 + deviationToMeterY(r.meterRange, 160, r.targetFrequency, r.sungFrequency);
            setColour(0, 0, 1, 1);
            drawLine(615, y, 675, y, -11);
        }
        drawFeedbackIcon(880, 482, r.notePassed ? 3 : 2);
        if (r.answerValid) {
            const double dev = centsOfHz(r.sungFrequency) - centsOfHz(r.targetFrequency);
            setColour(0, 0, 1, 1);
            drawLargeText(lessonScreenFont, "Mean Deviation in cents=" + whole(dev), 740, 455);
            drawLargeText(lessonScreenFont, "STD=" + whole(r.stdDeviationCents), 740, 430);
        } else {
            drawOutOfPrecision(glImmediateDraw());
        }
    }
}

void drawFeedbackFrame(int32_t step)
{
    const bool meter = step >= 60 && step <= 202;
    std::vector<FramePart> parts;
    parts.push_back(tailPart(3, "See the answer"));
    drawKeptFrame(
        feedbackBaseSignature(step), [step] { drawFeedbackBase(step); },
        [meter] {
            if (meter) takeStaffNoteVoices(r.currentExerciseNote);
        },
        parts);
}

void drawPrepareExerciseFrame()
{
    std::vector<FramePart> parts;
    parts.push_back(tailPart(1, "Preparing Exercise"));
    drawKeptFrame(
        answerBaseSignature('P', false, 0), [] { drawAnswerBase(false, 0); },
        [] { takeStaffNoteVoices(r.currentExerciseNote); }, parts);
}

} // namespace

void drawOutOfPrecision(ImmediateDraw &d)
{
    d.colour(0.85f, 0.1f, 0.1f, 1);
    d.text(DrawnText::large, lessonScreenFont, "Out of required precision", 760, 455);
}

void drawVerdictPicture(const unsigned int *pictures, double x, double y, int32_t kind)
{
    if (kind < 1 || kind > 3) return;
    glImmediateDraw().blendedPicture(pictures[kind - 1], x, y, x + 128, y + 128, -8);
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

const ExerciseFrameCounts &exerciseFrameCounts() { return frameCounts; }

void forgetExerciseFrames()
{
    forgetKeptBox();
    lastSignature.clear();
}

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

TraceMark traceMark(const double *values, const double *meter, int32_t j)
{
    if (j == 0) return TraceMark::point;
    if (meter[j] == 0) return TraceMark::nothing;
    if (values[j - 1] > 10 && values[j] != 0 && std::fabs(values[j] - values[j - 1]) < 320) return TraceMark::line;
    return TraceMark::point;
}

std::string scopeReadout(double hz)
{
    const int64_t v = roundToInt64(100 * hz);
    const int64_t i = v / 100; // toward zero
    const int64_t rest = v - 100 * i;
    std::string text;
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

PixelBox signalTraceBox()
{
    const int32_t b = recordingBlockIndex >= 0 && recordingBlockIndex < blockTrackSize ? recordingBlockIndex : 0;
    const Box text = textInkBox(lessonScreenFont, scopeReadout(pitchSamples[b]), 364, 10);
    const Box trace = {146, -4, 458, 68};
    const auto edge = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e6, 1e6)); };
    return {edge(std::floor(std::min(text.left, trace.left))), edge(std::floor(std::min(text.bottom, trace.bottom))),
            edge(std::ceil(std::max(text.right, trace.right))), edge(std::ceil(std::max(text.top, trace.top)))};
}

void drawSignalTrace()
{
    int32_t start = 0;
    int32_t t = -1;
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
        xy[2 * k + 1] = std::trunc(analysisWindow[start + k] / 1024.0) + 32;
    }
    setColour(0.6f, 0.5f, 0.3f, 0.9f);
    drawLineStrip(xy, 301, -9);
    setColour(1, 0, 1, 0.4f);
    drawLine(150, 32, 454, 32, -11);
    setColour(0, 0, 0, 0.4f);
    const int32_t b = recordingBlockIndex >= 0 && recordingBlockIndex < blockTrackSize ? recordingBlockIndex : 0;
    drawText(lessonScreenFont, scopeReadout(pitchSamples[b]), 364, 10);
}
