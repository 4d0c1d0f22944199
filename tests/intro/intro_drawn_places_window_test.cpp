// Places of the introduction where something was cut or drawn over, read
// back from the drawn window: the lesson runs with the generated data folder
// (its pictures, the teacher and the notation pictures the program loads)
// in the program's window, each place's frame is drawn as the page draws it,
// and the thing the place is about is drawn again alone on the cleared
// window. One row per place:
//   whole       the thing's pixels (those it draws on the cleared window,
//               looked for within `within`) lie inside `box` without touching
//               its edges, so nothing of it is cut there, and within their
//               bounds the page reads back exactly as the thing alone:
//               nothing is drawn over it and nothing else lies inside it;
//   realPicture a picture, not a placeholder card: its pixels lie inside
//               `box` and cover at most half of it, show dark ink (the
//               note), and each reads back in the page as drawn alone (what
//               lies round it, the teacher's head among it, may cover its
//               clear ground only).
// With TARNOVA_SHOTS=DIR each place's frame is kept there as a PPM file.
#include "intro_fakes.h"

#include "common/generated_data.h"
#include "common/window_pixels.h"
#include "base/shared.h"
#include "frame/dispatch.h"
#include "frame/immediate_draw.h"
#include "frame/layered_frame.h"
#include "frame/picture_catalogue.h"
#include "intro/definition_panels.h"
#include "intro/intro_pages.h"
#include "intro/intro_slides.h"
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

// Window pixels, y up; right and top exclusive.
struct Box {
    int32_t left, bottom, right, top;
};
constexpr Box window = {0, 0, 1124, 765};

enum class Check { whole, realPicture };

struct Place {
    int32_t topic, step;
    const char *what;
    void (*alone)(ImmediateDraw &);
    Box box;
    Check check;
    Box within = window;
};

// The page head (title and its line) lies from y 690 up; the staves'
// headings of topic 2 end below y 605.
constexpr Box underHead = {0, 605, 1124, 690};

