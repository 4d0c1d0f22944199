#include "platform/sound_server.h"

#include "platform/record_ring.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// What the server said, shared by the connection's thread and the callers.
std::mutex lock;
std::condition_variable settled;
std::string defaultSource;  // "" while unknown
bool lost = true;           // no connection, or it failed: a call connects anew
bool answering = false;     // a new connection has not answered yet
bool tried = false;        // a connection was tried, at lastTry
std::chrono::steady_clock::time_point lastTry;

// The connection's own thread runs for the rest of the program; the context
// is touched under the loop's lock only.
pa_threaded_mainloop *loop = nullptr;
pa_context *context = nullptr;

// A server that is not there is asked again after this long, not at every call.
constexpr std::chrono::seconds retryAfter{2};

void settle(const char *name, bool failed)
{
    std::lock_guard<std::mutex> held(lock);
    defaultSource = name ? name : "";
    if (failed) lost = true;
    answering = false;
    settled.notify_all();
}

void onServerInfo(pa_context *, const pa_server_info *info, void *)
{
    settle(info ? info->default_source_name : nullptr, false);
}

void askServer(pa_context *c)
{
    if (pa_operation *o = pa_context_get_server_info(c, onServerInfo, nullptr)) pa_operation_unref(o);
}

// A change of the server (its default sink or source among them): ask again.
void onEvent(pa_context *c, pa_subscription_event_type_t type, uint32_t, void *)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) askServer(c);
}

void onState(pa_context *c, void *)
{
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        // Following the changes first, so none falls between the answer and the following.
        pa_context_set_subscribe_callback(c, onEvent, nullptr);
        if (pa_operation *o = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(o);
        askServer(c);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        settle(nullptr, true);
        break;
    default:
        break;
    }
}

// Under the loop's lock: a new connection in place of the old one.
bool connectAnew()
{
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tarnova");
    if (!context) return false;
    pa_context_set_state_callback(context, onState, nullptr);
    return pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

} // namespace

