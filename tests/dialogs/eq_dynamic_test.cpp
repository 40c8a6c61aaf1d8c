// The dynamic-equalisation dialog without its window: the device's replies, the user's calibration
// flow with its status texts, the close decisions and the Dynamic Equalization On/Off menu's switch.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "app/pending_commands.h"
#include "dsp/eq.h"
#include "dyn_eq_fixture.h"
#include "link/bytes.h"

namespace {

using dialogs::DynEqControl;
using dialogs::EqDynamicLogic;
using devlink::Frame;
using dyneqtest::CurveReply;
using dyneqtest::Dialog;
using dyneqtest::ModeReply;
using msgtest::Hex;
using msgtest::ToHex;

// Walks Low then High through one Easy calibration each, checking the status text, the view's
// controls and timers, and the frames the logic queues at each step.
TEST(DynEqFlow, CalibratingBothCurvesInEasyMode) {
    Dialog d;
    EXPECT_EQ(d.logic.StatusIndex(), 0);
    EXPECT_STREQ(d.logic.StatusText(), "Select mode (Easy or Advanced)");
    EXPECT_FALSE(d.view.Enabled(DynEqControl::Low));
    EXPECT_TRUE(d.view.Checked(DynEqControl::Off));
    EXPECT_TRUE(d.view.Checked(DynEqControl::Low));
    EXPECT_EQ(d.logic.ValueText(0), "");

    // TurnOn comes before the mode click, so the Easy click starts a calibration at once and the
    // close at the end posts without a question.
    d.logic.TurnOn();
    d.logic.OnModeClicked(dialogs::kDynEqEasy);
    EXPECT_STREQ(d.logic.StatusText(), "Use Volume slider to set reference level for the Low-level curve");
    EXPECT_TRUE(d.view.compact);
    EXPECT_EQ(d.view.timers.at(dialogs::kDynEqReadyTimer), 2000u);
    EXPECT_EQ(d.view.sliders.at(0), -30.0f);
    EXPECT_EQ(d.view.sliders.at(1), 6.0f);
    EXPECT_EQ(d.logic.ValueText(0), "-30.0");  // whole, not cut after four characters
    EXPECT_EQ(d.logic.ValueText(1), "6.0");
    EXPECT_TRUE(d.view.chart.at(0).shown && d.view.chart.at(2).shown);
    EXPECT_EQ(d.view.highlight, 0);
    // ServeCommands lists the command byte of each queued frame in send order, so this pins both
    // which messages the mode click raises and their order.
    EXPECT_EQ(d.ServeCommands(), (std::vector<int>{0x8A, 0x8B, 0x94, 0x94, 0x87}));

    // The test fires the 2000 ms ready timer by hand; the logic kills it when it fires, so the
    // timer map loses the entry.
    d.logic.OnTimer(dialogs::kDynEqReadyTimer);
    EXPECT_STREQ(d.logic.StatusText(), "When volume level is set, press START button.");
    EXPECT_TRUE(d.view.Enabled(DynEqControl::Start));
    EXPECT_EQ(d.view.timers.count(dialogs::kDynEqReadyTimer), 0u);

    d.logic.OnVolumeMoved(-45.5f);
    EXPECT_EQ(d.Serve(), (std::vector<std::string>{"46 5A 00 09 94 01 1D 01 5C"}));

    // START locks the Volume slider and the mode switches, and SAVE stays disabled until the 3000
    // ms save timer fires.
    d.logic.OnStart();
    EXPECT_STREQ(d.logic.StatusText(), "Use EQ slider to calibrate equalization for the Low-level curve.");
    EXPECT_FALSE(d.view.Visible(DynEqControl::Start));
    EXPECT_TRUE(d.view.Visible(DynEqControl::Save));
    EXPECT_FALSE(d.view.Enabled(DynEqControl::Save));
    EXPECT_FALSE(d.view.Enabled(DynEqControl::VolumeSlider));
    EXPECT_FALSE(d.view.Enabled(DynEqControl::Easy));
    EXPECT_TRUE(d.view.Enabled(DynEqControl::EqSlider));
    EXPECT_EQ(d.view.timers.at(dialogs::kDynEqSaveTimer), 3000u);
    EXPECT_EQ(d.Serve(), (std::vector<std::string>{"46 5A 00 07 87 01 2F"}));

    // During the calibration the switches, the Volume slider and the close button do nothing.
    d.logic.OnModeClicked(dialogs::kDynEqOff);
    d.logic.OnVolumeMoved(-3.0f);
    d.logic.OnCloseButton();
    d.logic.OnSave();  // SAVE not enabled yet
    EXPECT_EQ(d.logic.Mode(), dialogs::kDynEqEasy);
    EXPECT_EQ(d.view.closedPosts + d.view.questions, 0);
    EXPECT_TRUE(d.Serve().empty());

    // One EQ slider move updates the record, recolours the chart and queues exactly one frame.
    d.logic.OnEqSliderMoved(3.0f);
    EXPECT_STREQ(d.logic.StatusText(), "When done, press SAVE to save the equalization settings.");
    const dialogs::DynEqCurveRecord low = d.logic.Record(0);
    // The slider's 3.0 dB is spread over the bands: band 9 expects 3.0 * 9 / 18 = 1.5 dB.
    EXPECT_NEAR(low.gains[9], 3.0f * 9 / 18, 1e-6);
    EXPECT_EQ(low.reference, -45.5f);
    // The chart got sections designed from the new gains: band 0's numerator is no delay.
    EXPECT_NE(d.view.chart.at(0).sections[0].b[0], 0.0);
    EXPECT_EQ(d.view.chart.at(0).fill.g, 255);
    EXPECT_EQ(d.ServeCommands(), (std::vector<int>{0x8A}));
    // The level goes out as a linear little-endian float at byte 6: 10^(3/20) ≈ 1.4125.
    EXPECT_NEAR(devlink::GetF32LE(&d.link.frames[0][6]), std::pow(10.0, 3.0 / 20.0), 1e-6);

    d.logic.OnTimer(dialogs::kDynEqSaveTimer);
    EXPECT_TRUE(d.view.Enabled(DynEqControl::Save));
    d.logic.OnSave();
    EXPECT_TRUE(d.logic.Calibrated(0));
    EXPECT_EQ(d.logic.Curve(), 1);
    EXPECT_TRUE(d.view.Checked(DynEqControl::High));
    EXPECT_FALSE(d.view.Checked(DynEqControl::Low));
    EXPECT_TRUE(d.view.Checked(DynEqControl::Easy));
    EXPECT_TRUE(d.view.Visible(DynEqControl::Start));
    EXPECT_FALSE(d.view.Enabled(DynEqControl::Start));
    EXPECT_EQ(d.view.chart.at(0).fill.b, 255);  // the saved curve in blue
    EXPECT_STREQ(d.logic.StatusText(), "Use Volume slider to set reference level for the High-level curve");
    // The stop names the curve that was saved, then the High curve's gains and level follow.
    const std::vector<std::string> sent = d.Serve();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "46 5A 00 07 88 01 30");
    EXPECT_EQ(sent[1].substr(0, 17), "46 5A 00 83 8A 02");
    EXPECT_EQ(sent[2], "46 5A 00 09 94 02 78 01 B8");

