// How the program's sound output follows the sound server's default output,
// with fake server operations that only write down what was asked of them.
#include "platform/output_follow.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Asked {
    int connects = 0;
    int opens = 0;
    std::vector<std::string> moves;
};
Asked asked;

const OutputFollowOps fakeOps = {
    [] { ++asked.connects; },
    [] { ++asked.opens; },
    [](const std::string &output) { asked.moves.push_back(output); },
};

struct OutputFollow : ::testing::Test {
    OutputFollowOps before = outputFollowOps();
    void SetUp() override
    {
        resetOutputFollow();
        asked = Asked{};
        setOutputFollowOps(fakeOps);
    }
    void TearDown() override
    {
        resetOutputFollow();
        setOutputFollowOps(before);
    }
    // A connection made at `nowMs`, its stream playing on the default `output`.
    void playOn(const std::string &output, int64_t nowMs = 0)
    {
        outputFollowStart(nowMs);
        outputConnected();
        outputDefaultIs(output);
        outputStreamPlaying(output);
    }
};

} // namespace

void PrintTo(OutputStart start, std::ostream *os)
{
    static const char *const names[] = {"waiting", "playing", "nothingToWaitFor", "noServer"};
    *os << names[static_cast<int>(start)];
}

TEST_F(OutputFollow, TheStreamGoesWhereTheDefaultOutputIsAndNothingIsLostOnTheWay)
{
    outputFollowStart(0);
    EXPECT_EQ(asked.connects, 1);
    EXPECT_EQ(asked.opens, 0);
    outputConnected();
    EXPECT_EQ(asked.opens, 1) << "a stream on the default output once the connection is ready";
    EXPECT_FALSE(outputPlaying());
    outputDefaultIs("speakers");
    outputStreamPlaying("speakers");
    EXPECT_TRUE(outputPlaying());
    EXPECT_TRUE(asked.moves.empty());
    const uint64_t mark = outputMark();

    // Headphones plugged in become the default: the stream is moved there,
    // once, and stays.
    outputDefaultIs("phones");
    EXPECT_EQ(asked.moves, std::vector<std::string>{"phones"});
    outputStreamMoved("phones");
    outputDefaultIs("phones"); // the server says it again
    EXPECT_EQ(asked.moves, std::vector<std::string>{"phones"});

    // Unplugged, the server moves the stream to the output it falls back
    // to, then tells that output as the default: nothing more to do.
    outputStreamMoved("speakers");
    outputDefaultIs("speakers");
    EXPECT_EQ(asked.moves, std::vector<std::string>{"phones"});

    // Moved by a person in a mixer: it stays there until the default changes.
    outputStreamMoved("hdmi");
    outputDefaultIs("speakers");
    EXPECT_EQ(asked.moves, std::vector<std::string>{"phones"});
    outputDefaultIs("phones");
    EXPECT_EQ(asked.moves, (std::vector<std::string>{"phones", "phones"}));
    outputStreamMoved("phones");

    EXPECT_FALSE(outputLostSince(mark)) << "a stream moved plays on: a sound of that time was heard";
    EXPECT_EQ(asked.opens, 1);
    EXPECT_EQ(asked.connects, 1);
}

TEST_F(OutputFollow, AStreamThatStartsElsewhereThanTheDefaultIsMovedThere)
{
    // The server put the new stream elsewhere (a routing it remembers for
    // the program), told before or after the default.
    for (const bool defaultFirst : {true, false}) {
        SCOPED_TRACE(defaultFirst);
        SetUp();
        outputFollowStart(0);
        outputConnected();
        if (defaultFirst) outputDefaultIs("phones");
        outputStreamPlaying("speakers");
        if (!defaultFirst) outputDefaultIs("phones");
        EXPECT_EQ(asked.moves, std::vector<std::string>{"phones"});
    }
}

