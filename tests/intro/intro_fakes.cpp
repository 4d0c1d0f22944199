/*
 * Replaces the intro lesson's clock, sound and picture-loading hooks with fakes that write into
 * one IntroWorld, so a test can drive the lesson frame by frame and count what it asked for.
 * installIntroFakes points the file-wide world at the test's IntroWorld, installs both hook sets,
 * forgets loaded picture sets and resets the lesson and its screen. introFrame then moves the fake
 * clock 46 ms on and displays one frame. Every fake goes through world, so installIntroFakes must
 * run before any of them, and removeIntroFakes puts the real hooks back and clears world.
 */
#include "intro_fakes.h"

#include "frame/controls.h"
#include "frame/message_panel.h"
#include "base/shared.h"
#include "intro/intro_pages.h"
#include "lessons/picture_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <cstdio>
#include <iterator>

// Null until installIntroFakes sets it; no fake checks it before use.
IntroWorld *world = nullptr;

static void log(const char *what, int32_t value)
{
    // Each entry keeps the lesson's step and progress at that moment, so a test can tell at which
    // point of the lesson a sound event happened.
    world->sounds.push_back({what, value, introLesson.step, introLesson.progress});
}

static int32_t fakeElapsed() { return world->clock; }
static void fakeStartMusic() { log("music", 1); }
static void fakeStopMusic() { log("music", 0); }
// This adds 214 and fakeDeleteBuffers takes 214 away, so liveClipBuffers returns to where it
// started only when each make is matched by a delete.
static void fakeMakeBuffers()
{
    world->liveClipBuffers += 214;
    log("buffers", 214);
}
static void fakeLoadClip(int32_t) { ++world->clipsLoaded; }
static void fakeFreeClip(int32_t) { ++world->clipsFreed; }
static void fakePlayClip(int32_t clip)
{
    log("play", clip);
    // A second entry marks a clip that was played while introClipHeld reports it as not held.
    if (!introClipHeld(clip)) log("notHeld", clip);
}
static void fakeBank(int32_t id) { log("bank", id); }
static void fakeStop(IntroSource s) { log("stop", static_cast<int32_t>(s)); }
static void fakeQuitMusic() { log("quitMusic", 0); }
static void fakeRelease() { log("release", 0); }
static void fakeDeleteBuffers()
{
    world->liveClipBuffers -= 214;
    log("buffers", -214);
}
static void fakeStopCapture() {}
static void fakeTick() {}
static void fakeExtras(ImmediateDraw &draw, const IntroPageRow &row, int32_t step)
{
    // Row extras are drawn only when the world asks for pages, as the window test does; otherwise
    // nothing is drawn.
    if (world->drawPages) drawIntroRowExtras(draw, row, step);
}
static void fakeEntry(int32_t, int32_t) {}
static void fakeHoldReplayPictures(bool held) { world->replayPicturesHeld = held; }
static int32_t fakeSample(int32_t tick)
{
    // Answers 8 only at exactly sampleEventTick; a sampleEventTick of 0 means no tick ever
    // answers.
    return world->sampleEventTick != 0 && tick == world->sampleEventTick ? 8 : 0;
}

static void fakeOpen(const std::string &path)
{
    ++world->openPacks;
    // Keeps the path from "Images" on.
    world->packsOpened.push_back(path.substr(path.find("Images")));
}
static uint32_t fakeLoadTexture(int32_t, int32_t)
{
    ++world->liveTextures;
    world->liveNames.insert(static_cast<uint32_t>(world->nextTexture));
    // Names are handed out counting up from nextTexture, and liveNames holds those not yet
    // deleted.
    return static_cast<uint32_t>(world->nextTexture++);
}
static void fakeSkip(int32_t, int32_t) { ++world->picturesSkipped; }
static void fakeClose() { --world->openPacks; }
static void fakeDelete(uint32_t name)
{
    --world->liveTextures;
    world->liveNames.erase(name);
}

// A reading ahead that ends readAheadFrames frames after it started.
struct FakeReading final : PictureReading {
    int32_t endsAt, width, height;
    bool taken = false;
    // A reading lasts 46 ms per frame: started at clock 100 with 3 frames, endsAt is 238, so
    // done() turns true on the third introFrame after that.
    FakeReading(int32_t frames, int32_t w, int32_t h) : endsAt(world->clock + 46 * frames), width(w), height(h) {}
    bool done() const override { return world->clock >= endsAt; }
    uint32_t take() override
    {
        if (taken) ADD_FAILURE() << "a reading taken twice";
        taken = true;
        ++world->readingsTaken;
        return fakeLoadTexture(width, height);
    }
};

