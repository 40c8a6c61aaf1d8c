/*
 * Tests how received frames are handed to a list of parsers, how leftover frames are discarded,
 * and how pending commands are sent once. The simulated harness delivers sealed frames into a
 * link, so each test can inspect which frames were taken, reported or left queued. RecordingWriter
 * stands in for the wire, gathering written bytes into frames so their content can be compared
 * with the message builders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../link/link_harness.h"
#include "app/device_commands.h"
#include "app/frame_dispatch.h"
#include "app/pending_commands.h"

using namespace app;
using devlink::Frame;

namespace {

// Appends one zero byte, then seals the frame; the tests flip the last byte of a sealed frame to
// make a bad one.
Frame Sealed(std::initializer_list<int> head) {
    Frame f = linktest::Bytes(head);
    f.push_back(0);
    devlink::SealFrame(f);
    return f;
}

class RecordingWriter : public devlink::FrameWriter {
public:
    // A write flagged as an address write starts a new frame; each later write appends to the
    // newest frame, and the full count is always reported as written.
    int Write(const uint8_t* b, size_t n, bool address) override {
        if (address) frames.emplace_back();
        frames.back().insert(frames.back().end(), b, b + n);
        return static_cast<int>(n);
    }
    std::vector<Frame> frames;
};

}  // namespace

TEST(FrameDispatch, TakenFramesRestartTheWalkAndBadOnesAreReportedEachTime) {
    linktest::SimHarness h;
    h.AddUnit();
    auto link = h.MakeLink();
    ASSERT_EQ(link->Open(1), 1);
    link->SetReceiveGate(0);
    const Frame a = Sealed({0x5A, 0x46, 0x00, 0x07, 0x7D, 0x02});
    Frame bad = Sealed({0x5A, 0x46, 0x00, 0x07, 0x7A, 0x01});
    bad.back() ^= 0x55;
    const Frame c = Sealed({0x5A, 0x46, 0x00, 0x07, 0xAB, 0x00});
    const Frame d = Sealed({0x5A, 0x46, 0x00, 0x07, 0xCF, 0x00});
    // Injection order a, bad, c, d decides the walk traced below; sleeping the harness's sleeper
    // lets the frames arrive before the count is checked.
    for (const Frame& f : {a, bad, c, d}) h.bus.InjectToPc(0, f);
    h.sleeper.SleepMs(20);
    ASSERT_EQ(link->ReceivedCount(), 4u);

    int preset = -1, mode = -1, source = -1;
    std::vector<std::string> offered;
    const std::vector<FrameParser> parsers = {
        [&](const uint8_t* f, size_t) {
            offered.push_back(std::to_string(f[4]));
            return 0;
        },
        [&](const uint8_t* f, size_t n) { return ParsePresetMessage(f, n, &preset); },
        [&](const uint8_t* f, size_t n) { return ParseSourceMessage(f, n, &source); },
        [&](const uint8_t* f, size_t n) { return ParseWorkingModeMessage(f, n, &mode); },
    };
    int errors = 0;
    const DispatchResult r = DispatchReceivedFrames(*link, parsers, [&] { ++errors; });
    EXPECT_EQ(r.taken, 2u);
    // a taken (restart), bad reported, c not taken, d taken (restart), bad reported again.
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(r.badFrames, 2u);
    EXPECT_EQ(preset, 2);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(source, -1) << "the bad frame is never offered";
    // The walk is a (125, taken, restart), c (171, untaken), d (207, taken, restart), then c (171)
    // again; bad never reaches a parser.
    EXPECT_EQ(offered, (std::vector<std::string>{"125", "171", "207", "171"}));
    const auto left = link->ReceivedFrames();
    // Only the bad frame and the untaken frame remain, in arrival order; taken frames are removed.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].bytes, bad);
    EXPECT_EQ(left[1].bytes, c);
}

// The poll thread serves a dump in the cycle after a read-back: its reply may already be queued
// when the main window drops what the read-back's walk left. The leftovers go; the reply stays for
// the dump, which then reports what the unit answered.
TEST(FrameDispatch, TheLeftoversOfAReadBackGoButNotADumpsReply) {
    linktest::SimHarness h;
    h.AddUnit();
    auto link = h.MakeLink();
    ASSERT_EQ(link->Open(1), 1);
    link->SetReceiveGate(0);
    const Frame leftover = Sealed({0x5A, 0x46, 0x00, 0x07, 0xAB, 0x00});
    Frame damaged = Sealed({0x5A, 0x46, 0x00, 0x07, 0x7A, 0x01});
    damaged.back() ^= 0x55;
    // The length field is big-endian; padding to one byte short and appending a zero brings the
    // sealed frame to exactly kDeviceStateDumpLength bytes.
    Frame dump = {0x5A, 0x46, static_cast<uint8_t>(kDeviceStateDumpLength >> 8),
                  static_cast<uint8_t>(kDeviceStateDumpLength & 0xFF), 0xD7};
    dump.resize(kDeviceStateDumpLength - 1, 0x11);
    dump.push_back(0);
    devlink::SealFrame(dump);
    for (const Frame& f : {leftover, dump, damaged}) h.bus.InjectToPc(0, f);
    h.sleeper.SleepMs(20);
    ASSERT_EQ(link->ReceivedCount(), 3u);

    // The leftover and the damaged frame go, while the 0xD7 dump stays queued for WaitResponse to
    // copy out whole.
    EXPECT_EQ(DiscardLeftFrames(*link), 2u);
    ASSERT_EQ(link->ReceivedCount(), 1u);
    std::vector<uint8_t> reply(kDeviceStateDumpLength, 0);
    EXPECT_EQ(link->WaitResponse(0xD7, reply.data(), reply.size(), 5500, true, nullptr), 1);
    EXPECT_EQ(Frame(reply.begin(), reply.end()), dump);
    EXPECT_EQ(DiscardLeftFrames(*link), 0u);
}

TEST(PendingCommands, PresetAndItsNoticeThenTheDynamicEqSwitch) {
    RecordingWriter writer;
    os::FakeSleeper sleeper;
    devlink::FrameSender sender(writer, sleeper);
    PendingCommands p;
    // Nothing is pending yet, so nothing is sent.
    EXPECT_FALSE(p.SendPendingPreset(sender));
    p.SetPendingPreset(1);
    p.SetPendingPreset(3);  // the last one counts
    EXPECT_TRUE(p.SendPendingPreset(sender));
    EXPECT_FALSE(p.SendPendingPreset(sender));
    // One pending preset writes two frames: the preset selection, then a second frame with the
    // bytes checked below.
    ASSERT_EQ(writer.frames.size(), 2u);
    EXPECT_EQ(writer.frames[0], BuildPresetSelectMessage(3));
    EXPECT_EQ(writer.frames[1][0], 0x80);
    EXPECT_EQ(writer.frames[1][4], 0x0F);
    EXPECT_EQ(writer.frames[1][5], 4);

    p.SetDynamicEqSwitch(1);
    EXPECT_EQ(p.DynamicEqSwitch(), 1u);
    EXPECT_TRUE(p.SendPendingDynamicEq(sender));
    // A second send finds nothing pending, so the switch goes out once.
    EXPECT_FALSE(p.SendPendingDynamicEq(sender));
    ASSERT_EQ(writer.frames.size(), 3u);
    EXPECT_EQ(writer.frames[2], BuildDynamicEqSwitchMessage(1));
    EXPECT_EQ(writer.frames[2][5], 0) << "off is sent as 0";
}
