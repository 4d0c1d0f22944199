// What a recording's start costs on the real capture device, when the
// microphone stayed what it was (needs a sound server: eval "$(tools/rig-start)").
//
//  - BM_CaptureStart: startCapture then stopCapture, back to back.
//  - BM_CaptureStartAfterATick: the same after a pause of one tick of the
//    frame grid (46 ms, not timed), so the start discards a tick's sound as
//    it does in the program.
//  - BM_DefaultDeviceLookup: what asking the sound library for the default
//    capture device afresh costs (an enumeration of the sound server's
//    sources, then the default's name): the price of asking at every start.
//  - BM_DefaultInputFromTheServer: what a start pays instead, asking the
//    program's own connection to the sound server (platform/sound_server.h).
// Run:
//   build/bench_capture_start --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include "frame/capture.h"
#include "platform/sound_server.h"

#include <AL/alc.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool openDevice(benchmark::State &state)
{
    if (!captureDevice) {
        captureDevice = openCaptureDevice();
        if (captureDevice) captureSamplesEnum = alcGetEnumValue(captureLibraryDevice(), "ALC_CAPTURE_SAMPLES");
        startCaptureDevice();
    }
    if (!captureDevice) state.SkipWithError("no capture device (no sound server?)");
    return captureDevice != nullptr;
}

void BM_CaptureStart(benchmark::State &state)
{
    if (!openDevice(state)) return;
    for (auto _ : state) {
        startCapture();
        stopCapture();
    }
}
BENCHMARK(BM_CaptureStart);

void BM_CaptureStartAfterATick(benchmark::State &state)
{
    if (!openDevice(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        usleep(46000);
        state.ResumeTiming();
        startCapture();
        stopCapture();
    }
}
BENCHMARK(BM_CaptureStartAfterATick)->Iterations(100);

void BM_DefaultDeviceLookup(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER));
        benchmark::DoNotOptimize(alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER));
    }
}
BENCHMARK(BM_DefaultDeviceLookup);

void BM_DefaultInputFromTheServer(benchmark::State &state)
{
    if (soundServerDefaultSource().empty()) state.SkipWithError("no sound server");
    for (auto _ : state) benchmark::DoNotOptimize(soundServerDefaultSource());
}
BENCHMARK(BM_DefaultInputFromTheServer);

} // namespace

BENCHMARK_MAIN();
