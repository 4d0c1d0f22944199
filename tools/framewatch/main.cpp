// tarnova-framewatch: developer tool that runs the program unchanged and
// prints, besides every change of screen ("screen N", as
// tarnova-screenwatch), one line per frame the timer draws:
//
//   frame SCREEN PART START_MS CPU_MS DURATION_MS
//
// PART is the exercise's answer phase on an exercise screen (0 preparing,
// 1 relax, 2 listen, 3 delay, 4 sing, 6 evaluate), the introduction's
// progress on the introduction (2..10 are topics 1..9), on the replay the
// exercise part being played (1, 2, ...; 0 before the playback: reading,
// analysing, the count-off), 0 elsewhere. START_MS
// is the frame's start on CLOCK_MONOTONIC (Python's time.monotonic), CPU_MS
// the process's CPU time then (every thread, the renderer's included), so a
// reader gets the CPU share between any two frames. DURATION_MS leaves out
// the time a recording frame waits for the microphone's next block.
// tools/frame-table reads it. With TARNOVA_FRAME_DETAIL set, each frame line
// is followed by
//
//   detail THREAD_CPU_MS MINOR_FAULTS MAJOR_FAULTS VOLUNTARY INVOLUNTARY WAITED_MS COPIED
//          EXERCISE COMPOSED RESETS COPY_MS KEEP_MS SWAP_MS
//
// the main thread's CPU time, page faults and context switches since the
// previous frame ended (the frame's own and the little input handling
// between), which tells a frame that computed long from one that waited
// (on the renderer's threads or the X server) or was preempted; the time
// the frame waited for the microphone (left out of DURATION_MS); 1 when
// the frame copied a layered frame's staying layers back; how a frame in
// layers was drawn (c: its staying layers copied back, d: drawn whole, k:
// drawn whole and its staying layers kept, -: no frame in layers); the texts
// composed into lines and the line texture's restarts (frame/text.h); and
// the wall time a frame in layers spent copying its staying layers back,
// keeping them, and in showing itself (flush and swap, or the copy to the
// window), where it waits for the renderer's threads and the X server.
// With TARNOVA_SUNG_TUNE set, a lesson sung as a melody leaves that
// recording to the replay (tools/common/sung_tune.h).
//
//   tarnova-framewatch      (same environment and data folder as tarnova)
#include "../common/demo_handover.h"
#include "../common/sung_tune.h"
#include "base/screen_id.h"
#include "frame/capture.h"
#include "frame/layered_frame.h"
#include "frame/frame_stats.h"
#include "frame/text.h"
#include "frame/timer.h"
#include "lessons/exercise_run.h"
#include "replay/replay_run.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

static bool printDetail = false;

static void printFrameDetail()
{
    static double lastCpu = 0, lastWaited = 0;
    static FrameStats lastStats;
    static rusage last{};
    const double cpu = readClockMs(CLOCK_THREAD_CPUTIME_ID);
    rusage now{};
    getrusage(RUSAGE_THREAD, &now);
    const FrameStats &f = frameStats, &l = lastStats;
    const char kind = f.layersKept != l.layersKept       ? 'k'
                      : f.layersDrawn != l.layersDrawn   ? 'd'
                      : f.layersCopied != l.layersCopied ? 'c'
                                                         : '-';
    std::printf("detail %.3f %ld %ld %ld %ld %.3f %d %c %ld %ld %.3f %.3f %.3f\n", cpu - lastCpu,
                now.ru_minflt - last.ru_minflt, now.ru_majflt - last.ru_majflt, now.ru_nvcsw - last.ru_nvcsw,
                now.ru_nivcsw - last.ru_nivcsw, captureWaitedMs - lastWaited,
                static_cast<int>(f.layersCopied - l.layersCopied), kind,
                static_cast<long>(f.textLinesComposed - l.textLinesComposed),
                static_cast<long>(f.textLineTextureResets - l.textLineTextureResets), f.layersCopyMs - l.layersCopyMs,
                f.layersKeepMs - l.layersKeepMs, f.layersShowMs - l.layersShowMs);
    lastCpu = cpu;
    lastWaited = captureWaitedMs;
    lastStats = f;
    last = now;
}

static void printFrame(int32_t screen, double startMs, double cpuMs, double durationMs)
{
    int32_t part = 0;
    if (screen >= firstExerciseScreenId && screen <= lastExerciseScreenId) part = exerciseRun.answerPhase;
    else if (screen == introLessonScreenId) part = introLesson.progress;
    else if (screen == replayScreenId && replayRun.running) part = replayRun.partIndex + 1;
    std::printf("frame %d %d %.3f %.3f %.3f\n", screen, part, startMs, cpuMs, durationMs);
    if (printDetail) printFrameDetail();
    std::fflush(stdout);
    handSungTuneAfterExercise(screen);
}

static const char usage[] =
    "usage: tarnova-framewatch [GLUT OPTIONS]\n"
    "The program unchanged, printing each change of screen as \"screen N\" and each frame as\n"
    "\"frame SCREEN PART START_MS CPU_MS DURATION_MS\" (with TARNOVA_FRAME_DETAIL set, a\n"
    "\"detail ...\" line after it). With TARNOVA_SUNG_TUNE=RAW a lesson sung as a melody\n"
    "leaves RAW to the replay.\n"
    "Runs with the environment and data folder of tarnova (XDG_DATA_HOME/Quellbrook/Tarnova);\nother arguments go to GLUT, as tarnova's do.\n";

int main(int argc, char **argv)
{
    if (answeredHelp(argc, argv, usage)) return 0;
    printDetail = std::getenv("TARNOVA_FRAME_DETAIL") != nullptr;
    frameWatcher = printFrame;
    return runWithLoadingHandOver(argc, argv, -1, nullptr);
}
