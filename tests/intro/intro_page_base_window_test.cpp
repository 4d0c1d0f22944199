// The introduction's pages keep their base (the cleared window, the head,
// the navigation and the row's content) while the teacher talks over it:
// every frame of a run through the overview mock's pages of topics 4 and 9,
// copied back where the base stayed, must read back exactly as the same
// frame drawn in full, and leave the drawing state the full frame leaves;
// the mock's lesson changing, a pressed mock button, the portrait, the
// ellipse, the framed panel, the growing bar chart and a hovered
// navigation button each draw the base anew. The same for the sample
// exercise's pages (topic 4's hand-over, topics 5 to 7): the exercise
// running with its time line, delay and traces moving over the kept base,
// its staff, arrows, verdict pictures and the commented frames' marks.
#include "intro_fakes.h"

#include "common/rgba_texture.h"
#include "common/window_pixels.h"
#include "frame/controls.h"
#include "frame/dispatch.h"
#include "frame/gl_draw.h"
#include "intro/intro_pages.h"
#include "intro/sample_exercise.h"
#include "intro/sample_pages.h"
#include "lessons/picture_sets.h"
#include "music/notation_draw.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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

struct Drawn {
    std::vector<uint8_t> pixels;
    DrawState state;
};

Drawn frameNow()
{
    introFrame();
    return {readWindowPixels(), captureDrawState()};
}

// Runs `frames` frames of a topic from `step` on (0: from the topic's
// start). Each frame is drawn as the screen draws it, read back, then drawn
// again from the same state with nothing kept: the two must be alike.
// Returns how many frames copied their base.
int64_t runFrames(int32_t topic, int32_t step, int32_t frames, int32_t hoverAt = -1)
{
    introLesson.topic = topic;
    goToIntroTopic(1);
    if (step != 0) setIntroStep(step);
    const int64_t before = introPageBasesCopied();
    for (int32_t i = 0; i < frames; ++i) {
        if (i == hoverAt) introLesson.nextPage.state = stateHover;
        if (i == hoverAt + 2) introLesson.nextPage.state = stateIdle;
        const IntroLessonState saved = introLesson;
        const SampleExercise savedSample = sample;
        const int32_t clock = world->clock;
        const int32_t shown = introLesson.step;
        const int64_t copiesBefore = introPageBasesCopied();
        const Drawn asShown = frameNow();
        const bool wasCopy = introPageBasesCopied() != copiesBefore;
        introLesson = saved;
        sample = savedSample;
        world->clock = clock;
        drawNextIntroPageBaseInFull();
        const int64_t copies = introPageBasesCopied();
        const Drawn full = frameNow();
        const std::string at = "topic " + std::to_string(topic) + " step " + std::to_string(shown);
        if (introPageBasesCopied() != copies) fail(10, "drawn in full copied: " + at);
        if (asShown.pixels != full.pixels) {
            int32_t left = windowWidth, right = -1, bottom = windowHeight, top = -1, n = 0;
            for (int32_t y = 0; y < windowHeight; ++y)
                for (int32_t x = 0; x < windowWidth; ++x) {
                    const size_t k = (static_cast<size_t>(y) * windowWidth + x) * 4;
                    if (std::equal(&asShown.pixels[k], &asShown.pixels[k] + 4, &full.pixels[k])) continue;
                    ++n;
                    left = std::min(left, x), right = std::max(right, x);
                    bottom = std::min(bottom, y), top = std::max(top, y);
                }
            fail(11, "pixels differ: " + at + ": " + std::to_string(n) + " in " + std::to_string(left) + ".." +
                         std::to_string(right) + " x " + std::to_string(bottom) + ".." + std::to_string(top) +
                         (wasCopy ? " copied" : " drawn"));
        }
        if (!(asShown.state == full.state)) fail(12, "state differs: " + at);
    }
    return introPageBasesCopied() - before;
}

[[noreturn]] void drawPages()
{
    openTestWindow("intro_page_base_window_test");
    glutDisplayFunc([] {});
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    initProjection();
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    IntroWorld w;
    w.drawPages = true;
    installIntroFakes(w);
    IntroLessonHooks h = introFakeHooks();
    h.draw = &glNotationDraw();
    h.drawRowExtras = drawIntroRowExtras;
    h.entryStep = sampleEntryStep;
    h.sampleExercise = sampleExerciseAtTick;
    setIntroLessonHooks(h);
    // The sample exercise's drawing as the program's, its voices silent.
    SampleDrawHooks voiceless = realSampleDrawHooks();
    voiceless.setUpVoices = voiceless.referenceNote = voiceless.countShownVoices = [] {};
    voiceless.timedSequence = [](int32_t) {};
    setSampleDrawHooks(voiceless);
    PictureSetHooks pictures{noOpen, windowPicture, noClose, keepName, nullptr, skip};
    setPictureSetHooks(pictures);
    // The page's controls() draws the screen's own controls (the navigation).
    setScreenLookup([](int32_t id) -> const ScreenHandlers * {
        return id == introLessonScreenId ? &introLessonScreenHandlers : nullptr;
    });
    if (!runIntroUntil([] { return introLesson.progress == introFirstTopicPage; }, 200)) fail(2, "no first page");

    // Where the base stays for a while (the mock at a lesson, the title,
    // the teacher talking over it) and where it changes from one frame to
    // the next.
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
        {5, 0, 40, -1, true},     // the entry frames, the exercise starts, listening
        {5, 8420, 12, -1, true},  // the delay: its bar and the training trace move
        {5, 8560, 12, -1, true},  // singing: the test trace and its cursor move
        {5, 8850, 24, -1, true},  // the exercise ends, its last frames replayed
        {6, 0, 12, -1, true},     // the feedback's first stage
        {6, 8953, 12, -1, true},  // the judged window and the verdict picture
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
    if (copied < 40) fail(21, "only " + std::to_string(copied) + " copies");
    _exit(0);
}

TEST(IntroPageBase, CopiedFramesOfTheTopicsReadBackAsDrawnInFull)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    EXPECT_EXIT(drawPages(), ::testing::ExitedWithCode(0), "");
}

} // namespace
