/*
 * Draws every frame of the options screen. In the dialog state that means its texts, frames,
 * chosen-note tiles and backdrop; during the sung-note check it means the staff with the listen,
 * sing and verdict pictures. drawOptionsFrame is the entry point and gets the state the frame
 * began in and that state's frame count. Dialog frames go through screen layers via ImmediateDraw,
 * while check frames use a layered frame plus direct GL calls for the staff, traces and markers.
 * All data is read through a constant alias of optionsScreen, which the check steps in
 * options_screen.cpp fill before each draw.
 */
#include "lessons/options_drawing.h"

#include <GL/gl.h>
#include <cstdlib>
#include <string>

#include "base/shared.h"
#include "frame/gl_draw.h"
#include "frame/input_template.h"
#include "frame/immediate_draw.h"
#include "frame/layered_frame.h"
#include "frame/screen_frame.h"
#include "frame/text.h"
#include "lessons/pitch_traces.h"
#include "lessons/exercise_run.h"
#include "lessons/lesson_one_screen.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "lessons/note_check.h"
#include "lessons/options_screen.h"
#include "music/notes.h"
#include "music/staff_drawing.h"

namespace {

// A constant alias: drawing reads the screen state and never changes it.
const OptionsScreenState &s = optionsScreen;

// Sets the colour for direct GL drawing. drawDialogFrame uses its own lambdas instead, so its
// colours go through ImmediateDraw.
void black() { setColour(0, 0, 0, 0.4f); }

void point(double x, double y)
{
    // The point size goes back to 1 afterwards so later points keep their usual size.
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex3d(x, y, -6);
    glEnd();
    glPointSize(1);
}

// Whole-note pictures as the check's markers: the sung pitch at its height
// and "no pitch" on the floor of the trace (y 300, where the trace, the
// cursor and the judged band begin). A note picture drawn at y has its head
// 20 pixels below y (where a staff note's picture stands), so a marker's
// picture is drawn from 20 pixels above the height it marks.
constexpr int32_t noteHeadBelowPicturePlace = 20;
void drawSungNoteMarker(double x, double y)
{
    drawNoteImage(64, 1, static_cast<int32_t>(x), static_cast<int32_t>(y) + noteHeadBelowPicturePlace);
}
void drawNoPitchMarker(double x) { drawNoteImage(64, 0, static_cast<int32_t>(x), 300 + noteHeadBelowPicturePlace); }

void drawDialogFrame(ImmediateDraw &d, int32_t state)
{
    // Text goes through ImmediateDraw rather than directly, so in the dialog state it lands in the
    // screen layers.
    const auto text = [&d](std::string_view t, double x, double y) { d.text(DrawnText::normal, s.font, t, x, y); };
    const auto green = [&d] { d.colour(0.1f, 0.5f, 0.1f, 0.4f); };
    const auto black = [&d] { d.colour(0, 0, 0, 0.4f); };
    black();
    const int32_t L = currentLesson;
    // Only lessons 2..65 get a title line; for other lessons optionsTitle returns an empty string,
    // and the title is not drawn.
    if (L >= 2 && L <= 65) text(optionsTitle(L) + progressName, 20, 702);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(15, 697, 1100, 697, -11);
    green();
    text(dialogCountLine(state, s.chosenNoteCount), 30, 665);
    frameRect(d, 25, 292, 615, 658, -6);
    frameRect(d, 25, 185, 928, 252, -6);
    text("Control:", 470, 167);
    frameRect(d, 465, 110, 928, 160, -6);
    text("Training mode: ", 70, 265);
    black();
    text("Show Pitch Progression ...", 30, 229);
    text("Show Scope ...............", 30, 209);
    text("Random note every ........", 30, 189);
    text("Play Note ...............", 340, 229);
    text("Accept as correct mimimum", 340, 209);
    text("No Animation Pause ......", 340, 189);
    text("Show loudness ...", 720, 229);
    text("Tempo ...........", 720, 209);
    text("Start Exercise ................ ", 470, 140);
    text("Change Lesson ................. ", 470, 116);
    // The chosen notes as tiles: three columns, six rows, top row first.
    d.colour(1, 1, 1, 0.4f);
    // Slots 1..18 are drawn; slot 0 is not read. Example: slot 4 is column 0 and row 1, at (960,
    // 521); slot 18 is column 2 and row 5, at (1050, 189). Slots holding no note in 3..51 are
    // skipped, and each tile uses the key's normal picture.
    for (int32_t p = 1; p <= maxChosenNotes; ++p) {
        const int32_t note = s.chosenNotes[p];
        if (note < firstKeyNote || note > lastKeyNote) continue;
        const double x = 960 + 45 * ((p - 1) % 3), y = 604 - 83 * ((p - 1) / 3);
        d.picture(noteKeyPictures[note - firstKeyNote], x, y, x + 128, y + 128, -12);
    }
    d.colour(0.5f, 0.5f, 0.5f, 0.4f);
    frameRect(d, 950, 187, 1093, 687, -6);
}

// The target note's height on the staff, raised by 280. The red line, its label and the traces all
// share this vertical frame.
double noteLineY() { return staffValueOfNote(s.checkNote) + 280; }

void drawTargetLine()
{
    setColour(1, 0, 0, 0.4f);
    glLineWidth(3);
    drawLine(720, noteLineY(), 800, noteLineY(), -11);
    glLineWidth(1);
}

void drawTargetLabel()
{
    black();
    drawLargeText(s.font, "Tarnova", 825, noteLineY());
}

// Blocks 0..n of the answer.
void drawCheckPitchTrace(int32_t n)
{
    // Stops at n or at the array's end, whichever comes first. A block of height 0 means no pitch
    // and is skipped, except block 0, which is always drawn at x 750.
    for (int32_t i = 0; i <= n && i < checkArraySize; ++i) {
        const double h = s.checkBlockHeight[i];
        if (h == 0 && i > 0) continue;
        blockRatingColour(s.checkBlockRating[i]);
        const double x = checkTraceX(750, i), y = h + 300;
        const double previous = i > 0 ? s.checkBlockHeight[i - 1] : 0;
        // Two blocks are joined only if both have a pitch and their heights differ by less than
        // 62. A jump of 62 or more, or a silent neighbour, leaves a single point.
        if (i > 0 && previous != 0 && std::abs(previous - h) < 62) {
            glLineWidth(3);
            drawLine(checkTraceX(750, i - 1), previous + 300, x, y, -6);
            glLineWidth(1);
        } else {
            point(i == 0 ? 750 : x, y);
        }
    }
}

void drawCursor(double x)
{
    setColour(1, 0, 1, 0.4f);
    drawLine(x, 300, x, 620, -6);
}

void drawListen(int32_t f)
{
    black();
    drawLargeText(s.font, "Hum or Sing the", 745, 620);
    // The note stands at x 780 until frame 39, slides during frames 40..54 and rests at x 700 in
    // frames 55..58. From frame 59 no staff note is drawn.
    if (f <= 39) drawStaffNote(780, 0, s.checkNote, 0);
    else if (f <= 54) drawStaffNote(slidingNoteX(f), 0, s.checkNote, 0);
    else if (f <= 58) drawStaffNote(700, 0, s.checkNote, 0);
    // Frame 40 is when listenStep stops the note and plays the target-name clip, so the target
    // line appears together with that clip.
    if (f >= 40) {
        drawTargetLine();
        drawTargetLabel();
    }
    if (f >= 59) {
        black();
        drawLargeText(s.font, "with this note", 665, 300);
        drawNoPitchMarker(820);
        black();
        drawLargeText(s.font, "Please", 865, 300);
    }
}

void drawSing(int32_t f)
{
    black();
    drawLargeText(s.font, "Hum or Sing Now!", 745, 620);
    // Frame 0 is when singStep starts recording; no block has been captured yet, so only the line
    // and the no-pitch marker show.
    if (f <= 0) {
        drawTargetLine();
        drawNoPitchMarker(820);
        return;
    }
    if (f <= checkBlocks) {
        if (showScope) drawSignalTrace();
        drawTargetLine();
        const int32_t i = recordingBlockIndex;
        // An index outside the arrays, or a block with no pitch, counts as height 0 and shows the
        // no-pitch marker.
        const double h = i >= 0 && i < checkArraySize ? s.checkBlockHeight[i] : 0;
        if (h > 0) {
            const double hz = s.checkBlockPitch[i];
            drawSungNoteMarker(820, h + 300);
            // The live colour uses liveBandCents, which singStep sets to 50 on frame 0. Class 0
            // means no pitch, and then no line is drawn.
            const int32_t c = classifySungPitch(s.liveBandCents, hz, s.targetHz);
            if (c != 0) {
                blockRatingColour(c);
                glLineWidth(3);
                drawLine(checkTraceX(753, i), h + 300, 830, h + 300, -6);
                glLineWidth(1);
            }
        } else {
            drawNoPitchMarker(820);
        }
        drawCheckPitchTrace(i);
        drawCursor(checkTraceX(753, i));
        return;
    }
    // Frames checkBlocks + 1 and + 2 show the complete trace with the cursor fixed at its end.
    drawTargetLine();
    drawCheckPitchTrace(checkBlocks - 1);
    drawCursor(917.397);
}

void drawVerdict()
{
    drawTargetLine();
    drawCheckPitchTrace(checkBlocks - 1);
    setColour(0.8f, 1, 1, 0.4f);
    // The light blue area the failure text refers to.
    fillRect(853, 300, 913, 620, -12);
    setColour(1, 0, 0, 0.4f);
    drawLine(861.669, 300, 861.669, 620, -6);
    black();
    // verdictStep sets checkPassed on the state's frame 0, and runOptionsFrame runs that step
    // before drawing, so even the first verdict frame shows the right outcome.
    if (s.checkPassed) {
        drawLargeText(s.font, "Good", 750, 650);
    } else {
        for (const PlacedText &line : failedCheckLines) drawLargeText(s.font, line.text, line.x, line.y);
    }
}

} // namespace

