// How much of the program's mix the sound server's connection hands over or
// drops, and when (platform/sound_playback.h renders and writes it), so that
// the mix keeps to real time: it neither runs ahead nor waits.
//
// - While a stream plays, the server asks for the mix; all it asks for is
//   rendered and written (the stream then holds its target length). After an
//   underrun it asks for more: the time it played silence, whose sound it
//   drops as it comes, and the mix goes on by as much.
// - While no stream plays, or one plays but its server asks for nothing for
//   longer than the mix it holds lasts and mixStallUs more (a server output
//   that stands still: a new stream on a sink that rendered seconds of
//   silence ahead while it was idle), the mix is rendered in real time and
//   dropped, from the moment what was written ran out. Once the server asks
//   again, the time it asks for that was dropped already is written as
//   silence: the mix does not go on twice for the same time.
// - After the thread was held up, at most mixCatchUpFrames are dropped at
//   once; the rest of the time lost is forgotten.
//
// Times in microseconds of a steady clock; frames at playbackRate. Runs on
// the connection's thread only.
#pragma once
#include <cstdint>

constexpr int64_t mixStallUs = 100000;       // beyond the ~23 ms between requests and a busy machine's delays
constexpr int64_t mixCatchUpFrames = 44100;  // one second

// The server asks for `asked` frames of a stream that holds `target` frames
// when full (its target length) and has `asked` frames fewer now. Returns how
// many of them come first as silence (time whose mix was dropped already);
// the rest is rendered. All of them are written.
int64_t mixAsked(int64_t nowUs, int64_t asked, int64_t target);

// The connection's timer: how many frames of the mix to render and drop now.
int64_t mixToDrop(int64_t nowUs, bool playing);

// Back to the start: nothing handed over, nothing dropped.
void resetMixClock();
