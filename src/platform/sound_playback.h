// The program's mix played on the sound server's default output, through a
// connection of the program's own (the PulseAudio protocol, which PipeWire
// speaks too), following that output as platform/output_follow.h says.
//
// The sound library's own output stream stays on the output it was opened
// on, fails for good when that output or the server goes, and cannot be
// opened anew without every source and buffer made again. So the program
// mixes with the library on a device that is never disconnected and hands
// the mix to the server here: the connection's thread asks for it (render)
// as the server asks, all it asks, and writes it to the stream. While no
// stream takes it (none plays, or the server asks for nothing for longer
// than the stream holds: platform/mix_clock.h), the thread asks for the mix
// in real time all the same and drops it, so that sounds go on and end on
// time as if heard.
#pragma once
#include <cstdint>

constexpr int32_t playbackRate = 44100;
constexpr int32_t playbackChannels = 2;
constexpr int32_t playbackStepFrames = 1024; // one mixing step, 23.2 ms
constexpr int32_t playbackSteps = 3;         // the stream holds three steps

// Fills `frames` frames of the mix (interleaved stereo floats) into out; runs
// on the connection's thread.
using PlaybackRender = void (*)(float *out, int32_t frames);

// Connects to the server and plays the mix there from now on. Waits until
// the stream plays, at most waitMs, and not at all once the server refused
// the stream for want of an output. False (and nothing runs) only when no
// server answers: the first connection failed before it was ready (no
// server at the address, or it refused the connection). A server that is
// slow to answer, or has no output yet, is kept and followed: true, and its
// stream plays once it answers.
bool startServerPlayback(PlaybackRender render, int32_t waitMs);

// Stops the playback and the connection's thread (tools and tests, before
// they close the sound library's device; the program's own runs until it
// ends).
void stopServerPlayback();