    // Calibrate runs the same Start, slider and Save steps for the High curve; after its save the
    // current curve wraps back to 0.
    d.Calibrate(-5.0f, -4.0f);
    EXPECT_TRUE(d.logic.Calibrated(1));
    EXPECT_EQ(d.logic.Curve(), 0);
    // With both curves calibrated, the close button posts at once and asks nothing.
    d.logic.OnCloseButton();
    EXPECT_EQ(d.view.questions, 0);
    EXPECT_EQ(d.view.closedPosts, 1);
}

TEST(DynEqFlow, AdvancedModeEditsTheGraphicEqualiser) {
    Dialog d;
    // With no TurnOn, Advanced leaves the view at full height and fills the graphic equaliser with
    // the Low curve's 31 reset gains.
    d.logic.OnModeClicked(dialogs::kDynEqAdvanced);
    EXPECT_FALSE(d.view.compact);
    ASSERT_EQ(d.view.eqGains.size(), 31u);
    EXPECT_EQ(d.view.eqGains[0], 6.0f);  // the Low curve's reset gains
    d.logic.OnTimer(dialogs::kDynEqReadyTimer);
    // A band switch made before START is kept and shows in the panel's enables once START enables
    // it.
    d.logic.OnBandSwitch(4, 1);
    d.logic.OnStart();
    EXPECT_STREQ(d.logic.StatusText(),
                 "Create your personal equalization for the Low-level curve. Use Graphic Equalizer below.");
    EXPECT_TRUE(d.view.Enabled(DynEqControl::GraphicEq));
    EXPECT_FALSE(d.view.Enabled(DynEqControl::EqSlider));
    ASSERT_EQ(d.view.eqEnables.size(), 31u);
    EXPECT_EQ(d.view.eqEnables[4], 1);
    EXPECT_EQ(d.view.eqEnables[5], 0);
    // Draining the queue here leaves only the band edit's frame for the checks below.
    d.Serve();

    float values[31] = {};
    values[20] = -4.5f;
    // Index 20 reads values[20] and redesigns that band's section from its linear gain,
    // 10^(-4.5/20) ≈ 0.596.
    d.logic.OnBandEdit(20, values);
    const dialogs::DynEqCurveRecord r = d.logic.Record(0);
    EXPECT_EQ(r.gains[20], -4.5f);
    EXPECT_EQ(r.gains[0], 0.0f);
    model::BiquadSection want{};
    dsp::ComputeEqBand(&want, std::pow(10.0, -4.5 / 20.0), 20);
    EXPECT_EQ(r.sections[20].b[0], want.b[0]);
    EXPECT_EQ(r.sections[20].a[2], want.a[2]);
    EXPECT_EQ(d.ServeCommands(), (std::vector<int>{0x8A}));
    // Byte 6 + 80 is band 20's float when each band takes four bytes: 6 + 20 * 4.
    EXPECT_NEAR(devlink::GetF32LE(&d.link.frames[0][6 + 80]), std::pow(10.0, -4.5 / 20.0), 1e-6);

    // Flat: every section at unity gain.
    d.logic.OnBandEdit(-1, values);
    // After index -1 every band is flat, so band 20's section must equal one designed at linear
    // gain 1.0.
    model::BiquadSection unity{};
    dsp::ComputeEqBand(&unity, 1.0, 20);
    EXPECT_EQ(d.logic.Record(0).sections[20].b[0], unity.b[0]);
    // Index -1 on the switches clears all 31, including band 4 set earlier.
    d.logic.OnBandSwitch(-1, 0);
    EXPECT_EQ(d.logic.Record(0).enables[4], 0);

    // Several bands moved; a value that is no number is refused.
    values[3] = std::numeric_limits<float>::quiet_NaN();
    // Band 3 keeps 0.0 rather than taking NaN; band 20 reads -4.5 either way, since values[20]
    // still holds it.
    d.logic.OnBandEdit(-2, values);
    EXPECT_EQ(d.logic.Record(0).gains[20], -4.5f);
    EXPECT_EQ(d.logic.Record(0).gains[3], 0.0f);
}

