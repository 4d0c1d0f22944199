// What starting a sound costs on the program's sound output when nothing
// about the output changed (needs a sound server: eval "$(tools/rig-start)").
//
//  - BM_PlayBufferOnSource: a clip on the teacher's source, as the lessons
//    play one: stop, attach, gain, play.
//  - BM_NoteVoiceStart: a note voice's start: its buffer, gain and position
//    set, then played.
//  - BM_OutputMark: what a reference note pays to learn later whether it
//    could be heard: a mark at its start and the question at its end.
// The output is opened as the program opens it; built against a tree that
// has no output of its own (tools/bench-before-after), as that tree's
// program did: the sound library's default device.
// Run:
//   tools/bench-before-after sound_start [BASE]   (both, one after the other)
//   build/bench_sound_start
#include <benchmark/benchmark.h>

#include "sound/sound_layer.h"
#if __has_include("sound/sound_output.h")
#include "sound/sound_output.h"
#define HAVE_SOUND_OUTPUT 1
#endif

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdio>

namespace {

ALuint sources[2];
ALuint buffers[2];

bool openOutput()
{
#ifdef HAVE_SOUND_OUTPUT
    if (!openSoundOutput()) return false;
    std::printf("output: %s\n", soundOutputFollowsServer() ? "the program's own, on the sound server"
                                                            : "the sound library's default device");
#else
    ALCdevice *device = alcOpenDevice(nullptr);
    if (!device) return false;
    alcMakeContextCurrent(alcCreateContext(device, nullptr));
    std::printf("output: the sound library's default device\n");
#endif
    initSoundLayer();
    alGenSources(2, sources);
    alGenBuffers(2, buffers);
    setupSource(sources[0]);
    setupSource(sources[1]);
    synthSineTone(sources[0], 200, buffers[0], 440.0);
    synthSineTone(sources[1], 200, buffers[1], 523.25);
    return alGetError() == AL_NO_ERROR;
}

bool ready(benchmark::State &state)
{
    static const bool opened = openOutput();
    if (!opened) state.SkipWithError("no sound output (no sound server?)");
    return opened;
}

void BM_PlayBufferOnSource(benchmark::State &state)
{
    if (!ready(state)) return;
    for (auto _ : state) playBufferOnSource(sources[0], buffers[0]);
    stopSource(sources[0]);
}
BENCHMARK(BM_PlayBufferOnSource);

void BM_NoteVoiceStart(benchmark::State &state)
{
    if (!ready(state)) return;
    float position[3] = {0.0f, 1.5f, 1.0f};
    for (auto _ : state) {
        setSourceBufferGainPosition(sources[1], buffers[1], 75, -40, 1, position);
        playSource(sources[1]);
    }
    stopSource(sources[1]);
}
BENCHMARK(BM_NoteVoiceStart);

#ifdef HAVE_SOUND_OUTPUT
void BM_OutputMark(benchmark::State &state)
{
    if (!ready(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(soundOutputLostSince(soundOutputMark()));
}
BENCHMARK(BM_OutputMark);
#endif

} // namespace

BENCHMARK_MAIN();
