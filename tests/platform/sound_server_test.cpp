// The connection to the sound server, against the server of the test run
// (skipped where none answers).
#include "platform/sound_server.h"

#include "common/within.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The default source once the server answers, asked every 50 ms for up to
// `seconds`; "" when it never does.
std::string defaultSourceWithin(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string name = soundServerDefaultSource();
        if (!name.empty() || std::chrono::steady_clock::now() > until) return name;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Sets PULSE_SERVER for the test's length and puts back what was there.
struct ServerAddress {
    std::optional<std::string> saved;
    ServerAddress()
    {
        if (const char *v = std::getenv("PULSE_SERVER")) saved = v;
    }
    void set(const char *address) { setenv("PULSE_SERVER", address, 1); }
    void restore()
    {
        if (saved) setenv("PULSE_SERVER", saved->c_str(), 1);
        else unsetenv("PULSE_SERVER");
    }
    ~ServerAddress() { restore(); }
};

} // namespace

// A server that was not there when the program asked (it starts after the
// program, or restarted) is asked again, so a microphone plugged in later
// is still followed.
TEST(SoundServer, AServerNotReachedIsAskedAgainOnceItIsThere)
{
    dropSoundServerConnection();
    const std::string atStart = defaultSourceWithin(5.0);
    if (atStart.empty()) GTEST_SKIP() << "no sound server answers here";

    ServerAddress address;
    dropSoundServerConnection();
    address.set("unix:/nonexistent/tarnova-no-sound-server");
    EXPECT_EQ(defaultSourceWithin(0.5), "");
    EXPECT_EQ(soundServerSourcePresence(atStart), SourcePresence::unknown);

    address.restore();
    // Asked again within a few seconds (not at every call: a server that is
    // not there would cost every frame a connection attempt).
    EXPECT_EQ(defaultSourceWithin(8.0), atStart);
    dropSoundServerConnection();
}

// The server's own answer tells a source that is there from one that went.
TEST(SoundServer, ASourceIsThereOrGoneByTheServersAnswer)
{
    dropSoundServerConnection();
    const std::string name = defaultSourceWithin(5.0);
    if (name.empty()) GTEST_SKIP() << "no sound server answers here";
    EXPECT_EQ(soundServerSourcePresence(name), SourcePresence::present);
    EXPECT_EQ(soundServerSourcePresence(name + ".unplugged"), SourcePresence::gone);
    EXPECT_EQ(soundServerSourcePresence(""), SourcePresence::unknown);
}

// The microphone's record stream delivers in real time; when its connection
// goes (as with a server that restarts), it reports itself ended, and reads
// and the close return (a capture that waited on the dead connection would
// hold this test until its time-out); a stream opened anew records again;
// where no server answers, the open fails.
TEST(SoundServer, ARecordStreamEndsWithItsConnectionAndNoCallWaits)
{
    dropSoundServerConnection();
    if (defaultSourceWithin(5.0).empty()) GTEST_SKIP() << "no sound server answers here";
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    constexpr int32_t ring = 220500;

    // Samples waiting once at least `samples` came, or after 5 s. A server
    // that has just started may deliver a new stream's first samples 2 s
    // after it is ready, and a loaded one later still, so how soon is not
    // asked, only that they come and never faster than real time.
    const auto waitFor = [&](int32_t samples, Clock::time_point from) {
        int32_t waiting = 0;
        within(5.0, [&] { return (waiting = serverRecordingAvailable()) >= samples; });
        EXPECT_LE(waiting, 44100 * (ms(from) + 50) / 1000) << "never faster than real time";
        return waiting;
    };

    const auto opened = Clock::now();
    ASSERT_TRUE(openServerRecording(ring, 2000));
    EXPECT_TRUE(serverRecordingConnected());
    const int32_t waiting = waitFor(44100 / 5, opened);
    EXPECT_GE(waiting, 44100 / 5) << "the stream delivers";

    dropSoundServerConnection(); // the connection goes, as with the server
    within(2.0, [] { return !serverRecordingConnected(); });
    EXPECT_FALSE(serverRecordingConnected());
    std::vector<int16_t> out(ring);
    const int32_t left = readServerRecording(out.data(), ring);
    EXPECT_GE(left, waiting) << "what came before the loss is still read";
    EXPECT_EQ(readServerRecording(out.data(), ring), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(serverRecordingAvailable(), 0) << "nothing comes after the loss";
    closeServerRecording();

    const auto reopened = Clock::now();
    ASSERT_TRUE(openServerRecording(ring, 2000)) << "opened anew on a new connection";
    EXPECT_GE(waitFor(44100 / 10, reopened), 44100 / 10) << "and delivers again";
    closeServerRecording();
    EXPECT_EQ(serverRecordingAvailable(), 0);

    ServerAddress address;
    dropSoundServerConnection();
    address.set("unix:/nonexistent/tarnova-no-sound-server");
    EXPECT_FALSE(openServerRecording(ring, 2000));
    EXPECT_FALSE(serverRecordingConnected());
    address.restore();
    dropSoundServerConnection();
}