// In Off the dialog closes without a question; in Easy or Advanced with a curve uncalibrated it
// asks, and closes only on a yes; once both curves are calibrated it closes without asking.
TEST(DynEqFlow, CloseDecisions) {
    // mode, Low and High calibrated, the answer -> question asked, closed.
    const struct {
        int mode;
        bool calibrated;
        bool answer;
        int questions, closed;
    } cases[] = {
        {dialogs::kDynEqOff, false, false, 0, 1},
        {dialogs::kDynEqEasy, false, false, 1, 0},
        {dialogs::kDynEqEasy, false, true, 1, 1},
        {dialogs::kDynEqAdvanced, false, true, 1, 1},
        {dialogs::kDynEqEasy, true, false, 0, 1},
    };
    // Each case gets a fresh Dialog, so the question and post counters start at zero.
    for (const auto& c : cases) {
        Dialog d;
        // Opened while on (as after a read-back): the question is asked all the same.
        if (c.mode != dialogs::kDynEqOff) d.logic.OnModeClicked(c.mode);
        d.logic.TurnOn();
        if (c.calibrated) {
            // Each Calibrate saves the current curve and moves to the next, so two calls cover Low
            // and High.
            d.Calibrate(-20.0f, 1.0f);
            d.Calibrate(-20.0f, 1.0f);
        }
        d.view.answer = c.answer;
        d.logic.OnCloseButton();
        EXPECT_EQ(d.view.questions, c.questions) << c.mode << c.calibrated << c.answer;
        EXPECT_EQ(d.view.closedPosts, c.closed) << c.mode << c.calibrated << c.answer;
    }
}

