#include "frame/capture.h"

#include "frame/timer.h"
#include "platform/sound_server.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <unistd.h>

CaptureDevice *captureDevice = nullptr;
ALCenum captureSamplesEnum = 0;
uint8_t captureRunning = 0;

// ---- The two kinds of device
//
// The server's record stream is one at a time (platform/sound_server.h):
// its handle is a token, and the stream behind it is the one open. The
// library's device is its own handle.

static bool onServer = true;
static char serverToken;

void setCaptureOnServer(bool server) { onServer = server; }

static ALCdevice *libraryDevice(CaptureDevice *device) { return reinterpret_cast<ALCdevice *>(device); }

ALCdevice *captureLibraryDevice() { return onServer ? nullptr : libraryDevice(captureDevice); }

CaptureDevice *openCaptureDevice()
{
    if (onServer)
        return openServerRecording(captureRingSamples, captureOpenWaitMs)
                   ? reinterpret_cast<CaptureDevice *>(&serverToken)
                   : nullptr;
    return reinterpret_cast<CaptureDevice *>(
        alcCaptureOpenDevice(nullptr, samplesPerSecond, AL_FORMAT_MONO16, captureRingSamples));
}

static bool deviceStarted = false; // captureDevice was started
// The sound system's default input when captureDevice was started ("" when
// it was not known then).
static std::string openedOnDefault;

// ---- The recording's clock

