// The firmware upload against the simulated unit on the stepping sleeper: the frames byte for byte,
// the pacing and the rests, the result the unit gives and what ends the wait for it.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "link/bytes.h"
#include "link/firmware_upload.h"
#include "link_harness.h"
#include "sim/firmware_store.h"

using namespace devlink;
using linktest::Bytes;
using linktest::SimHarness;

namespace {

const Frame kEnd = Bytes({0x46, 0x5A, 0x00, 0x06, 0xCA, 0x70});

// An image file: a 56-byte header (its contents are the check's business, not the upload's) and a
// payload whose bytes differ from block to block.
std::vector<uint8_t> ImageFile(size_t payload) {
    std::vector<uint8_t> file(kFirmwareFileHeaderSize, 0xEE);
    for (size_t i = 0; i < payload; ++i) file.push_back(static_cast<uint8_t>(i * 7 + i / 512));
    return file;
}

// A data frame worked out by hand from the layout: 'F' 'Z', length BE, C8, block LE, bytes, sum.
Frame DataFrame(const std::vector<uint8_t>& file, size_t from, size_t n, uint32_t block) {
    Frame f = {0x46, 0x5A, static_cast<uint8_t>((n + 10) >> 8), static_cast<uint8_t>(n + 10), 0xC8,
               static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block >> 16),
               static_cast<uint8_t>(block >> 24)};
    f.insert(f.end(), file.begin() + static_cast<long>(kFirmwareFileHeaderSize + from),
             file.begin() + static_cast<long>(kFirmwareFileHeaderSize + from + n));
    f.push_back(static_cast<uint8_t>(std::accumulate(f.begin(), f.end(), 0u)));
    return f;
}

// One unit that keeps the firmware images it is sent.
void AddFirmwareUnit(SimHarness& h, sim::FirmwareStore& store) {
    h.AddUnit();
    auto g = h.bus.Lock();
    sim::InstallFirmwareStore(h.bus.unit(0), store);
}

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddFirmwareUnit(h, store);
        link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        h.bus.ClearTraces();
    }
    // Runs the whole upload; the phase and the posted results are kept.
    void Upload(const std::vector<uint8_t>& file) {
        FirmwareUpload upload(file, phase, [this](uint32_t r) { posted.push_back(r); });
        upload.Run(*link);
        answered = upload.Answered();
    }
    std::vector<Frame> FirmwareFrames() {
        std::vector<Frame> out;
        for (const Frame& f : h.bus.FramesFromPc(0))
            if (f.size() > 4 && (f[4] == 0xC8 || f[4] == 0xCA)) out.push_back(f);
        return out;
    }
    template <class F>
    void Unit(F&& change) {
        auto g = h.bus.Lock();
        change(h.bus.unit(0));
    }

    SimHarness h;
    sim::FirmwareStore store;
    std::unique_ptr<UsbLink> link;
    std::atomic<int> phase{kFirmwarePhaseWaiting};
    std::vector<uint32_t> posted;
    bool answered = false;
};

}  // namespace

