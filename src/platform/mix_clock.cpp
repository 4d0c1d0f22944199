#include "platform/mix_clock.h"

#include "platform/sound_playback.h"

#include <algorithm>

namespace {

int64_t fedUntilUs = -1;      // when the mix written so far runs out; -1 before the first write
int64_t droppingSinceUs = -1; // when the mix began to be dropped; -1 while the server takes it
int64_t dropped = 0;          // frames rendered and dropped since then
int64_t forgotten = 0;        // frames of that time neither rendered nor written (the catch-up's limit)

int64_t framesIn(int64_t us) { return us * playbackRate / 1000000; }

} // namespace

int64_t mixAsked(int64_t nowUs, int64_t asked, int64_t target)
{
    int64_t silence = 0;
    if (droppingSinceUs >= 0) {
        // Asked beyond the target: the time the server played silence,
        // which it drops as it comes; as much of it as was dropped here
        // already is not mixed again.
        silence = std::clamp<int64_t>(asked - target, 0, dropped);
        droppingSinceUs = -1;
    }
    fedUntilUs = nowUs + target * 1000000 / playbackRate;
    return silence;
}

int64_t mixToDrop(int64_t nowUs, bool playing)
{
    if (playing && fedUntilUs >= 0 && nowUs < fedUntilUs + mixStallUs) {
        droppingSinceUs = -1;
        return 0;
    }
    if (droppingSinceUs < 0) {
        droppingSinceUs = fedUntilUs >= 0 ? fedUntilUs : nowUs;
        dropped = forgotten = 0;
    }
    const int64_t owed = framesIn(nowUs - droppingSinceUs) - dropped - forgotten;
    forgotten += std::max<int64_t>(0, owed - mixCatchUpFrames);
    const int64_t due = std::clamp<int64_t>(owed, 0, mixCatchUpFrames);
    dropped += due;
    return due;
}

void resetMixClock()
{
    fedUntilUs = droppingSinceUs = -1;
    dropped = forgotten = 0;
}
