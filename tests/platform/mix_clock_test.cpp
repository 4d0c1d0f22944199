// The mix keeps to real time: what the server asks for is written, what no
// stream takes is dropped in real time, and no time is mixed twice.
#include "platform/mix_clock.h"
#include "platform/sound_playback.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t tickUs = 20000;  // the connection's timer
constexpr int64_t target = 2560;   // frames a full stream holds (58 ms)
constexpr int64_t targetUs = target * 1000000 / playbackRate;

int64_t framesIn(int64_t us) { return us * playbackRate / 1000000; }

struct MixClock : ::testing::Test {
    int64_t nowUs = 0;
    int64_t dropped = 0; // frames dropped so far
    void SetUp() override { resetMixClock(); }
    void TearDown() override { resetMixClock(); }
    // The timer runs every tick up to endUs; the drops are added up.
    void tickUntil(int64_t endUs, bool playing)
    {
        for (; nowUs + tickUs <= endUs;) {
            nowUs += tickUs;
            const int64_t n = mixToDrop(nowUs, playing);
            EXPECT_GE(n, 0);
            dropped += n;
        }
    }
};

} // namespace

TEST_F(MixClock, WhileNoStreamPlaysTheMixIsDroppedInRealTimeAndAHoldUpCatchesUpOneSecondAtMost)
{
    tickUntil(2000000, false);
    EXPECT_EQ(dropped, framesIn(2000000 - tickUs)) << "from the first tick on, as time goes";
    // The thread held up for three seconds: one second of mix at once, the
    // rest forgotten; then real time again.
    nowUs += 3000000;
    EXPECT_EQ(mixToDrop(nowUs, false), mixCatchUpFrames);
    const int64_t at = nowUs;
    dropped = 0;
    tickUntil(at + 1000000, false);
    EXPECT_NEAR(dropped, framesIn(1000000), 1);
}

TEST_F(MixClock, AServerThatAsksInTimeIsGivenAllItAsksForAndNothingIsDropped)
{
    EXPECT_EQ(mixAsked(0, target, target), 0);
    for (int i = 1; i <= 400; ++i) { // ten seconds of requests, one a mixing step
        tickUntil(i * 23220, true);
        EXPECT_EQ(mixAsked(nowUs, playbackStepFrames, target), 0);
    }
    EXPECT_EQ(dropped, 0);
}

TEST_F(MixClock, WhatNoStreamTakesIsDroppedFromWhenTheMixWrittenRanOut)
{
    // Lost: the stream and what it held are gone at once. Standing still:
    // the server asks nothing (a new stream on an output that rendered
    // seconds of silence ahead); dropped once it is late by mixStallUs,
    // from the same moment, until the server asks again.
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "the server stands still" : "the stream is lost");
        SetUp();
        nowUs = dropped = 0;
        EXPECT_EQ(mixAsked(0, target, target), 0);
        const int64_t quietUntil = playing ? targetUs + mixStallUs : targetUs;
        tickUntil(quietUntil - 1, playing);
        EXPECT_EQ(dropped, 0) << "the mix written lasts until " << targetUs << " us";
        tickUntil(1800000, playing);
        EXPECT_EQ(dropped, framesIn(nowUs - targetUs));
        if (playing) {
            // Asked again (no underrun: the server played nothing meanwhile).
            EXPECT_EQ(mixAsked(nowUs, playbackStepFrames, target), 0);
            const int64_t before = dropped;
            tickUntil(nowUs + targetUs, playing);
            EXPECT_EQ(dropped, before) << "the server takes the mix again";
        }
    }
}

TEST_F(MixClock, TimeTheServerAsksForAfterAnUnderrunIsNotMixedAgainWhenItWasDropped)
{
    // The server was held up for 300 ms: it played silence from when the
    // stream ran dry (its own output's 12 ms after what it held) and asks
    // for that time and a full stream. Dropped meanwhile here, that time is
    // written as silence: the mix stays one full stream ahead of real time.
    EXPECT_EQ(mixAsked(0, target, target), 0);
    tickUntil(300000, true);
    ASSERT_GT(dropped, 0);
    const int64_t underrun = framesIn(300000 - targetUs - 12000);
    const int64_t asked = target + underrun;
    const int64_t silence = mixAsked(300000, asked, target);
    EXPECT_EQ(silence, std::min(underrun, dropped));
    EXPECT_NEAR(target + dropped + asked - silence, framesIn(300000) + target, framesIn(12000));
    // A shorter underrun, with nothing dropped: all of it is mixed (the
    // server drops what comes late, and the mix goes on by as much).
    const int64_t now = 300000 + 2 * targetUs;
    EXPECT_EQ(mixAsked(now, target + 100, target), 0);
}