static std::unique_ptr<PictureReading> fakeReadAhead(const std::string &path, const std::vector<PictureSize> &sizes)
{
    fakeOpen(path);
    // fakeOpen counted a pack as open, so it is counted closed again here.
    --world->openPacks; // the reading closes it again
    ++world->readingsStarted;
    // The texture is made at the last listed size.
    return std::make_unique<FakeReading>(world->readAheadFrames, sizes.back().width, sizes.back().height);
}

struct FakeClipReading final : ClipReading {
    int32_t endsAt;
    bool taken = false;
    explicit FakeClipReading(int32_t frames) : endsAt(world->clock + 46 * frames) {}
    bool done() const override { return world->clock >= endsAt; }
    void take() override
    {
        if (taken) ADD_FAILURE() << "a clip reading taken twice";
        taken = true;
        ++world->clipReadingsTaken;
        ++world->clipsLoaded;
    }
};

static std::unique_ptr<ClipReading> fakeReadClipAhead(int32_t)
{
    ++world->clipReadingsStarted;
    return std::make_unique<FakeClipReading>(world->readAheadFrames);
}

// No picture set loaded and no texture name held: the sets load only what
// is not there, so names an earlier test's fakes made (a lesson left
// half-way keeps its sets) would be taken for loaded pictures and freed
// into the next test's count.
static void forgetPictureSets()
{
    images1Loaded = images14Loaded = images50Loaded = images25Loaded = images49Loaded = images51Loaded =
        images44Loaded = false;
    images51PicturesLoaded = images44PicturesLoaded = 0;
    images0FirstTexture = 0;
    for (std::span<uint32_t> names : {std::span<uint32_t>(teacherFigureTextures), std::span<uint32_t>(introPictureTextures),
                        std::span<uint32_t>(walkInTextures), std::span<uint32_t>(teacherExtraTextures),
                        std::span<uint32_t>(slideTextures), std::span<uint32_t>(images25Textures),
                        std::span<uint32_t>(images49Textures), std::span<uint32_t>(diagramTextures),
                        std::span<uint32_t>(images44Textures)})
        std::fill(names.begin(), names.end(), 0u);
}

static IntroLessonHooks installedFakes{};
const IntroLessonHooks &introFakeHooks() { return installedFakes; }

void installIntroFakes(IntroWorld &w)
{
    world = &w;
    IntroLessonHooks h{};
    h.draw = &w.draw;
    h.elapsedMs = fakeElapsed;
    h.startLoadingMusic = fakeStartMusic;
    h.stopLoadingMusic = fakeStopMusic;
    h.makeClipBuffers = fakeMakeBuffers;
    h.loadClip = fakeLoadClip;
    // A negative readAheadFrames leaves both clip and picture read-ahead hooks unset.
    h.readClipAhead = w.readAheadFrames >= 0 ? fakeReadClipAhead : nullptr;
    h.freeClip = fakeFreeClip;
    h.playClip = fakePlayClip;
    h.playBankSound = fakeBank;
    h.stopSource = fakeStop;
    h.quitStopMusic = fakeQuitMusic;
    h.releaseSources = fakeRelease;
    h.deleteClipBuffers = fakeDeleteBuffers;
    h.stopCapture = fakeStopCapture;
    h.tickVoices = fakeTick;
    h.drawRowExtras = fakeExtras;
    h.entryStep = fakeEntry;
    h.sampleExercise = fakeSample;
    h.holdReplayPictures = fakeHoldReplayPictures;
    // Kept so introFakeHooks can hand a test these fakes to start from and replace some of, as the
    // window test does.
    installedFakes = h;
    setIntroLessonHooks(h);
    PictureSetHooks pictures{fakeOpen, fakeLoadTexture, fakeClose, fakeDelete, nullptr, fakeSkip};
    if (w.readAheadFrames >= 0) pictures.readAhead = fakeReadAhead;
    setPictureSetHooks(pictures);
    // Comes after the picture hooks are set, so stale names from an earlier test are not freed
    // through the new fakes.
    forgetPictureSets();
    setKeyboardFocus(nullptr);
    introLesson = IntroLessonState{};
    introLessonScreenHandlers.create();
    resetMessageState();
    windowHeight = 765;
    // 46 matches the clock step that introFrame adds.
    nextTimerDelay = 46;
    currentScreen = introLessonScreenId;
}

void removeIntroFakes()
{
    setIntroLessonHooks(realIntroLessonHooks());
    setPictureSetHooks(realPictureSetHooks());
    forgetPictureSets();
    world = nullptr;
}

void introFrame()
{
    // The clock moves before display, so whatever display reads through elapsedMs already includes
    // this frame.
    world->clock += 46;
    introLessonScreenHandlers.display();
}
