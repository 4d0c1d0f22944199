// What the lesson menu's frame costs: the real screen (lesson 3 shown, its
// 1024 x 1024 picture, the panels, the chart and the controls) through the
// dispatcher in the program's window, one frame per tick (46 ms apart, the
// renderer's threads asleep in between, as in the program). Argument: every
// how many frames the pointer crosses the Statistics button (it rests on it
// for the first half of them); 0 leaves it still, the menu as it mostly
// stands, and 2 lights and darkens the button at every frame, so that every
// frame differs from the one before. A second benchmark clears and swaps in the same
// window: the bare frame the menu's are compared with.
//
// Counters: the frames' median, 90th percentile and worst wall time in ms
// (the worst after the first), the median process CPU per frame (every
// thread, the renderer's included), and the share of frames whose staying
// layers were copied back.
//
//   bench_lesson_menu_frame   (needs DISPLAY: run in the rig)
#include <benchmark/benchmark.h>

#include <GL/glu.h>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>
#include <unistd.h>

#include "app/screen_table.h"
#include "base/screen_id.h"
#include "base/shared.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "lessons/lesson_menu_screen.h"
#include "lessons/lesson_state.h"
#include "lessons/picture_sets.h"
#include "store/user_table.h"
#include "gl_bench_window.h"

namespace {

double cpuMs() { return cpuClockMs(CLOCK_PROCESS_CPUTIME_ID); }
double wallMs() { return cpuClockMs(CLOCK_MONOTONIC); }

void waitForTheTick(double frameStartMs)
{
    const double left = 46.44 - (wallMs() - frameStartMs);
    if (left > 0) usleep(static_cast<useconds_t>(left * 1000));
}

GLuint menuPicture = 0;

void useMenuPicture() { diagramTextures[1] = menuPicture; }

void openWindow()
{
    if (!openBenchWindowOnce("bench_lesson_menu_frame")) return;
    glDisable(GL_BLEND); // the program draws without blending
    setScreenLookup(screenHandlersFor);
    std::vector<uint8_t> rgba(1024 * 1024 * 4);
    std::mt19937 random(3);
    for (uint8_t &v : rgba) v = static_cast<uint8_t>(random());
    glGenTextures(1, &menuPicture);
    glBindTexture(GL_TEXTURE_2D, menuPicture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 1024, 1024, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    lessonMenuHooks.loadMenuPicture = useMenuPicture;
    lessonMenuScreenHandlers.create();
    currentUserName = "Administrator";
    currentUserTessitura = 3;
}

struct Frames {
    std::vector<double> wall, cpu;
    void add(double w, double c)
    {
        wall.push_back(w);
        cpu.push_back(c);
    }
    void report(benchmark::State &state, double worstAfterFirst)
    {
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        state.counters["medianMs"] = wall[wall.size() / 2];
        state.counters["p90Ms"] = wall[wall.size() * 9 / 10];
        if (worstAfterFirst >= 0) state.counters["worstAfterFirstMs"] = worstAfterFirst;
        state.counters["medianCpuMs"] = cpu[cpu.size() / 2];
    }
};

void BM_LessonMenuFrame(benchmark::State &state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY (run in the rig: eval \"$(tools/rig-start)\")");
        return;
    }
    openWindow();
    const int64_t crossEvery = state.range(0);
    const ControlRecord &button = lessonMenuState.statisticsButton;
    Frames frames;
    double worst = 0;
    int64_t copied = 0, count = 0;
    for (auto _ : state) {
        enterLessonMenu();
        shownLesson = 3;
        currentScreen = lessonMenuScreenId;
        displayCurrentScreen(); // the set-up
        passiveMotionCurrentScreen(0, 0);
        for (int i = 0; i < 120; ++i) {
            const bool onButton = crossEvery > 0 && i % crossEvery < crossEvery / 2;
            if (onButton) passiveMotionCurrentScreen((button.left + button.right) / 2, windowHeight - (button.bottom + button.top) / 2);
            else passiveMotionCurrentScreen(0, 0);
            const int64_t copies = frameStats.layersCopied;
            const double t0 = wallMs(), c0 = cpuMs();
            displayCurrentScreen();
            glFinish();
            const double ms = wallMs() - t0;
            frames.add(ms, cpuMs() - c0);
            if (i > 0) worst = std::max(worst, ms);
            copied += frameStats.layersCopied != copies;
            ++count;
            waitForTheTick(t0);
        }
        currentScreen = 5; // left: the next visit starts anew
        displayCurrentScreen();
    }
    frames.report(state, worst);
    state.counters["copied"] = static_cast<double>(copied) / static_cast<double>(count);
}

void BM_BareClearAndSwapFrame(benchmark::State &state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY (run in the rig: eval \"$(tools/rig-start)\")");
        return;
    }
    openWindow();
    Frames frames;
    for (auto _ : state) {
        for (int i = 0; i < 120; ++i) {
            const double t0 = wallMs(), c0 = cpuMs();
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
            glutSwapBuffers();
            glFinish();
            frames.add(wallMs() - t0, cpuMs() - c0);
            waitForTheTick(t0);
        }
    }
    frames.report(state, -1);
}

} // namespace

BENCHMARK(BM_BareClearAndSwapFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LessonMenuFrame)->ArgName("crossEvery")->Arg(0)->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
