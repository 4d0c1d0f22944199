// Places where one thing was drawn over another or past the window's edge,
// one row each, read back from the drawn window (the test rig's X server).
// A row names the screen, its state, what is looked at, a box of window
// pixels and the check:
//   no pixel of X inside box Y   X's colour appears nowhere in the box(es);
//   nothing outside the window   beyond mainWindowWidth x mainWindowHeight
//                                every pixel keeps the clear colour;
//   picture drawn, not a placeholder
//                                the box shows a picture, not one plain quad.
// The window is opened larger than the program's, with the program's pixel
// projection, so that what a screen draws past 1124 x 765 shows. Each row runs
// in a child of its own (GLUT starts once per process): its show procedure
// brings the screen to the state, the last frames are drawn in full (nothing
// kept copied) and their texts watched, so that a row's boxes can follow
// what was drawn. A screen of any folder adds its rows as plain rows of
// `places`.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/screen_table.h"
#include "app/startup.h"
#include "app/unsupported_screen.h"
#include "base/shared.h"
#include "common/generated_data.h"
#include "common/kept_frames.h"
#include "common/screen_driver.h"
#include "common/window_pixels.h"
#include "frame/dispatch.h"
#include "frame/gl_draw.h"
#include "frame/message_panel.h"
#include "frame/picture_catalogue.h"
#include "frame/screen_frame.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "lessons/exercise_judging.h"
#include "lessons/lesson_menu_alert.h"
#include "lessons/lesson_menu_screen.h"
#include "lessons/lesson_one_screen.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "lessons/note_check.h"
#include "lessons/options_screen.h"
#include "music/note_voices.h"
#include "progress/time_line_graph_screen.h"
#include "progress/time_line_numbers_screen.h"
#include "store/store_fixture.h"
#include "store/user_actions.h"

