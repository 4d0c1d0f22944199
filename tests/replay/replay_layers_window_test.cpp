// The replay screen draws its frames in layers (frame/layered_frame.h) and
// copies the staying ones back: over a whole replay of the frame table's
// melody, with its count-off, the view sliding, a pause, the analyse cursor
// dragged and let go, the Quit button under the mouse and an alert in the
// message panel, every frame the replay screen draws must read back exactly
// as the same frame drawn in layers with nothing copied or kept (and the
// next frame, which starts from whatever state it left, likewise); most
// frames must copy, and a frame whose staying
// layers changed (the sliding view's indicator) draws them. Shown one after
// another with nothing drawn between them, where a copy takes back only the
// last frame's changing boxes, every frame must read back as the same frame
// drawn in full.
#include "common/added_control.h"
#include "common/generated_data.h"
#include "common/temp_folder.h"
#include "common/window_pixels.h"
#include "replay_melody.h"

#include "app/screen_table.h"
#include "base/screen_id.h"
#include "frame/dispatch.h"
#include "frame/gl_draw.h"
#include "frame/frame_stats.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/picture_catalogue.h"
#include "frame/text.h"
#include "lessons/lesson_options.h"
#include "frame/timer.h"
#include "replay/replay_options_screen.h"
#include "replay/replay_run.h"
#include "replay/replay_screen.h"
#include "replay/replay_sounds.h"
#include "replay/replay_view.h"
#include "store/recording_file.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

int32_t tuneSamples = 0;
void (*screenDraw)(const ReplayFrame &) = nullptr;
ReplayFrame lastFrame{};
int32_t compared = 0, copied = 0, slidingDrawn = 0;
bool hashingFrames = false; // drawAndHash in place of drawAndCompare
void drawAndHash(const ReplayFrame &f);
void (*drawChecked)(const ReplayFrame &f) = nullptr; // in place of both
int64_t stepsApart = 0; // channels one step apart from the single order

int32_t basesDrawn = 0; // the tempo text is drawn only with the staying layers
void watchText(int32_t, std::string_view text, double, double)
{
    if (text.starts_with("Tempo = ")) ++basesDrawn;
}

void dump(const std::vector<uint8_t> &kept, const std::vector<uint8_t> &whole)
{
    const char *dump = std::getenv("TARNOVA_REPLAY_LAYERS_DUMP"); // where to write both frames (PPM)
    if (!dump) return;
    for (int k = 0; k < 2; ++k) {
        const std::vector<uint8_t> &img = k ? whole : kept;
        FILE *f = std::fopen((std::string(dump) + (k ? "-whole.ppm" : "-kept.ppm")).c_str(), "wb");
        std::fprintf(f, "P6\n%d %d\n255\n", windowWidth, windowHeight);
        for (int y = windowHeight - 1; y >= 0; --y)
            for (int x = 0; x < windowWidth; ++x) std::fwrite(&img[4 * (size_t(y) * windowWidth + x)], 1, 3, f);
        std::fclose(f);
    }
}

// Each frame the screen draws, then the same frame drawn with nothing kept,
// before the replay goes on: both must read back alike.
bool comparing = false; // the first replay only warms the renderer up

