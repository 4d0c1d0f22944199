#include "platform/sound_server.h"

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

std::string soundServerDefaultSource()
{
    const auto now = std::chrono::steady_clock::now();
    bool first = false;
    {
        std::lock_guard<std::mutex> held(lock);
        if (!lost || answering) return defaultSource;
        if (tried && now - lastTry < retryAfter) return defaultSource;
        first = loop == nullptr;
        lost = false;
        answering = true;
        tried = true;
        lastTry = now;
    }
    if (first) {
        loop = pa_threaded_mainloop_new();
        if (loop && pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
        if (!loop) {
            settle(nullptr, true);
            return "";
        }
    }
    pa_threaded_mainloop_lock(loop);
    const bool connecting = connectAnew();
    pa_threaded_mainloop_unlock(loop);
    if (!connecting) {
        settle(nullptr, true);
        return "";
    }
    std::unique_lock<std::mutex> held(lock);
    if (first) settled.wait_for(held, std::chrono::seconds(1), [] { return !answering; });
    return defaultSource;
}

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
