// How the program's sound output follows the sound server's default output,
// apart from the server's library (platform/sound_playback.h wires it to the
// server; tests put fake operations here).
//
// The program's mix plays on one stream of its own connection to the server:
// - opened on the default output as soon as the connection is ready;
// - moved onto the default output whenever another output becomes it (a
//   headset plugged in), and onto the default when it starts elsewhere;
//   wherever the server itself moved it (an output unplugged whose streams
//   it rescues, or a person's choice in a mixer) it stays until the default
//   changes again, and nothing is lost;
// - opened anew on the default output when the server took it away (an
//   output unplugged whose streams the server does not rescue), at once;
//   one refused before it played is asked for again every outputRetryMs;
// - after a lost connection (the server restarted, or gone) the connection
//   is tried again every outputRetryMs until the server is back, and the
//   stream is opened there; a connection tried is waited for however long
//   the server takes to answer (one that fails is tried again a retry
//   later), never dropped for a new one.
// Whatever the program plays while no stream plays is heard nowhere, nor
// what plays on the server's stand-in output (standInOutput: where the
// server puts streams when no real output is left; it plays nowhere): each
// moment the playing stream goes away, or lands on the stand-in, is
// counted, so that a lesson can tell whether its reference note could have
// been heard (outputMark, outputLostSince). A stream on the stand-in goes
// on taking the mix, and is moved to the default output once a real one
// comes back and becomes it.
//
// The events come from the connection's thread and the marks are read on the
// main thread: the state is guarded here.
#pragma once
#include <cstdint>
#include <string>

// What the rule does to the server. Each answers later through the events
// below (a fake may answer at once: the rule is not held while they run).
struct OutputFollowOps {
    void (*connect)();                            // a new connection: outputConnected or outputConnectionLost
    void (*openStream)();                         // a stream on the default output: outputStreamPlaying or outputStreamLost
    void (*moveStream)(const std::string &output); // the stream onto that output: outputStreamMoved
};
const OutputFollowOps &outputFollowOps();
void setOutputFollowOps(const OutputFollowOps &ops);

// A server that is not there, or refuses a stream, is asked again after this long.
constexpr int64_t outputRetryMs = 500;

// The name of the server's stand-in output ("Dummy Output"), which PipeWire,
// and PulseAudio with its always-sink module, make when the last real output
// goes.
constexpr const char *standInOutput = "auto_null";

// The events.
void outputFollowStart(int64_t nowMs);           // connects for the first time
void outputConnected();                           // the connection is ready
void outputConnectionLost(int64_t nowMs);         // it failed, or could not be made
void outputTick(int64_t nowMs);                   // the connection's timer, every few tens of ms
void outputDefaultIs(const std::string &output);  // the server's default output (at each connection, and each change)
void outputStreamPlaying(const std::string &output); // the stream plays on that output
void outputStreamMoved(const std::string &output);   // the server moved it there
void outputStreamLost(int64_t nowMs);             // the server took the stream away, or refused it

// The stream plays now, and takes the mix (also on the stand-in).
bool outputPlaying();

// How the start stands: whether it may wait longer for a stream to play.
enum class OutputStart {
    waiting,          // a connection in progress, or a stream asked for
    playing,          // the stream plays
    nothingToWaitFor, // the server has no output: it refused the stream, or plays it on its stand-in
    noServer,         // the first connection failed before it was ready: no server answers
};
OutputStart outputStart();

// A mark of the output now, taken when a sound starts; outputLostSince(mark)
// then tells whether that sound may not have been heard: the output did not
// play at the mark, or does not now, or went away in between.
uint64_t outputMark();
bool outputLostSince(uint64_t mark);

// Back to the state before any start (tests).
void resetOutputFollow();
