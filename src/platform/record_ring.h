// The microphone's samples between the sound server's connection and the
// program: the record stream's thread puts each fragment here as it comes,
// and the capture reads blocks from here without ever waiting on the
// server (platform/sound_server.h opens the stream).
//
// Why each fragment is copied and dropped at once: the server's library
// lends a fragment of memory it shares with the server (a peek), and when
// the connection dies it takes that memory back, waiting, on its own
// thread and under the connection's lock, until every lent fragment is
// given back. A fragment kept between two reads (what a capture that hands
// out partial fragments does) is then never given back, and every later
// call on that connection waits for good. Here no fragment outlives the
// callback that was given it.
//
// The ring keeps what came first: a ring that is full (nobody read for its
// length, 5 s) drops what comes on, as a capture device's ring does. A hole
// in the stream (sound the server lost) is taken as silence, so the count
// of samples keeps to real time.
#pragma once
#include <cstddef>
#include <cstdint>

// Empties the ring and makes it `samples` long (0 frees it).
void resetRecordRing(int32_t samples);

// Samples waiting in the ring.
int32_t recordRingAvailable();

// Takes min(samples, waiting) samples into out, oldest first; how many.
int32_t readRecordRing(int16_t *out, int32_t samples);

// Samples dropped for want of room since the last reset.
int64_t recordRingOverflow();

// What the stream hands over, as the server's library lends it (tests put
// fakes here). peek lends the next fragment: false on an error; a fragment
// of `bytes` with data null is a hole; bytes 0 means nothing is there.
// drop gives the lent fragment back.
struct FragmentOps {
    bool (*peek)(void *stream, const void **data, size_t *bytes);
    void (*drop)(void *stream);
};

// Puts every fragment the stream holds into the ring (16-bit mono samples)
// and gives each back before the next is lent, whether it fitted or not.
// Called on the stream's thread.
void takeFragments(void *stream, const FragmentOps &ops);
