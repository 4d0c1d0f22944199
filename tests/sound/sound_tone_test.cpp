#include "sound/sound_bank.h"
#include "sound/sound_layer.h"
#include "sound_fixtures.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

long double sineAt(int64_t i, double hz)
{
    return std::sin(2.0L * 3.141592653589793238462643383279502884L * i / 44100.0L * hz);
}

} // namespace

TEST(ToneRule, SamplesFollowTheFormulaAndEndBeforeAnUpwardCrossing)
{
    const double freqs[] = {440.0, 261.626, 55.0, 1046.5, 196.0};
    for (double hz : freqs) {
        std::vector<int16_t> tone(10000);
        const int64_t count = synthesiseTone(tone.data(), int64_t(tone.size()), 100, hz);
        ASSERT_GT(count, 4410) << hz; // samples 0..4410 at least
        ASSERT_LT(count, 4411 + 44100 / hz + 2) << hz; // at most one more period
        for (int64_t i = 0; i < count; ++i) {
            const long double expected = std::nearbyint(sineAt(i, hz) * 28000.0L);
            ASSERT_EQ(tone[i], int16_t(expected)) << hz << " sample " << i;
        }
        // The last sample is the last negative one before the sine turns up
        // through zero.
        EXPECT_LT(sineAt(count - 1, hz), 0.0L) << hz;
        EXPECT_GE(sineAt(count, hz), 0.0L) << hz;
    }
    // 440 Hz completes 44 periods in 100 ms: sample 4410 lies just below zero
    // and ends the tone; 261.626 Hz has to finish its period.
    EXPECT_EQ(toneSampleCount(100, 440.0), 4411);
    EXPECT_GT(toneSampleCount(100, 261.626), 4411);
}

TEST(ToneRule, ZeroHertzIsSilenceOfTheRequestedLength)
{
    std::vector<int16_t> tone(5000, 7);
    EXPECT_EQ(synthesiseTone(tone.data(), 5000, 100, 0.0), 4411);
    for (int i = 0; i < 4411; ++i) ASSERT_EQ(tone[i], 0);
    EXPECT_EQ(toneSampleCount(10, 0.0), 442); // round(441.0) + 1
}

