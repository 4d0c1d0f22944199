// The microphone capture device: opened and started at start-up and kept
// running, so a recording that starts or ends on the device it had does not
// open or start anything (it asks the program's own connection to the sound
// server for the default input, a lock and a copy). Only a start that must
// open the device anew waits on the server: it asks whether the source the
// device was opened on is still there, one round trip, up to a second when
// the server stalls, and opens the new device, up to captureOpenWaitMs.
//
// The device is a record stream on the program's own connection to the
// sound server (platform/sound_server.h), whose samples wait in a ring of
// the program's: no call here ever waits on the server for a sample, so a
// server that restarts or crashes during a recording only ends the stream.
// (The sound library's own capture device holds the server's memory between
// two reads, and once the server dies there, every later call on it waits
// for good.) Where no sound server answered at the start, the sound
// library's capture device is used instead (setCaptureOnServer), on what it
// finds.
//
// A recording is a stretch of that running capture: startCapture discards
// what the device holds (the first block after a start is new sound) and
// marks the capture running; stopCapture only clears the mark.
// While no recording runs, every tick discards what arrived
// (discardCapturedSamples), so the device's ring never fills. Capturing
// screens read blocks of 2048 samples with readCaptureBlock.
//
// A device whose source went away (a headset unplugged, the sound server
// restarted) reports itself disconnected and never delivers again, even once
// the source is back; and a device stays on the source that was the sound
// system's default when it was opened, so a microphone plugged in later (the
// new default) is not heard. So startCapture opens the device anew when it
// is disconnected, when the last recording fell behind real time, or when
// the default input is no longer the one it was opened on (asked of the
// sound server, which costs a lock and a copy: platform/sound_server.h).
// When no device can be opened (the server not back yet), the recording
// counts as fallen behind from its start (the screens then say the
// microphone stopped), and the next start tries again.
//
// A microphone unplugged between two recordings takes its source away, and
// the sound system's default input falls back to another (on a machine with
// no other input, the speakers' monitor, silent while the person sings): a
// device opened anew there would record that silence and a lesson would go
// on judging it. So when the device has to be opened anew, the source it was
// opened on is looked up (platform/sound_server.h): gone, the next recording
// that reads falls behind from its start, as one during which the microphone
// stopped does; still there (another input was plugged in beside it, or the
// server restarted), the new default is taken up. A recording that already
// fell behind has told it; the source back before the next recording reads
// is taken up.
#pragma once
#include <AL/alc.h>
#include <cstdint>
#include <string>

#include "platform/sound_server.h"

constexpr int32_t captureRingSamples = 220500; // 5 s at 44100 Hz

// A capture device of either kind (opaque: only the device operations
// below look inside).
struct CaptureDevice;

extern CaptureDevice *captureDevice; // null when no capture device could be opened
extern ALCenum captureSamplesEnum;   // enum value of "ALC_CAPTURE_SAMPLES" (the library's device)
extern uint8_t captureRunning;       // a recording runs (the device itself always does)

// How long opening the server's record stream may wait for the server to
// answer and the stream to record.
constexpr int32_t captureOpenWaitMs = 2000;

// Which device openCaptureDevice opens: the sound server's record stream
// (the default), or the sound library's capture device (start-up, where no
// sound server answered).
void setCaptureOnServer(bool onServer);

// Opens the default capture device (44100 Hz, mono 16-bit, 5 s ring); null on failure.
CaptureDevice *openCaptureDevice();

// The sound library's device behind captureDevice; null for the server's
// record stream (the library's error and enum queries then ask the library
// itself).
ALCdevice *captureLibraryDevice();

// Starts the opened device once (start-up) and notes the default input it
// was opened on; nothing without a device or when it runs already.
void startCaptureDevice();

// If no recording runs: makes sure a connected device on the default input
// runs (closing one that is disconnected, whose last recording fell behind
// or that was opened on another default input, and opening one when none is
// open), discards what it holds, restarts the recording's clock and sets
// captureRunning. Without a device the recording has fallen behind at once
// (captureFellBehind).
void startCapture();

// What startCapture does to the device (tests put fakes here).
struct CaptureDeviceOps {
    CaptureDevice *(*open)();                 // openCaptureDevice; null on failure
    void (*close)(CaptureDevice *device);     // stops and closes it
    void (*start)(CaptureDevice *device);     // starts it
    bool (*connected)(CaptureDevice *device); // false once the device reports itself disconnected
    std::string (*defaultName)();         // the sound system's default input now, "" when unknown
    SourcePresence (*sourcePresence)(const std::string &name); // that input is there now
};
const CaptureDeviceOps &realCaptureDeviceOps();
void setCaptureDeviceOps(const CaptureDeviceOps &ops);

// Clears captureRunning; the device keeps running.
void stopCapture();

// Reads and drops every sample the running device holds (no recording runs;
// through the CaptureSource).
void discardCapturedSamples();

// Samples waiting in the capture device (0 without a device), and a read of
// that many (through the device operations; neither waits on the server).
int32_t captureSamplesAvailable();
void readCaptureDevice(int16_t *block, int32_t samples);

// How far a recording's capture may fall behind real time: the time since
// its start less the sound delivered (read and waiting). A microphone that
// keeps up stays within a few tens of milliseconds of its stream's latency.
constexpr int32_t captureLagToleranceMs = 500;

// What the block reads wait on: the clock, the device's count and read, and
// the pause between polls (tests put fakes here).
struct CaptureSource {
    int64_t (*nowMs)();                             // a monotonic clock
    int32_t (*available)();                         // samples waiting
    void (*read)(int16_t *block, int32_t samples);  // takes that many
    void (*pause)(int32_t ms);                      // sleeps that long
};
const CaptureSource &realCaptureSource();
void setCaptureSource(const CaptureSource &source);

// The recording's clock starts now, with nothing read (startCapture does
// this after it discarded what the device held).
void startRecordingClock();

// The recording's lag behind real time in ms (negative: ahead) with
// `waiting` samples not yet read.
int64_t captureLagMs(int64_t nowMs, int32_t waiting);

// Waits until 2048 samples are waiting or the capture stops running, then
// reads them into `block`. It sleeps until the block's last sample can have
// been captured (what is missing at 44.1 samples a ms, at least 1 ms), then
// polls every 1 ms: a frame that waits a block's time asks the device a few
// times, not at every millisecond (each asking wakes the sound server's
// thread). A capture that falls behind
// real time by more than the tolerance marks the recording as fallen behind
// (captureFellBehind) and gives up at once, then and on every later read of
// the recording: false, and `block` is silence.
bool readCaptureBlock(int16_t *block);

// Wall milliseconds readCaptureBlock has spent waiting for the device since
// the start: a frame watcher leaves this wait out of a frame's cost.
extern double captureWaitedMs;

// The running recording (since the last startCapture) fell behind real
// time: the microphone stopped delivering sound, and nothing it gave may be
// judged.
bool captureFellBehind();

// The block an exercise or a sung-note check reads each frame: while capture
// runs, readCaptureBlock; after it stopped, what the device holds (up to a
// block, through the CaptureSource), then silence.
void readCaptureBlockOrRest(int16_t *block);
