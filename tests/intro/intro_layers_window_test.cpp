// The introduction's pages are drawn in layers (frame/layered_frame.h): the
// head, the navigation and the row's content stay while the teacher, its
// speech bubble and a running sample exercise change over them. Every frame
// of a run through the overview mock's pages of topics 4 and 9 and through
// the sample exercise's pages (topic 4's hand-over, topics 5 to 7: the
// exercise running with its time line, delay and traces moving, the note
// shaking while it sounds, the staff, arrows, verdict pictures and the
// commented frames' marks) must read back, copied or not, exactly as the
// same frame drawn in the single order and in layers with nothing kept;
// the mock's lesson changing, a pressed mock button, the portrait, the
// ellipse, the framed panel, the growing bar chart and a hovered navigation
// button each draw the staying layers anew. Shown one after another with
// nothing drawn between them (a copy then takes back only the last frame's
// changing boxes) the frames read back as drawn in full too. And a control
// added to the screen is drawn in its state and hit at every frame.
#include "intro_fakes.h"

#include "common/added_control.h"
#include "common/kept_frames.h"
#include "common/rgba_texture.h"
#include "common/window_pixels.h"
#include "frame/controls.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "frame/gl_draw.h"
#include "frame/layered_frame.h"
#include "intro/intro_pages.h"
#include "intro/sample_exercise.h"
#include "intro/sample_pages.h"
#include "lessons/picture_sets.h"
#include "music/note_voices.h"
#include "music/notation_draw.h"
#include "music/staff_geometry.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// A picture of mixed colour and alpha for each size (a picture of a size
// always looks alike, so drawing a topic twice shows the same pictures);
// never deleted, so no name comes again with another picture.
uint32_t windowPicture(int32_t width, int32_t height)
{
    const int32_t seed = (width * 7 + height * 3) % 251;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int32_t y = height / 8; y < height - height / 8; ++y)
        for (int32_t x = width / 8; x < width - width / 8; ++x) {
            uint8_t *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 3 + seed);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>((x ^ y) + seed);
            p[3] = static_cast<uint8_t>(40 + (x * 7 + y * 5) % 216);
        }
    const GLuint name = textureFromRgba(rgba, width, height, GL_CLAMP_TO_EDGE, false);
    notePictureInk(name, width, height, rgba.data(), false);
    return name;
}
void noOpen(const std::string &) {}
void noClose() {}
void keepName(uint32_t) {}
void skip(int32_t, int32_t) {}

void fail(int code, const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    _exit(code);
}

// What a frame starts from: the lesson, the sample exercise, the clock and
// the note voices (the note shakes while it sounds).
struct Start {
    IntroLessonState lesson;
    SampleExercise sample;
    int32_t clock;
    VoiceRecord voices[voiceCount + 1];
    int32_t shake;
    ShakeOffset offset;
};

Start here()
{
    Start s{introLesson, sample, world->clock, {}, shakeStep, noteShakeOffset};
    std::copy(std::begin(noteVoices), std::end(noteVoices), std::begin(s.voices));
    return s;
}

void backTo(const Start &s)
{
    introLesson = s.lesson;
    sample = s.sample;
    world->clock = s.clock;
    std::copy(std::begin(s.voices), std::end(s.voices), std::begin(noteVoices));
    shakeStep = s.shake;
    noteShakeOffset = s.offset;
}

void startRun(int32_t topic, int32_t step)
{
    introLesson.topic = topic;
    goToIntroTopic(1);
    if (step != 0) setIntroStep(step);
}

uint64_t hashOf(const std::vector<uint8_t> &pixels)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char *>(pixels.data()), pixels.size()));
}