namespace {

// Connects anew when there is no connection (the first time, with the
// connection's thread). Unless `now`, a server that was not there is asked
// again only retryAfter after the last try. Whether this made the first
// connection.
bool connectIfLost(bool now)
{
    const auto at = std::chrono::steady_clock::now();
    bool first = false;
    {
        std::lock_guard<std::mutex> held(lock);
        if (!lost || answering) return false;
        if (!now && tried && at - lastTry < retryAfter) return false;
        first = loop == nullptr;
        lost = false;
        answering = true;
        tried = true;
        lastTry = at;
    }
    if (first) {
        loop = pa_threaded_mainloop_new();
        if (loop && pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
        if (!loop) {
            settle(nullptr, true);
            return true;
        }
    }
    pa_threaded_mainloop_lock(loop);
    const bool connecting = connectAnew();
    pa_threaded_mainloop_unlock(loop);
    if (!connecting) settle(nullptr, true);
    return first;
}

} // namespace

std::string soundServerDefaultSource()
{
    const bool first = connectIfLost(false);
    std::unique_lock<std::mutex> held(lock);
    if (first) settled.wait_for(held, std::chrono::seconds(1), [] { return !answering; });
    return defaultSource;
}

void connectSoundServer() { connectIfLost(true); }

namespace {

// One source-by-name question: filled on the connection's thread.
struct SourceQuestion {
    bool answered = false;
    SourcePresence presence = SourcePresence::unknown;
};

void onSourceInfo(pa_context *c, const pa_source_info *info, int eol, void *data)
{
    auto *q = static_cast<SourceQuestion *>(data);
    std::lock_guard<std::mutex> held(lock);
    if (info) q->presence = SourcePresence::present;
    if (eol < 0) {
        // The server's "no such entity" is its answer; any other error is none.
        q->presence = pa_context_errno(c) == PA_ERR_NOENTITY ? SourcePresence::gone : SourcePresence::unknown;
        q->answered = true;
    } else if (eol > 0) {
        q->answered = true;
    }
    settled.notify_all();
}

} // namespace

SourcePresence soundServerSourcePresence(const std::string &name)
{
    if (name.empty()) return SourcePresence::unknown;
    {
        std::lock_guard<std::mutex> held(lock);
        if (lost || answering || !loop) return SourcePresence::unknown;
    }
    SourceQuestion q;
    pa_threaded_mainloop_lock(loop);
    pa_operation *o = nullptr;
    if (context && pa_context_get_state(context) == PA_CONTEXT_READY)
        o = pa_context_get_source_info_by_name(context, name.c_str(), onSourceInfo, &q);
    pa_threaded_mainloop_unlock(loop);
    if (!o) return SourcePresence::unknown;
    SourcePresence presence = SourcePresence::unknown;
    {
        std::unique_lock<std::mutex> held(lock);
        if (settled.wait_for(held, std::chrono::seconds(1), [&] { return q.answered; })) presence = q.presence;
    }
    // Cancelled under the loop's lock, the question's answer can no longer
    // arrive: q goes out of scope safely.
    pa_threaded_mainloop_lock(loop);
    if (pa_operation_get_state(o) == PA_OPERATION_RUNNING) pa_operation_cancel(o);
    pa_operation_unref(o);
    pa_threaded_mainloop_unlock(loop);
    return presence;
}

void dropSoundServerConnection()
{
    if (loop) {
        pa_threaded_mainloop_lock(loop);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
    }
    std::lock_guard<std::mutex> held(lock);
    defaultSource.clear();
    lost = true;
    answering = false;
    tried = false;
}

// ---- The microphone's record stream

namespace {

// The stream and its callbacks live on the connection's thread (touched
// under the loop's lock); its state is told to the callers under `lock`.
enum class Recording { none, opening, recording, ended };
pa_stream *recordStream = nullptr;
Recording recording = Recording::none;

// The stream's fragments, as the ring takes them: every fragment lent is
// given back before the callback returns.
bool peekFragment(void *s, const void **data, size_t *bytes)
{
    return pa_stream_peek(static_cast<pa_stream *>(s), data, bytes) >= 0;
}
void dropFragment(void *s) { pa_stream_drop(static_cast<pa_stream *>(s)); }
const FragmentOps streamFragments = {peekFragment, dropFragment};

void tellRecording(Recording state)
{
    std::lock_guard<std::mutex> held(lock);
    recording = state;
    settled.notify_all();
}

void onRecordState(pa_stream *s, void *)
{
    if (s != recordStream) return;
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        tellRecording(Recording::recording);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        tellRecording(Recording::ended);
        break;
    default:
        break;
    }
}

void onRecordRead(pa_stream *s, size_t, void *)
{
    if (s == recordStream) takeFragments(s, streamFragments);
}

// Under the loop's lock: asks the ready connection for a stream of the
// default source; false when it could not be asked.
bool askForRecording()
{
    if (!context || pa_context_get_state(context) != PA_CONTEXT_READY) return false;
    const pa_sample_spec spec = {PA_SAMPLE_S16LE, 44100, 1};
    recordStream = pa_stream_new(context, "Tarnova microphone", &spec, nullptr);
    if (!recordStream) return false;
    pa_stream_set_state_callback(recordStream, onRecordState, nullptr);
    pa_stream_set_read_callback(recordStream, onRecordRead, nullptr);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // Fragments of 10 ms: a block of 2048 samples is whole within 10 ms of
    // its last sample.
    attr.fragsize = static_cast<uint32_t>(441 * sizeof(int16_t));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    return pa_stream_connect_record(recordStream, nullptr, &attr, flags) >= 0;
}

} // namespace

bool openServerRecording(int32_t ringSamples, int32_t waitMs)
{
    closeServerRecording();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    connectIfLost(true);
    {
        std::unique_lock<std::mutex> held(lock);
        settled.wait_until(held, until, [] { return !answering; });
        if (lost || answering || !loop) return false;
        recording = Recording::opening;
    }
    resetRecordRing(ringSamples);
    pa_threaded_mainloop_lock(loop);
    const bool asked = askForRecording();
    pa_threaded_mainloop_unlock(loop);
    bool records = false;
    if (asked) {
        std::unique_lock<std::mutex> held(lock);
        settled.wait_until(held, until, [] { return recording != Recording::opening; });
        records = recording == Recording::recording;
    }
    if (!records) closeServerRecording();
    return records;
}

void closeServerRecording()
{
    if (loop) {
        pa_threaded_mainloop_lock(loop);
        if (recordStream) {
            pa_stream_set_state_callback(recordStream, nullptr, nullptr);
            pa_stream_set_read_callback(recordStream, nullptr, nullptr);
            // A stream that ended (with its connection, say) has nothing to
            // disconnect.
            const pa_stream_state_t state = pa_stream_get_state(recordStream);
            if (state == PA_STREAM_READY || state == PA_STREAM_CREATING) pa_stream_disconnect(recordStream);
            pa_stream_unref(recordStream);
            recordStream = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
    }
    {
        std::lock_guard<std::mutex> held(lock);
        recording = Recording::none;
    }
    resetRecordRing(0);
}

bool serverRecordingConnected()
{
    std::lock_guard<std::mutex> held(lock);
    return recording == Recording::recording;
}

int32_t serverRecordingAvailable() { return recordRingAvailable(); }

int32_t readServerRecording(int16_t *out, int32_t samples) { return readRecordRing(out, samples); }
