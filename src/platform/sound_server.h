// The sound server's default input, and the microphone's record stream,
// for the capture device.
//
// The sound library opens "the default capture device" on the source that
// is the server's default at that moment and keeps it there: when a
// microphone is plugged in later and becomes the default, the open device
// goes on capturing the old source. Asking the sound library for the
// default afresh means it enumerating the server's sources, some 5-30 ms,
// and all that time it holds the lock every one of its calls takes, so the
// frame's own sound calls would wait as long. So the program keeps a
// connection of its own to the server (the PulseAudio protocol, which
// PipeWire speaks too): its thread follows the server's change events and
// keeps the default source's name, and asking for it costs a lock and a
// copy.
#pragma once
#include <cstdint>
#include <string>

// The name of the server's default source; "" while unknown (no server
// reached, or the connection lost: the call then connects anew, for a later
// call). The first call connects and waits for the server's first answer
// (at most a second).
std::string soundServerDefaultSource();

// Whether the server has a source of that name now, asked of the server
// itself (one round trip, at most a second): a microphone unplugged takes its
// source away, one plugged in beside it leaves the old one there. Unknown
// without a connection that has answered, or for the name "".
enum class SourcePresence { unknown, present, gone };
SourcePresence soundServerSourcePresence(const std::string &name);

// Starts a connection when there is none, without waiting for it (start-up,
// so that the server's first answer is on its way while the output opens).
void connectSoundServer();

// Drops the connection, as a failed one is: the next call connects anew
// (tests use it to start from no connection).
void dropSoundServerConnection();

// ---- The microphone's record stream
//
// The capture records the server's default source on this connection (44100
// Hz, mono, 16 bits), one stream at a time. The stream's thread copies each
// fragment into a ring of the program's own as it comes
// (platform/record_ring.h), so reading never waits on the server, and the
// server going away (restarted, crashed) can never hold the program: the
// stream only ends, and reports itself so. Like the sound library's capture
// device, the stream stays on the source it was opened on (the server may
// not move it): a source that goes ends it.

// Closes any stream open, connects anew when the connection was lost, and
// opens a stream of the default source with a ring of ringSamples; waits
// until it records, at most waitMs in all. False (and no stream) when no
// server answered or none gave a stream by then.
bool openServerRecording(int32_t ringSamples, int32_t waitMs);

// Closes the stream (nothing when none is open).
void closeServerRecording();

// The stream records: opened, and neither ended by the server nor gone with
// the connection.
bool serverRecordingConnected();

// Samples waiting, and a read of up to `samples` of them (how many were
// read); neither waits.
int32_t serverRecordingAvailable();
int32_t readServerRecording(int16_t *out, int32_t samples);