// Runs `frames` frames of a topic from `step` on (0: from the topic's
// start). Each frame is shown as the screen shows it, read back, then drawn
// again from the same start in the single order and in layers with nothing
// kept: the three must be alike. Then the same frames again from the same
// start, shown one after another, against the same frames drawn in full.
// Returns how many frames copied their staying layers.
int64_t runFrames(int32_t topic, int32_t step, int32_t frames, int32_t hoverAt = -1)
{
    startRun(topic, step);
    const Start first = here();
    int64_t copied = 0;
    auto hover = [hoverAt](int32_t i) {
        if (i == hoverAt) introLesson.nextPage.state = stateHover;
        if (i == hoverAt + 2) introLesson.nextPage.state = stateIdle;
    };
    for (int32_t i = 0; i < frames; ++i) {
        hover(i);
        const Start s = here();
        const std::string at = "topic " + std::to_string(topic) + " step " + std::to_string(s.lesson.step);
        const ShownFrame shown = showFrameOf([&] {
            backTo(s);
            introFrame();
        });
        const ShownFrame drawn = drawnFrameOf([&] {
            backTo(s);
            introFrame();
        });
        if (drawn.pixels.empty()) fail(10, "not in layers as in the single order: " + at);
        if (!sameFrame(shown, drawn)) fail(11, std::string("pixels differ: ") + at + (shown.copies ? " copied" : " drawn"));
        copied += shown.copies;
    }
    // In a row: a copy takes back the boxes the frame before drew into.
    std::vector<uint64_t> inRow;
    backTo(first);
    for (int32_t i = 0; i < frames; ++i) {
        hover(i);
        introFrame();
        inRow.push_back(hashOf(readWindowPixels()));
    }
    backTo(first);
    for (int32_t i = 0; i < frames; ++i) {
        hover(i);
        const int32_t shown = introLesson.step;
        drawNextLayeredFrame(NextFrame::inFull);
        introFrame();
        if (hashOf(readWindowPixels()) != inRow[static_cast<size_t>(i)])
            fail(12, "shown in a row, topic " + std::to_string(topic) + " step " + std::to_string(shown) +
                         " differs from the frame drawn in full");
    }
    return copied;
}

// A window of the program's size with the lesson past its loading, drawing
// through the program's facade, its pages, pictures made from their sizes,
// the sample exercise silent but for the note shaking while it sounds.
void openIntroWindow(const char *name, IntroWorld &w)
{
    openTestWindow(name);
    glutDisplayFunc([] {});
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    initProjection();
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    w.drawPages = true;
    installIntroFakes(w);
    IntroLessonHooks h = introFakeHooks();
    h.draw = &glNotationDraw();
    h.drawRowExtras = drawIntroRowExtras;
    h.entryStep = sampleEntryStep;
    h.sampleExercise = sampleExerciseAtTick;
    h.tickVoices = [] { nextShakeOffset(shakeStep); };
    setIntroLessonHooks(h);
    SampleDrawHooks voiceless = realSampleDrawHooks();
    voiceless.setUpVoices = voiceless.countShownVoices = [] {};
    voiceless.referenceNote = highlightAllVoices;
    voiceless.timedSequence = [](int32_t) {};
    setSampleDrawHooks(voiceless);
    PictureSetHooks pictures{noOpen, windowPicture, noClose, keepName, nullptr, skip};
    setPictureSetHooks(pictures);
    // The page's controls() draws the screen's own controls (the navigation).
    setScreenLookup([](int32_t id) -> const ScreenHandlers * {
        return id == introLessonScreenId ? &introLessonScreenHandlers : nullptr;
    });
    if (!runIntroUntil([] { return introLesson.progress == introFirstTopicPage; }, 200)) fail(2, "no first page");
}