void drawAndCompare(const ReplayFrame &f)
{
    lastFrame = f;
    if (!comparing) {
        screenDraw(f);
        return;
    }
    const int32_t before = basesDrawn;
    const int64_t copiesBefore = frameStats.layersCopied;
    screenDraw(f);
    // A re-analysis shows its progress at most every 40 ms of the clock: a
    // frame it left out, and one it would leave out drawn again, is not compared.
    if (f.kind == ReplayFrameKind::cursorRun) return;
    const bool copy = basesDrawn == before;
    if (copy != (frameStats.layersCopied != copiesBefore)) {
        std::fprintf(stderr, "frame %d: the staying layers were copied and drawn, or neither\n", compared);
        _exit(16);
    }
    copied += copy;
    slidingDrawn += !copy && scrollActive;
    const std::vector<uint8_t> kept = readWindowPixels();
    drawNextLayeredFrame(NextFrame::inFull);
    screenDraw(f);
    const std::vector<uint8_t> whole = readWindowPixels();
    ++compared;
    if (kept != whole) {
        size_t i = 0;
        while (kept[i] == whole[i]) ++i;
        const size_t p = i / 4;
        std::fprintf(stderr, "frame %d (kind %d, block %d, staying layers %s): pixel (%zu, %zu) %d %d %d %d, drawn whole %d %d %d %d\n",
                     compared, static_cast<int>(f.kind), recordingBlockIndex, copy ? "copied" : "drawn",
                     p % windowWidth, p / windowWidth, kept[4 * p], kept[4 * p + 1], kept[4 * p + 2], kept[4 * p + 3],
                     whole[4 * p], whole[4 * p + 1], whole[4 * p + 2], whole[4 * p + 3]);
        dump(kept, whole);
        _exit(10);
    }
    // The frame drawn in the single order, not in layers: its rectangles'
    // colours may lie one step apart where llvmpipe rounds them on its
    // faster path (layered_frame.h), nothing more. A staying layer drawn
    // under a changing one it covers would show the changing one's colour.
    drawNextLayeredFrame(NextFrame::inOrder);
    screenDraw(f);
    const std::vector<uint8_t> single = readWindowPixels();
    for (size_t i = 0; i < single.size(); ++i) {
        if (single[i] == kept[i]) continue;
        ++stepsApart;
        if (std::abs(single[i] - kept[i]) > 1) {
            const size_t p = i / 4;
            std::fprintf(stderr, "frame %d: pixel (%zu, %zu) %d %d %d %d, in the single order %d %d %d %d\n", compared,
                         p % windowWidth, p / windowWidth, kept[4 * p], kept[4 * p + 1], kept[4 * p + 2],
                         kept[4 * p + 3], single[4 * p], single[4 * p + 1], single[4 * p + 2], single[4 * p + 3]);
            dump(kept, single);
            _exit(17);
        }
    }
}

// The replay screen's own hooks, with the recording, the capture and the
// sounds as stand-ins and the clock at one block a frame.
void setUpReplay()
{
    setUpReplayOptions();
    countOffMode = 1; // a bar counted off before the playback
    replayScreenHandlers.create();
    ReplayHooks h = replayHooks();
    screenDraw = h.draw;
    h.draw = drawChecked ? drawChecked : hashingFrames ? drawAndHash : drawAndCompare;
    h.elapsedMs = [] { return static_cast<int32_t>(frameTime); };
    h.timerDelay = [] { return 46; };
    h.startCapture = h.stopCapture = h.drainBlock = h.pauseRecording = h.detachMusic = [] {};
    h.loadRecording = [](std::string &) {
        recordedSampleCount = tuneSamples;
        replayBlockCount = analysisBlocksIn(tuneSamples);
        return true;
    };
    h.attachRecording = h.playRecording = [](int32_t) {};
    setReplayHooks(h);
    setReplaySoundHooks({.play = [](int32_t, int32_t, SoundGain, double) {}, .stop = [](int32_t) {}});
    shortenedTick = 0;
    eventSyncMode = 0;
    currentScreen = replayScreenId;
}