const Place places[] = {
    {2, 1586, "the tuning fork (icon 2 at (0, 0)) under \"Use of Absolute and Perfect Pitch\"",
     [](ImmediateDraw &d) { drawDiagramIcon(d, 2, 0, 0); }, underHead, Check::whole},
    {2, 1884, "the organ (icon 1 at (80, 0))", [](ImmediateDraw &d) { drawDiagramIcon(d, 1, 80, 0); }, underHead,
     Check::whole},
    {2, 2086, "the organ and the guitar (icons 1 and 3)",
     [](ImmediateDraw &d) {
         drawDiagramIcon(d, 1, 80, 0);
         drawDiagramIcon(d, 3, 490, 0);
     },
     underHead, Check::whole},
    {2, 2429, "the tuning fork and the guitar (icons 2 and 3)",
     [](ImmediateDraw &d) {
         drawDiagramIcon(d, 2, 0, 0);
         drawDiagramIcon(d, 3, 490, 0);
     },
     underHead, Check::whole},
    {9, 20486, "\"WEEKS 1 - 7\" of the day calendar (diagram picture 8 from x 70)",
     [](ImmediateDraw &d) { drawDiagramPicture(d, 8, 150, 100); }, {70, 176, 1094, 1200}, Check::whole,
     {0, 450, 420, 500}},
    // Brimble's Pitch Point's definition, at the stage of the row, and the
    // pictures behind it (diagram pair 6: the target and its label).
    {3, 4565, "the definition at stage 2 beside the portrait at (152, 295)",
     [](ImmediateDraw &d) { drawPitchPointDefinition(d, 2); }, window, Check::whole},
    {3, 4634, "the definition at stage 3 (\"- Listen to one of your chosen note and prepare \")",
     [](ImmediateDraw &d) { drawPitchPointDefinition(d, 3); }, window, Check::whole},
    {3, 5026, "the definition at stage 4 above the small picture at (780, 330)",
     [](ImmediateDraw &d) { drawPitchPointDefinition(d, 4); }, window, Check::whole},
    {3, 5185, "the definition at stage 7 beside the portrait at (739, 295)",
     [](ImmediateDraw &d) { drawPitchPointDefinition(d, 7); }, window, Check::whole},
    {3, 5504, "the definition at stage 7 above the interval and its bubble",
     [](ImmediateDraw &d) { drawPitchPointDefinition(d, 7); }, window, Check::whole},
    {3, 5699, "the definition at stage 7 with the time axis' labels",
     [](ImmediateDraw &d) { drawPitchPointDefinition(d, 7); }, window, Check::whole},
    {3, 4634, "diagram pair 6 beside the teacher at (190, 168)", [](ImmediateDraw &d) { drawDiagramPair(d, 6, 0); },
     window, Check::whole},
    {3, 5097, "diagram pair 6 under the definition at stage 6",
     [](ImmediateDraw &d) { drawDiagramPair(d, 6, 0); }, window, Check::whole},
    // Images0 picture 48, drawn 78 x 75 beside the teacher's head.
    {3, 4634, "the small picture at (190, 320)", [](ImmediateDraw &d) { drawSmallPicture(d, 190, 320); },
     {190, 320, 268, 395}, Check::realPicture},
    {3, 4686, "the small picture at (220, 320)", [](ImmediateDraw &d) { drawSmallPicture(d, 220, 320); },
     {220, 320, 298, 395}, Check::realPicture},
    {3, 4955, "the small picture at (780, 140)", [](ImmediateDraw &d) { drawSmallPicture(d, 780, 140); },
     {780, 140, 858, 215}, Check::realPicture},
    {3, 5026, "the small picture at (780, 330)", [](ImmediateDraw &d) { drawSmallPicture(d, 780, 330); },
     {780, 330, 858, 405}, Check::realPicture},
    {7, 9286, "the small picture at (168, 160)", [](ImmediateDraw &d) { drawSmallPicture(d, 168, 160); },
     {168, 160, 246, 235}, Check::realPicture},
    {7, 11078, "the small picture at (458, 210)", [](ImmediateDraw &d) { drawSmallPicture(d, 458, 210); },
     {458, 210, 536, 285}, Check::realPicture},
    {7, 12092, "the small picture at (578, 500)", [](ImmediateDraw &d) { drawSmallPicture(d, 578, 500); },
     {578, 500, 656, 575}, Check::realPicture},
    {7, 13089, "the small picture at (573, 540)", [](ImmediateDraw &d) { drawSmallPicture(d, 573, 540); },
     {573, 540, 651, 615}, Check::realPicture},
};

std::string boxText(const Box &b)
{
    return std::to_string(b.left) + ".." + std::to_string(b.right) + " x " + std::to_string(b.bottom) + ".." +
           std::to_string(b.top);
}

const uint8_t *pixel(const std::vector<uint8_t> &px, int32_t x, int32_t y)
{
    return &px[(size_t(y) * windowWidth + x) * 4];
}
bool same(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int32_t x, int32_t y)
{
    return std::equal(pixel(a, x, y), pixel(a, x, y) + 3, pixel(b, x, y));
}

void keepShot(const std::vector<uint8_t> &px, const std::string &name)
{
    const char *dir = std::getenv("TARNOVA_SHOTS");
    if (dir == nullptr || *dir == 0) return;
    std::FILE *f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 %d %d 255\n", windowWidth, windowHeight);
    for (int32_t y = windowHeight - 1; y >= 0; --y)
        for (int32_t x = 0; x < windowWidth; ++x) std::fwrite(pixel(px, x, y), 1, 3, f);
    std::fclose(f);
}

// The page's frame at a step of a topic, reached as the navigation reaches
// a topic (its entry frames), then moved to the step.
std::vector<uint8_t> pageAt(int32_t topic, int32_t step)
{
    introLesson.topic = topic;
    goToIntroTopic(1);
    for (int i = 0; i < 3; ++i) introFrame();
    setIntroStep(step);
    drawNextLayeredFrame(NextFrame::inFull);
    introFrame();
    return readWindowPixels();
}

// What the cleared window shows, and what it shows with the thing drawn alone.
std::vector<uint8_t> drawnAlone(void (*alone)(ImmediateDraw &))
{
    ImmediateDraw &d = glNotationDraw();
    d.beginFrame();
    if (alone != nullptr) alone(d);
    return readWindowPixels();
}