[[noreturn]] void drawPages()
{
    IntroWorld w;
    openIntroWindow("intro_layers_window_test", w);
    // Where the staying layers stay for a while (the mock at a lesson, the
    // title, the teacher talking over it) and where they change from one
    // frame to the next.
    struct Run {
        int32_t topic, step, frames, hoverAt;
        bool copies;
    };
    const Run runs[] = {
        {4, 0, 12, -1, true},     // the entry frames, then the mock at lesson 1
        {4, 6395, 8, 3, true},    // the portrait comes; a hovered NextPage
        {4, 6580, 8, -1, true},   // Next pressed, lesson 2
        {4, 6725, 8, -1, true},   // Start lesson pressed, the diagram pair after it
        {4, 7286, 8, -1, true},   // the ellipse comes
        {4, 8188, 8, -1, false},  // a press every ten steps, the lesson moving on
        {9, 0, 12, -1, true},     // the entry frames and "Orvale"
        {9, 17618, 8, -1, true},  // the mock at lesson 491 and the ability line
        {9, 17696, 8, -1, true},  // the portrait comes
        {9, 17903, 8, -1, true},  // the ellipse comes
        {9, 19573, 8, -1, true},  // the framed panel
        {9, 20360, 8, -1, false}, // the bar chart grows at every frame
        {4, 8302, 8, -1, true},   // the hand-over: the exercise's first frame
        {5, 0, 40, -1, true},     // the entry frames, the exercise starts, the note sounds
        {5, 8420, 12, -1, true},  // the delay: its bar and the training trace move
        {5, 8560, 12, -1, true},  // singing: the test trace and its cursor move
        {5, 8850, 24, -1, true},  // the exercise ends, its last frames replayed
        {6, 0, 12, -1, true},     // the feedback's first stage
        {6, 8953, 12, -1, true},  // the judged window and the verdict picture, the note again
        {7, 0, 12, -1, true},     // the exercise restarted, the ellipse
        {7, 9352, 12, -1, true},  // the replay runs on under the small picture
        {7, 9477, 12, -1, true},  // the replay runs on under the ellipse
        {7, 10084, 8, -1, true},  // the arrows from the sung note
        {7, 12642, 8, -1, true},  // the feedback's fourth stage
    };
    int64_t copied = 0;
    for (const Run &r : runs) {
        const int64_t c = runFrames(r.topic, r.step, r.frames, r.hoverAt);
        if (r.copies && c == 0)
            fail(20, "nothing copied in topic " + std::to_string(r.topic) + " from " + std::to_string(r.step));
        copied += c;
    }
    if (copied < 150) fail(21, "only " + std::to_string(copied) + " copies");
    _exit(0);
}

// Thirty frames of topic 4 (the mock at lesson 1, the teacher talking over
// it) with a control added to the screen (a row appended to its table
// before it creates its controls, and nothing else): the chain runs through
// it to the mock's buttons, the pointer rests on it from the tenth frame to
// the twentieth, then it is clicked. Every frame shows it in its state,
// frames copy both while it rests and while it is lit.
[[noreturn]] void addControl()
{
    IntroWorld w;
    addControlToScreen(introLessonScreenId, 1000, 720, AddedDrawing::byTable);
    openIntroWindow("intro_added_control", w);
    const IntroLessonState &s = introLesson;
    const std::vector<const ControlRecord *> chain = {&s.previousPage, &s.nextPage, &s.quit, &added.control,
                                                      &s.mockPrev, &s.mockNext, &s.mockStartLesson};
    std::vector<const ControlRecord *> walked;
    walkChain(&introLesson.previousPage, [&](ControlRecord *c) { walked.push_back(c); });
    if (walked != chain) fail(4, "the chain does not run through the added control");
    startRun(4, 6240);
    int copiedIdle = 0, copiedLit = 0;
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 10) {
            passiveMotionCurrentScreen(addedX(), addedY());
            if (added.control.state != stateHover) fail(5, "the pointer did not light the added control");
        }
        if (frame == 20) passiveMotionCurrentScreen(0, 0);
        const int64_t copies = frameStats.layersCopied;
        introFrame();
        const bool copied = frameStats.layersCopied != copies;
        (frame >= 10 && frame < 20 ? copiedLit : copiedIdle) += copied;
        if (!showsAddedControl(readWindowPixels()))
            fail(1, "frame " + std::to_string(frame) + (copied ? " (copied)" : " (drawn)") +
                        ": the added control is not shown in its state");
    }
    if (copiedIdle < 10 || copiedLit < 5)
        fail(2, std::to_string(copiedIdle) + " resting and " + std::to_string(copiedLit) + " lit frames copied");
    clickAddedControl();
    if (added.clicks != 1) fail(3, "the click did not reach the added control");
    _exit(0);
}

bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

TEST(IntroLayers, FramesOfTheTopicsReadBackAsDrawnInTheSingleOrder)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawPages(), ::testing::ExitedWithCode(0), "");
}

TEST(IntroLayers, AControlAddedToTheScreenIsDrawnAndHitAtEveryFrame)
{
    if (!haveDisplay()) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(addControl(), ::testing::ExitedWithCode(0), "");
}

} // namespace