TEST_F(OutputFollow, AStreamTheServerTookAwayIsOpenedAnewAtOnceAndOneRefusedAfterTheRetry)
{
    playOn("phones");
    const uint64_t mark = outputMark();
    // The output unplugged and its streams not rescued: the stream fails.
    outputStreamLost(1000);
    EXPECT_EQ(asked.opens, 2) << "a new stream on the default at once";
    EXPECT_TRUE(outputLostSince(mark));
    outputDefaultIs("speakers");
    // The new stream is refused (no output to give): asked for again only
    // after the retry, not in a loop.
    outputStreamLost(1010);
    EXPECT_EQ(asked.opens, 2);
    outputTick(1010 + outputRetryMs - 1);
    EXPECT_EQ(asked.opens, 2);
    outputTick(1010 + outputRetryMs);
    EXPECT_EQ(asked.opens, 3);
    outputTick(1010 + 3 * outputRetryMs);
    EXPECT_EQ(asked.opens, 3) << "one stream asked for at a time";
    outputStreamPlaying("speakers");
    EXPECT_TRUE(outputLostSince(mark)) << "what played before the loss stays unheard";
    EXPECT_FALSE(outputLostSince(outputMark()));
    EXPECT_TRUE(asked.moves.empty());
    EXPECT_EQ(asked.connects, 1);
}

TEST_F(OutputFollow, ALostConnectionIsTriedAgainEveryRetryUntilTheServerIsBack)
{
    playOn("speakers", 0);
    const uint64_t mark = outputMark();
    // The server restarts: the connection and its stream are gone.
    outputConnectionLost(5000);
    EXPECT_FALSE(outputPlaying());
    EXPECT_TRUE(outputLostSince(mark));
    const uint64_t whileDown = outputMark();
    outputStreamLost(5000); // the stream's own word of it, after the connection's
    EXPECT_EQ(asked.opens, 1) << "no stream on a connection that is gone";
    outputTick(5000 + outputRetryMs - 1);
    EXPECT_EQ(asked.connects, 1);
    outputTick(5000 + outputRetryMs);
    EXPECT_EQ(asked.connects, 2);
    outputTick(5000 + outputRetryMs + 20);
    EXPECT_EQ(asked.connects, 2) << "one connection tried at a time";
    // Not there yet: refused at once, tried again a retry later.
    outputConnectionLost(5000 + outputRetryMs + 30);
    outputTick(5000 + 2 * outputRetryMs);
    EXPECT_EQ(asked.connects, 2);
    outputTick(5000 + 2 * outputRetryMs + 30);
    EXPECT_EQ(asked.connects, 3);
    // A server slow to answer is waited for, not asked anew: a connection
    // dropped for a new one every retry might never be ready.
    for (int64_t later = 1; later <= 4; ++later) outputTick(5000 + (2 + later) * outputRetryMs + 30);
    EXPECT_EQ(asked.connects, 3) << "a connection in progress is waited for";
    // Back: a stream on the new connection's default.
    outputConnected();
    EXPECT_EQ(asked.opens, 2);
    outputDefaultIs("speakers");
    outputStreamPlaying("speakers");
    EXPECT_TRUE(outputPlaying());
    EXPECT_TRUE(outputLostSince(whileDown)) << "a sound started while nothing played was not heard";
    EXPECT_FALSE(outputLostSince(outputMark()));
    EXPECT_TRUE(asked.moves.empty());
}

