// The poll thread serving the write-to-device dialog and the read-back on the simulated unit, with
// the dialog's real logic as the loop's flow: the order of a write, FINALIZE's outcomes, and a
// read-back of an unplugged unit that ends each wait at its first poll.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/poll_loop.h"
#include "dialogs/update_dsp_logic.h"
#include "link/notifier.h"
#include "sim/bus.h"
#include "sim/d2xx.h"
#include "sim/stepping_sleeper.h"
#include "../dialogs/recording_view.h"
#include "ui/messages.h"

using namespace app;

namespace {

// The application's own flows: "Com" is 1, and every page's full send stands in as three
// working-mode frames.
class AppFlows : public devlink::ComSetting, public devlink::PollSenders {
public:
    // Device number 1 is always reported as stored, and Set ignores the value it is given.
    int32_t Get() override { return 1; }
    void Set(int32_t) override {}
    // Atomic because the poll thread sets it while the test thread reads it.
    void MarkAllDirty() override { marked = true; }
    bool TakeRoutingResend() override { return false; }
    void SendRoutingAndSources(devlink::UsbLink&) override {}
    // These are the three middle commands that the success test expects between the bracket's 0xA5
    // and 0xA6.
    void SendAllPending(devlink::UsbLink& link) override {
        for (int i = 0; i < 3; ++i)
            link.Send(devlink::BuildSimpleFrame(devlink::kNodeDsp, devlink::DeviceCommand::WorkingMode));
    }
    bool TakeExternalSourceResend() override { return false; }
    void RequestExternalSourceResend(devlink::UsbLink&) override {}
    // Start waits for the first idle cycle, which shows that the link is open and the loop is
    // serving.
    void SendIdle(devlink::UsbLink&) override { ++idle; }

    std::atomic<bool> marked{false};
    std::atomic<int> idle{0};
};

}  // namespace

namespace {

class PollDialogTest : public ::testing::Test {
protected:
    PollDialogTest() {
        // Points the D2XX layer at the simulated bus and fills the FTDI table, so the loop opens
        // the simulated unit.
        sim::AttachD2xx(&bus);
        sim::FillFtdiTable(table);
    }
    ~PollDialogTest() override {
        // The loop is stopped and joined before the bus is detached, so the poll thread never
        // calls through a detached layer.
        if (thread.joinable()) {
            loop->Stop();
            thread.join();
        }
        sim::AttachD2xx(nullptr);
    }
    void Start() {
        PollConfig config;
        config.ftdi = &table;
        config.versionMajor = 1;
        config.versionMinor = 5;
        // Turns off tracing and lets the stepping sleeper see the receiver's idle count; the
        // captured pointer is valid only while the link lives.
        config.onLinkCreated = [this](devlink::UsbLink& link) {
            link.SetTrace(nullptr);
            devlink::UsbLink* p = &link;
            sleeper.SetReceiver([p] { return p->ReceiverIdleCount(); });
        };
        // Only the com, senders and update flows are given; the others stay as PollFlows leaves
        // them.
        PollFlows flows;
        flows.com = &host;
        flows.senders = &host;
        flows.update = &update;
        loop = std::make_unique<PollLoop>(requests, flows, notifier, sleeper, config);
        thread = std::thread([this] { loop->Run(); });
        // A failed ASSERT here returns from Start only, so each test's later steps still run.
        ASSERT_TRUE(WaitFor([&] { return host.idle.load() > 0; }));
    }
    // Polls every real millisecond for up to the given seconds; the loop itself runs on simulated
    // time.
    bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::vector<uint8_t> CommandsAfter(size_t from) {
        std::vector<uint8_t> out;
        const auto frames = bus.FramesFromPc(0);
        // Byte 4 of a frame is its command byte, and only frames from index from onward are taken.
        for (size_t i = from; i < frames.size(); ++i) out.push_back(frames[i][4]);
        return out;
    }

    // Members are built in declaration order, so the clock comes before the bus and sleeper that
    // use it, and view comes before update.
    os::ManualClock clock{1000};
    sim::Bus bus{clock};
    sim::SteppingSleeper sleeper{clock, bus};
    devlink::FtdiApiTable table;
    devlink::RecordingNotifier notifier;
    dialogtest::RecordingView view;
    dialogs::UpdateDspLogic update{view};
    AppFlows host;
    LinkRequests requests;
    std::unique_ptr<PollLoop> loop;
    std::thread thread;
};

}  // namespace