// Window pixels, y from the top, as GLUT's input has them.
void click(int x, int y)
{
    mouseCurrentScreen(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    mouseCurrentScreen(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
}

void openReplayWindow(const std::string &data, const std::string &folder)
{
    openTestWindow("replay_layers");
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    setScreenLookup(screenHandlersFor);
    imagesDir = data + "images.prod/";
    for (int32_t s = 304; s <= 319; ++s) loadImages9Step(s);
    for (int32_t s = 4; s <= 85; ++s) loadImages6PartA(s);
    for (int32_t s = 87; s <= 185; ++s) loadImages6PartB(s);
    for (int32_t s = 187; s <= 302; ++s) loadImages7Step(s);
    setTextObserver(watchText);
    replay_melody::loadLessonFrom(folder);
    tuneSamples = replay_melody::singIntoRecording();
}

// The whole replay once, with the input a user gives while it plays.
void playReplay(int32_t &tick)
{
    setUpReplay();
    int32_t playing = 0, frozenTicks = 0;
    frameTime = 1000;
    lastFrame = ReplayFrame{};
    while (currentScreen == replayScreenId && tick < 4000) {
        ++tick;
        frameTime += 46;
        audioClockMs = static_cast<int32_t>(std::lround(1000.0 * static_cast<double>(samplesConsumed) / 44100.0));
        if (replayRun.running && lastFrame.kind == ReplayFrameKind::playing) ++playing;
        if (playing == 60) passiveMotionCurrentScreen(671, 765 - 50); // over Quit
        if (playing == 90) passiveMotionCurrentScreen(300, 300);
        if (playing == 120) showAlert("", "An alert over the status line", "");
        if (playing == 130) clearScreenMessages();
        if (playing == 170 && replayRun.progress == replayPlaying) click(671, 765 - 25); // Pause
        if (replayRun.progress == replayFreeze) {
            // The analyse cursor taken, dragged and let go; then Resume.
            ++frozenTicks;
            if (frozenTicks == 4) mouseCurrentScreen(GLUT_LEFT_BUTTON, GLUT_DOWN, 600, 765 - 80);
            if (frozenTicks == 6) motionCurrentScreen(650, 765 - 80);
            if (frozenTicks == 8) motionCurrentScreen(560, 765 - 80);
            if (frozenTicks == 10) mouseCurrentScreen(GLUT_LEFT_BUTTON, GLUT_UP, 560, 765 - 80);
            if (frozenTicks == 16) click(671, 765 - 25);
        }
        displayCurrentScreen();
    }
    if (currentScreen != replayOptionsScreenId) _exit(12); // the replay ran to its end
}

[[noreturn]] void replayWithEveryFrameCompared(const std::string &data, const std::string &folder)
{
    openReplayWindow(data, folder);
    // The renderer draws a few things otherwise the first time it meets
    // them (the first draw with a new state rounds colours at one half
    // another way): the same replay runs twice, the second compared.
    int32_t tick = 0;
    for (int pass = 0; pass < 2; ++pass) {
        comparing = pass == 1;
        playReplay(tick);
    }
    std::fprintf(stderr,
                 "%d frames compared, %d with the staying layers copied, %d sliding with them drawn, %d ticks, %lld "
                 "channels a step apart from the single order\n",
                 compared, copied, slidingDrawn, tick, static_cast<long long>(stepsApart));
    if (compared < 400) _exit(13);
    if (copied < compared * 2 / 3) _exit(14); // all but the frames whose staying layers changed and the next
    if (slidingDrawn < 40) _exit(15); // the sliding view's indicator changes the staying layers
    _exit(0);
}

// Frames shown one after another, nothing drawn between them: a copy then
// takes back only the last frame's changing boxes (the back buffer holds
// the rest of K), so what a box missed stays in the window. Each frame's
// pixels must be those of the same frame drawn in full, in a replay before.
enum class Shown { warming, inFull, asShown };
Shown shown = Shown::warming;
std::vector<size_t> inFullHashes;
size_t hashed = 0;

size_t windowHash()
{
    const std::vector<uint8_t> p = readWindowPixels();
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char *>(p.data()), p.size()));
}

void drawAndHash(const ReplayFrame &f)
{
    lastFrame = f;
    if (shown == Shown::inFull) drawNextLayeredFrame(NextFrame::inFull);
    screenDraw(f);
    // Whether a re-analysis frame draws depends on the real clock.
    if (shown == Shown::warming || f.kind == ReplayFrameKind::cursorRun) return;
    if (shown == Shown::inFull) {
        inFullHashes.push_back(windowHash());
        return;
    }
    if (hashed >= inFullHashes.size() || windowHash() != inFullHashes[hashed]) {
        std::fprintf(stderr, "frame %zu (kind %d, block %d): not the frame drawn in full\n", hashed,
                     static_cast<int>(f.kind), recordingBlockIndex);
        _exit(20);
    }
    ++hashed;
}