// The server's stand-in output plays nowhere: a stream that lands there,
// moved by the server when the last real output went or played there from
// its start, is lost for the marks, yet still takes the mix (nothing is
// dropped beside it); a real output that becomes the default takes it back.
TEST_F(OutputFollow, AStreamOnTheServersStandInIsLostUntilARealOutputTakesItBack)
{
    for (const bool fromTheStart : {false, true}) {
        SCOPED_TRACE(fromTheStart ? "played there from its start" : "moved there");
        SetUp();
        uint64_t before = outputMark();
        if (fromTheStart) {
            outputFollowStart(0);
            outputConnected();
            outputDefaultIs(standInOutput);
            outputStreamPlaying(standInOutput);
        } else {
            playOn("speakers");
            before = outputMark();
            EXPECT_FALSE(outputLostSince(before));
            outputStreamMoved(standInOutput);
            outputDefaultIs(standInOutput);
        }
        EXPECT_TRUE(outputLostSince(before)) << "a mark taken before is lost";
        const uint64_t there = outputMark();
        EXPECT_TRUE(outputLostSince(there)) << "a mark taken there is lost";
        EXPECT_TRUE(outputPlaying()) << "the stream still takes the mix";
        EXPECT_TRUE(asked.moves.empty());

        // Headphones plugged in become the default: the stream goes there.
        outputDefaultIs("phones");
        EXPECT_EQ(asked.moves, std::vector<std::string>{"phones"});
        outputStreamMoved("phones");
        EXPECT_TRUE(outputLostSince(there));
        EXPECT_FALSE(outputLostSince(outputMark())) << "heard again";
        EXPECT_EQ(asked.opens, 1);
    }
}

TEST_F(OutputFollow, AMarkTellsWhetherASoundStartedThenCanHaveBeenHeard)
{
    // Before anything plays, a mark is lost whatever comes later.
    const uint64_t beforeStart = outputMark();
    playOn("speakers");
    EXPECT_TRUE(outputLostSince(beforeStart));
    const uint64_t first = outputMark();
    EXPECT_FALSE(outputLostSince(first));
    EXPECT_FALSE(outputLostSince(first)) << "asking does not change it";
    // Lost and back: the earlier mark stays lost, a new one is not.
    outputStreamLost(0);
    EXPECT_TRUE(outputLostSince(first));
    outputStreamPlaying("speakers");
    EXPECT_TRUE(outputLostSince(first));
    const uint64_t second = outputMark();
    EXPECT_FALSE(outputLostSince(second));
    // Lost again and not back: the new mark is lost too.
    outputConnectionLost(0);
    EXPECT_TRUE(outputLostSince(second));
}

// The start waits for the stream only while that can make it heard, and
// falls back to the sound library's own output only where no server answers.
TEST_F(OutputFollow, TheStartGivesUpOnlyWhereNoServerAnswers)
{
    struct Case {
        const char *what;
        void (*events)();
        OutputStart start;
    };
    const Case cases[] = {
        {"the first connection failed", [] { outputConnectionLost(0); }, OutputStart::noServer},
        {"a connection in progress, slow to answer", [] { outputTick(3 * outputRetryMs); }, OutputStart::waiting},
        {"ready, the stream asked for", [] { outputConnected(); }, OutputStart::waiting},
        {"the stream plays",
         [] {
             outputConnected();
             outputStreamPlaying("speakers");
         },
         OutputStart::playing},
        {"the stream plays on the server's stand-in: it has no output",
         [] {
             outputConnected();
             outputStreamPlaying(standInOutput);
         },
         OutputStart::nothingToWaitFor},
        {"the stream refused: the server has no output",
         [] {
             outputConnected();
             outputStreamLost(10);
         },
         OutputStart::nothingToWaitFor},
        {"refused, and asked for again",
         [] {
             outputConnected();
             outputStreamLost(10);
             outputTick(10 + outputRetryMs);
         },
         OutputStart::nothingToWaitFor},
        {"refused, then an output came",
         [] {
             outputConnected();
             outputStreamLost(10);
             outputTick(10 + outputRetryMs);
             outputStreamPlaying("speakers");
         },
         OutputStart::playing},
        {"ready, then the connection lost",
         [] {
             outputConnected();
             outputConnectionLost(10);
         },
         OutputStart::waiting},
        {"refused, then the connection lost",
         [] {
             outputConnected();
             outputStreamLost(10);
             outputConnectionLost(20);
         },
         OutputStart::waiting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        outputFollowStart(0);
        EXPECT_EQ(outputStart(), OutputStart::waiting);
        c.events();
        EXPECT_EQ(outputStart(), c.start);
    }
}