namespace {

// The window the rows are drawn in: larger than the program's.
constexpr int32_t shownWidth = 1250, shownHeight = 900;

// ---- Pixels and boxes ----------------------------------------------------------

struct Rgb {
    int r, g, b;
};
using Ink = bool (*)(Rgb);

// Half-open boxes of window pixels, y up.
struct Box {
    int left, bottom, right, top;
};

std::vector<uint8_t> pixels;
Rgb clearColour{};

Rgb pixelAt(int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * windowWidth + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

bool isClear(Rgb c)
{
    return std::abs(c.r - clearColour.r) <= 1 && std::abs(c.g - clearColour.g) <= 1 &&
           std::abs(c.b - clearColour.b) <= 1;
}

// The colours of what the rows look for, as they show in the window (black
// text at alpha 0.4 shows as a neutral grey, which none of them takes).
bool green(Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; }  // (0.1, 0.5, 0.1): frames, labels
bool purple(Rgb c) { return c.b > c.g + 20 && c.r > c.g + 5; } // (0.2, 0.1, 0.3): table lines
bool tableLineOrFrame(Rgb c) { return purple(c) || green(c); }
bool red(Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; } // (1, 0, 0): an answer outside the limit
bool yellow(Rgb c) { return c.r > c.b + 60 && c.g > c.b + 60; }
bool dark(Rgb c) { return c.r + c.g + c.b < 150; } // the no-pitch marker's ink (20, 0, 0)
bool bareBackground(Rgb c) { return isClear(c); }

// ---- What the last frame drew ---------------------------------------------------

struct WatchedText {
    int32_t font;
    std::string text;
    double x, y;
};
std::vector<WatchedText> drawnTexts;

// Where a text lands in the window: its place moved as the model-view
// matrix moves it (the message panel draws translated by 12, 12).
void watchText(int32_t font, std::string_view text, double x, double y)
{
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    drawnTexts.push_back({font, std::string(text), x + m[12], y + m[13]});
}

Box boxOf(const TextBox &b)
{
    return {static_cast<int>(b.left), static_cast<int>(b.bottom), static_cast<int>(b.right), static_cast<int>(b.top)};
}

// The boxes of the words (runs without blanks) of every drawn line that
// `match` accepts.
template <class Match>
std::vector<Box> wordBoxes(Match match)
{
    std::vector<Box> boxes;
    for (const WatchedText &t : drawnTexts) {
        if (!match(t)) continue;
        for (size_t i = 0; i < t.text.size();) {
            if (t.text[i] == ' ') {
                ++i;
                continue;
            }
            const size_t end = std::min(t.text.find(' ', i), t.text.size());
            const double x = textBox(t.font, t.text.substr(0, i), t.x, t.y).right;
            boxes.push_back(boxOf(textBox(t.font, t.text.substr(i, end - i), i == 0 ? t.x : x, t.y)));
            i = end;
        }
    }
    return boxes;
}

template <class Match>
std::vector<Box> lineBoxes(Match match)
{
    std::vector<Box> boxes;
    for (const WatchedText &t : drawnTexts)
        if (match(t)) boxes.push_back(boxOf(textBox(t.font, t.text, t.x, t.y)));
    return boxes;
}

bool startsWith(const std::string &s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// ---- The rows --------------------------------------------------------------------

enum class Check { noPixelOf, nothingOutsideWindow, pictureDrawn };

struct Place {
    const char *screen;
    const char *state;
    const char *what; // X of "no pixel of X", else what the box holds
    const char *box;  // Y, in words
    Check check;
    Ink ink;                     // X's colour (noPixelOf)
    void (*show)();              // draws the screen in its state
    std::vector<Box> (*boxes)(); // Y, from what the last frame drew
};

// The shared toolkit as a screen entered the usual way finds it: nothing
// edited, no message, no focus, no open list.
void freshToolkit()
{
    resetTextEditing();
    resetMessageState();
    setKeyboardFocus(nullptr);
    closePopupList();
}

// Frames of the current screen, `count` of them (at least 2). The last two
// are drawn in full, nothing kept copied (a swap may leave either of them in
// the back buffer that is read), the texts of the last one watched.
void showFrames(int count)
{
    for (int i = 2; i < count; ++i) displayCurrentScreen();
    for (int i = 0; i < 2; ++i) {
        forgetKeptBox();
        drawnTexts.clear();
        setTextObserver(watchText);
        displayCurrentScreen();
        setTextObserver(nullptr);
    }
}

int32_t today = 44100;
int32_t fixedDay() { return today; }

// A day's results with eight notes, passed and missed.
LessonBlock resultBlock(double shift)
{
    LessonBlock block = emptyLessonBlock();
    for (int j = 0; j < 8; ++j) block.slots[j] = NoteSlot{27 + j, -9.5 + 3 * j + shift, 2.5 + j, uint8_t(j % 3 != 0)};
    block.done = 1;
    return block;
}

// What the loading screen leaves (the logo animation, the panel's icons,
// the staff's pictures), and the administrator chosen, with lesson 2 passed
// and three training days of lessons 3 (block 1) and 213 (block 211, one
// note).
void afterLoadingAndUserChoice()
{
    loadFramePictures();
    for (int32_t step = 187; step <= 302; ++step) loadImages7Step(step);
    currentUserKey = 1;
    currentUserName = "Administrator";
    currentUserTessitura = 3;
    setTodayFunction(fixedDay);
    LessonBlock chosen = emptyLessonBlock();
    for (int j = 0; j < 8; ++j) chosen.slots[j] = NoteSlot{27 + j, -0.04, 3.0, 1};
    chosen.done = 1;
    setUserLessonBlock(1, 0, chosen);
    setUserLessonBlock(1, 1, resultBlock(0));
    for (int d = 0; d < 3; ++d, ++today) {
        addTimeLineEntry(1, 1, resultBlock(d));
        addTimeLineEntry(1, 211, resultBlock(d));
    }
}

void enter(int32_t id)
{
    freshToolkit();
    if (screenHandlersFor(id)->create != nullptr) screenHandlersFor(id)->create();
    currentScreen = id;
}

// The time-line numbers page of lesson block `block`, shown on entry.
void showNumbersPage(int32_t block)
{
    enter(timeLineNumbersScreenId);
    displayCurrentScreen(); // the entry frame
    timeLineNumbersState.shownLessonBlock = block;
    showFrames(2);
}
void showNumbers(int32_t block)
{
    afterLoadingAndUserChoice();
    showNumbersPage(block);
}
void showNumbersOfLessonThree() { showNumbers(1); }
void showNumbersOfOneNote() { showNumbers(211); }

// Notes of the day whose row is looked at: sharps high enough that their
// names take three characters, and an unjudged answer (mean "xxx").
constexpr int32_t noteFSharp5 = 45, noteASharp5 = 49;
constexpr int32_t sharpsRowY = 260; // the page's fourth row: the fourth day

// Lesson 3's page with a fourth day: F#5 at -25 cents in the first column,
// A#5 unjudged (100, shown "xxx" and "xx") in the second, and both again in
// the last two columns.
void showNumbersWithSharps()
{
    afterLoadingAndUserChoice();
    LessonBlock block = resultBlock(0);
    block.slots[0] = NoteSlot{noteFSharp5, -25, 4, 1};
    block.slots[1] = NoteSlot{noteASharp5, invalidAnswerCents, invalidAnswerCents, 0};
    block.slots[6] = block.slots[0];
    block.slots[7] = block.slots[1];
    addTimeLineEntry(1, 1, block);
    showNumbersPage(1);
}

// The texts of the sharps' row that lie in the note columns (x 246 on).
template <class Match>
std::vector<Box> sharpsRowTexts(Match match)
{
    return lineBoxes([&](const WatchedText &t) { return t.y == sharpsRowY && t.x > 246 && match(t); });
}
std::vector<Box> sharpsRowCells()
{
    return sharpsRowTexts([](const WatchedText &) { return true; });
}
// The 4 pixels between the column line (3 wide, 5 left of the mean's text)
// and the text "xxx" of an unjudged mean.
std::vector<Box> beforeUnjudgedMeans()
{
    std::vector<Box> boxes = sharpsRowTexts([](const WatchedText &t) { return t.text == "xxx"; });
    for (Box &b : boxes) b.right = b.left, b.left -= 4;
    return boxes;
}

std::vector<Box> legendWords()
{
    static const char *const rows[] = {"Note Name", "|  Tolerated deviation", "|  Mean", "|  |   Variance",
                                       "|  |   |", "v  v   v"};
    return wordBoxes([](const WatchedText &t) {
        if (t.text.find("; Time delay ") != std::string::npos) return true; // the notes line
        for (const char *r : rows)
            if (startsWith(t.text, r)) return true;
        return false;
    });
}

void showGraph()
{
    afterLoadingAndUserChoice();
    enter(timeLineGraphScreenId);
    displayCurrentScreen();
    showFrames(2);
}

std::vector<Box> outsideTheWindow()
{
    return {{mainWindowWidth, 0, windowWidth, windowHeight}, {0, mainWindowHeight, mainWindowWidth, windowHeight}};
}

// The lesson menu of lesson 3 with its picture.
void enterMenu()
{
    afterLoadingAndUserChoice();
    freshToolkit();
    lessonMenuScreenHandlers.create();
    enterLessonMenu();
    shownLesson = 3;
    currentScreen = lessonMenuScreenId;
}

void showMenuWithMicrophoneAlert()
{
    enterMenu();
    // What a lesson whose microphone fell behind hands to the menu.
    handAlertToLessonMenu(microphoneStoppedAlert, lessonNotStoredAlert, microphoneCheckAlert);
    showFrames(3); // the first frame is the set-up's, which shows the alert
    if (!alertShown()) _exit(3);
}

void showMenuWithChooseNotesAlert()
{
    enterMenu();
    // What a lesson that cannot run yet hands to the menu.
    handAlertToLessonMenu(chooseNotesFirstAlert, chooseNotesFirstAlertLine2, "");
    showFrames(3);
    if (!alertShown()) _exit(3);
}

std::vector<Box> alertLineBoxes()
{
    return lineBoxes([](const WatchedText &t) {
        for (const std::string &line : alertLines)
            if (!line.empty() && t.text == line) return true;
        return false;
    });
}

void showMenu()
{
    enterMenu();
    showFrames(3);
}

// The right column of the programme chart: the syllables drawn right of x 1000.
std::vector<Box> rightSyllables()
{
    return wordBoxes([](const WatchedText &t) { return t.font == fontTimesRoman24 && t.x > 1000; });
}

std::vector<Box> chartBox() { return {{205, 292, 1120, 510}}; }

void noVoice(int32_t) {}
void noAttachSample(int32_t, int32_t, int32_t, int32_t, int32_t, float *) {}
void noAttachTone(int32_t, int32_t, double, int32_t, int32_t, int32_t, float *) {}

// The note choice with a check of C#5 (note 40) under way; nobody sings.
void startSilentCheck()
{
    afterLoadingAndUserChoice();
    freshToolkit();
    voiceAudio = VoiceAudioOps{noVoice, noAttachSample, noAttachTone, noVoice};
    for (int32_t step = 0; !loadImages36Step(step); ++step) {
    }
    OptionsScreenHooks hooks{}; // no sound: the capture reads silence
    hooks.restartClock = [] {};
    hooks.focusGoButton = [] { setKeyboardFocus(&optionsScreen.goButton); };
    hooks.draw = realOptionsScreenHooks().draw;
    setOptionsScreenHooks(hooks);
    currentLesson = 2;
    setUpExerciseOptions();
    currentScreen = exerciseOptionsScreenId;
    displayCurrentScreen(); // the dialog
    const ScreenDriver dialog{exerciseOptionsScreenHandlers};
    for (int32_t k = 0; k < noteKeyControls; ++k)
        if (noteKeyShown(k) && noteOfKey(k) == 40) dialog.click(optionsScreen.noteKeys[k]);
}

void runUntil(int32_t state)
{
    for (int i = 0; i < 400 && optionsScreen.state != state; ++i) displayCurrentScreen();
    if (optionsScreen.state != state) _exit(3);
}

void showSilentSing()
{
    startSilentCheck();
    runUntil(optionsSing);
    showFrames(10);
}

void showFailedVerdict()
{
    startSilentCheck();
    runUntil(optionsVerdict);
    showFrames(5);
    if (optionsScreen.checkPassed) _exit(3);
}

std::vector<Box> sorryLines()
{
    return lineBoxes([](const WatchedText &t) {
        for (const PlacedText &line : failedCheckLines)
            if (t.text == line.text) return true;
        return false;
    });
}

// Under the floor of the trace area (y 300), beneath the marker's place at x 820.
std::vector<Box> belowTheTraceFloor() { return {{815, 240, 875, 290}}; }

// Screen 1 as start-up shows it when no microphone can be used, before the
// loading screen has read any picture.
void showUnsupported()
{
    freshToolkit();
    screenHandlersFor(unsupportedDeviceScreenId)->create();
    currentScreen = unsupportedDeviceScreenId;
    showFrames(3);
}

std::vector<Box> logoBox()
{
    return {{frameAnimationLeft, frameAnimationBottom, frameAnimationLeft + frameAnimationWidth,
             frameAnimationBottom + frameAnimationHeight}};
}
std::vector<Box> panelIconBox() { return {{12, 12, 12 + 119, 12 + 82}}; }

const Place places[] = {
    {"time-line numbers", "lesson 3's page (8 notes), on entry", "the table's lines or frame", "the legend's words",
     Check::noPixelOf, tableLineOrFrame, showNumbersOfLessonThree, legendWords},
    {"time-line numbers", "lesson 213's page (1 note)", "the table's lines or frame", "the legend's words",
     Check::noPixelOf, tableLineOrFrame, showNumbersOfOneNote, legendWords},
    {"time-line numbers", "lesson 3's page, a day of F#5 (-25) and A#5 (unjudged)", "the table's lines",
     "the row's note names and cells", Check::noPixelOf, purple, showNumbersWithSharps, sharpsRowCells},
    {"time-line numbers", "lesson 3's page, a day of F#5 (-25) and A#5 (unjudged)", "red ink",
     "between the column line and an unjudged mean's \"xxx\"", Check::noPixelOf, red, showNumbersWithSharps,
     beforeUnjudgedMeans},
    {"time-line graph", "page 1 with three days", "the navigation box, message panel and title line",
     "right of and above the window", Check::nothingOutsideWindow, nullptr, showGraph, outsideTheWindow},
    {"lesson menu", "lesson 3, the microphone alert", "the Control panel (green)", "the alert's lines",
     Check::noPixelOf, green, showMenuWithMicrophoneAlert, alertLineBoxes},
    {"lesson menu", "lesson 3, the alert of notes not chosen", "the Control panel (green)", "the alert's lines",
     Check::noPixelOf, green, showMenuWithChooseNotesAlert, alertLineBoxes},
    {"lesson menu", "lesson 3", "the yellow bars", "the right column's syllables", Check::noPixelOf, yellow,
     showMenu, rightSyllables},
    {"lesson menu", "lesson 3", "the bare window background", "the programme chart (205..1120 x 292..510)",
     Check::noPixelOf, bareBackground, showMenu, chartBox},
    {"note choice (options)", "a failed check's verdict", "the count line (green)", "the \"Sorry ...\" lines",
     Check::noPixelOf, green, showFailedVerdict, sorryLines},
    {"note choice (options)", "sing state, silent", "the no-pitch marker", "under the trace's floor (815..875 x 240..290)",
     Check::noPixelOf, dark, showSilentSing, belowTheTraceFloor},
    {"unsupported input", "at start-up", "the logo animation", "60..290 x 100..200", Check::pictureDrawn, nullptr,
     showUnsupported, logoBox},
    {"unsupported input", "at start-up", "the panel's icon", "12..131 x 12..94", Check::pictureDrawn, nullptr,
     showUnsupported, panelIconBox},
};

void PrintTo(const Place &p, std::ostream *os) { *os << p.screen << ", " << p.state << ": " << p.what; }

std::string describe(const Box &b)
{
    return std::to_string(b.left) + ".." + std::to_string(b.right) + " x " + std::to_string(b.bottom) + ".." +
           std::to_string(b.top);
}

// What a row's check finds wrong, in words; nothing when the place is clear.
std::vector<std::string> checkPlace(const Place &p, const std::vector<Box> &boxes)
{
    if (boxes.empty()) return {"no box to look at: nothing of it was drawn"};
    std::vector<std::string> found;
    for (const Box &b : boxes) {
        int hits = 0, firstX = 0, firstY = 0;
        std::set<int> colours;
        for (int y = std::max(b.bottom, 0); y < std::min(b.top, int(windowHeight)); ++y)
            for (int x = std::max(b.left, 0); x < std::min(b.right, int(windowWidth)); ++x) {
                const Rgb c = pixelAt(x, y);
                colours.insert((c.r << 16) | (c.g << 8) | c.b);
                const bool hit = p.check == Check::noPixelOf              ? p.ink(c)
                                 : p.check == Check::nothingOutsideWindow ? !isClear(c)
                                                                          : false;
                if (hit && hits++ == 0) firstX = x, firstY = y;
            }
        if (hits > 0)
            found.push_back(std::to_string(hits) + " pixels of it in " + describe(b) + ", the first at " +
                            std::to_string(firstX) + ", " + std::to_string(firstY));
        // One quad in one colour (blended or not) shows one or two colours.
        if (p.check == Check::pictureDrawn && colours.size() < 8)
            found.push_back(describe(b) + " shows " + std::to_string(colours.size()) + " colours: a placeholder");
    }
    return found;
}

[[noreturn]] void drawPlace(const Place &p)
{
    openTestWindow("clear_places");
    glutDisplayFunc([] {});
    glutReshapeWindow(shownWidth, shownHeight);
    for (int i = 0; i < 200 && glutGet(GLUT_WINDOW_WIDTH) != shownWidth; ++i) glutMainLoopEvent();
    if (glutGet(GLUT_WINDOW_WIDTH) != shownWidth || glutGet(GLUT_WINDOW_HEIGHT) != shownHeight) _exit(2);
    reshapeWindow(shownWidth, shownHeight);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    pixels = readWindowPixels();
    clearColour = pixelAt(0, 0);
    setScreenLookup(screenHandlersFor);
    imagesDir = generatedData() + "images.prod/";
    userDataDirAlt = generatedData();
    p.show();
    pixels = readWindowPixels();
    const std::vector<std::string> found = checkPlace(p, p.boxes());
    for (const std::string &f : found) std::fprintf(stderr, "%s\n", f.c_str());
    _exit(found.empty() ? 0 : 1);
}

class ClearPlaces : public StoreFolderTest, public ::testing::WithParamInterface<Place> {};

TEST_P(ClearPlaces, ReadBackFromTheWindow)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    const Place &p = GetParam();
    createStore();
    const char *check = p.check == Check::noPixelOf              ? "no pixel of it inside "
                        : p.check == Check::nothingOutsideWindow ? "nothing outside the window: "
                                                                 : "picture drawn, not a placeholder: ";
    EXPECT_EXIT(drawPlace(p), ::testing::ExitedWithCode(0), "")
        << p.screen << ", " << p.state << ", " << p.what << ": " << check << p.box;
}

std::string rowName(const ::testing::TestParamInfo<Place> &info)
{
    std::string name = std::to_string(info.index) + "_";
    for (const char *s : {info.param.screen, info.param.what})
        for (const char *c = s; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, ClearPlaces, ::testing::ValuesIn(places), rowName);