TEST(FirmwareMessages, BuiltByteForByte) {
    EXPECT_EQ(BuildFirmwareBeginMessage(1024),
              Bytes({0x46, 0x5A, 0x00, 0x0E, 0xC8, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x7B}));
    EXPECT_EQ(BuildFirmwareBeginMessage(0x01020304),
              Bytes({0x46, 0x5A, 0x00, 0x0E, 0xC8, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x81}));
    EXPECT_EQ(BuildFirmwareEndMessage(), kEnd);
    const uint8_t one = 0xAB;
    EXPECT_EQ(BuildFirmwareDataMessage(&one, 1, 0x0302),
              Bytes({0x46, 0x5A, 0x00, 0x0B, 0xC8, 0x02, 0x03, 0x00, 0x00, 0xAB, 0x23}));
    std::vector<uint8_t> full(512, 0x01);
    const Frame f = BuildFirmwareDataMessage(full.data(), full.size(), 2);
    ASSERT_EQ(f.size(), 522u);
    EXPECT_EQ(Frame(f.begin(), f.begin() + 9), Bytes({0x46, 0x5A, 0x02, 0x0A, 0xC8, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(f.back(), static_cast<uint8_t>(0x46 + 0x5A + 0x02 + 0x0A + 0xC8 + 0x02 + 512));
    // No bytes, too many, or none given: nothing to send.
    EXPECT_TRUE(BuildFirmwareDataMessage(full.data(), 0, 2).empty());
    std::vector<uint8_t> big(513, 0);
    EXPECT_TRUE(BuildFirmwareDataMessage(big.data(), big.size(), 2).empty());
    EXPECT_TRUE(BuildFirmwareDataMessage(nullptr, 4, 2).empty());
}

TEST(FirmwareUpload, TheImagesBoundIsTwiceItsTimeOnASoundLineAndAMinute) {
    // Worked by hand: the frames' bytes (the image and 10 a block) at 11 bits a byte and 38400
    // baud, rounded up to the millisecond; 75 + 75 ms of pauses a block; 1.5 s for each whole
    // 10000 bytes; twice their sum, and 60 s.
    struct Case {
        size_t size;
        uint64_t ms;
    };
    const Case cases[] = {
        {0, 60000},        // no block: the minute alone
        {1, 60308},        // 11 bytes, 3.2 -> 4 ms; 150 ms: 2 x 154 + 60000
        {512, 60600},      // 522 bytes, 149.5 -> 150 ms; 150 ms
        {4000, 64738},     // 8 blocks, 4080 bytes, 1169 ms; 1200 ms
        {8000, 69476},     // 16 blocks, 8160 bytes, 2338 ms; 2400 ms
        {10000, 74844},    // 20 blocks, 10200 bytes, 2922 ms; 3000 ms; one rest
        {30000, 104226},   // 59 blocks, 30590 bytes, 8763 ms; 8850 ms; 3 rests, 4500 ms
        {60000, 148452},   // 118 blocks, 61180 bytes, 17526 ms; 17700 ms; 6 rests, 9000 ms
        {262144, 444720},  // 512 blocks, 267264 bytes, 76560 ms; 76800 ms; 26 rests, 39000 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FirmwareImageBudgetMs(c.size), c.ms);
    }
}

TEST_F(UploadTest, ImagesGoOutAsBeginBlocksAndEnd) {
    struct Case {
        size_t payload;
        std::vector<size_t> blocks;  // bytes per data block
    };
    const Case cases[] = {
        {1024, {512, 512}},
        {513, {512, 1}},       // a last frame of 11 bytes
        {516, {512, 4}},       // a 14-byte data frame, told from the begin by its number
        {1, {1}},
        {512, {512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        h.bus.ClearTraces();
        posted.clear();
        const std::vector<uint8_t> file = ImageFile(c.payload);
        Upload(file);
        std::vector<Frame> expected{BuildFirmwareBeginMessage(static_cast<uint32_t>(c.payload))};
        size_t from = 0;
        uint32_t block = 2;
        for (size_t n : c.blocks) {
            expected.push_back(DataFrame(file, from, n, block++));
            from += n;
        }
        expected.push_back(kEnd);
        EXPECT_EQ(FirmwareFrames(), expected);
        EXPECT_TRUE(h.bus.PacingViolations(0).empty());
        // The unit took every byte: byte 6 = 1, byte 7 = 0.
        EXPECT_EQ(store.received(), std::vector<uint8_t>(file.begin() + 56, file.end()));
        EXPECT_TRUE(answered);
        EXPECT_EQ(posted, (std::vector<uint32_t>{1}));
        EXPECT_EQ(phase.load(), kFirmwarePhaseResult);
    }
}

TEST_F(UploadTest, PacingAndTheUnitsRests) {
    // 21 blocks: 10240 bytes after block 21, so the unit rests before block 22.
    const std::vector<uint8_t> file = ImageFile(10240 + 700);
    Upload(file);
    EXPECT_TRUE(h.bus.PacingViolations(0).empty());
    EXPECT_EQ(posted, (std::vector<uint32_t>{1}));
    // Address byte and data of each frame, from the trace: the gap before each frame's address byte.
    std::vector<sim::TraceEntry> frames;
    for (const sim::TraceEntry& e : h.bus.Trace(0))
        if (e.kind == sim::TraceKind::FromPc && e.bytes.size() > 4 && e.bytes[4] == 0xC8) frames.push_back(e);
    ASSERT_EQ(frames.size(), 1u + 22u);  // the begin and blocks 2..23
    // Each data frame ends 75 ms after its address byte; the next one starts 75 ms later, or
    // 1500 ms more after the 10000th byte.
    for (size_t i = 2; i < frames.size(); ++i) {
        const uint64_t gap = frames[i].timeMs - frames[i - 1].timeMs;
        const uint32_t block = GetU32LE(&frames[i].bytes[5]);
        SCOPED_TRACE(block);
        EXPECT_EQ(gap, block == 22 ? 150u + 1500u : 150u);
    }
    // 1500 ms after the image (75 ms after its last frame), then the gate opens (200 ms) before
    // the end message, whose data go out 25 ms after its address byte.
    uint64_t endAt = 0;
    for (const sim::TraceEntry& e : h.bus.Trace(0))
        if (e.kind == sim::TraceKind::FromPc && e.bytes.size() > 4 && e.bytes[4] == 0xCA) endAt = e.timeMs;
    ASSERT_NE(endAt, 0u);
    EXPECT_EQ(endAt - frames.back().timeMs, 75u + 1500u + 200u + 25u);
}

TEST_F(UploadTest, TheUnitsVerdictIsPosted) {
    struct Case {
        const char* name;
        int damagedBlock;
        size_t payload;
        uint32_t result;  // byte 6 + 65536 * byte 7
    };
    const Case cases[] = {
        {"completed", -1, 2000, 1},
        {"damaged block", 3, 2000, 0 + 3 * 65536},
        {"empty image: only the end, no begin", -1, 0, 0 + 1 * 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FirmwareOptions options;
        options.damagedBlock = c.damagedBlock;
        store = sim::FirmwareStore(options);
        h.bus.ClearTraces();
        posted.clear();
        Upload(ImageFile(c.payload));
        EXPECT_EQ(posted, (std::vector<uint32_t>{c.result}));
        if (c.payload == 0) {
            EXPECT_EQ(FirmwareFrames(), (std::vector<Frame>{kEnd}));
        }
    }
}

TEST_F(UploadTest, ADamagedBlocksEarlyAnswerIsLostAndTheEndDecides) {
    sim::FirmwareOptions options;
    options.damagedBlock = 2;
    store = sim::FirmwareStore(options);
    Upload(ImageFile(3000));
    // The unit answered block 2 at once while the gate was closed, and the end message again.
    size_t results = 0;
    for (const sim::TraceEntry& e : h.bus.Trace(0))
        if (e.kind == sim::TraceKind::ToPc && e.bytes.size() > 4 && e.bytes[4] == 0xCB) ++results;
    EXPECT_EQ(results, 2u);
    EXPECT_EQ(posted, (std::vector<uint32_t>{3 * 65536}));
    EXPECT_EQ(link->ReceivedCount(), 0u);
}

TEST_F(UploadTest, NoResultEndsAfterItsBoundWithNothing) {
    Unit([](sim::SimUnit& u) { u.faults().noReplyTo.insert(0xCA); });
    uint64_t endSentAt = 0;
    h.sleeper.SetOnSleep([&](uint32_t) {
        if (!endSentAt && phase.load() == kFirmwarePhaseResult) endSentAt = h.clock.NowMs();
    });
    Upload(ImageFile(600));
    EXPECT_FALSE(answered);
    EXPECT_EQ(posted, (std::vector<uint32_t>{0}));
    EXPECT_GE(h.clock.NowMs() - endSentAt, static_cast<uint64_t>(kFirmwareResultTimeoutMs));
    EXPECT_LT(h.clock.NowMs() - endSentAt, static_cast<uint64_t>(kFirmwareResultTimeoutMs) + 1000);
}

TEST_F(UploadTest, AStaleOrStrayResultIsNotTakenForTheUploads) {
    // A FINALIZE result still queued from before, and a success that comes while the image goes
    // out: neither is the answer to this end message, which the unit leaves unanswered.
    const Frame success = Bytes({0x5A, 0x46, 0x00, 0x09, 0xCB, 0x00, 0x01, 0x00, 0x75});
    h.bus.InjectToPc(0, success);
    for (int i = 0; i < 20 && link->ReceivedCount() == 0; ++i) h.sleeper.SleepMs(15);
    ASSERT_EQ(link->ReceivedCount(), 1u);
    Unit([](sim::SimUnit& u) { u.faults().noReplyTo.insert(0xCA); });
    bool injected = false;
    h.sleeper.SetOnSleep([&](uint32_t ms) {
        if (!injected && ms == 75 && phase.load() == kFirmwarePhaseSending) {
            injected = true;
            h.bus.InjectToPc(0, success);
        }
    });
    Upload(ImageFile(1500));
    EXPECT_TRUE(injected);
    EXPECT_FALSE(answered);
    EXPECT_EQ(posted, (std::vector<uint32_t>{0}));
}

TEST_F(UploadTest, FailingWritesNeitherStopTheImageNorReportUntilTheEnd) {
    // From the first write after the begin message on every write fails: the image is written to
    // its end without a word of failure; the end message, with reporting on again, finds the link
    // gone.
    Unit([](sim::SimUnit& u) { u.faults().writeFails = sim::CallFault::From(static_cast<int64_t>(u.writeCalls) + 2); });
    uint64_t writesAtEnd = 0;
    bool reportedDuringImage = false;
    h.sleeper.SetOnSleep([&](uint32_t) {
        if (phase.load() == kFirmwarePhaseSending && !h.notifier.Posts(kMsgLinkFailed).empty())
            reportedDuringImage = true;
        if (!writesAtEnd && phase.load() == kFirmwarePhaseResult) {
            auto g = h.bus.Lock();
            writesAtEnd = h.bus.unit(0).writeCalls;
        }
    });
    Upload(ImageFile(2048));
    EXPECT_FALSE(reportedDuringImage);
    // Every frame of the image was tried: its writes went on after the first failure.
    EXPECT_GT(writesAtEnd, 3u + 2 * 5);
    EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 1u);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(UploadTest, TheProgramsStopEndsTheResultWaitAtOnce) {
    // The unit never answers; the program ends while the dialog waits: the poll thread must not
    // sit out the whole bound, or closing the program would hang for two minutes.
    Unit([](sim::SimUnit& u) { u.faults().noReplyTo.insert(0xCA); });
    std::atomic<int> stop{0};
    link->SetCancel(&stop);
    uint64_t stoppedAt = 0;
    h.sleeper.SetOnSleep([&](uint32_t ms) {
        if (!stoppedAt && ms == 15 && phase.load() == kFirmwarePhaseResult) {
            stoppedAt = h.clock.NowMs();
            stop.store(1);
        }
    });
    Upload(ImageFile(600));
    EXPECT_FALSE(answered);
    EXPECT_EQ(posted, (std::vector<uint32_t>{0}));
    ASSERT_NE(stoppedAt, 0u);
    EXPECT_LT(h.clock.NowMs() - stoppedAt, 1000u);
}

TEST(FirmwareUpload, AFailedLinkEndsTheResultWaitAtOnce) {
    // However the unit is lost, the wait for its verdict ends at the first look after the end
    // message instead of sitting out its two minutes: the link's one reply-wait rule ends it.
    struct Case {
        const char* what;
        std::function<void(sim::SimUnit&)> lose;
    };
    const Case cases[] = {
        // Gone as the image begins: the image's failed writes are not reported, the end
        // message's are and mark the link failed.
        {"unplugged at the begin", [](sim::SimUnit& u) { u.faults().unplugOnCommand = 0xC8; }},
        // Gone as the end message arrives: the writes went out, the driver then reports it gone.
        {"unplugged at the end", [](sim::SimUnit& u) { u.faults().unplugOnCommand = 0xCA; }},
        // The driver stops answering its status query once the image is out.
        {"status query failing", [](sim::SimUnit& u) {
             u.faults().noReplyTo.insert(0xCA);
             u.faults().statusFails = sim::CallFault::From(static_cast<int64_t>(u.statusCalls) + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimHarness h;
        sim::FirmwareStore store;
        AddFirmwareUnit(h, store);
        auto link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        std::atomic<int> phase{kFirmwarePhaseWaiting};
        uint64_t endSentAt = 0;
        h.sleeper.SetOnSleep([&](uint32_t) {
            if (!endSentAt && phase.load() == kFirmwarePhaseResult) endSentAt = h.clock.NowMs();
        });
        {
            auto g = h.bus.Lock();
            c.lose(h.bus.unit(0));
        }
        std::vector<uint32_t> posted;
        const std::vector<uint8_t> image = ImageFile(1100);
        FirmwareUpload upload(image, phase, [&](uint32_t r) { posted.push_back(r); });
        upload.Run(*link);
        EXPECT_FALSE(upload.Answered());
        EXPECT_EQ(posted, (std::vector<uint32_t>{0}));
        ASSERT_NE(endSentAt, 0u);
        EXPECT_LT(h.clock.NowMs() - endSentAt, 1000u);
        EXPECT_TRUE(link->IsFailed());
        EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 1u);
    }
}

// ---- a line that stalls or trickles, and the program's stop ------------------------------------

namespace {

// The bounds the upload keeps, worked out from the link's rules: the image is given up when the
// line has taken nothing for 60 s, a write has not gone out whole in 90 s, or the whole image has
// not gone out within its own bound (its time on a sound line twice, and 60 s); then the image's
// last pacing pause (75 ms), the unit's rest (1500 ms), the gate (200 ms) and one look at the
// failed link (15 ms) before the result. A few seconds more are allowed for the chunk in progress
// and the pauses of the frame on the way.
constexpr uint64_t kStalledLineBoundMs = 65000;
constexpr uint64_t kTricklingLineBoundMs = 95000;
// The longest the unit may hold its line for a flash write without the image being given up.
constexpr uint64_t kFlashHoldAllowedMs = 60000;
// The whole image's bound for 4000 and 8000 bytes (see
// TheImagesBoundIsTwiceItsTimeOnASoundLineAndAMinute); the first is shorter than the 90 s a single
// write may take.
constexpr uint64_t kImageOf4000BoundMs = 64738;
constexpr uint64_t kImageOf8000BoundMs = 69476;
// From the give-up to the result at most: the pauses of the frame under way (75 ms after its
// address byte and 75 ms after it), the unit's rest (1500 ms), the gate (200 ms), the end
// message's pauses (25 + 45 ms) and one look at the failed link (15 ms).
constexpr uint64_t kGiveUpToResultMs = 75 + 75 + 1500 + 200 + 25 + 45 + 15;

// The time the unit took the last data block whole.
uint64_t LastBlockTaken(sim::Bus& bus) {
    uint64_t at = 0;
    for (const sim::TraceEntry& e : bus.Trace(0))
        if (e.kind == sim::TraceKind::FromPc && e.bytes.size() > 4 && e.bytes[4] == 0xC8) at = e.timeMs;
    return at;
}

size_t FramesOf(sim::Bus& bus, uint8_t command) {
    size_t n = 0;
    for (const Frame& f : bus.FramesFromPc(0))
        if (f.size() > 4 && f[4] == command) ++n;
    return n;
}

}  // namespace

TEST_F(UploadTest, ALineThatGivesUpEndsTheImageByItsBound) {
    // Eight data blocks; the line changes at block 6's address byte: the begin takes two driver
    // writes, and each full block three (its address byte, then 512 and 9 bytes).
    constexpr int64_t kWritesBefore = 2 + 3 * 4;
    constexpr int64_t kHoldCalls = 130;  // 130 stalled calls of 384 ms: a 49.9 s flash write
    struct Case {
        const char* name;
        std::function<void(sim::Faults&, int64_t first)> fault;
        bool completes;
        // From the last block the unit took to the result, when it fails (0, 0: not checked).
        uint64_t atLeastMs, boundMs;
        size_t payload = 4000;
        size_t blocksTaken = 4;     // data blocks the unit took whole, when it fails
        uint64_t imageBoundMs = 0;  // from the image's first block to the give-up (0: not checked)
    };
    const Case cases[] = {
        {"stalled", [](sim::Faults& f, int64_t first) { f.writeTakesNothing = sim::CallFault::From(first); },
         false, kFlashHoldAllowedMs, kStalledLineBoundMs},
        // An image long enough that its own bound (104.2 s) lies beyond the single write's 90 s.
        {"trickling a byte every 384 ms",
         [](sim::Faults& f, int64_t first) { f.writeTrickles = sim::CallFault::From(first); }, false,
         UsbLink::kQuietWriteLimitMs, kTricklingLineBoundMs, 30000},
        // A short image's own bound comes first: block 6's data are under way at its 64.7 s.
        {"trickling a byte every 384 ms, a short image",
         [](sim::Faults& f, int64_t first) { f.writeTrickles = sim::CallFault::From(first); }, false, 0, 0,
         4000, 4, kImageOf4000BoundMs},
        {"held by a long flash write, then taking bytes again",
         [=](sim::Faults& f, int64_t first) { f.writeTakesNothing = sim::CallFault::From(first, kHoldCalls); },
         true, 0, 0},
        // Just fast enough to pass every bound of a single write: a block's 521 data bytes take 174
        // calls (66.8 s, inside the 90 s), each call takes some (2 bytes a call, 100 s a block,
        // would fail the write). Block 6 goes out whole; block 7 is under way when the image's
        // own time is spent, where the 12 trickling blocks would have taken some 13 minutes.
        {"trickling 3 bytes every 384 ms",
         [](sim::Faults& f, int64_t first) {
             f.writeTrickles = sim::CallFault::From(first);
             f.trickleBytes = 3;
         },
         false, 0, 0, 8000, 5, kImageOf8000BoundMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        sim::FirmwareStore store;
        AddFirmwareUnit(h, store);
        auto link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        h.bus.ClearTraces();
        h.notifier.Clear();
        {
            auto g = h.bus.Lock();
            c.fault(h.bus.unit(0).faults(), static_cast<int64_t>(h.bus.unit(0).writeCalls) + kWritesBefore);
        }
        std::atomic<int> phase{kFirmwarePhaseWaiting};
        // The image's first block goes out at once, then its first 75 ms pause; a write that gives
        // up is followed by the pause after it.
        uint64_t imageStart = 0, failedAt = 0;
        h.sleeper.SetOnSleep([&](uint32_t ms) {
            if (!imageStart && ms == 75 && phase.load() == kFirmwarePhaseSending) imageStart = h.clock.NowMs();
            if (!failedAt && link->IsFailed()) failedAt = h.clock.NowMs();
        });
        std::vector<uint32_t> posted;
        uint64_t postedAt = 0;
        const std::vector<uint8_t> image = ImageFile(c.payload);
        FirmwareUpload upload(image, phase, [&](uint32_t r) {
            posted.push_back(r);
            postedAt = h.clock.NowMs();
        });
        upload.Run(*link);
        h.sleeper.SetOnSleep(nullptr);
        EXPECT_EQ(h.sleeper.SyncTimeouts(), 0u);
        if (c.completes) {
            EXPECT_EQ(posted, (std::vector<uint32_t>{1}));
            EXPECT_EQ(store.received(), std::vector<uint8_t>(image.begin() + 56, image.end()));
            EXPECT_TRUE(h.notifier.Posts(kMsgLinkFailed).empty());
            continue;
        }
        // The blocks after those taken went nowhere, nor did the end message: the unit's result
        // cannot come.
        EXPECT_EQ(FramesOf(h.bus, 0xC8), 1u + c.blocksTaken);
        EXPECT_EQ(FramesOf(h.bus, 0xCA), 0u);
        EXPECT_FALSE(upload.Answered());
        EXPECT_EQ(posted, (std::vector<uint32_t>{0}));  // "Firmware update not completed."
        if (c.boundMs != 0) {
            const uint64_t took = postedAt - LastBlockTaken(h.bus);
            EXPECT_GE(took, c.atLeastMs);
            EXPECT_LE(took, c.boundMs);
        }
        ASSERT_NE(imageStart, 0u);
        ASSERT_NE(failedAt, 0u);
        if (c.imageBoundMs != 0) {
            // The image's time is checked after each call of the trickling write: it ends at the
            // first call that ends past it.
            EXPECT_GE(failedAt - imageStart, c.imageBoundMs);
            EXPECT_LT(failedAt - imageStart, c.imageBoundMs + 384);
        }
        EXPECT_LE(postedAt - failedAt, kGiveUpToResultMs);
        // The line is lost: the main window hears of it once, when the image has ended.
        EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 1u);
        EXPECT_TRUE(link->IsFailed());
    }
}

TEST_F(UploadTest, ASoundLineAndALongFlashWriteStayInsideTheImagesBound) {
    // The image's time on a sound line is far inside its bound, the unit's replies at the line
    // rate; and a unit that holds its line for a flash write just short of the minute a single
    // write allows (156 calls of 384 ms, 59.9 s) still gets the whole image, on a long image at
    // its first rest as on a short one, where the hold is nearly all of the bound.
    constexpr int64_t kLongestHoldCalls = 156;
    struct Case {
        const char* name;
        sim::Delivery delivery;
        size_t payload;
        int64_t holdFrom;  // the write, counted from the begin message's, that the unit holds (-1: none)
        uint64_t atMostMs;  // from the image's first block to the last block taken
    };
    const Case cases[] = {
        // 118 blocks and 5 rests go out in 25.1 s: within the 44.2 s the bound counts for a sound
        // line (of its 148.5 s), which also gives the frames their line time.
        {"sound line, the unit's replies at the line rate", sim::Delivery::LineRate, 60000, -1, 44226},
        // Block 22's address byte, after the unit's first rest (begin 2 writes, 20 blocks 3 each).
        {"held 59.9 s at the first rest of a 60000-byte image", sim::Delivery::Instant, 60000, 2 + 3 * 20,
         44226 + 59904},
        // Block 6's address byte; the image's bound is 64.7 s.
        {"held 59.9 s within a 4000-byte image", sim::Delivery::Instant, 4000, 2 + 3 * 4, 2369 + 59904},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        sim::FirmwareStore store;
        sim::UnitConfig config;
        config.delivery = c.delivery;
        h.AddUnit(config);
        {
            auto g = h.bus.Lock();
            sim::InstallFirmwareStore(h.bus.unit(0), store);
        }
        auto link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        h.bus.ClearTraces();
        h.notifier.Clear();
        if (c.holdFrom >= 0) {
            auto g = h.bus.Lock();
            sim::SimUnit& u = h.bus.unit(0);
            u.faults().writeTakesNothing =
                sim::CallFault::From(static_cast<int64_t>(u.writeCalls) + c.holdFrom, kLongestHoldCalls);
        }
        std::atomic<int> phase{kFirmwarePhaseWaiting};
        uint64_t imageStart = 0;
        h.sleeper.SetOnSleep([&](uint32_t ms) {
            if (!imageStart && ms == 75 && phase.load() == kFirmwarePhaseSending) imageStart = h.clock.NowMs();
        });
        std::vector<uint32_t> posted;
        const std::vector<uint8_t> image = ImageFile(c.payload);
        FirmwareUpload upload(image, phase, [&](uint32_t r) { posted.push_back(r); });
        upload.Run(*link);
        h.sleeper.SetOnSleep(nullptr);
        EXPECT_EQ(h.sleeper.SyncTimeouts(), 0u);
        EXPECT_EQ(posted, (std::vector<uint32_t>{1}));
        EXPECT_EQ(store.received(), std::vector<uint8_t>(image.begin() + 56, image.end()));
        EXPECT_TRUE(h.notifier.Posts(kMsgLinkFailed).empty());
        EXPECT_FALSE(link->IsFailed());
        ASSERT_NE(imageStart, 0u);
        EXPECT_LE(LastBlockTaken(h.bus) - imageStart, c.atMostMs);
        if (c.holdFrom >= 0) {
            // The hold happened: the image took at least its 59.9 s.
            EXPECT_GE(LastBlockTaken(h.bus) - imageStart, 59904u);
        }
    }
}

namespace {

// When the unit took data block `block` whole (0: not taken).
uint64_t BlockTaken(sim::Bus& bus, uint32_t block) {
    for (const sim::TraceEntry& e : bus.Trace(0))
        if (e.kind == sim::TraceKind::FromPc && e.bytes.size() > 8 && e.bytes[4] == 0xC8 && GetU32LE(&e.bytes[5]) == block)
            return e.timeMs;
    return 0;
}

// When the unit took the end message whole (0: not taken).
uint64_t EndTaken(sim::Bus& bus) {
    for (const sim::TraceEntry& e : bus.Trace(0))
        if (e.kind == sim::TraceKind::FromPc && e.bytes.size() > 4 && e.bytes[4] == 0xCA) return e.timeMs;
    return 0;
}

}  // namespace

TEST_F(UploadTest, TheUnitMayHoldItsLineForAMinuteAfterAnyBlockTheEndMessageIncluded) {
    // The unit holds its line (takes nothing) for a while after a data block, writing its flash.
    // Whichever frame comes next, a data block or the end message, is given a minute of a held line
    // before the link counts as lost. The end message goes out 75 ms after the last block, the
    // unit's rest (1500 ms) and the gate (200 ms) later: 1775 ms into a hold that starts with it.
    struct Case {
        const char* name;
        size_t payload;
        uint32_t holdAfter;  // the data block after which the unit holds its line
        uint32_t holdMs;
        bool completes;
    };
    const Case cases[] = {
        // 3000 bytes: blocks 2..7, the last of 440 bytes.
        {"held 10 s after a block within the image", 3000, 4, 10000, true},
        {"held 10 s after the last block", 3000, 7, 10000, true},
        // The end message waits 59.2 s of it, inside its minute.
        {"held 61 s after the only block", 512, 2, 61000, true},
        {"held 70 s after the last block", 3000, 7, 70000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        sim::FirmwareOptions options;
        options.holdAfterBlock = static_cast<int>(c.holdAfter);
        options.holdMs = c.holdMs;
        sim::FirmwareStore store(options);
        AddFirmwareUnit(h, store);
        auto link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        h.bus.ClearTraces();
        h.notifier.Clear();
        std::atomic<int> phase{kFirmwarePhaseWaiting};
        std::vector<uint32_t> posted;
        uint64_t postedAt = 0;
        const std::vector<uint8_t> image = ImageFile(c.payload);
        FirmwareUpload upload(image, phase, [&](uint32_t r) {
            posted.push_back(r);
            postedAt = h.clock.NowMs();
        });
        upload.Run(*link);
        EXPECT_EQ(h.sleeper.SyncTimeouts(), 0u);
        // Every block reached the unit, the held one and those after it.
        EXPECT_EQ(store.received(), std::vector<uint8_t>(image.begin() + 56, image.end()));
        const uint64_t heldFrom = BlockTaken(h.bus, c.holdAfter);
        ASSERT_NE(heldFrom, 0u);
        if (c.completes) {
            EXPECT_EQ(posted, (std::vector<uint32_t>{1}));  // "Firmware update completed. ..."
            EXPECT_TRUE(h.notifier.Posts(kMsgLinkFailed).empty());
            EXPECT_FALSE(link->IsFailed());
            // The hold happened: the frame after the held block went out once it was over.
            const uint64_t next = BlockTaken(h.bus, c.holdAfter + 1);
            EXPECT_GE((next ? next : EndTaken(h.bus)) - heldFrom, c.holdMs);
            continue;
        }
        // A line held past the end message's minute is the lost link: no end message reached the
        // unit, the dialog says "Firmware update not completed.", the main window hears of it once.
        EXPECT_EQ(EndTaken(h.bus), 0u);
        EXPECT_FALSE(upload.Answered());
        EXPECT_EQ(posted, (std::vector<uint32_t>{0}));
        EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 1u);
        EXPECT_TRUE(link->IsFailed());
        // From the hold's start: 1775 ms to the end message, its address byte's minute (a whole
        // number of 384 ms calls, so at most one more), the pauses after both its writes (25 ms,
        // 45 ms) and one look at the failed link (15 ms).
        EXPECT_GE(postedAt - heldFrom, 1775u + 60000u);
        EXPECT_LE(postedAt - heldFrom, 1775u + 60000u + 384u + 25u + 45u + 15u);
    }
}

TEST_F(UploadTest, TheProgramsStopEndsTheUploadWithinTwoSeconds) {
    // The stop comes at a point of the upload the row names; from then on the upload must be over
    // within 2 s of the simulated clock, with nothing more sent and no question about a lost link.
    struct Case {
        const char* name;
        std::function<void(sim::Faults&, int64_t first)> fault;  // from block 6's address byte
        uint32_t stopAtPause;  // raised at the first pause of this length in the image (0: by time)
        uint64_t stopAfterMs;  // or this long after the line turned
    };
    const Case cases[] = {
        {"stalled line", [](sim::Faults& f, int64_t first) { f.writeTakesNothing = sim::CallFault::From(first); }, 0,
         5000},
        {"trickling line", [](sim::Faults& f, int64_t first) { f.writeTrickles = sim::CallFault::From(first); }, 0,
         5000},
        {"sound line, between two blocks", nullptr, 75, 0},
        {"sound line, during the unit's rest", nullptr, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        sim::FirmwareStore store;
        AddFirmwareUnit(h, store);
        auto link = h.MakeLink();
        std::atomic<int> stop{0};
        link->SetCancel(&stop);
        ASSERT_EQ(link->Open(1), 1);
        h.bus.ClearTraces();
        h.notifier.Clear();
        std::atomic<int> phase{kFirmwarePhaseWaiting};
        uint64_t stoppedAt = 0;
        auto raise = [&] {
            if (stoppedAt) return;
            stoppedAt = h.clock.NowMs();
            stop = 1;
        };
        if (c.fault) {
            auto g = h.bus.Lock();
            c.fault(h.bus.unit(0).faults(), static_cast<int64_t>(h.bus.unit(0).writeCalls) + 2 + 3 * 4);
        }
        // The line's held calls pass on the test's clock; the user closes the program meanwhile.
        uint64_t turnedAt = 0;
        h.bus.SetCallWait([&](uint32_t ms) {
            if (!turnedAt) turnedAt = h.clock.NowMs();
            h.clock.Advance(ms);
            if (c.stopAfterMs && h.clock.NowMs() - turnedAt >= c.stopAfterMs) raise();
        });
        h.sleeper.SetOnSleep([&](uint32_t ms) {
            if (c.stopAtPause && ms == c.stopAtPause && phase.load() == kFirmwarePhaseSending) raise();
        });
        std::vector<uint32_t> posted;
        const std::vector<uint8_t> image = ImageFile(12000);  // rests after 20 blocks
        FirmwareUpload upload(image, phase, [&](uint32_t r) { posted.push_back(r); });
        upload.Run(*link);
        h.sleeper.SetOnSleep(nullptr);
        ASSERT_NE(stoppedAt, 0u);
        EXPECT_LE(h.clock.NowMs() - stoppedAt, 2000u);
        EXPECT_LT(FramesOf(h.bus, 0xC8), 1u + 24u);  // the image was not sent to its end
        EXPECT_EQ(FramesOf(h.bus, 0xCA), 0u);
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(h.notifier.Posts(kMsgLinkFailed).empty());
    }
}

TEST(FirmwareUpload, ALostLinkIsReportedOnceAndNothingMoreGoesOverIt) {
    // The line stalls for good from one write on, counted from the begin message's: the link's
    // failure is posted once, whether error reporting was on (the begin and the end message) or
    // off (the image) when it came; after it no driver write is made, and the result ("not
    // completed") comes within the link's bound for that write. A 4000-byte image: the begin takes
    // two driver writes, each of the first seven blocks three (its address byte, then 512 and 9
    // bytes), the eighth (416 bytes) two.
    constexpr uint64_t kCallMs = 384;  // the port's write time-out, which a stalled call sits out
    struct Case {
        const char* where;
        int64_t stallFrom;     // driver writes before the stalled one
        size_t blocksTaken;    // data blocks the unit took whole
        uint64_t atLeastMs;    // from the first stalled call to the result
        uint64_t boundMs;
    };
    const Case cases[] = {
        // Error reporting on: 2 s without progress, then the begin's pauses (25 + 45 ms).
        {"before the begin message", 0, 0, UsbLink::kStallLimitMs, UsbLink::kStallLimitMs + kCallMs + 25 + 45},
        // Error reporting off: a minute without progress, then the way to the result.
        {"during the image (block 6)", 2 + 3 * 4, 4, UsbLink::kQuietStallLimitMs,
         UsbLink::kQuietStallLimitMs + kCallMs + kGiveUpToResultMs},
        // Error reporting on again: 2 s, the end message's pauses and one look at the failed link.
        {"at the end message", 2 + 3 * 7 + 2, 8, UsbLink::kStallLimitMs,
         UsbLink::kStallLimitMs + kCallMs + 25 + 45 + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SimHarness h;
        sim::FirmwareStore store;
        AddFirmwareUnit(h, store);
        auto link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        h.bus.ClearTraces();
        h.notifier.Clear();
        auto writeCalls = [&h] {
            auto g = h.bus.Lock();
            return h.bus.unit(0).writeCalls;
        };
        {
            auto g = h.bus.Lock();
            sim::SimUnit& u = h.bus.unit(0);
            u.faults().writeTakesNothing = sim::CallFault::From(static_cast<int64_t>(u.writeCalls) + c.stallFrom);
        }
        uint64_t stalledAt = 0, callsAtFailure = 0;
        bool failureSeen = false;
        h.sleeper.SetOnCallWait([&](uint32_t) {
            if (!stalledAt) stalledAt = h.clock.NowMs();
        });
        // The pause after the write that gave up is the first moment the link is seen failed.
        h.sleeper.SetOnSleep([&](uint32_t) {
            if (!failureSeen && link->IsFailed()) {
                failureSeen = true;
                callsAtFailure = writeCalls();
            }
        });
        std::atomic<int> phase{kFirmwarePhaseWaiting};
        std::vector<uint32_t> posted;
        uint64_t postedAt = 0;
        const std::vector<uint8_t> image = ImageFile(4000);
        FirmwareUpload upload(image, phase, [&](uint32_t r) {
            posted.push_back(r);
            postedAt = h.clock.NowMs();
        });
        upload.Run(*link);
        h.sleeper.SetOnSleep(nullptr);
        h.sleeper.SetOnCallWait(nullptr);
        EXPECT_EQ(h.sleeper.SyncTimeouts(), 0u);

        EXPECT_EQ(posted, (std::vector<uint32_t>{0}));  // "Firmware update not completed."
        EXPECT_FALSE(upload.Answered());
        EXPECT_EQ(phase.load(), kFirmwarePhaseResult);
        EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 1u);
        // The frames the unit took whole: the begin only when the line stalled after it, the
        // blocks before the stall, never the end message.
        EXPECT_EQ(FramesOf(h.bus, 0xC8), (c.stallFrom > 0 ? 1u : 0u) + c.blocksTaken);
        EXPECT_EQ(FramesOf(h.bus, 0xCA), 0u);
        ASSERT_TRUE(failureSeen);
        EXPECT_EQ(writeCalls(), callsAtFailure) << "a write went out over the lost link";
        ASSERT_NE(stalledAt, 0u);
        EXPECT_GE(postedAt - stalledAt, c.atLeastMs);
        EXPECT_LE(postedAt - stalledAt, c.boundMs);

        // Error reporting off and on again, and writes meanwhile, bring no second question.
        const uint8_t data[4] = {};
        link->SetErrorReporting(0);
        EXPECT_EQ(link->Write(data, sizeof data, false), 0);
        link->SetErrorReporting(1);
        EXPECT_EQ(link->Write(data, sizeof data, true), 0);
        EXPECT_EQ(writeCalls(), callsAtFailure);
        EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 1u);

        // Opened again, the link is a new one: its own failure is reported in its turn.
        link->Close();
        {
            auto g = h.bus.Lock();
            h.bus.unit(0).faults() = {};
        }
        ASSERT_EQ(link->Open(1), 1);
        EXPECT_EQ(link->IsFailed(), 0);
        EXPECT_EQ(link->Write(data, sizeof data, false), 1);
        {
            auto g = h.bus.Lock();
            h.bus.unit(0).faults().writeTakesNothing = sim::CallFault::Always();
        }
        EXPECT_EQ(link->Write(data, sizeof data, false), 0);
        EXPECT_EQ(h.notifier.Posts(kMsgLinkFailed).size(), 2u);
    }
}
