// One frame of the replay screen: the run's work (one recorded block rated)
// plus its drawing in the window's GL (software rendering in the test rig),
// measured frame by frame over a whole replay of the melody tools/frame-table
// gives its replay (eight items in two parts, 19.2 s, with chords and a
// beamed group), sung by a synthetic voice 10 cents sharp, with the lesson's
// display options (pitch and amplitude progression, on-beat and counting
// hints, scope, teacher). Blocks come at once, so the replay runs as fast as
// its frames allow.
//
// Needs an X server (DISPLAY; tools/rig-start gives one). Pictures come from
// TARNOVA_BENCH_DATA (a folder made by tarnova-make-data) when set, otherwise
// the pictures are drawn as plain quads.
//
// A second benchmark draws frames that only clear and swap in the same
// window, the bare frame the replay's are compared with.
//
// Frames come at the program's tick (46 ms apart, the renderer's threads
// asleep in between, as in the program). Counters: the frame's median, 99th
// percentile and worst wall time in ms (the worst after the first, which
// reads and analyses the recording), the median process CPU per frame (every
// thread, the renderer's included), frames per replay, and per part of the
// melody played (part1, part2: 0 before the playback is left out) the
// frames' median wall time and the share of frames whose staying layers were
// copied back.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/screen_table.h"
#include "base/screen_id.h"
#include "base/shared.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "frame/layered_frame.h"
#include "frame/picture_catalogue.h"
#include "frame/timer.h"
#include "lessons/lesson_state.h"
#include "replay/replay_options_screen.h"
#include "replay/replay_run.h"
#include "replay/replay_screen.h"
#include "replay/replay_sounds.h"
#include "store/recording_file.h"
#include "gl_bench_window.h"
#include "../tests/replay/replay_melody.h"

namespace {

double cpuMs() { return cpuClockMs(CLOCK_PROCESS_CPUTIME_ID); }
double wallMs() { return cpuClockMs(CLOCK_MONOTONIC); }

// The rest of the program's tick after a frame.
void waitForTheTick(double frameStartMs)
{
    const double left = 46.44 - (wallMs() - frameStartMs);
    if (left > 0) usleep(static_cast<useconds_t>(left * 1000));
}

int32_t tuneSamples = 0;
bool capturing = false;

void openWindow()
{
    currentScreen = 5; // nothing draws until the replay runs
    if (!openBenchWindowOnce("bench_replay_frame")) return;
    glDisable(GL_BLEND); // the program draws without blending
    setScreenLookup(screenHandlersFor);
    if (const char *data = std::getenv("TARNOVA_BENCH_DATA"); data && *data) {
        imagesDir = std::string(data) + "/images.prod\\";
        userDataDirAlt = std::string(data) + "/";
        loadFrameAnimationPictures();
        for (int32_t s = 304; s <= 319; ++s) loadImages9Step(s);
        for (int32_t s = 4; s <= 85; ++s) loadImages6PartA(s);
        for (int32_t s = 87; s <= 185; ++s) loadImages6PartB(s);
        for (int32_t s = 187; s <= 302; ++s) loadImages7Step(s);
    }
    const std::string folder = std::filesystem::temp_directory_path() / "bench_replay_frame";
    replay_melody::loadLessonFrom(folder);
    std::filesystem::remove_all(folder);
    tuneSamples = replay_melody::singIntoRecording();
}

// The replay screen's own drawing and input with the recording, the
// capture and the sounds as stand-ins.
void setUpReplay()
{
    setUpReplayOptions();
    replayScreenHandlers.create();
    ReplayHooks h = replayHooks();
    h.elapsedMs = [] { return 0; };
    h.timerDelay = [] { return 46; };
    h.startCapture = [] { capturing = true; };
    h.stopCapture = [] { capturing = false; };
    h.drainBlock = [] {};
    h.loadRecording = [](std::string &) {
        recordedSampleCount = tuneSamples;
        replayBlockCount = analysisBlocksIn(tuneSamples);
        return true;
    };
    h.attachRecording = [](int32_t) {};
    h.playRecording = [](int32_t) {};
    h.pauseRecording = [] {};
    h.detachMusic = [] {};
    setReplayHooks(h);
    setReplaySoundHooks({.play = [](int32_t, int32_t, SoundGain, double) {}, .stop = [](int32_t) {}});
    shortenedTick = 0;
    eventSyncMode = 0;
    currentScreen = replayScreenId;
}

void BM_ReplayFrameOverTheMelody(benchmark::State &state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    openWindow();
    std::vector<double> frames, cpu;
    constexpr int32_t partsShown = 2;
    std::vector<double> partFrames[partsShown];
    int64_t partCopies[partsShown] = {};
    double worstWarm = 0;
    int32_t replays = 0;
    for (auto _ : state) {
        setUpReplay();
        bool first = true;
        while (currentScreen == replayScreenId) {
            audioClockMs = static_cast<int32_t>(std::lround(1000.0 * static_cast<double>(samplesConsumed) / 44100.0));
            const int32_t part = replayRun.running ? replayRun.partIndex : -1;
            const int64_t copiesBefore = frameStats.layersCopied;
            const double t0 = wallMs(), c0 = cpuMs();
            displayCurrentScreen();
            const double ms = wallMs() - t0;
            if (part >= 0 && part < partsShown) {
                partFrames[part].push_back(ms);
                partCopies[part] += frameStats.layersCopied - copiesBefore;
            }
            frames.push_back(ms);
            cpu.push_back(cpuMs() - c0);
            if (!first) worstWarm = std::max(worstWarm, ms);
            first = false;
            waitForTheTick(t0);
        }
        ++replays;
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["frames"] = static_cast<double>(frames.size()) / replays;
    state.counters["medianMs"] = frames[frames.size() / 2];
    state.counters["p99Ms"] = frames[frames.size() * 99 / 100];
    state.counters["worstAfterFirstMs"] = worstWarm;
    state.counters["medianCpuMs"] = cpu[cpu.size() / 2];
    for (int32_t part = 0; part < partsShown; ++part) {
        std::vector<double> &v = partFrames[part];
        if (v.empty()) continue;
        const std::string name = "part" + std::to_string(part + 1);
        state.counters[name + "copied"] = static_cast<double>(partCopies[part]) / static_cast<double>(v.size());
        std::sort(v.begin(), v.end());
        state.counters[name + "MedianMs"] = v[v.size() / 2];
    }
}

// The reference in the same run and window: a frame that only clears and
// swaps, measured the same way.
void BM_BareClearAndSwapFrame(benchmark::State &state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    openWindow();
    std::vector<double> frames, cpu;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            const double t0 = wallMs(), c0 = cpuMs();
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
            glutSwapBuffers();
            frames.push_back(wallMs() - t0);
            cpu.push_back(cpuMs() - c0);
            waitForTheTick(t0);
        }
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["medianMs"] = frames[frames.size() / 2];
    state.counters["p99Ms"] = frames[frames.size() * 99 / 100];
    state.counters["medianCpuMs"] = cpu[cpu.size() / 2];
}

} // namespace

BENCHMARK(BM_BareClearAndSwapFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplayFrameOverTheMelody)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
