// The program's sound output: one OpenAL device and context, current for the
// whole run, that every sound of the program plays on.
//
// The device is a loopback device, whose mix the program hands to the sound
// server itself (platform/sound_playback.h): it is never disconnected, so
// every source and buffer made on it stays valid for the whole run, and the
// mix goes to the server's default output whatever happens to the outputs
// (one unplugged, one plugged in, the server restarted). Where no sound
// server answers at the start, the sound library's own default device is
// opened instead, as it is, on the output it finds.
//
// A sound that must be heard (a lesson's reference note) takes a mark when
// it starts; soundOutputLostSince(mark) tells whether it may not have been.
#pragma once
#include <AL/alc.h>
#include <cstdint>

// Opens the output and makes its context current; false when no output
// opens at all (no sound server, no sound card).
bool openSoundOutput();

// Stops the playback and closes the device (tools and tests; the program's
// output stays open until it ends).
void closeSoundOutput();

extern ALCdevice *soundOutputDevice;   // null until opened
extern ALCcontext *soundOutputContext;

// The output follows the sound server's default output (it was opened on the
// server); false for the library's own device.
bool soundOutputFollowsServer();

// A mark of the output now; soundOutputLostSince(mark): a sound started at
// the mark may not have been heard, as the output did not play then, does
// not now, or went away in between. On the library's own device only a
// device that reports itself disconnected counts as lost.
uint64_t soundOutputMark();
bool soundOutputLostSince(uint64_t mark);