void drawOptionsFrame(int32_t state, int32_t f)
{
    if (!haveGlContext()) return;
    // f can be -1 right after a state change, so the remainder is made non-negative before
    // dividing. For example, f = -1 gives 189 / 5 = 37 and f = 200 gives 10 / 5 = 2, so the range
    // is 0..37.
    const int32_t animationFrame = ((f % 190) + 190) % 190 / 5;
    // While the user chooses, everything but the animation stays alike (the
    // keys change only when one is hovered or chosen): drawn in layers. The
    // check's frames change at every frame: drawn in the single order.
    ImmediateDraw &d = state == optionsDialog ? beginScreenLayers() : beginLayeredFrame(glImmediateDraw(), false);
    // Only the single-order path starts its frame here.
    if (state != optionsDialog) d.beginFrame();
    d.frameAnimation(animationFrame);
    drawDialogFrame(d, state);
    if (state == optionsDialog) {
        d.colour(1, 1, 1, 0.4f);
        // The backdrop is drawn only while the user chooses, as a 512-pixel square from (650,
        // 340).
        d.picture(optionsBackdrop, 650, 340, 650 + optionsBackdropSize, 340 + optionsBackdropSize, -12);
        endScreenLayers(d, 4, "Choose the options with which you want to do the exercise and click \"Go\"");
        return;
    }
    // The grand staff and clefs are shared by all three check states.
    drawGrandStaff(640, 920, 0);
    drawGrandStaffClefs(640);
    if (state == optionsListen) {
        drawListen(f);
        // The prompt switches at frame 40, together with the target line and label.
        endScreenLayers(d, f < 40 ? 5 : 6, f < 40 ? "Listen to the pitch" : "Prepare to sing");
    } else if (state == optionsSing) {
        drawSing(f);
        endScreenLayers(d, 7, "Sing the note");
    } else {
        drawVerdict();
        endScreenLayers(d, 3, s.checkPassed ? "Note accepted" : "Sorry, note out of range");
    }
}