[[noreturn]] void replayWithFramesShownInARow(const std::string &data, const std::string &folder)
{
    openReplayWindow(data, folder);
    hashingFrames = true;
    int32_t tick = 0;
    for (Shown pass : {Shown::warming, Shown::inFull, Shown::asShown}) {
        shown = pass;
        const int64_t copies = frameStats.layersCopied, inParts = frameStats.layersCopiedInParts;
        playReplay(tick);
        if (pass != Shown::asShown) continue;
        const int64_t copied = frameStats.layersCopied - copies, copiedInParts = frameStats.layersCopiedInParts - inParts;
        std::fprintf(stderr, "%zu frames compared, %lld copied, %lld of them in parts\n", hashed,
                     static_cast<long long>(copied), static_cast<long long>(copiedInParts));
        if (hashed != inFullHashes.size() || hashed < 400) _exit(21);
        if (copiedInParts < copied * 3 / 4) _exit(22); // but the first copy after a frame that kept nothing
    }
    _exit(0);
}

// A control added to the replay screen (a row appended to its table; its
// drawControls draws its own order, so it draws the control after its own)
// is drawn in its state at every frame, copied or not, lit and hit.
int addedCopiedIdle = 0, addedCopiedLit = 0;

void drawAndCheckAdded(const ReplayFrame &f)
{
    lastFrame = f;
    const int64_t copies = frameStats.layersCopied;
    screenDraw(f);
    // A re-analysis shows its progress at most every 40 ms of the clock.
    if (f.kind == ReplayFrameKind::cursorRun) return;
    const bool copied = frameStats.layersCopied != copies;
    (added.control.state == stateHover ? addedCopiedLit : addedCopiedIdle) += copied;
    if (!showsAddedControl(readWindowPixels())) {
        std::fprintf(stderr, "frame of kind %d (%s): the added control is not shown in its state\n",
                     static_cast<int>(f.kind), copied ? "copied" : "drawn");
        _exit(30);
    }
}

[[noreturn]] void replayWithAnAddedControl(const std::string &data, const std::string &folder)
{
    openReplayWindow(data, folder);
    drawChecked = drawAndCheckAdded;
    setUpReplay();
    addControlToScreen(replayScreenId, 720, 40, AddedDrawing::afterOwnControls);
    int32_t playing = 0;
    frameTime = 1000;
    lastFrame = ReplayFrame{};
    for (int32_t tick = 0; currentScreen == replayScreenId && tick < 4000; ++tick) {
        frameTime += 46;
        audioClockMs = static_cast<int32_t>(std::lround(1000.0 * static_cast<double>(samplesConsumed) / 44100.0));
        if (replayRun.running && lastFrame.kind == ReplayFrameKind::playing) ++playing;
        if (playing == 40) {
            passiveMotionCurrentScreen(addedX(), addedY());
            if (added.control.state != stateHover) _exit(33); // the pointer did not light it
        }
        if (playing == 80) passiveMotionCurrentScreen(300, 300);
        if (playing == 90) clickAddedControl();
        displayCurrentScreen();
    }
    std::fprintf(stderr, "%d resting and %d lit frames copied\n", addedCopiedIdle, addedCopiedLit);
    if (added.clicks != 1) _exit(31);
    if (addedCopiedIdle < 40 || addedCopiedLit < 10) _exit(32);
    _exit(0);
}

} // namespace

TEST(ReplayLayers, EveryReplayFrameReadsBackAsDrawnWithNothingKept)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    const std::string data = generatedData();
    const std::string folder = testTempFolder("replay-layers");
    EXPECT_EXIT(replayWithEveryFrameCompared(data, folder), ::testing::ExitedWithCode(0), "");
}

TEST(ReplayLayers, FramesShownInARowReadBackAsDrawnInFull)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    const std::string data = generatedData();
    const std::string folder = testTempFolder("replay-layers-shown");
    EXPECT_EXIT(replayWithFramesShownInARow(data, folder), ::testing::ExitedWithCode(0), "");
}

TEST(ReplayLayers, AControlAddedToTheScreenIsDrawnAndHitAtEveryFrame)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tools/run-tests starts one)";
    const std::string data = generatedData();
    const std::string folder = testTempFolder("replay-layers-added");
    EXPECT_EXIT(replayWithAnAddedControl(data, folder), ::testing::ExitedWithCode(0), "");
}
