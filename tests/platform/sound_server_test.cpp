// The connection to the sound server, against the server of the test run
// (skipped where none answers).
#include "platform/sound_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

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