static int64_t steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
static void pauseMs(int32_t ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

static const CaptureSource deviceSource = {steadyNowMs, captureSamplesAvailable, readCaptureDevice, pauseMs};
static CaptureSource source = deviceSource;

static int64_t recordingStartMs = 0; // source.nowMs() at the last startCapture
static int64_t samplesRead = 0;      // samples read by readCaptureBlock since then
static bool fellBehind = false;      // the recording fell behind, or could not start
static bool lagged = false;          // the device itself fell behind in its last recording
// The source the device was opened on went away between recordings, and no
// recording that reads has told it yet; lostSource is its name.
static bool lossUntold = false;
static std::string lostSource;

const CaptureSource &realCaptureSource() { return deviceSource; }
void setCaptureSource(const CaptureSource &s) { source = s; }

int64_t captureLagMs(int64_t nowMs, int32_t waiting)
{
    const int64_t deliveredMs = (samplesRead + waiting) * 1000 / samplesPerSecond;
    return (nowMs - recordingStartMs) - deliveredMs;
}

bool captureFellBehind() { return fellBehind; }

void startRecordingClock()
{
    recordingStartMs = source.nowMs();
    samplesRead = 0;
    fellBehind = false;
    lagged = false;
}

// ---- The device

static void closeDevice(CaptureDevice *handle)
{
    if (onServer) {
        closeServerRecording();
        return;
    }
    ALCdevice *device = libraryDevice(handle);
    alcCaptureStop(device);
    alcGetError(device);
    alcCaptureCloseDevice(device);
    alcGetError(device);
}

// The server's stream records from its opening.
static void startDevice(CaptureDevice *handle)
{
    if (onServer) return;
    ALCdevice *device = libraryDevice(handle);
    alcCaptureStart(device);
    alcGetError(device);
}

// A library device without the disconnect extension counts as connected:
// only a recording that falls behind then tells that it is gone.
static bool deviceConnected(CaptureDevice *handle)
{
    if (onServer) return serverRecordingConnected();
    ALCdevice *device = libraryDevice(handle);
    if (!alcIsExtensionPresent(device, "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    alcGetError(device);
    return connected != 0;
}

static const CaptureDeviceOps realDeviceOps = {openCaptureDevice, closeDevice,      startDevice,
                                               deviceConnected,   soundServerDefaultSource,
                                               soundServerSourcePresence};
static CaptureDeviceOps deviceOps = realDeviceOps;

const CaptureDeviceOps &realCaptureDeviceOps() { return realDeviceOps; }
void setCaptureDeviceOps(const CaptureDeviceOps &ops) { deviceOps = ops; }

void startCaptureDevice()
{
    if (!captureDevice || deviceStarted) return;
    deviceOps.start(captureDevice);
    deviceStarted = true;
    // A device opened with no name captures the default of that moment.
    openedOnDefault = deviceOps.defaultName();
}

// The sound system's default input is another than the one the device was
// opened on (a microphone was plugged in, or chosen). A default unknown at
// the open is taken to be the one opened once it is known.
static bool defaultMoved()
{
    const std::string now = deviceOps.defaultName();
    if (openedOnDefault.empty()) openedOnDefault = now;
    return !now.empty() && now != openedOnDefault;
}

void startCapture()
{
    if (captureRunning) return;
    // A device that lost its source stays silent for good, one whose last
    // recording fell behind may have, and one on a source that is no longer
    // the default does not hear the microphone now in use: open it anew.
    if (captureDevice) {
        const bool disconnected = !deviceOps.connected(captureDevice);
        const bool moved = defaultMoved();
        // Its own source gone, the microphone was unplugged: the new default
        // is what the system fell back to, not a microphone. (A recording
        // that fell behind has told the person already.)
        if ((disconnected || moved) && !fellBehind &&
            deviceOps.sourcePresence(openedOnDefault) == SourcePresence::gone) {
            lossUntold = true;
            lostSource = openedOnDefault;
        }
        if (lagged || disconnected || moved) {
            deviceOps.close(captureDevice);
            captureDevice = nullptr;
        }
    }
    // Plugged back before a recording told the loss: nothing is lost.
    if (lossUntold && deviceOps.sourcePresence(lostSource) == SourcePresence::present) lossUntold = false;
    if (!captureDevice) {
        captureDevice = deviceOps.open();
        deviceStarted = false;
    }
    startCaptureDevice();
    discardCapturedSamples();
    startRecordingClock();
    // No microphone at all, or the one in use went away: the recording gives
    // up at its first block, and the screen says the microphone stopped
    // delivering sound.
    fellBehind = captureDevice == nullptr || lossUntold;
    captureRunning = 1;
}

void stopCapture() { captureRunning = 0; }

void discardCapturedSamples()
{
    if (!captureDevice || !deviceStarted) return;
    int16_t scratch[4 * samplesPerBlock];
    // At most the ring's worth: samples arriving meanwhile are not chased.
    for (int32_t left = captureRingSamples; left > 0;) {
        const int32_t n = std::min({source.available(), left, 4 * samplesPerBlock});
        if (n <= 0) break;
        source.read(scratch, n);
        left -= n;
    }
}

int32_t captureSamplesAvailable()
{
    if (!captureDevice) return 0;
    if (onServer) return serverRecordingAvailable();
    ALCint n = 0;
    alcGetIntegerv(libraryDevice(captureDevice), captureSamplesEnum, 1, &n);
    return n;
}

void readCaptureDevice(int16_t *block, int32_t samples)
{
    if (!captureDevice) return;
    if (onServer) readServerRecording(block, samples);
    else alcCaptureSamples(libraryDevice(captureDevice), block, samples);
}

double captureWaitedMs = 0.0;

static double steadyMsFine()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Adds the time from its making to its end to captureWaitedMs, if it waited.
struct WaitTimer {
    double start = -1.0;
    void pausing()
    {
        if (start < 0) start = steadyMsFine();
    }
    ~WaitTimer()
    {
        if (start >= 0) captureWaitedMs += steadyMsFine() - start;
    }
};

bool readCaptureBlock(int16_t *block)
{
    WaitTimer waited;
    int32_t waiting = source.available();
    while (captureRunning && !fellBehind) {
        const int64_t lag = captureLagMs(source.nowMs(), waiting);
        if (lag > captureLagToleranceMs) {
            fellBehind = lagged = true;
            break;
        }
        if (waiting >= samplesPerBlock) {
            source.read(block, samplesPerBlock);
            samplesRead += samplesPerBlock;
            return true;
        }
        // Until the missing samples can have been captured, and never past
        // the moment the lag would pass the tolerance.
        const int64_t missingMs = ((samplesPerBlock - waiting) * 1000 + samplesPerSecond - 1) / samplesPerSecond;
        const int64_t ms = std::clamp<int64_t>(std::min(missingMs, captureLagToleranceMs - lag + 1), 1, 1000);
        waited.pausing();
        source.pause(static_cast<int32_t>(ms));
        waiting = source.available();
    }
    // The screen reading this learns that the recording fell behind: a
    // microphone lost before it has been told.
    if (fellBehind) lossUntold = false;
    std::memset(block, 0, sizeof(int16_t) * samplesPerBlock);
    return false;
}

void readCaptureBlockOrRest(int16_t *block)
{
    if (captureRunning) {
        readCaptureBlock(block);
        return;
    }
    const int32_t n = captureDevice ? std::min(source.available(), samplesPerBlock) : 0;
    if (n > 0) source.read(block, n);
    std::memset(block + std::max(n, 0), 0, sizeof(int16_t) * (samplesPerBlock - std::max(n, 0)));
}
