// One steady frame of the time-line screens through the dispatcher, as the
// heartbeat draws it, in the program's window (software rendering in the
// test rig): the graph's first page and the numbers' first page of lesson 3,
// for a user whose time line holds `days` training days (argument 0) with
// `lessons` lessons trained on each (argument 1: blocks 1.. of the graph's
// first page, each with eight notes, passed and missed). 3 x 2 is a new
// user's first days; 100 x 8 a user of 100 days; 100 x 150 the graph's
// most: a cell in every column of every row. The frames after the screen's
// first are alike, so what a frame costs is how it keeps them.
//
// Counters: the process's CPU per frame (the renderer's threads included),
// in ms, and the frames that copied what they kept (1: every frame). Needs
// an X server (DISPLAY; tools/rig-start gives one); run it beside another
// build's in alternating runs, as the frame's cost varies with the machine's
// load:
//   build/bench_time_line_frame --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <cstdlib>

#include "app/screen_table.h"
#include "base/shared.h"
#include "frame/dispatch.h"
#include "frame/frame_stats.h"
#include "gl_bench_window.h"
#include "progress/time_line_graph_screen.h"
#include "progress/time_line_numbers_screen.h"
#include "store/store_records.h"
#include "store/time_line.h"
#include "store/user_table.h"

namespace {

// The user of key 1 in slot 0, with `days` days of `lessons` lessons each.
void fillTimeLine(int32_t days, int32_t lessons)
{
    userRecords[0].key = 1;
    currentUserKey = 1;
    currentUserName = "Administrator";
    currentUserTessitura = 3;
    for (int32_t d = 0; d < timeLineDayCount; ++d) {
        TimeLineDay &day = editTimeLineDay(0, d);
        day.date = d < days ? 43000 + d : emptyDayNumber;
        for (int32_t L = 0; L < lessonBlockCount; ++L) {
            LessonBlock &b = day.lessonBlocks[L];
            b = emptyLessonBlock();
            if (d >= days || L < 1 || L > lessons) continue;
            for (int j = 0; j < 8; ++j) b.slots[j] = NoteSlot{27 + j, -20.0 + 7 * ((d + L + j) % 8), 3.5, 1};
            b.done = 1;
        }
    }
}

bool haveDisplay()
{
    const char *display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

void frames(benchmark::State &state, int32_t screen)
{
    if (!haveDisplay()) {
        state.SkipWithError("needs DISPLAY (run in the rig: eval \"$(tools/rig-start)\")");
        return;
    }
    openBenchWindowOnce("bench_time_line_frame");
    setScreenLookup(screenHandlersFor);
    fillTimeLine(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    screenHandlersFor(screen)->create();
    currentScreen = screen;
    for (int i = 0; i < 5; ++i) displayCurrentScreen(); // the entry frame, then the first kept
    glFinish();
    const double cpu0 = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
    const int64_t copies0 = frameStats.layersCopied;
    for (auto _ : state) {
        displayCurrentScreen();
        glFinish();
    }
    state.counters["cpuMs"] =
        benchmark::Counter((cpuClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / static_cast<double>(state.iterations()));
    state.counters["copied"] = benchmark::Counter(
        static_cast<double>(frameStats.layersCopied - copies0) / state.iterations());
}

void BM_TimeLineGraphFrame(benchmark::State &state) { frames(state, timeLineGraphScreenId); }
void BM_TimeLineNumbersFrame(benchmark::State &state) { frames(state, timeLineNumbersScreenId); }

} // namespace

BENCHMARK(BM_TimeLineGraphFrame)->Args({3, 2})->Args({100, 8})->Args({100, 150})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeLineNumbersFrame)->Args({3, 2})->Args({100, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
