// The microphone's ring between the record stream's thread and the capture,
// with a fake stream that lends fragments as the server's library does.
#include "platform/record_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A fragment as the stream holds it: samples, or a hole of `hole` samples.
struct Fragment {
    std::vector<int16_t> samples;
    size_t hole = 0;
};

struct FakeStream {
    std::vector<Fragment> fragments; // what the stream holds, first first
    size_t next = 0;
    int lent = 0;          // fragments lent and not given back
    int mostLent = 0;      // the most lent at once
    bool failsAt = false;  // peek reports an error once `next` reaches failAt
    size_t failAt = 0;
};

bool fakePeek(void *s, const void **data, size_t *bytes)
{
    auto *f = static_cast<FakeStream *>(s);
    if (f->failsAt && f->next == f->failAt) return false;
    if (f->next == f->fragments.size()) {
        *data = nullptr;
        *bytes = 0;
        return true;
    }
    const Fragment &fr = f->fragments[f->next];
    *data = fr.hole ? nullptr : fr.samples.data();
    *bytes = (fr.hole ? fr.hole : fr.samples.size()) * sizeof(int16_t);
    f->mostLent = std::max(f->mostLent, ++f->lent);
    return true;
}

void fakeDrop(void *s)
{
    auto *f = static_cast<FakeStream *>(s);
    --f->lent;
    ++f->next;
}

const FragmentOps fakeOps = {fakePeek, fakeDrop};

std::vector<int16_t> run(int16_t from, int n)
{
    std::vector<int16_t> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<int16_t>(from + i);
    return v;
}

std::vector<int16_t> readAll()
{
    std::vector<int16_t> out(recordRingAvailable());
    EXPECT_EQ(readRecordRing(out.data(), static_cast<int32_t>(out.size())), static_cast<int32_t>(out.size()));
    return out;
}

struct RecordRing : ::testing::Test {
    void TearDown() override { resetRecordRing(0); }
};

} // namespace

// No fragment is kept past the callback, whatever becomes of it: a
// fragment still lent when the server's connection dies would hold the
// connection's thread for good.
TEST_F(RecordRing, EveryFragmentIsGivenBackBeforeTheNextIsLentFittedOrNot)
{
    struct Case {
        const char *what;
        int32_t ringSamples;
        std::vector<Fragment> fragments;
        std::vector<int16_t> kept; // what the ring then holds
        int64_t overflow;
    };
    const Case cases[] = {
        {"fragments in order", 16, {{run(1, 3)}, {run(4, 2)}}, run(1, 5), 0},
        {"a hole is silence, in its place", 16, {{run(1, 2)}, {{}, 3}, {run(6, 1)}}, {1, 2, 0, 0, 0, 6}, 0},
        {"a full ring keeps what came first and drops the rest", 4, {{run(1, 3)}, {run(4, 3)}, {run(7, 2)}},
         run(1, 4), 4},
        {"no ring (closed): everything is dropped", 0, {{run(1, 3)}, {{}, 2}}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRecordRing(c.ringSamples);
        FakeStream stream{c.fragments};
        takeFragments(&stream, fakeOps);
        EXPECT_EQ(stream.next, c.fragments.size()) << "every fragment taken";
        EXPECT_EQ(stream.lent, 0) << "and given back";
        EXPECT_LE(stream.mostLent, 1) << "one lent at a time";
        EXPECT_EQ(readAll(), c.kept);
        if (c.ringSamples > 0) {
            EXPECT_EQ(recordRingOverflow(), c.overflow);
        }
    }
}

TEST_F(RecordRing, AnErrorStopsTheTakingWithNothingLent)
{
    resetRecordRing(16);
    FakeStream stream{{{run(1, 2)}, {run(3, 2)}, {run(5, 2)}}};
    stream.failsAt = true;
    stream.failAt = 1;
    takeFragments(&stream, fakeOps);
    EXPECT_EQ(stream.lent, 0);
    EXPECT_EQ(readAll(), run(1, 2));
    stream.failsAt = false;
    takeFragments(&stream, fakeOps); // the next callback takes the rest
    EXPECT_EQ(readAll(), run(3, 4));
}

TEST_F(RecordRing, ReadsTakeTheOldestFirstAcrossTheRingsEnd)
{
    resetRecordRing(5);
    FakeStream stream{{{run(1, 4)}}};
    takeFragments(&stream, fakeOps);
    int16_t out[8] = {};
    ASSERT_EQ(readRecordRing(out, 3), 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), run(1, 3));
    stream.fragments.push_back({run(5, 4)}); // wraps past the end
    takeFragments(&stream, fakeOps);
    EXPECT_EQ(recordRingAvailable(), 5);
    EXPECT_EQ(readRecordRing(out, 8), 5) << "no more than waits";
    EXPECT_EQ(std::vector<int16_t>(out, out + 5), run(4, 5));
    EXPECT_EQ(readRecordRing(out, 8), 0);
    EXPECT_EQ(recordRingOverflow(), 0);
}