TEST(ToneRule, SynthSineToneFillsTheBuffer)
{
    ensureAudioContext();
    ALuint source = 0, buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    EXPECT_TRUE(synthSineTone(source, 100, buffer, 440.0));
    const BufferInfo info = bufferInfo(buffer);
    EXPECT_EQ(info.size, int(2 * toneSampleCount(100, 440.0)));
    EXPECT_EQ(info.frequency, 44100);
    EXPECT_EQ(info.channels, 1);
    ALint attached = -1;
    alGetSourcei(source, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0); // the caller attaches it
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

// A tone made ahead on the background thread, or kept from its last play,
// has the samples synthesised now; asking for another tone makes that one.
TEST(ToneRule, TonesMadeAheadOrKeptAreTheTonesSynthesised)
{
    auto synthesised = [](int32_t ms, double hz) {
        std::vector<int16_t> tone(static_cast<size_t>(toneSampleCount(ms, hz)));
        synthesiseTone(tone.data(), int64_t(tone.size()), ms, hz);
        return tone;
    };
    struct Ask {
        bool ahead; // prepareTone first
        int32_t ms;
        double hz;
    };
    const Ask asks[] = {{true, 2000, 349.228}, {false, 2000, 349.228}, {false, 2000, 349.229},
                        {true, 1000, 349.229}, {true, 2000, 349.229}, {false, 2000, 349.229},
                        {true, 700, 0.0},      {false, 2000, 349.228}};
    for (const Ask &a : asks) {
        SCOPED_TRACE(std::to_string(a.ms) + " ms " + std::to_string(a.hz) + " Hz");
        if (a.ahead) prepareTone(a.ms, a.hz);
        EXPECT_EQ(toneSamples(a.ms, a.hz), synthesised(a.ms, a.hz));
    }
}

// OpenAL refuses to swap the buffer of a playing source and to refill a
// buffer a source holds; each would otherwise end the program mid-lesson.
TEST(SourcePlayback, RestartingAndRefillingWhilePlayingKeepsRunning)
{
    ensureAudioContext();
    ALuint sources[2] = {};
    ALuint buffers[2] = {};
    alGenSources(2, sources);
    alGenBuffers(2, buffers);
    synthSineTone(sources[0], 2000, buffers[0], 440.0);
    synthSineTone(sources[0], 2000, buffers[1], 220.0);

    playBufferOnSource(sources[0], buffers[0]);
    playBufferOnSourceHalf(sources[0], buffers[1]); // new buffer on a playing source
    playBufferOnSourceFull(sources[0], buffers[1]); // same buffer again
    playBufferOnSourceQuarter(sources[1], buffers[1]);
    ALint state = 0;
    alGetSourcei(sources[0], AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);

    // A note voice re-prepared while its tone and another source still play it.
    synthSineTone(sources[0], 500, buffers[1], 330.0);
    float position[3] = {0.0f, 1.5f, 1.0f};
    setSourceBufferGainPosition(sources[0], buffers[1], 100, 0, 1, position);
    playSource(sources[0]);
    setSourceBufferGainPosition(sources[0], buffers[0], 100, 0, 1, position);
    alGetSourcei(sources[0], AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_EQ(bufferInfo(buffers[1]).size, int(2 * toneSampleCount(500, 330.0)));

    setupSourceWithBuffer(sources[1], buffers[0]);
    playSource(sources[1]);
    setupSource(sources[1]);
    stopSource(sources[0]);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alDeleteSources(2, sources);
    alDeleteBuffers(2, buffers);
}

TEST(SourcePlayback, GainAndPosition)
{
    ensureAudioContext();
    ALuint source = 0, buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    synthSineTone(source, 50, buffer, 440.0);

    float position[3] = {9.0f, 1.5f, 9.0f};
    setSourceBufferGainPosition(source, buffer, 50, -100, 7, position);
    float gain = 0, at[3] = {};
    alGetSourcef(source, AL_GAIN, &gain);
    alGetSourcefv(source, AL_POSITION, at);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    EXPECT_FLOAT_EQ(at[0], -1.0f);
    EXPECT_FLOAT_EQ(at[1], 1.5f);
    EXPECT_FLOAT_EQ(at[2], 3.0f);
    EXPECT_FLOAT_EQ(position[0], -1.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    const float depths[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(distanceClassDepth(k), depths[k]);
    EXPECT_FLOAT_EQ(distanceClassDepth(-1), 3.0f);

    playBufferOnSourceQuarter(source, buffer);
    alGetSourcef(source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);

    setupSource(source);
    ALint attached = -1, looping = -1;
    alGetSourcef(source, AL_GAIN, &gain);
    alGetSourcei(source, AL_BUFFER, &attached);
    alGetSourcei(source, AL_LOOPING, &looping);
    EXPECT_FLOAT_EQ(gain, 0.75f);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(looping, AL_FALSE);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

// A sound started with a lead-in begins that many frames after the point a
// sound already playing on another source has reached when it is started:
// its onset lies on the mixer's own timeline, however late the start call
// comes. The mixer is a loopback device, rendered frame by frame: a steady
// level (the voice) and, started after 1000 frames, a click whose first
// frame shows as a step in the output, as far after the start as the
// voice's own step was after its start, plus the lead. A lead of 0 or less
// starts the click at once, and an 8-bit click gets a silence of its own
// format.
TEST(SourcePlayback, ALeadInPutsTheOnsetOnTheFrame)
{
    const auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ASSERT_NE(openLoopback, nullptr);
    ASSERT_NE(render, nullptr);
    struct Case {
        double leadSeconds;
        ALenum clickFormat;
        int32_t onsetFrame;
    };
    for (const Case c : {Case{0.0, AL_FORMAT_MONO16, 0}, Case{0.01, AL_FORMAT_MONO16, 441},
                         Case{0.0305, AL_FORMAT_MONO16, 1345}, Case{-0.02, AL_FORMAT_MONO16, 0},
                         Case{0.02, AL_FORMAT_MONO8, 882}}) {
        SCOPED_TRACE(c.leadSeconds);
        ALCdevice *device = openLoopback(nullptr);
        ASSERT_NE(device, nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, 44100, 0};
        ALCcontext *context = alcCreateContext(device, attributes);
        ASSERT_NE(context, nullptr);
        ALCcontext *before = alcGetCurrentContext();
        alcMakeContextCurrent(context);
        ALuint sources[2] = {}, buffers[2] = {};
        alGenSources(2, sources);
        alGenBuffers(2, buffers);
        const std::vector<int16_t> voice(44100, 1000);
        alBufferData(buffers[0], AL_FORMAT_MONO16, voice.data(), ALsizei(2 * voice.size()), 44100);
        if (c.clickFormat == AL_FORMAT_MONO8) {
            const std::vector<uint8_t> click(400, 128 + 100);
            alBufferData(buffers[1], AL_FORMAT_MONO8, click.data(), ALsizei(click.size()), 44100);
        } else {
            const std::vector<int16_t> click(400, 20000);
            alBufferData(buffers[1], AL_FORMAT_MONO16, click.data(), ALsizei(2 * click.size()), 44100);
        }
        // The step a sound makes in the output, frames from the render's start.
        std::vector<int16_t> out(3000);
        const auto stepAt = [&out](int16_t level) {
            for (size_t k = 0; k < out.size(); ++k)
                if (std::abs(out[k] - level) > 2) return int32_t(k);
            return int32_t(-1);
        };
        // The voice's own start shows the device's delay from a start to its step.
        playBufferOnSourceFull(sources[0], buffers[0]);
        render(device, out.data(), 1000);
        const int32_t delay = stepAt(0);
        ASSERT_GE(delay, 0);
        const int16_t level = out[999];
        playBufferOnSourceFullAfter(sources[1], buffers[1], c.leadSeconds);
        render(device, out.data(), ALCsizei(out.size()));
        EXPECT_EQ(stepAt(level), delay + c.onsetFrame);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        // The source takes a sound at once again, its lead-in gone.
        playBufferOnSourceFull(sources[1], buffers[1]);
        ALint queued = 0;
        alGetSourcei(sources[1], AL_BUFFERS_QUEUED, &queued);
        EXPECT_EQ(queued, 1);
        // A sound waiting behind its lead-in lets its buffer be refilled
        // (the source is emptied first, as one playing the buffer is).
        playBufferOnSourceFullAfter(sources[1], buffers[1], 0.5);
        synthSineTone(sources[0], 30, buffers[1], 1000.0);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        alGetSourcei(sources[1], AL_BUFFERS_QUEUED, &queued);
        EXPECT_EQ(queued, 0);
        alDeleteSources(2, sources);
        alDeleteBuffers(2, buffers);
        alcMakeContextCurrent(before);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
}
