// The exercise screen draws each frame in layers (frame/layered_frame.h):
// what stays while a phase lasts (base, labels, finished traces, texts, the
// Quit button and the message panel) is kept and copied back, and the time
// line's marker, the delay bar, a running recording with its signal trace and
// the prepare scale are drawn over it. A copied frame must read back exactly
// as the frame drawn in the single order and in layers with nothing kept
// (tests/common/kept_frames), and a change of anything the staying layers
// show draws the frame anew. A control added to the screen is drawn and hit
// at every frame, copied or not.
#include "app/screen_table.h"
#include "common/added_control.h"
#include "common/kept_frames.h"
#include "common/rgba_texture.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "base/screen_id.h"
#include "base/shared.h"
#include "frame/dispatch.h"
#include "frame/gl_draw.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/picture_catalogue.h"
#include "lessons/exercise_drawing.h"
#include "lessons/exercise_run.h"
#include "lessons/exercise_screen.h"
#include "lessons/lesson_state.h"
#include "lessons/picture_sets.h"
#include "music/note_voices.h"
#include "music/staff_geometry.h"
#include "sound/recording.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

ExerciseRunState &r = exerciseRun;

// A picture of mixed colour and alpha, transparent round its middle.
GLuint picture(uint8_t shift)
{
    std::vector<uint8_t> rgba(64 * 64 * 4, 0);
    for (int y = 8; y < 56; ++y)
        for (int x = 12; x < 52; ++x) {
            uint8_t *p = &rgba[(y * 64 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 4 + shift);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>((x ^ y) + shift);
            p[3] = static_cast<uint8_t>(40 + (x * 7 + y * 5) % 216);
        }
    const GLuint name = textureFromRgba(rgba, 64, 64, GL_CLAMP_TO_EDGE, false);
    notePictureInk(name, 64, 64, rgba.data(), false);
    return name;
}

// Each frame starts from the state another screen may have left (smooth
// points off, blending on, another colour and texture): the frame sets what
// it draws with.
std::function<void()> drawing(const ExerciseFrame &frame)
{
    return [frame] {
        glDisable(GL_POINT_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, 0);
        setColour(0.3f, 0.2f, 0.1f, 0.05f);
        drawExerciseFrame(frame);
    };
}

ShownFrame draw(const ExerciseFrame &frame) { return showFrame(drawing(frame)); }
// The frame in the single order and in layers with nothing kept (alike, or
// no pixels), and nothing kept after it.
ShownFrame drawnInFull(const ExerciseFrame &frame)
{
    forgetLayeredFrame();
    return drawnFrame(drawing(frame));
}

// A trace of `n` blocks around the staff's middle, rated in turn.
void fillTraces()
{
    for (int32_t j = 0; j < exerciseArraySize; ++j) {
        r.trainingMeterValues[j] = r.testMeterValues[j] = 150 + 40 * ((j * 7) % 5);
        r.trainingStaffHeights[j] = r.testStaffHeights[j] = 160 + (j % 9) * 6 + (j % 13 == 0 ? 400 : 0);
        r.trainingRatings[j] = r.testRatings[j] = 1 + j % 3;
    }
}

// An answer or feedback frame state: phase, step and the recordings' progress.
struct Case {
    const char *name;
    ExerciseFrameKind kind;
    int32_t phase, previous, step, trainingIndex, testIndex;
    bool valid, passed;
};

const Case cases[] = {
    {"preparing", ExerciseFrameKind::prepareExercise, answerPreparing, answerFeedback, 0, -1, -1, false, false},
    {"relax", ExerciseFrameKind::answer, answerRelax, answerPreparing, 6, -1, -1, false, false},
    {"listen", ExerciseFrameKind::answer, answerListen, answerRelax, 30, -1, -1, false, false},
    {"delay, training", ExerciseFrameKind::answer, answerDelay, answerListen, 70, 20, -1, false, false},
    {"delay, after it", ExerciseFrameKind::answer, answerDelay, answerDelay, 110, 60, -1, false, false},
    {"sing", ExerciseFrameKind::answer, answerSing, answerDelay, 150, 60, 30, false, false},
    {"evaluate", ExerciseFrameKind::answer, answerEvaluate, answerSing, 170, 60, 60, false, false},
    {"feedback, title", ExerciseFrameKind::feedback, answerFeedback, answerEvaluate, 20, 60, 60, true, true},
    {"feedback, meters", ExerciseFrameKind::feedback, answerFeedback, answerFeedback, 80, 60, 60, true, true},
    {"feedback, word", ExerciseFrameKind::feedback, answerFeedback, answerFeedback, 120, 60, 60, false, false},
    {"feedback, passed", ExerciseFrameKind::feedback, answerFeedback, answerFeedback, 160, 60, 60, true, true},
    {"feedback, out of precision", ExerciseFrameKind::feedback, answerFeedback, answerFeedback, 190, 60, 60, false,
     false},
};

void setCase(const Case &c)
{
    r.answerPhase = c.phase;
    r.previousAnswerPhase = c.previous;
    r.trainingIndex = c.trainingIndex;
    r.testIndex = c.testIndex;
    r.delayFrame = c.phase == answerDelay ? c.step - 54 : 0;
    r.answerValid = c.valid;
    r.notePassed = c.passed;
}

void fail(int code, const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    _exit(code);
}

// The window, the screen's pictures and a lesson 3 answer with its traces.
void setUpExerciseWindow(const char *name)
{
    openTestWindow(name);
    glutDisplayFunc([] {});
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    initProjection();
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    resetToolkitState();
    exerciseScreenHandlers.create();
    setScreenLookup(screenHandlersFor);
    currentScreen = firstExerciseScreenId; // lesson 3
    r.lessonProgress = progressGetExerciseAnswer;
    for (int i = 0; i < images7Count; ++i) images7Textures[i] = picture(static_cast<uint8_t>(i * 11));
    for (int i = 1; i <= 3; ++i) images44Textures[i] = picture(static_cast<uint8_t>(90 + 40 * i));
    ExerciseLessonInputs inputs;
    inputs.lesson = 3;
    inputs.showScope = true;
    setExerciseLessonInputs(inputs);
    r.exercisesLeft = 5;
    r.currentExerciseNote = 30; // with an accidental
    r.targetFrequency = 293.665;
    r.sungFrequency = 296.0;
    r.stdDeviationCents = 7;
    r.trainingStart = 1;
    r.trainingEnd = 43;
    r.testStart = 1;
    r.testEnd = 44;
    fillTraces();
    // A loud signal: the signal trace spans its whole height, up into the
    // panel's hint line.
    for (int32_t i = 0; i < analysisWindowLength; ++i)
        analysisWindow[i] = static_cast<int16_t>(32000 * std::sin(i * 0.05));
}

// Runs in a child process (GLUT starts once per process); exits with the
// number of the first check that failed.
[[noreturn]] void drawLayeredFrames()
{
    setUpExerciseWindow("exercise_layers_window_test");

    // Each state: drawn in full, then kept (by the second frame alike at
    // the latest), then copied: the three read back the same.
    for (const Case &c : cases) {
        setCase(c);
        const ExerciseFrame frame{c.kind, c.step};
        // Texts new to the screen are drawn glyph by glyph, from their third
        // frame on as whole lines (text.h): the same pixels, another texture
        // coordinate left.
        for (int i = 0; i < 3; ++i) drawnInFull(frame);
        const ShownFrame full = drawnInFull(frame);
        if (full.pixels.empty()) fail(9, c.name);
        const ShownFrame kept = draw(frame), copied = draw(frame);
        if (!sameFrame(kept, full)) fail(10, c.name);
        if (copied.copies != 1) fail(11, c.name);
        if (!sameFrame(copied, full)) fail(12, c.name);
    }

    // Frames in a row while the marker grows and a recording runs (its
    // traces, cursor and signal trace crossing the labels drawn after them),
    // with a hint in the panel under the signal trace, and the last seconds
    // of a long delay: each copy is its frame drawn in full.
    const auto runFrames = [&](const Case &c, const char *name) {
        for (int32_t i = 0; i < 4; ++i) {
            Case at = c;
            at.step += i;
            if (at.trainingIndex >= 0 && at.phase == answerDelay && at.trainingIndex <= r.trainingEnd) at.trainingIndex += i;
            if (at.testIndex >= 0 && at.phase == answerSing) at.testIndex += i;
            setCase(at);
            const ExerciseFrame frame{at.kind, at.step};
            for (int k = 0; k < 3; ++k) drawnInFull(frame);
            draw(frame); // kept
            const ShownFrame shown = draw(frame);
            if (shown.copies != 1) fail(30, name);
            const ShownFrame full = drawnInFull(frame);
            if (full.pixels.empty()) fail(29, name);
            if (!sameFrame(shown, full)) fail(31, name);
        }
    };
    for (const int32_t k : {1, 2, 3, 4, 5, 6}) runFrames(cases[k], cases[k].name);
    hintLine = "Click to return to the lessons choice menu";
    runFrames(cases[5], "sing, with a hint");
    runFrames(cases[3], "delay, with a hint");
    hintLine.clear();
    const double delay = r.exerciseDelayMs;
    r.exerciseDelayMs = 9000;
    runFrames(Case{"long delay, prepare", ExerciseFrameKind::answer, answerDelay, answerDelay, 230, 60, -1, false, false},
              "long delay, prepare");
    r.exerciseDelayMs = delay;

    // A change of what the staying layers show draws the frame anew, the
    // same as from nothing; the frame after it copies again.
    struct Change {
        const char *name;
        int32_t caseIndex;
        std::function<void()> apply;
        std::function<void()> before = nullptr; // set before the frame is kept
    };
    const Change changes[] = {
        {"exercises left", 5, [] { r.exercisesLeft = 4; }},
        {"note", 5, [] { r.currentExerciseNote = 33; }},
        {"fading note", 3, [] { noteVoices[1].percent = 60; }},
        {"shaking note", 2, [] { noteVoices[1].highlighted = 1; noteShakeOffset = {3, -2}; }},
        {"title's cents", 1, [] { r.maxDeviationCents = 35; }},
        {"target", 6, [] { r.targetFrequency = 330.0; }},
        {"delay", 7, [] { r.exerciseDelayMs = 3000; }},
        {"test trace", 8, [] { r.testMeterValues[20] += 30; }},
        {"verdict", 10, [] { r.notePassed = false; }},
        {"sung pitch", 10, [] { r.sungFrequency = 290.0; }},
        {"hint", 10, [] { hintLine = "Click to return to the lessons choice menu"; }},
        {"another hint", 10, [] { hintLine = "Release Button to return to the lessons choice menu"; },
         [] { hintLine = "Click to return to the lessons choice menu"; }},
        {"hover", 8, [] { exerciseScreen.quitControl.state = 1; }},
        {"clear colour", 0, [] { glClearColor(0.8f, 0.9f, 0.9f, 1); }},
    };
    for (const Change &change : changes) {
        setCase(cases[change.caseIndex]);
        if (change.before) change.before();
        const ExerciseFrame frame{cases[change.caseIndex].kind, cases[change.caseIndex].step};
        draw(frame);
        draw(frame);
        const ShownFrame before = draw(frame);
        if (before.copies != 1) fail(20, change.name);
        change.apply();
        const ShownFrame after = draw(frame);
        if (after.copies != 0) fail(21, change.name);
        const std::vector<uint8_t> full = drawnInFull(frame).pixels;
        if (after.pixels != full) fail(22, change.name);
        if (full == before.pixels) fail(23, change.name); // the change shows
        draw(frame);
        if (draw(frame).pixels != full) fail(24, change.name);
        noteVoices[1].highlighted = 0;
        noteVoices[1].percent = 100;
        hintLine.clear();
        exerciseScreen.quitControl.state = 0;
    }
    _exit(0);
}

// A second control added to the screen (a row appended to its table; its
// drawControls draws its own order, so it draws the control after Quit),
// over the singing phase's frames (the marker growing, the test recording
// running, its staying layers copied back): drawn in its state, lit and hit
// at every frame.
[[noreturn]] void addControlToTheExercise()
{
    setUpExerciseWindow("exercise_added_control");
    addControlToScreen(firstExerciseScreenId, 880, 70, AddedDrawing::afterOwnControls);
    const int failed = checkAddedControlFrames([](int frame) {
        Case at = cases[5]; // sing
        at.step += frame;
        at.testIndex += frame / 2;
        setCase(at);
        drawExerciseFrame({at.kind, at.step});
    });
    _exit(failed);
}

bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

} // namespace

TEST(ExerciseLayers, CopiedFramesReadBackAsDrawnAndAChangeOfTheStayingLayersDrawsThemAnew)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawLayeredFrames(), ::testing::ExitedWithCode(0), "");
}

TEST(ExerciseLayers, AControlAddedToTheScreenIsDrawnAndHitAtEveryFrame)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(addControlToTheExercise(), ::testing::ExitedWithCode(0), "");
}
