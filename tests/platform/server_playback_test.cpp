// The program's playback on the sound server of the test run, through the
// real connection and its callbacks (skipped where no server plays it).
#include "platform/output_follow.h"
#include "platform/sound_playback.h"

#include "common/within.h"

#include <gtest/gtest.h>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

void silence(float *out, int32_t frames) { std::fill(out, out + frames * playbackChannels, 0.0f); }

// A connection of the test's own to the server, for what a mixer does.
struct Mixer {
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "server_playback_test");
    Mixer()
    {
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        for (pa_context_state_t s = pa_context_get_state(context); PA_CONTEXT_IS_GOOD(s) && s != PA_CONTEXT_READY;
             s = pa_context_get_state(context))
            pa_mainloop_iterate(loop, 1, nullptr);
    }
    ~Mixer()
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_mainloop_free(loop);
    }
    void finish(pa_operation *o)
    {
        while (o && pa_operation_get_state(o) == PA_OPERATION_RUNNING) pa_mainloop_iterate(loop, 1, nullptr);
        if (o) pa_operation_unref(o);
    }
};

// This process's stream on the server.
struct ServerStream {
    uint32_t index = PA_INVALID_INDEX; // the sink input
    uint32_t client = PA_INVALID_INDEX; // the connection it belongs to
};

ServerStream ownStream(Mixer &mixer)
{
    ServerStream found;
    mixer.finish(pa_context_get_sink_input_info_list(
        mixer.context,
        [](pa_context *, const pa_sink_input_info *info, int eol, void *out) {
            const char *pid = eol || !info ? nullptr : pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
            if (pid && std::to_string(getpid()) == pid)
                *static_cast<ServerStream *>(out) = {info->index, info->client};
        },
        &found));
    return found;
}

} // namespace

// The server ends the program's stream while the connection stays (a
// person's "kill" in a mixer, or an output unplugged whose streams it does
// not rescue): a new stream is opened on the same connection at once, and
// a sound that played on the old one counts as lost.
TEST(ServerPlayback, AStreamTheServerEndsIsOpenedAnewOnTheConnectionAndItsLossCounted)
{
    if (!startServerPlayback(silence, 2000)) GTEST_SKIP() << "no sound server answers here";
    struct Stop {
        ~Stop() { stopServerPlayback(); }
    } stop;
    if (!within(10, outputPlaying)) GTEST_SKIP() << "the sound server plays no stream here";
    const uint64_t mark = outputMark();
    Mixer mixer;
    ServerStream first;
    ASSERT_TRUE(within(10, [&] { return (first = ownStream(mixer)).index != PA_INVALID_INDEX; }))
        << "the stream in the server's list";

    mixer.finish(pa_context_kill_sink_input(mixer.context, first.index, nullptr, nullptr));
    ServerStream second;
    EXPECT_TRUE(within(10, [&] {
        second = ownStream(mixer);
        return second.index != PA_INVALID_INDEX && second.index != first.index && outputPlaying();
    })) << "a new stream plays";
    EXPECT_EQ(second.client, first.client) << "on the same connection";
    EXPECT_TRUE(outputLostSince(mark)) << "what played on the stream ended counts as lost";
    EXPECT_FALSE(outputLostSince(outputMark()));
}