TEST(DynEqReply, CurveAndModeRepliesFillTheDialog) {
    Dialog d;
    float linear[31];
    // Gains cycle through i % 7 - 3 dB, so band 0 holds 10^(-3/20) (-3 dB) and band 6 holds
    // 10^(3/20) (+3 dB).
    for (int i = 0; i < 31; ++i) linear[i] = static_cast<float>(std::pow(10.0, (i % 7 - 3) / 20.0));
    linear[30] = 0.0f;
    // The curve byte 2 reply of 132 bytes lands in Record(1), and its first gain becomes the
    // record's eqLevel.
    EXPECT_EQ(d.logic.ConvertDeviceCurve(CurveReply(2, linear, 29).data(), 132), 1);
    const dialogs::DynEqCurveRecord high = d.logic.Record(1);
    EXPECT_EQ(high.index, 1);
    EXPECT_EQ(high.reference, -45.5f);
    EXPECT_NEAR(high.gains[0], -3.0, 1e-5);
    EXPECT_EQ(high.eqLevel, high.gains[0]);
    EXPECT_NEAR(high.gains[6], 3.0, 1e-5);
    // A linear gain of 0 has no finite dB value; the conversion gives -360 dB for it.
    EXPECT_NEAR(high.gains[30], -360.0, 1e-9);
    EXPECT_TRUE(d.Serve().empty());  // the records change silently

    // The mode reply takes effect only from an 11-byte frame; it sets the mode and the current
    // curve and checks the matching radio buttons.
    EXPECT_EQ(d.logic.ConvertDeviceCurve(ModeReply(1, {0, 1, 0, 0}).data(), 11), 1);
    EXPECT_EQ(d.logic.Mode(), dialogs::kDynEqAdvanced);
    EXPECT_EQ(d.logic.Curve(), 0);
    EXPECT_TRUE(d.view.Checked(DynEqControl::Advanced));
    EXPECT_TRUE(d.view.Checked(DynEqControl::Low));
    d.logic.SetDeviceState(1, 0);
    EXPECT_EQ(d.logic.GetSwitchValue(), 1u);
    // Applying the reply echoes neither the mode nor the curve; the level goes out.
    EXPECT_EQ(d.logic.PendingFlags(), (EqDynamicLogic::Pending{0, 0, 0, 0, 1, 0, 0, 0}));
    // Of the eight pending flags only the level's is raised, so one 0x94 frame goes out.
    EXPECT_EQ(d.ServeCommands(), (std::vector<int>{0x94}));
    // A later user's choice is sent again.
    d.logic.OnModeClicked(dialogs::kDynEqEasy);
    EXPECT_EQ(d.logic.PendingFlags().mode, 1);
}

// A curve or mode frame that is malformed is still claimed (returns 1) but changes no record, mode
// or flag; frames of other commands or too short return 0.
TEST(DynEqReply, BadRepliesAreTakenAndChangeNothing) {
    float linear[31];
    for (float& g : linear) g = 1.0f;
    float nanGain[31], infGain[31];
    std::memcpy(nanGain, linear, sizeof linear);
    std::memcpy(infGain, linear, sizeof linear);
    nanGain[12] = std::numeric_limits<float>::quiet_NaN();
    infGain[0] = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Frame frame;
        int taken;
    } cases[] = {
        {"curve byte 0", CurveReply(0, linear, 60), 1},
        {"curve byte 3", CurveReply(3, linear, 60), 1},
        {"131 bytes", CurveReply(1, linear, 60, 131), 1},
        {"NaN gain", CurveReply(1, nanGain, 60), 1},
        {"infinite gain", CurveReply(1, infGain, 60), 1},
        {"mode 3", ModeReply(3, {0, 0, 0, 0}), 1},
        {"mode reply of 10 bytes", ModeReply(1, {0, 0, 0, 0}, 10), 1},
        {"another command", Hex("5A 46 00 07 7D 01 25"), 0},
        {"six bytes", Hex("5A 46 00 06 8A 30"), 0},
    };
    for (const auto& c : cases) {
        Dialog d;
        // Records are compared bytewise before and after, so any written field, even one written
        // back with the same value in another bit pattern, fails the case.
        const dialogs::DynEqCurveRecord low = d.logic.Record(0), high = d.logic.Record(1);
        EXPECT_EQ(d.logic.ConvertDeviceCurve(c.frame.data(), c.frame.size()), c.taken) << c.what;
        const dialogs::DynEqCurveRecord lowAfter = d.logic.Record(0), highAfter = d.logic.Record(1);
        EXPECT_EQ(std::memcmp(&low, &lowAfter, sizeof low), 0) << c.what;
        EXPECT_EQ(std::memcmp(&high, &highAfter, sizeof high), 0) << c.what;
        EXPECT_EQ(d.logic.Mode(), dialogs::kDynEqOff) << c.what;
        EXPECT_EQ(d.logic.PendingFlags(), (EqDynamicLogic::Pending{})) << c.what;
    }
    Dialog d;
    // A null buffer is refused with 0 whatever length is passed.
    EXPECT_EQ(d.logic.ConvertDeviceCurve(nullptr, 132), 0);
}

}  // namespace

