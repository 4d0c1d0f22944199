#include "platform/sound_playback.h"

#include "platform/mix_clock.h"
#include "platform/output_follow.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr size_t frameBytes = sizeof(float) * playbackChannels;
constexpr size_t stepBytes = playbackStepFrames * frameBytes;
// How often the connection's timer runs: the retry rule's clock, and the
// pace of the mix dropped while no stream takes it.
constexpr int64_t timerUs = 20000;

// Touched on the connection's thread (under the loop's lock) only, but for
// startServerPlayback, which holds that lock.
pa_threaded_mainloop *loop = nullptr;
pa_context *context = nullptr;
pa_stream *stream = nullptr;
pa_time_event *timer = nullptr;
PlaybackRender render = nullptr;
float step[playbackStepFrames * playbackChannels];

int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t steadyMs() { return steadyUs() / 1000; }

void forgetStream()
{
    if (!stream) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

void forgetContext()
{
    forgetStream();
    if (!context) return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

// ---- The stream

// All the server asks for is written, to any frame count: the stream holds
// its whole target length after each request, the most a thread held up by
// a busy machine has before the stream runs dry (whole steps alone would
// leave up to a step of it unwritten each time).
void onWritable(pa_stream *s, size_t bytes, void *)
{
    if (s != stream) return;
    const int64_t asked = static_cast<int64_t>(bytes / frameBytes);
    const pa_buffer_attr *attr = pa_stream_get_buffer_attr(s);
    const int64_t target = attr ? static_cast<int64_t>(attr->tlength / frameBytes) : asked;
    int64_t silence = mixAsked(steadyUs(), asked, target);
    for (int64_t left = asked; left > 0;) {
        int64_t n = std::min<int64_t>(left, playbackStepFrames);
        if (silence > 0) {
            n = std::min(n, silence);
            std::fill_n(step, n * playbackChannels, 0.0f);
            silence -= n;
        } else {
            render(step, static_cast<int32_t>(n));
        }
        if (pa_stream_write(s, step, static_cast<size_t>(n) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
        left -= n;
    }
}

void onStreamState(pa_stream *s, void *)
{
    if (s != stream) return;
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        outputStreamPlaying(pa_stream_get_device_name(s) ? pa_stream_get_device_name(s) : "");
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        forgetStream();
        outputStreamLost(steadyMs());
        break;
    default:
        break;
    }
}

void onStreamMoved(pa_stream *s, void *)
{
    if (s == stream) outputStreamMoved(pa_stream_get_device_name(s) ? pa_stream_get_device_name(s) : "");
}

void openStream()
{
    forgetStream();
    const pa_sample_spec spec = {PA_SAMPLE_FLOAT32LE, playbackRate, playbackChannels};
    if (context) stream = pa_stream_new(context, "Tarnova", &spec, nullptr);
    if (!stream) {
        // No stream on a ready connection: the connection is tried anew.
        outputConnectionLost(steadyMs());
        return;
    }
    pa_stream_set_state_callback(stream, onStreamState, nullptr);
    pa_stream_set_write_callback(stream, onWritable, nullptr);
    pa_stream_set_moved_callback(stream, onStreamMoved, nullptr);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(playbackSteps * stepBytes);
    // Never paused for want of sound: after an underrun (the thread held up
    // by a busy machine) the server plays silence for the time lost and
    // drops what comes late, so the mix keeps to real time as the sound
    // library's own output did; a stream that waited to fill up again would
    // put every later sound (a replay's beat) late by the time lost.
    attr.prebuf = 0;
    attr.minreq = static_cast<uint32_t>(stepBytes);
    attr.fragsize = static_cast<uint32_t>(-1);
    // No device and no "don't move": the server may rescue the stream when
    // its output goes, and the rule moves it to each new default.
    if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        forgetStream();
        outputConnectionLost(steadyMs());
    }
}

void moveStream(const std::string &output)
{
    if (!context || !stream) return;
    pa_operation *o =
        pa_context_move_sink_input_by_name(context, pa_stream_get_index(stream), output.c_str(), nullptr, nullptr);
    if (o) pa_operation_unref(o);
}

// ---- The connection

void onServerInfo(pa_context *c, const pa_server_info *info, void *)
{
    if (c == context && info) outputDefaultIs(info->default_sink_name ? info->default_sink_name : "");
}

void askServer(pa_context *c)
{
    if (pa_operation *o = pa_context_get_server_info(c, onServerInfo, nullptr)) pa_operation_unref(o);
}

// A change of the server's defaults (among its other settings).
void onEvent(pa_context *c, pa_subscription_event_type_t type, uint32_t, void *)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) askServer(c);
}

void onContextState(pa_context *c, void *)
{
    if (c != context) return;
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(c, onEvent, nullptr);
        if (pa_operation *o = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(o);
        askServer(c);
        outputConnected();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The stream goes with the connection, without a word of its own.
        forgetStream();
        outputConnectionLost(steadyMs());
        break;
    default:
        break;
    }
}

void connect()
{
    forgetContext();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tarnova");
    if (!context) {
        outputConnectionLost(steadyMs());
        return;
    }
    pa_context_set_state_callback(context, onContextState, nullptr);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        pa_context_get_state(context) != PA_CONTEXT_FAILED) {
        // Refused at once without a state change.
        outputConnectionLost(steadyMs());
    }
}

// ---- The timer

// While no stream takes the mix, it is asked for in real time and dropped
// (platform/mix_clock.h).
void dropMix()
{
    for (int64_t left = mixToDrop(steadyUs(), outputPlaying()); left > 0;) {
        const int64_t n = std::min<int64_t>(left, playbackStepFrames);
        render(step, static_cast<int32_t>(n));
        left -= n;
    }
}

void onTimer(pa_mainloop_api *api, pa_time_event *e, const struct timeval *, void *)
{
    outputTick(steadyMs());
    dropMix();
    struct timeval next;
    pa_gettimeofday(&next);
    pa_timeval_add(&next, timerUs);
    api->time_restart(e, &next);
}

void stopLoop()
{
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    forgetContext();
    if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
    timer = nullptr;
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
    resetOutputFollow();
}

} // namespace

bool startServerPlayback(PlaybackRender mix, int32_t waitMs)
{
    if (loop || !mix) return false;
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        return false;
    }
    render = mix;
    resetMixClock();
    setOutputFollowOps({connect, openStream, moveStream});
    pa_threaded_mainloop_lock(loop);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
    struct timeval first;
    pa_gettimeofday(&first);
    pa_timeval_add(&first, timerUs);
    timer = api->time_new(api, &first, onTimer, nullptr);
    outputFollowStart(steadyMs());
    pa_threaded_mainloop_unlock(loop);

    // A server that answers is kept however slow it is: once the wait is
    // over the connection goes on, and the mix is dropped in real time
    // until the stream plays.
    const int64_t end = steadyMs() + waitMs;
    OutputStart start = outputStart();
    for (; start == OutputStart::waiting && steadyMs() < end; start = outputStart())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (start != OutputStart::noServer) return true;
    stopLoop();
    return false;
}

void stopServerPlayback() { stopLoop(); }
