// Capture start and block reads without a capture device.
#include "frame/capture.h"
#include "frame/timer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

TEST(Capture, BlockReadWithoutSamplesGivesUpAndReturnsSilence)
{
    startRecordingClock();
    captureRunning = 1; // started, but the device delivers nothing
    std::vector<int16_t> block(samplesPerBlock, 123);
    EXPECT_FALSE(readCaptureBlock(block.data()));
    EXPECT_EQ(block, std::vector<int16_t>(samplesPerBlock, 0));
    EXPECT_TRUE(captureFellBehind());
    captureRunning = 0;
    EXPECT_FALSE(readCaptureBlock(block.data()));
}

TEST(Capture, NoDeviceToOpenMakesTheRecordingFallBehindAtOnce)
{
    // A fresh process with no sound server to reach and an OpenAL that has
    // only the output-only null backend, for either kind of device: no
    // stop, the recording reports the microphone gone at its first block.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool onServer : {true, false}) {
        SCOPED_TRACE(onServer);
        EXPECT_EXIT(
            {
                setenv("ALSOFT_DRIVERS", "null", 1);
                setenv("PULSE_SERVER", "unix:/nonexistent/tarnova-no-sound-server", 1);
                setCaptureOnServer(onServer);
                startCapture();
                std::vector<int16_t> block(samplesPerBlock, 9);
                const bool read = readCaptureBlock(block.data());
                std::_Exit(captureDevice == nullptr && captureRunning && captureFellBehind() && !read &&
                                   block == std::vector<int16_t>(samplesPerBlock, 0)
                               ? 0
                               : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A fake microphone on a fake clock: it delivers `rate` samples per ms of
// the clock (44.1 in real time) until `stallAtMs`, then nothing.
namespace {

struct FakeMicrophone {
    int64_t now = 100000;
    int64_t started = 100000;
    double rate = 44.1;
    int64_t stallAtMs = 1 << 30;
    int64_t taken = 0;
    int32_t pauses = 0;
    int64_t delivered() const
    {
        const int64_t until = std::min(now, started + stallAtMs);
        return static_cast<int64_t>((until - started) * rate);
    }
};
FakeMicrophone mic;

const CaptureSource fakeSource = {
    [] { return mic.now; },
    [] { return static_cast<int32_t>(mic.delivered() - mic.taken); },
    [](int16_t *block, int32_t n) {
        std::fill(block, block + n, int16_t{7});
        mic.taken += n;
    },
    [](int32_t ms) {
        ++mic.pauses;
        mic.now += ms;
    },
};

struct CaptureLag : ::testing::Test {
    void SetUp() override
    {
        mic = FakeMicrophone{};
        setCaptureSource(fakeSource);
        startRecordingClock(); // a recording on the fake microphone
        captureRunning = 1;
    }
    void TearDown() override
    {
        stopCapture();
        setCaptureSource(realCaptureSource());
    }
    // Reads blocks as a recording does, one per frame of `frameMs`; the
    // number read before the first that failed (or n).
    int readBlocks(int n, int64_t frameMs = 0)
    {
        std::vector<int16_t> block(samplesPerBlock);
        for (int i = 0; i < n; ++i) {
            mic.now += frameMs;
            if (!readCaptureBlock(block.data())) return i;
        }
        return n;
    }
};

} // namespace

TEST_F(CaptureLag, AMicrophoneInRealTimeNeverFallsBehind)
{
    // 59 blocks, the sung-note check's answer, with frames of any cost below a block.
    for (const int64_t frameMs : {0, 10, 40}) {
        SetUp();
        EXPECT_EQ(readBlocks(59, frameMs), 59) << frameMs;
        EXPECT_FALSE(captureFellBehind());
        EXPECT_LE(captureLagMs(mic.now, 0), 47);
    }
    // A frame of two seconds finds the sound waiting: late frames are not a late microphone.
    SetUp();
    EXPECT_EQ(readBlocks(10), 10);
    mic.now += 2000;
    EXPECT_EQ(readBlocks(40), 40);
    EXPECT_FALSE(captureFellBehind());
}

TEST_F(CaptureLag, AReadThatWaitsSleepsUntilTheBlockCanBeThere)
{
    // Frames back to back: each read waits a block's time for its sound, in
    // a sleep or two, not a poll at every millisecond; it ends within a
    // millisecond of the block's last sample.
    std::vector<int16_t> block(samplesPerBlock);
    for (int i = 1; i <= 20; ++i) {
        const int32_t pauses = mic.pauses;
        ASSERT_TRUE(readCaptureBlock(block.data()));
        EXPECT_LE(mic.pauses - pauses, 2) << i;
        EXPECT_LE(mic.delivered() - mic.taken, 45) << i;
    }
}

TEST_F(CaptureLag, AMicrophoneThatStopsOrSlowsFailsOnceTheToleranceIsPassed)
{
    struct Case {
        double rate;
        int64_t stallAtMs;
        int blocksRead; // before the first block that came too late
    };
    const Case cases[] = {
        {44.1, 1000, 21},  // stops after 1 s: 44100 samples hold 21 whole blocks
        {44.1, 0, 0},      // never delivers
        {44.1 / 2, 1 << 30, 10}, // half speed: 500 ms behind after about 1 s of sound
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        SetUp();
        mic.rate = c.rate;
        mic.stallAtMs = c.stallAtMs;
        EXPECT_EQ(readBlocks(59), c.blocksRead);
        EXPECT_TRUE(captureFellBehind());
        // The wait ended at the tolerance, not at a fixed bound per block.
        const int64_t lag = captureLagMs(mic.now, static_cast<int32_t>(mic.delivered() - mic.taken));
        EXPECT_GT(lag, captureLagToleranceMs);
        EXPECT_LE(lag, captureLagToleranceMs + 2);
        // Every later read of the recording gives up at once, with silence.
        const int32_t pauses = mic.pauses;
        std::vector<int16_t> block(samplesPerBlock, 5);
        mic.stallAtMs = 1 << 30; // even if sound came back
        EXPECT_FALSE(readCaptureBlock(block.data()));
        EXPECT_EQ(block, std::vector<int16_t>(samplesPerBlock, 0));
        EXPECT_EQ(mic.pauses, pauses);
    }
    // The next recording starts afresh.
    stopCapture();
    mic.now += 10000;
    mic.started = mic.now;
    mic.taken = 0;
    startRecordingClock();
    captureRunning = 1;
    EXPECT_FALSE(captureFellBehind());
    EXPECT_EQ(readBlocks(5), 5);
}

// startCapture on a fake device: which recordings open the device anew.
namespace {

struct FakeDevice {
    int opened = 0, closed = 0, started = 0;
    bool connected = true;
    bool opens = true; // the next open succeeds
    // A sound server that moves the stream to the fallback input when its
    // source goes, instead of cutting it: the device stays connected.
    bool movesStream = false;
    std::string defaultInput = "speakers.monitor"; // the sound system's default input ("" unknown)
    std::vector<std::string> sources = {"speakers.monitor"}; // the inputs there now
    std::string openedOn; // the default input when the device now open was opened
    int asked = 0;        // sources looked up
    int handles[8] = {};  // -1 once closed
    int callsOnClosed = 0; // device calls on a handle after its close
    bool has(const std::string &name) const { return std::count(sources.begin(), sources.end(), name) > 0; }
};
FakeDevice device;

CaptureDevice *handle(int i) { return reinterpret_cast<CaptureDevice *>(&device.handles[i % 8]); }
void onHandle(CaptureDevice *h)
{
    if (*reinterpret_cast<int *>(h) < 0) ++device.callsOnClosed;
}

// A device is disconnected for good once the source it captures is gone
// (unless its stream is moved).
const CaptureDeviceOps fakeDeviceOps = {
    [] {
        if (!device.opens) return static_cast<CaptureDevice *>(nullptr);
        device.connected = true;
        device.openedOn = device.defaultInput;
        device.handles[(device.opened + 1) % 8] = 0;
        return handle(++device.opened);
    },
    [](CaptureDevice *h) {
        onHandle(h);
        ++device.closed;
        *reinterpret_cast<int *>(h) = -1;
    },
    [](CaptureDevice *h) {
        onHandle(h);
        ++device.started;
    },
    [](CaptureDevice *h) {
        onHandle(h);
        return device.connected && (device.movesStream || device.openedOn.empty() || device.has(device.openedOn));
    },
    [] { return device.defaultInput; },
    [](const std::string &name) {
        ++device.asked;
        if (name.empty() || device.defaultInput.empty()) return SourcePresence::unknown; // no server
        return device.has(name) ? SourcePresence::present : SourcePresence::gone;
    },
};

struct CaptureReopen : ::testing::Test {
    void SetUp() override { openAtStartUp("speakers.monitor"); }
    // A fresh device opened while `defaultInput` is the default input.
    void openAtStartUp(const std::string &defaultInput)
    {
        setCaptureSource(fakeSource);
        setCaptureDeviceOps(fakeDeviceOps);
        tellAnyLoss();
        device = FakeDevice{};
        device.defaultInput = defaultInput;
        mic = FakeMicrophone{};
        stopCapture();
        captureDevice = nullptr;
        startCapture(); // the device start-up opens
        stopCapture();
    }
    // A loss that an earlier test left untold would stop this one's first
    // recording: a recording that reads one block tells it.
    void tellAnyLoss()
    {
        startCapture();
        std::vector<int16_t> block(samplesPerBlock);
        readCaptureBlock(block.data());
        stopCapture();
    }
    void TearDown() override
    {
        tellAnyLoss();
        stopCapture();
        captureDevice = nullptr;
        setCaptureDeviceOps(realCaptureDeviceOps());
        setCaptureSource(realCaptureSource());
    }
    // A recording of `blocks` blocks from a microphone that delivers in real
    // time until `stallAtMs` after the recording's start; whether all came.
    bool record(int blocks, int64_t stallAtMs = 1 << 30)
    {
        mic.now += 1000;
        mic.started = mic.now;
        mic.taken = 0;
        mic.stallAtMs = stallAtMs;
        startCapture();
        std::vector<int16_t> block(samplesPerBlock);
        bool all = true;
        for (int i = 0; i < blocks && all; ++i) all = readCaptureBlock(block.data());
        stopCapture();
        return all;
    }
    void plug(const std::string &input)
    {
        device.sources.push_back(input);
        device.defaultInput = input;
    }
    // The input goes; the default falls back to the speakers' monitor.
    void unplug(const std::string &input)
    {
        device.sources.erase(std::remove(device.sources.begin(), device.sources.end(), input), device.sources.end());
        if (device.defaultInput == input) device.defaultInput = "speakers.monitor";
    }
};

} // namespace

TEST_F(CaptureReopen, ADisconnectedDeviceOrOneThatFellBehindIsOpenedAnewBeforeTheNextRecording)
{
    ASSERT_EQ(captureDevice, handle(1));
    ASSERT_EQ(device.started, 1);

    // A connected device that keeps up is kept: no open, no start.
    EXPECT_TRUE(record(20));
    EXPECT_TRUE(record(20));
    EXPECT_EQ(device.opened, 1);
    EXPECT_EQ(device.started, 1);

    // The source went away between recordings: the device is replaced.
    device.connected = false;
    EXPECT_TRUE(record(20));
    EXPECT_EQ(device.closed, 1);
    EXPECT_EQ(device.opened, 2);
    EXPECT_EQ(captureDevice, handle(2));
    EXPECT_EQ(device.started, 2);

    // A recording that fell behind (while the device still says connected):
    // that one is lost, the next is on a device opened anew.
    EXPECT_FALSE(record(20, 300));
    EXPECT_TRUE(captureFellBehind());
    EXPECT_EQ(device.opened, 2);
    EXPECT_TRUE(record(20));
    EXPECT_EQ(device.closed, 2);
    EXPECT_EQ(device.opened, 3);
    EXPECT_EQ(device.started, 3);
    EXPECT_FALSE(captureFellBehind());
}

TEST_F(CaptureReopen, WhenNoDeviceOpensTheRecordingFallsBehindAtOnceAndTheNextStartTriesAgain)
{
    device.connected = false;
    device.opens = false;
    const int32_t pauses = mic.pauses;
    EXPECT_FALSE(record(1));
    EXPECT_TRUE(captureFellBehind());
    EXPECT_EQ(mic.pauses, pauses); // gave up without waiting
    EXPECT_EQ(captureDevice, nullptr);
    EXPECT_FALSE(record(1));
    EXPECT_EQ(device.opened, 1);

    device.opens = true; // the microphone is back
    EXPECT_TRUE(record(20));
    EXPECT_EQ(captureDevice, handle(2));
    EXPECT_EQ(device.started, 2);
    EXPECT_FALSE(captureFellBehind());
}

TEST_F(CaptureReopen, ADeviceOpenedOnAnotherDefaultInputIsOpenedAnewBeforeTheNextRecording)
{
    struct Step {
        std::string defaultInput;         // the default input at this recording
        std::vector<std::string> sources; // the inputs there
        bool heard;                       // the recording delivers (else it falls behind at once)
        int opened;                       // devices opened after it
    };
    const std::vector<std::string> none = {"speakers.monitor"}, mic = {"speakers.monitor", "mic"},
                                   two = {"speakers.monitor", "mic", "usb"};
    struct Case {
        const char *what;
        std::string atOpen; // the default input when the device was opened
        std::vector<Step> steps;
        bool movesStream = false; // the device stays connected when its source goes
    };
    const Case cases[] = {
        {"the default stays", "speakers.monitor", {{"speakers.monitor", none, true, 1}, {"speakers.monitor", none, true, 1}}},
        {"a microphone plugged in becomes the default", "speakers.monitor",
         {{"mic", mic, true, 2}, {"mic", mic, true, 2}, {"mic", mic, true, 2}}},
        {"and is unplugged again: the next recording says so, once", "speakers.monitor",
         {{"mic", mic, true, 2}, {"speakers.monitor", none, false, 3}, {"speakers.monitor", none, true, 3}}},
        {"unplugged, its stream moved to the fallback input: told as well", "speakers.monitor",
         {{"mic", mic, true, 2}, {"speakers.monitor", none, false, 3}, {"speakers.monitor", none, true, 3}},
         true},
        {"a second microphone beside the first is taken up", "speakers.monitor",
         {{"mic", mic, true, 2}, {"usb", two, true, 3}, {"mic", mic, false, 4}, {"mic", mic, true, 4}}},
        {"the sound server cannot be asked", "speakers.monitor",
         {{"", none, true, 1}, {"", none, true, 1}, {"speakers.monitor", none, true, 1}}},
        {"unknown at the open: the first known is the one opened", "",
         {{"", none, true, 1}, {"speakers.monitor", none, true, 1}, {"mic", mic, true, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openAtStartUp(c.atOpen);
        device.movesStream = c.movesStream;
        ASSERT_EQ(device.opened, 1);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &step = c.steps[i];
            device.defaultInput = step.defaultInput;
            device.sources = step.sources;
            EXPECT_EQ(record(20), step.heard) << i;
            EXPECT_EQ(captureFellBehind(), !step.heard) << i;
            EXPECT_EQ(device.opened, step.opened) << i;
            EXPECT_EQ(device.closed, step.opened - 1) << i;
            EXPECT_EQ(device.started, step.opened) << i; // a device opened anew runs
            EXPECT_EQ(captureDevice, handle(step.opened)) << i;
        }
    }
}

// A lesson starts the capture once while it prepares each answer, reading
// nothing, and again for the answer's recordings: a microphone unplugged
// before that start is told by the first recording that reads, not lost in
// the start that reads nothing.
TEST_F(CaptureReopen, AMicrophoneUnpluggedBetweenAnswersStopsTheNextRecordingThatReads)
{
    plug("mic");
    ASSERT_TRUE(record(20));
    ASSERT_EQ(device.opened, 2);

    unplug("mic");
    startCapture(); // the next answer is prepared
    stopCapture();
    EXPECT_FALSE(record(20)) << "the recording after the loss";
    EXPECT_TRUE(captureFellBehind());
    EXPECT_EQ(device.opened, 3); // on the speakers' monitor, for a recording after the told loss
    EXPECT_TRUE(record(20)) << "told once: the next lesson runs on what there is";

    // Plugged back before the recording that reads: nothing was lost.
    plug("mic");
    ASSERT_TRUE(record(20));
    unplug("mic");
    startCapture();
    stopCapture();
    plug("mic");
    EXPECT_TRUE(record(20));
    EXPECT_FALSE(captureFellBehind());
    EXPECT_EQ(captureDevice, handle(device.opened));
    EXPECT_EQ(device.openedOn, "mic");

    // Gone during a recording: that recording falls behind and says so; the
    // next start does not say it again.
    const int asked = device.asked;
    EXPECT_FALSE(record(40, 300)) << "the microphone stops 300 ms in";
    unplug("mic");
    EXPECT_TRUE(record(20));
    EXPECT_EQ(device.asked, asked) << "a told loss is not looked up";

    // A device that keeps its source is never looked up.
    EXPECT_TRUE(record(20));
    EXPECT_TRUE(record(20));
    EXPECT_EQ(device.asked, asked);
}

// The sound server restarts during a recording: its stream delivers nothing
// more and ends, and no device opens until the server is back. The
// recording says the microphone stopped; each start after it tries a new
// device, telling the loss at once while none opens, until the server is
// back; no call goes to the device that ended.
TEST_F(CaptureReopen, AServerLostDuringARecordingIsToldAndTheCaptureComesBackWithIt)
{
    ASSERT_TRUE(record(20));
    device.connected = false; // the server goes 300 ms into the next recording
    device.opens = false;
    EXPECT_FALSE(record(40, 300));
    EXPECT_TRUE(captureFellBehind());

    const int32_t pauses = mic.pauses;
    EXPECT_FALSE(record(20)) << "the next lesson, the server not back";
    EXPECT_EQ(mic.pauses, pauses) << "told at once";
    EXPECT_EQ(captureDevice, nullptr);
    EXPECT_FALSE(record(20)) << "and the one after";

    device.opens = true; // the server is back
    EXPECT_TRUE(record(20));
    EXPECT_FALSE(captureFellBehind());
    EXPECT_EQ(device.opened, 2);
    EXPECT_EQ(device.closed, 1);
    EXPECT_EQ(device.started, 2);
    EXPECT_EQ(device.callsOnClosed, 0);
}

// As a lesson leaves, the block it reads after the capture stopped is what
// the device holds, through the capture's source like every read (never a
// call straight to the device, which may have ended with its server), then
// silence.
TEST_F(CaptureReopen, TheRestAfterARecordingIsReadThroughTheSource)
{
    mic.rate = 1.0; // 3000 samples waiting, and no more coming
    mic.started = mic.now - 3000;
    mic.taken = 0;
    mic.stallAtMs = 3000;
    ASSERT_EQ(mic.delivered() - mic.taken, 3000);
    std::vector<int16_t> block(samplesPerBlock, 5);
    readCaptureBlockOrRest(block.data());
    EXPECT_EQ(block, std::vector<int16_t>(samplesPerBlock, 7));
    std::fill(block.begin(), block.end(), 5);
    readCaptureBlockOrRest(block.data());
    EXPECT_EQ(std::count(block.begin(), block.end(), 7), 3000 - samplesPerBlock);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), 2 * samplesPerBlock - 3000);
    readCaptureBlockOrRest(block.data());
    EXPECT_EQ(block, std::vector<int16_t>(samplesPerBlock, 0));
}