namespace {

// The Dynamic Equalization On/Off menu stores into the current preset's slot of the dialog, and
// both the 0x95 switch message and the mode message's enable byte read it from there.
TEST(DynEqSwitch, MenuSwitchLivesInTheDialog) {
    Dialog d;
    app::PendingCommands pending;
    // Pointing the pending commands at the dialog's switch store makes both read one slot per
    // preset.
    pending.SetSwitchStore(&d.logic.Switches());
    d.logic.SetDeviceState(2, 0);
    // Stored into preset 2's slot; the mode message's enable byte for that preset then reads 0,
    // the "off" the test names.
    pending.SetDynamicEqSwitch(1);
    EXPECT_EQ(pending.DynamicEqSwitch(), 1u);
    EXPECT_TRUE(pending.SendPendingDynamicEq(d.link.sender));
    ASSERT_EQ(d.link.frames.size(), 1u);
    EXPECT_EQ(ToHex(d.link.frames[0]), "46 5A 00 07 95 00 3C");
    d.logic.OnModeClicked(dialogs::kDynEqEasy);
    EXPECT_EQ(d.ServeCommands()[1], 0x8B);
    EXPECT_EQ(d.link.frames[1][6], 0) << "preset 2 is off";
    // Preset 0's slot was never written, so the switch reads 0 there: the value follows the
    // preset, not the last call.
    d.logic.SetDeviceState(0, 0);
    EXPECT_EQ(pending.DynamicEqSwitch(), 0u);
    pending.SetDynamicEqSwitch(0);
    d.link.frames.clear();
    EXPECT_TRUE(pending.SendPendingDynamicEq(d.link.sender));
    EXPECT_EQ(ToHex(d.link.frames[0]), "46 5A 00 07 95 01 3D");
}

// The menu's switch, preset changes and a read-back's switches on the user interface thread while
// the poll thread sends the menu's 0x95 and the dialog's messages: one lock guards the switches, so
// every frame is whole, and once both stop the last choice is what goes out in both messages.
TEST(DynEqSwitch, MenuAndPollThreadAtOnce) {
    Dialog d;
    app::PendingCommands pending;
    pending.SetSwitchStore(&d.logic.Switches());
    d.logic.OnModeClicked(dialogs::kDynEqEasy);
    std::atomic<bool> stop{false};
    // The poll thread marks everything dirty on each pass, so mode, curve and switch frames are
    // built continuously while the main thread rewrites the switches.
    std::thread poll([&] {
        while (!stop) {
            pending.SendPendingDynamicEq(d.link.sender);
            d.logic.MarkAllDirty();
            d.logic.SendPendingChanges(&d.link.sender);
        }
    });
    // Presets cycle through 0 to 3, the menu value alternates 0 and 1, and every 50th pass SetAll
    // replaces all four slots.
    for (int i = 0; i < 400; ++i) {
        pending.SetDynamicEqSwitch(static_cast<uint32_t>(i & 1));
        d.logic.SetDeviceState(i % 4, 0);
        if (i % 50 == 0) d.logic.Switches().SetAll({1, 0, 1, 0});
    }
    stop = true;
    poll.join();
    // Every frame must pass its checksum: a frame built from switches half-changed by the other
    // thread would fail.
    for (const devlink::Frame& f : d.link.frames) {
        ASSERT_TRUE(devlink::FrameChecksumValid(f.data(), f.size() - 1));
        if (f[4] == 0x95) {
            // The 0x95 switch byte must stay 0 or 1, never a torn or stale wider value.
            EXPECT_LE(f[5], 1);
        }
    }
    // With both threads stopped, preset 1 set to 1 gives the same frames as the single-thread
    // test: 0x95 carrying 00 and a mode enable byte of 0.
    d.logic.SetDeviceState(1, 0);
    pending.SetDynamicEqSwitch(1);
    d.link.frames.clear();
    EXPECT_TRUE(pending.SendPendingDynamicEq(d.link.sender));
    ASSERT_EQ(d.link.frames.size(), 1u);
    EXPECT_EQ(ToHex(d.link.frames[0]), "46 5A 00 07 95 00 3C");
    d.logic.MarkAllDirty();
    d.link.frames.clear();
    d.logic.SendPendingChanges(&d.link.sender);
    ASSERT_FALSE(d.link.frames.empty());
    EXPECT_EQ(d.link.frames[0][4], 0x8B);
    EXPECT_EQ(d.link.frames[0][6], 0) << "preset 1 is off";
}

}  // namespace
