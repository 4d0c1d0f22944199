/*
 * Opens the program's OpenAL output. It first tries a loopback device whose mix the server
 * playback pulls through renderMix, as stereo floats at playbackRate, and otherwise falls back to
 * the default device. The device, context and followsServer flag are shared by every function
 * here. openSoundOutput comes first, and a loss check takes a mark and later asks whether output
 * was lost since it.
 */
#include "sound/sound_output.h"

#include "platform/output_follow.h"
#include "platform/sound_playback.h"

#include <AL/alext.h>

ALCdevice *soundOutputDevice = nullptr;
ALCcontext *soundOutputContext = nullptr;

namespace {

bool followsServer = false;
LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

// How long the start waits for the server's stream to play: its first
// sounds (the loading screen's tune) are heard from their beginning.
constexpr int32_t startWaitMs = 2000;

// The callback given to startServerPlayback. It renders frames of the loopback mix into out;
// closeSoundOutput stops the playback before the device closes.
void renderMix(float *out, int32_t frames) { renderSamples(soundOutputDevice, out, frames); }

void closeOutput()
{
    // The context stops being current before it is destroyed, and it is destroyed before its
    // device.
    alcMakeContextCurrent(nullptr);
    if (soundOutputContext) alcDestroyContext(soundOutputContext);
    if (soundOutputDevice) alcCloseDevice(soundOutputDevice);
    soundOutputContext = nullptr;
    soundOutputDevice = nullptr;
}

bool openOnServer()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    const auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples) return false;
    soundOutputDevice = openLoopback(nullptr);
    if (!soundOutputDevice) return false;
    // Floats, as the library's own output hands the server: sounds that
    // add up past full scale are clipped by the server, not limited here.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, playbackRate, 0};
    soundOutputContext = alcCreateContext(soundOutputDevice, attributes);
    if (soundOutputContext && alcMakeContextCurrent(soundOutputContext) &&
        startServerPlayback(renderMix, startWaitMs))
        return true;
    // Any failure after the device opened resets both pointers, so openSoundOutput can still try
    // the default device.
    closeOutput();
    return false;
}

bool deviceConnected()
{
    if (!soundOutputDevice) return false;
    // Without the disconnect extension the device always counts as connected; the alcGetError call
    // clears any error the query left.
    if (!alcIsExtensionPresent(soundOutputDevice, "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(soundOutputDevice, ALC_CONNECTED, 1, &connected);
    alcGetError(soundOutputDevice);
    return connected != 0;
}

} // namespace

bool openSoundOutput()
{
    // An open output is kept as it is, and followsServer keeps its value.
    if (soundOutputDevice) return true;
    followsServer = openOnServer();
    if (followsServer) return true;
    soundOutputDevice = alcOpenDevice(nullptr);
    if (!soundOutputDevice) return false;
    soundOutputContext = alcCreateContext(soundOutputDevice, nullptr);
    if (soundOutputContext && alcMakeContextCurrent(soundOutputContext)) return true;
    closeOutput();
    return false;
}

void closeSoundOutput()
{
    if (followsServer) stopServerPlayback();
    followsServer = false;
    closeOutput();
}

bool soundOutputFollowsServer() { return followsServer; }

uint64_t soundOutputMark()
{
    if (followsServer) return outputMark();
    // For the default device the mark is 0 while connected and all ones once it is lost.
    return deviceConnected() ? 0 : ~uint64_t{0};
}

bool soundOutputLostSince(uint64_t mark)
{
    if (followsServer) return outputLostSince(mark);
    // A nonzero mark means the device was already lost when marked, so that output counts as lost.
    return mark != 0 || !deviceConnected();
}