// Checks one place; an empty text when it holds, else what is wrong.
std::string check(const Place &p, const std::vector<uint8_t> &page)
{
    const std::vector<uint8_t> ground = drawnAlone(nullptr);
    const std::vector<uint8_t> alone = drawnAlone(p.alone);
    Box ink = {windowWidth, windowHeight, -1, -1};
    int64_t count = 0, dark = 0;
    for (int32_t y = p.within.bottom; y < p.within.top; ++y)
        for (int32_t x = p.within.left; x < p.within.right; ++x) {
            if (same(alone, ground, x, y)) continue;
            ++count;
            const uint8_t *c = pixel(alone, x, y);
            if (std::max({c[0], c[1], c[2]}) < 80) ++dark;
            ink = {std::min(ink.left, x), std::min(ink.bottom, y), std::max(ink.right, x + 1), std::max(ink.top, y + 1)};
        }
    if (count == 0) return "nothing of it is drawn";
    if (p.check == Check::realPicture) {
        const int64_t area = int64_t(p.box.right - p.box.left) * (p.box.top - p.box.bottom);
        if (count * 2 > area)
            return "it covers " + std::to_string(count) + " of the " + std::to_string(area) +
                   " pixels of its box: a card, not a picture on a clear ground";
        if (dark < 40) return "no dark ink (only " + std::to_string(dark) + " pixels)";
    }
    if (ink.left <= p.box.left || ink.bottom <= p.box.bottom || ink.right >= p.box.right || ink.top >= p.box.top)
        return "its pixels " + boxText(ink) + " reach the edge of " + boxText(p.box) + " or beyond";
    int64_t differ = 0;
    for (int32_t y = ink.bottom; y < ink.top; ++y)
        for (int32_t x = ink.left; x < ink.right; ++x) {
            const bool own = !same(alone, ground, x, y);
            if ((p.check == Check::whole || own) && !same(page, alone, x, y)) ++differ;
        }
    if (differ != 0)
        return std::to_string(differ) + " pixels in " + boxText(ink) + " read back otherwise than drawn alone";
    return {};
}

void fail(int code, const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    _exit(code);
}

[[noreturn]] void drawPlaces(const std::string &data)
{
    openTestWindow("intro_drawn_places_window_test");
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
    SampleDrawHooks voiceless = realSampleDrawHooks();
    voiceless.setUpVoices = voiceless.referenceNote = voiceless.countShownVoices = [] {};
    voiceless.timedSequence = [](int32_t) {};
    setSampleDrawHooks(voiceless);
    // The generated pictures as the program reads them, with the notation
    // and panel pictures its loading screen reads.
    imagesDir = data + "images.prod/";
    userDataDirAlt = data;
    setPictureSetHooks(realPictureSetHooks());
    for (int32_t s = 187; s <= 302; ++s) loadImages7Step(s);
    for (int32_t s = 304; s <= 319; ++s) loadImages9Step(s);
    setScreenLookup([](int32_t id) -> const ScreenHandlers * {
        return id == introLessonScreenId ? &introLessonScreenHandlers : nullptr;
    });
    if (!runIntroUntil([] { return introLesson.progress == introFirstTopicPage; }, 200)) fail(2, "no first page");

    std::string failed;
    for (const Place &p : places) {
        const std::vector<uint8_t> page = pageAt(p.topic, p.step);
        keepShot(page, "topic" + std::to_string(p.topic) + "-step" + std::to_string(p.step));
        const std::string wrong = check(p, page);
        if (!wrong.empty())
            failed += "topic " + std::to_string(p.topic) + " step " + std::to_string(p.step) + ", " + p.what + ": " +
                      wrong + "\n";
    }
    if (!failed.empty()) fail(3, failed);
    _exit(0);
}

TEST(IntroDrawnPlaces, NothingIsCutOrDrawnOverAtThePlaces)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    const std::string data = generatedData();
    EXPECT_EXIT(drawPlaces(data), ::testing::ExitedWithCode(0), "");
}

} // namespace
