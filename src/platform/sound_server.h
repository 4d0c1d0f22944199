// The sound server's default input, for the capture device.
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

// Drops the connection, as a failed one is: the next call connects anew
// (tests use it to start from no connection).
void dropSoundServerConnection();
