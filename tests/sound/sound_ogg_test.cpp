/*
 * Tests Ogg loading on files written into a fresh temporary folder: decoding to memory reports
 * format, rate and byte size, loading into an OpenAL buffer gives the same, and a read-ahead
 * started on a background thread fills a second buffer alike. A death test checks that absent,
 * non-Ogg and oversized input end the process with set stop numbers.
 */
#include "sound/sound_layer.h"
#include "sound_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

TEST(OggLoading, MonoAndStereoGiveFormatRateAndSize)
{
    ensureAudioContext();
    const std::string dir = freshTempFolder("ogg");
    writeOggFile(dir + "/mono.ogg", sineSamples(10000, 1, 440.0, 44100), 1, 44100);
    writeOggFile(dir + "/stereo.ogg", sineSamples(5000, 2, 330.0, 22050), 2, 22050);

    struct Case {
        const char *file;
        int channels, rate, bytes;
    };
    // Expected bytes assume 16-bit samples: 10000 mono samples give 20000 bytes, and 5000
    // two-channel frames at two bytes each also give 20000.
    const Case cases[] = {{"mono.ogg", 1, 44100, 10000 * 2}, {"stereo.ogg", 2, 22050, 5000 * 4}};
    for (const Case &c : cases) {
        int32_t size = 0, rate = 0;
        ALenum format = 0;
        decodeOggToMemory(dir + "/" + c.file, size, rate, format);
        EXPECT_EQ(format, c.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16) << c.file;
        EXPECT_EQ(rate, c.rate) << c.file;
        EXPECT_EQ(size, c.bytes) << c.file;

        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        EXPECT_TRUE(loadOggIntoBuffer(dir + "/" + c.file, buffer));
        const BufferInfo info = bufferInfo(buffer);
        EXPECT_EQ(info.size, c.bytes) << c.file;
        EXPECT_EQ(info.channels, c.channels) << c.file;
        EXPECT_EQ(info.frequency, c.rate) << c.file;
        // Decoded ahead on the background thread, the same buffer.
        ALuint ahead = 0;
        alGenBuffers(1, &ahead);
        const std::shared_ptr<OggReadAhead> reading = startOggReadAhead(dir + "/" + c.file);
        // The read-ahead is expected to be finished once its result has been taken into the
        // buffer.
        takeOggReadAhead(*reading, ahead);
        EXPECT_TRUE(oggReadAheadDone(*reading));
        const BufferInfo aheadInfo = bufferInfo(ahead);
        EXPECT_EQ(aheadInfo.size, info.size) << c.file;
        EXPECT_EQ(aheadInfo.channels, info.channels) << c.file;
        EXPECT_EQ(aheadInfo.frequency, info.frequency) << c.file;
        alDeleteBuffers(1, &ahead);
        alDeleteBuffers(1, &buffer);
    }
}

TEST(OggLoadingDeathTest, MissingForeignAndOverlongFilesStop)
{
    // The threadsafe style re-runs the test binary for each death statement, which suits code that
    // starts a background decoding thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = freshTempFolder("oggstop");
    writeFileBytes(dir + "/wave.ogg", simpleWav(1, 44100, 16, 100));
    writeOggFile(dir + "/long.ogg", sineSamples(4000, 1, 440.0, 44100), 1, 44100);
    auto load = [](const std::string &path) {
        // The audio context is set up inside the death statement, so the child process that must
        // exit has one.
        ensureAudioContext();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        loadOggIntoBuffer(path, buffer);
    };
    auto loadAhead = [](const std::string &path) {
        ensureAudioContext();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        takeOggReadAhead(*startOggReadAhead(path), buffer);
    };
    using Loading = std::function<void(const std::string &)>;
    for (const Loading &loading : {Loading(load), Loading(loadAhead)}) {
        // The exit code is the stop number modulo 250 (4023 gives 23, 4024 gives 24), and the
        // output must name the stop number.
        EXPECT_EXIT(loading(dir + "/absent.ogg"), testing::ExitedWithCode(4023 % 250), "stopNumber=4023 ");
        EXPECT_EXIT(loading(dir + "/wave.ogg"), testing::ExitedWithCode(4024 % 250), "stopNumber=4024 ");
    }
    // A file longer than the decoding area ends the program instead of
    // writing past it.
    auto decodeIntoSmallArea = [&] {
        // 4000 bytes hold only 2000 16-bit mono samples, half of the 4000 in long.ogg, so decoding
        // must stop with 4026 (exit code 26).
        std::vector<uint8_t> area(4000);
        int32_t size = 0, rate = 0;
        ALenum format = 0;
        decodeOggFile((dir + "/long.ogg").c_str(), area.data(), int32_t(area.size()), size, rate, format);
    };
    EXPECT_EXIT(decodeIntoSmallArea(), testing::ExitedWithCode(4026 % 250), "stopNumber=4026 ");
}