TEST_F(PollDialogTest, AWriteIsBracketedAndEndsInSuccess) {
    bus.AddUnit();
    Start();
    // Frames already sent, such as the handshake, are left out of the comparison.
    const size_t before = bus.FramesFromPc(0).size();
    update.Start(0, 0, 0);  // the question: nothing may go out yet
    update.Request(false);
    const uint64_t asked = clock.NowMs();
    // More than 2 s of simulated time passes while the question is open.
    ASSERT_TRUE(WaitFor([&] { return clock.NowMs() > asked + 2000; }));
    EXPECT_TRUE(CommandsAfter(before).empty());
    update.OnButton(dialogs::DlgButton::Yes);
    // State 3 is reached once the bracket has been sent.
    ASSERT_TRUE(WaitFor([&] { return update.GetState() == 3; }));
    EXPECT_TRUE(host.marked.load());
    EXPECT_EQ(CommandsAfter(before), (std::vector<uint8_t>{0xA5, 0xCF, 0xCF, 0xCF, 0xA6}));
    // The result is read on the dialog's next timer tick.
    update.OnTimer();
    EXPECT_TRUE(update.Succeeded());
}

TEST_F(PollDialogTest, AWriteWhoseUnitVanishesMidwayFails) {
    sim::Faults f;
    // The unplug fault is tied to the opening command 0xA5, so the unit disappears partway through
    // the write.
    f.unplugAfterCommand = 0xA5;
    f.unplugAfterCount = 2;
    bus.AddUnit();
    {
        // The unit's faults are changed under the bus lock.
        auto g = bus.Lock();
        bus.unit(0).faults() = f;
    }
    Start();
    update.Start(0, 1, 0);
    update.Request(false);
    ASSERT_TRUE(WaitFor([&] { return update.GetState() == 3; }));
    update.OnTimer();
    EXPECT_FALSE(update.Succeeded());
    EXPECT_EQ(view.text, dialogs::kUpdateFailureText);
    // The loss of the link is reported to the main window once.
    EXPECT_EQ(notifier.Posts(ui::MsgLinkFailed).size(), 1u);
}

TEST_F(PollDialogTest, FinalizeWaitsForItsLateResult) {
    sim::UnitConfig unit;
    // The unit answers FINALIZE only after 5000 ms of simulated time.
    unit.finalizeDelayMs = 5000;
    bus.AddUnit(unit);
    Start();
    update.Start(1, 0, 0);
    update.Request(true);
    const uint64_t asked = clock.NowMs();
    update.OnButton(dialogs::DlgButton::Yes);
    ASSERT_TRUE(WaitFor([&] { return !view.SelfPosts().empty(); }));
    // The result is posted no earlier than the unit's delay after the answer.
    EXPECT_GE(clock.NowMs() - asked, 5000u);
    const auto post = view.SelfPosts().back();
    // lParam carries the unit's finalize result, 1 by default; the next test sets it to 0.
    EXPECT_EQ(post, (dialogtest::Post{ui::MsgFinalizeResult, 0, 1}));
    update.OnFinalizeResult(static_cast<int>(post.wParam), static_cast<uint32_t>(post.lParam));
    EXPECT_TRUE(update.Succeeded());
    // One answer produces exactly one post to the dialog.
    EXPECT_EQ(view.SelfPosts().size(), 1u);  // served once
}

TEST_F(PollDialogTest, FinalizeWithAFailingResult) {
    sim::UnitConfig unit;
    unit.finalizeResult = 0;
    bus.AddUnit(unit);
    Start();
    update.Start(0, 0, 1);
    update.Request(true);
    ASSERT_TRUE(WaitFor([&] { return !view.SelfPosts().empty(); }));
    EXPECT_EQ(view.SelfPosts().back(), (dialogtest::Post{ui::MsgFinalizeResult, 0, 0}));
    update.OnFinalizeResult(0, 0);
    EXPECT_EQ(view.text, dialogs::kUpdateFailedKeptText);
}

TEST_F(PollDialogTest, AReadBackOfAnUnpluggedUnitFailsThriceWithoutWaitingOut) {
    bus.AddUnit();
    Start();
    // The unit is unplugged after the handshake, and the sleeper's record is cleared so that the
    // counts cover only the read-backs.
    bus.Unplug(0);
    sleeper.Clear();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        requests.RequestReadBack();
        // Each attempt adds one more done post, and each of them reports failure with a wParam of
        // 0.
        ASSERT_TRUE(WaitFor([&] { return notifier.Posts(kMsgReadBackDone).size() == static_cast<size_t>(attempt); }));
        EXPECT_EQ(notifier.Posts(kMsgReadBackDone).back().wParam, 0u);
    }
    // The 15 ms pauses: the first write's ten tries to switch the parity, then one poll for each
    // of an attempt's two waits, not the 66 and 2000 polls of their time-outs.
    EXPECT_EQ(sleeper.Count(15), 10u + 3u * 2u);
    // Each of the three attempts pauses once for 1000 ms and once for 1500 ms.
    EXPECT_EQ(sleeper.Count(1000), 3u);
    EXPECT_EQ(sleeper.Count(1500), 3u);
    // The failed link is reported only once, even across three attempts.
    EXPECT_EQ(notifier.Posts(ui::MsgLinkFailed).size(), 1u);
}
