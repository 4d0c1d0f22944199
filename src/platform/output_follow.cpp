#include "platform/output_follow.h"

#include <mutex>

namespace {

void noConnect() {}
void noOpen() {}
void noMove(const std::string &) {}

OutputFollowOps ops = {noConnect, noOpen, noMove};

enum class Connection { none, connecting, ready };

// Guarded by `lock`; the operations are called after it is released, since
// a fake answers within the call.
std::mutex lock;
Connection connection = Connection::none;
bool everReady = false;         // a connection was ready since the start
int64_t nextTryMs = 0;         // when a connection that is none is tried again
bool streamOpen = false;        // a stream was asked for and not lost since
int64_t nextOpenMs = 0;         // when a stream refused is asked for again
bool refused = false;           // the last stream asked for was refused before it played
bool playing = false;           // that stream plays
std::string streamOutput;       // where it plays ("" until it does)
std::string defaultOutput;      // the server's default ("" until told)
uint64_t losses = 0;            // each time the stream stopped being heard

// A mark taken while nothing plays: whatever starts then is not heard.
constexpr uint64_t unheardMark = ~uint64_t{0};

// The stream plays where it can be heard.
bool heard() { return playing && streamOutput != standInOutput; }

// The stream went away: what played on it stops being heard.
void lose()
{
    if (heard()) ++losses;
    playing = refused = false;
    streamOpen = false;
    streamOutput.clear();
}

// Moves the playing stream onto the default output when it plays elsewhere.
void moveIfNeeded(std::unique_lock<std::mutex> &held)
{
    const bool elsewhere = playing && !defaultOutput.empty() && streamOutput != defaultOutput;
    const std::string target = defaultOutput;
    held.unlock();
    if (elsewhere) ops.moveStream(target);
}

} // namespace

const OutputFollowOps &outputFollowOps() { return ops; }
void setOutputFollowOps(const OutputFollowOps &o) { ops = o; }

void outputFollowStart(int64_t nowMs)
{
    {
        std::lock_guard<std::mutex> held(lock);
        if (connection != Connection::none) return;
        connection = Connection::connecting;
        nextTryMs = nowMs + outputRetryMs;
    }
    ops.connect();
}

void outputConnected()
{
    {
        std::lock_guard<std::mutex> held(lock);
        connection = Connection::ready;
        everReady = true;
        if (streamOpen) return;
        streamOpen = true;
    }
    ops.openStream();
}

void outputConnectionLost(int64_t nowMs)
{
    std::lock_guard<std::mutex> held(lock);
    connection = Connection::none;
    nextTryMs = nowMs + outputRetryMs;
    // The stream goes with its connection; the server's next default is
    // told by the next connection.
    lose();
    defaultOutput.clear();
}

void outputTick(int64_t nowMs)
{
    bool connect = false, open = false;
    {
        std::lock_guard<std::mutex> held(lock);
        if (connection == Connection::none && nowMs >= nextTryMs) {
            connection = Connection::connecting;
            nextTryMs = nowMs + outputRetryMs;
            connect = true;
        } else if (connection == Connection::ready && !streamOpen && nowMs >= nextOpenMs) {
            streamOpen = open = true;
        }
    }
    if (connect) ops.connect();
    if (open) ops.openStream();
}

void outputDefaultIs(const std::string &output)
{
    std::unique_lock<std::mutex> held(lock);
    if (output == defaultOutput) return; // told again: nothing changed
    defaultOutput = output;
    moveIfNeeded(held);
}

void outputStreamPlaying(const std::string &output)
{
    std::unique_lock<std::mutex> held(lock);
    if (!streamOpen) return;
    playing = true;
    streamOutput = output;
    moveIfNeeded(held);
}

void outputStreamMoved(const std::string &output)
{
    std::lock_guard<std::mutex> held(lock);
    if (!playing) return;
    const bool wasHeard = heard();
    streamOutput = output;
    if (wasHeard && !heard()) ++losses; // onto the stand-in: heard no more
}

void outputStreamLost(int64_t nowMs)
{
    {
        std::lock_guard<std::mutex> held(lock);
        const bool wasPlaying = playing;
        lose();
        if (connection != Connection::ready) return;
        // One that played is replaced at once; one refused before it played
        // (the server has no output to give) is asked for again later.
        if (!wasPlaying) {
            refused = true;
            nextOpenMs = nowMs + outputRetryMs;
            return;
        }
        streamOpen = true;
    }
    ops.openStream();
}

bool outputPlaying()
{
    std::lock_guard<std::mutex> held(lock);
    return playing;
}

OutputStart outputStart()
{
    std::lock_guard<std::mutex> held(lock);
    if (playing) return streamOutput == standInOutput ? OutputStart::nothingToWaitFor : OutputStart::playing;
    if (connection == Connection::none && !everReady) return OutputStart::noServer;
    if (connection == Connection::ready && refused) return OutputStart::nothingToWaitFor;
    return OutputStart::waiting;
}

uint64_t outputMark()
{
    std::lock_guard<std::mutex> held(lock);
    return heard() ? losses : unheardMark;
}

bool outputLostSince(uint64_t mark)
{
    std::lock_guard<std::mutex> held(lock);
    // A mark taken while the stream was heard is lost once it stopped being
    // heard: each stop is counted.
    return mark == unheardMark || losses != mark;
}

void resetOutputFollow()
{
    std::lock_guard<std::mutex> held(lock);
    connection = Connection::none;
    everReady = refused = false;
    nextTryMs = nextOpenMs = 0;
    streamOpen = playing = false;
    streamOutput.clear();
    defaultOutput.clear();
    losses = 0;
}
