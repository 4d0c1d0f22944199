// The sound output on the sound library's own device, the fallback where the
// program's own connection to the server fails at the start: the server of
// the test run is reached through a relay of the test's own, which refuses
// that connection and lets the library's through (skipped where the server's
// address is not a unix socket in PULSE_SERVER).
#include "sound/sound_output.h"

#include "common/temp_folder.h"
#include "common/within.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int unixSocket(const std::string &path, bool listen)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto *a = reinterpret_cast<const sockaddr *>(&address);
    if (fd >= 0 && (listen ? bind(fd, a, sizeof address) == 0 && ::listen(fd, 16) == 0
                           : connect(fd, a, sizeof address) == 0))
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// A unix socket that passes each connection on to the server, both ways, but
// for one refused on request (closed at once), and drops every connection it
// passes on when told (as a server that went away).
class Relay {
public:
    explicit Relay(std::string server) : server(std::move(server))
    {
        listener = unixSocket(path, true);
        if (pipe(commands) != 0) commands[0] = commands[1] = -1;
        thread = std::thread([this] { run(); });
    }
    ~Relay()
    {
        tell('q');
        thread.join();
        for (int fd : {listener, commands[0], commands[1]})
            if (fd >= 0) close(fd);
    }
    bool ready() const { return listener >= 0 && commands[0] >= 0; }
    void refuseNext() { tell('r'); }
    void dropAll() { tell('d'); }

    const std::string folder = testTempFolder("relay");
    const std::string path = folder + "native";

private:
    void tell(char command) { (void)!write(commands[1], &command, 1); }

    void run()
    {
        std::vector<std::array<int, 2>> pairs; // client, server
        const auto closePair = [&](size_t k) {
            close(pairs[k][0]);
            close(pairs[k][1]);
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(k));
        };
        bool refuse = false;
        for (;;) {
            std::vector<pollfd> fds = {{commands[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (const auto &p : pairs)
                for (int fd : p) fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) { // a command first: it was given before the connection it is for
                char command = 'q';
                (void)!read(commands[0], &command, 1);
                if (command == 'r') refuse = true;
                if (command == 'd' || command == 'q')
                    while (!pairs.empty()) closePair(0);
                if (command == 'q') return;
                continue;
            }
            if (fds[1].revents) {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int upstream = client < 0 || refuse ? -1 : unixSocket(server, false);
                refuse = false;
                if (upstream >= 0) pairs.push_back({client, upstream});
                else if (client >= 0) close(client);
                continue;
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                const size_t k = (i - 2) / 2;
                const int to = pairs[k][(i - 2) % 2 == 0 ? 1 : 0];
                char bytes[65536];
                ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
                for (ssize_t sent = 0, m = 0; n > 0 && sent < n; sent += m)
                    if ((m = write(to, bytes + sent, static_cast<size_t>(n - sent))) <= 0) n = -1;
                if (n <= 0) {
                    closePair(k);
                    break;
                }
            }
        }
    }

    std::string server;
    int listener = -1;
    int commands[2] = {-1, -1};
    std::thread thread;
};

// Ends the process with 1 and says what failed, unless it holds.
void check(bool holds, const char *what)
{
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    _exit(1);
}

// The checks, in a process of their own: the other tests of this binary keep
// the library on its null device with their context current. Exits with 0
// when all hold.
[[noreturn]] void soundLostOnceTheDeviceIsDisconnected(const std::string &server)
{
    unsetenv("ALSOFT_DRIVERS"); // the library as the program finds it
    Relay relay(server);
    check(relay.ready(), "the relay listens");
    // Bytes only through the relay: no shared memory, whose descriptors go
    // beside the bytes.
    std::ofstream(relay.folder + "client.conf") << "autospawn = no\nenable-shm = no\n";
    setenv("PULSE_CLIENTCONFIG", (relay.folder + "client.conf").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + relay.path).c_str(), 1);
    // The library looks for a server as it starts, before the program's
    // connection: that look, and a device of its own, go through.
    if (ALCdevice *look = alcOpenDevice(nullptr)) alcCloseDevice(look);

    relay.refuseNext();
    check(openSoundOutput(), "an output opens");
    check(!soundOutputFollowsServer(), "the library's own device, the program's connection refused");
    const uint64_t mark = soundOutputMark();
    check(!soundOutputLostSince(mark), "nothing lost while the device plays");
    check(!soundOutputLostSince(soundOutputMark()), "nothing lost for a mark taken while the device plays");

    relay.dropAll();
    check(within(10, [&] { return soundOutputLostSince(mark); }), "lost once the server went");
    check(soundOutputLostSince(soundOutputMark()), "a mark taken then is lost at once");
    closeSoundOutput();
    _exit(0);
}

} // namespace

// On the library's own device, a sound started at a mark counts as lost once
// the device reports itself disconnected (the server gone), and a mark taken
// then is lost at once; while it plays, nothing is lost.
TEST(SoundOutput, OnTheLibrarysOwnDeviceASoundIsLostOnceTheDeviceIsDisconnected)
{
    const char *address = std::getenv("PULSE_SERVER");
    if (!address || std::string(address).rfind("unix:", 0) != 0)
        GTEST_SKIP() << "no sound server's unix socket in PULSE_SERVER";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(soundLostOnceTheDeviceIsDisconnected(std::string(address).substr(5)), ::testing::ExitedWithCode(0),
                "");
}
