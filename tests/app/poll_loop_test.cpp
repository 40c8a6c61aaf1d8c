#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/device_commands.h"
#include "app/pending_commands.h"
#include "app/poll_loop.h"
#include "dialogs/eq_dynamic_logic.h"
#include "dialogs/scan_port_logic.h"
#include "dialogs/software_update_logic.h"
#include "dialogs/update_dsp_logic.h"
#include "dialogs/wizard_serve.h"
#include "link/notifier.h"
#include "sim/bus.h"
#include "sim/d2xx.h"
#include "sim/firmware_store.h"
#include "sim/stepping_sleeper.h"
#include "../dialogs/recording_view.h"
#include "../dialogs/wizard_doubles.h"

using namespace app;
using devlink::RecordingNotifier;

namespace {

// The application's own two flows, recorded: the stored device number, and the pages' send cycles
// (their own tests send their frames). Every other flow is its real object.
class AppFlows : public devlink::ComSetting, public devlink::PollSenders {
public:
    int32_t Get() override { return com.load(); }
    void Set(int32_t n) override {
        com = n;
        Note("com " + std::to_string(n));
    }
    void MarkAllDirty() override { Note("mark all"); }
    bool TakeRoutingResend() override { return routing.exchange(0) != 0; }
    void SendRoutingAndSources(devlink::UsbLink&) override { Note("routing"); }
    void SendAllPending(devlink::UsbLink&) override { Note("send pending"); }
    bool TakeExternalSourceResend() override { return sources.exchange(0) != 0; }
    void RequestExternalSourceResend(devlink::UsbLink&) override { Note("ext resend"); }
    void SendIdle(devlink::UsbLink& link) override {
        gateClosedAtIdle = link.ReceiveGateClosed();
        idleCycles++;
    }

    void Note(const std::string& what) {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(what);
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    bool Called(const std::string& what) {
        for (const auto& c : Calls())
            if (c == what) return true;
        return false;
    }

    std::atomic<int32_t> com{1};
    std::atomic<int> routing{0};
    std::atomic<int> sources{0};
    std::atomic<int> idleCycles{0};
    std::atomic<int> gateClosedAtIdle{-1};
    std::mutex lock;
    std::vector<std::string> calls;
};

// The real flows, each noting into the application's record when the loop serves it.
class DynEq : public dialogs::EqDynamicLogic {
public:
    explicit DynEq(AppFlows& app) : app_(app) {}
    void SendPendingChanges(devlink::UsbLink& link) override {
        gateClosed = link.ReceiveGateClosed();
        app_.Note("dyneq");
        EqDynamicLogic::SendPendingChanges(link);
    }
    std::atomic<int> gateClosed{-1};

private:
    AppFlows& app_;
};

class Update : public dialogs::UpdateDspLogic {
public:
    Update(dialogs::DialogView& view, AppFlows& app) : UpdateDspLogic(view), app_(app) {}
    void SetStateAndSend(devlink::UsbLink* link, int state) override {
        app_.Note("update " + std::to_string(state));
        UpdateDspLogic::SetStateAndSend(link, state);
    }

private:
    AppFlows& app_;
};

class Scan : public dialogs::ScanPortLogic {
public:
    using ScanPortLogic::ScanPortLogic;
    int ScanStep(devlink::UsbLink& link, devlink::ComSetting& com, os::Sleeper& sleeper) override {
        steps++;
        return ScanPortLogic::ScanStep(link, com, sleeper);
    }
    std::atomic<int> steps{0};
};

// A wizard's pass that the test writes, for the waits only a wizard has.
class WizardPass : public devlink::PollWizard {
public:
    bool WizardRunning() const override { return running.load() != 0; }
    int ServeRequests(devlink::UsbLink& link) override { return pass ? pass(link) : 0; }
    std::atomic<int> running{0};
    std::function<int(devlink::UsbLink&)> pass;
};

// A loop on the simulated bus, run on its own thread; time is simulated, so 3 s handshakes and
// 30 s read-backs pass in moments.
class PollLoopTest : public ::testing::Test {
protected:
    PollLoopTest() {
        sim::AttachD2xx(&bus);
        sim::FillFtdiTable(table);
    }
    ~PollLoopTest() override {
        if (thread.joinable()) {
            loop->Stop();
            thread.join();
        }
        sim::AttachD2xx(nullptr);
    }

    void Start(PollConfig config = {}) {
        config.ftdi = &table;
        config.clock = &clock;
        config.versionMajor = 1;
        config.versionMinor = 5;
        config.onLinkCreated = [this](devlink::UsbLink& link) {
            link.SetTrace(nullptr);
            devlink::UsbLink* p = &link;
            sleeper.SetReceiver([p] { return p->ReceiverIdleCount(); });
        };
        loop = std::make_unique<PollLoop>(requests, Flows(), notifier, sleeper, config);
        thread = std::thread([this] { loop->Run(); });
    }

    PollFlows Flows() {
        PollFlows f;
        f.com = &app;
        f.commands = &commands;
        f.dynamicEq = &dynEq;
        f.wizard = wizardFlow ? wizardFlow : &wizard;
        f.scan = &scan;
        f.update = &update;
        f.firmware = &firmware;
        f.senders = &app;
        return f;
    }

    // Waits in real time (bounded) for a condition that the loop brings about.
    bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool Posted(uint32_t message, uintptr_t w) {
        for (const auto& p : notifier.Posts(message))
            if (p.wParam == w) return true;
        return false;
    }

    // Runs a wizard pass that waits for a status with no time-out, then ends it by going
    // offline or by stopping: the wait ends, and the loop.
    void EndAWaitWithoutTimeOut(bool offline) {
        bus.AddUnit();
        std::atomic<int> waiting{0}, ended{-1};
        wizard.pass = [&](devlink::UsbLink& link) {
            if (ended.load() != -1) return 0;
            link.SetReceiveGate(0);
            uint8_t status[7];
            waiting = 1;
            ended = link.WaitResponse(0x86, status, sizeof status, -1, true, nullptr) ? 1 : 0;
            return 1;
        };
        Start();
        EXPECT_TRUE(WaitFor([&] { return waiting.load() == 1; }));
        if (offline) {
            loop->SetOnline(false);
        } else {
            loop->Stop();
        }
        // Bounded: should the wait go on, stopping ends it before the thread is joined.
        const bool over = WaitFor([&] { return ended.load() != -1; });
        EXPECT_TRUE(over);
        if (!over) loop->Stop();
        thread.join();
        EXPECT_EQ(ended.load(), 0);
        wizard.pass = nullptr;
    }

    bool Ended() {
        thread.join();
        return true;
    }

    os::ManualClock clock{1000};
    sim::Bus bus{clock};
    sim::SteppingSleeper sleeper{clock, bus};
    devlink::FtdiApiTable table;
    RecordingNotifier notifier;
    AppFlows app;
    PendingCommands commands;
    DynEq dynEq{app};
    WizardPass wizard;
    devlink::PollWizard* wizardFlow = nullptr;  // a test's own wizard
    Scan scan{&table};
    dialogtest::RecordingView updateView;
    Update update{updateView, app};
    dialogs::SoftwareUpdateLogic firmware;
    LinkRequests requests;
    std::unique_ptr<PollLoop> loop;
    std::thread thread;
};

}  // namespace

TEST_F(PollLoopTest, IdleCyclesSendWithTheGateClosed) {
    bus.AddUnit();
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 3; }));
    EXPECT_EQ(app.gateClosedAtIdle.load(), 1);
    loop->Stop();
    thread.join();
    EXPECT_TRUE(notifier.Posts(kMsgQuit).empty());
}

TEST_F(PollLoopTest, ReadBackPostsTheVexaVersionAndTheResult) {
    bus.AddUnit();
    requests.RequestReadBack();
    Start();
    ASSERT_TRUE(WaitFor([&] { return !notifier.Posts(kMsgReadBackDone).empty(); }));
    EXPECT_TRUE(Posted(kMsgReadBackDone, 1));
    EXPECT_TRUE(Posted(kMsgVexaVersion, 0x0205));
    EXPECT_TRUE(requests.ReadBackDone());
    // While the request stays set nothing below it runs.
    const int idle = app.idleCycles.load();
    clock.Advance(0);
    ASSERT_TRUE(WaitFor([&] { return clock.NowMs() > 60000; }));
    EXPECT_EQ(app.idleCycles.load(), idle);
    EXPECT_EQ(notifier.Posts(kMsgReadBackDone).size(), 1u);
}

TEST_F(PollLoopTest, AnIncompleteReadBackReportsZero) {
    sim::UnitConfig unit;
    unit.readAll = sim::ReadAllOutcome::Incomplete;
    bus.AddUnit(unit);
    requests.RequestReadBack();
    Start();
    ASSERT_TRUE(WaitFor([&] { return !notifier.Posts(kMsgReadBackDone).empty(); }));
    EXPECT_TRUE(Posted(kMsgReadBackDone, 0));
}

// The unit's read-all reply says complete with any non-zero byte 5; the main window hears 1.
TEST_F(PollLoopTest, AnyNonZeroReadAllResultIsComplete) {
    const struct {
        uint8_t byte;
        uintptr_t posted;
    } cases[] = {{2, 1}, {0xFF, 1}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        os::ManualClock localClock{1000};
        sim::Bus localBus{localClock};
        sim::SteppingSleeper localSleeper{localClock, localBus};
        sim::AttachD2xx(&localBus);
        sim::SimUnit& unit = localBus.AddUnit();
        {
            auto g = localBus.Lock();
            unit.SetHandler(0x92, [b = c.byte](sim::SimUnit& u, const devlink::Frame& request) {
                u.Reply(request, sim::SimUnit::BuildReply(0x46, 0x93, {b}));
            });
        }
        RecordingNotifier posts;
        AppFlows localApp;
        PollFlows flows;
        flows.com = &localApp;
        flows.senders = &localApp;
        LinkRequests r;
        r.RequestReadBack();
        PollConfig config;
        config.ftdi = &table;
        config.clock = &localClock;
        config.versionMajor = 1;
        config.versionMinor = 5;
        config.onLinkCreated = [&](devlink::UsbLink& link) {
            link.SetTrace(nullptr);
            devlink::UsbLink* p = &link;
            localSleeper.SetReceiver([p] { return p->ReceiverIdleCount(); });
        };
        PollLoop local(r, flows, posts, localSleeper, config);
        std::thread t([&] { local.Run(); });
        EXPECT_TRUE(WaitFor([&] { return !posts.Posts(kMsgReadBackDone).empty(); }));
        local.Stop();
        t.join();
        const auto done = posts.Posts(kMsgReadBackDone);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].wParam, c.posted);
        sim::AttachD2xx(&bus);
    }
}

TEST_F(PollLoopTest, StopEndsAReplyWaitInProgress) {
    sim::UnitConfig unit;
    unit.readAll = sim::ReadAllOutcome::None;  // the 30 s wait would run to its end
    bus.AddUnit(unit);
    requests.RequestReadBack();
    // Once the read-all request is on the line, stop the loop from its own thread's next pause,
    // so that the time is read where the stop happens rather than whenever this thread wakes.
    std::atomic<uint64_t> at{0};
    sleeper.SetOnSleep([&](uint32_t) {
        if (at.load() != 0) return;
        for (const auto& f : bus.FramesFromPc(0))
            if (f.size() > 4 && f[4] == 0x92) {
                at = clock.NowMs();
                loop->Stop();
            }
    });
    Start();
    ASSERT_TRUE(WaitFor([&] { return at.load() != 0; }));
    thread.join();
    // The wait ends at its next poll; the rest is the loop's own way out (gate, disconnect).
    EXPECT_LT(clock.NowMs() - at.load(), 1000u);
    EXPECT_TRUE(notifier.Posts(kMsgReadBackDone).empty() || Posted(kMsgReadBackDone, 0));
}

TEST_F(PollLoopTest, AFirmwareMismatchOnOpenQuitsWith16) {
    sim::UnitConfig unit;
    unit.firmware = {0, 0, 7, 1};  // 1.7: newer than the program's 1.5
    bus.AddUnit(unit);
    Start();
    ASSERT_TRUE(Ended());
    EXPECT_TRUE(Posted(kMsgQuit, 16));
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].title, "Warning");
}

TEST_F(PollLoopTest, RescueSkipsTheFirmwareCheckAndEndsTheUpdateBracket) {
    sim::UnitConfig unit;
    unit.firmware = {0, 0, 7, 1};
    bus.AddUnit(unit);
    PollConfig config;
    config.rescue = true;
    Start(config);
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 2; }));
    loop->Stop();
    thread.join();
    EXPECT_TRUE(notifier.Posts(kMsgQuit).empty());
    EXPECT_TRUE(app.Called("update 3"));
}

TEST_F(PollLoopTest, AChangeToAMissingDeviceReopensTheStoredOneAndGivesTheWindowBack) {
    bus.AddUnit();
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    requests.RequestDevice(5);
    ASSERT_TRUE(WaitFor([&] { return requests.DeviceToConnect() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return Posted(kMsgEnableMain, 1); }));
    EXPECT_TRUE(Posted(kMsgEnableMain, 0));
    EXPECT_TRUE(notifier.Posts(kMsgReadFromDevice).empty());
    EXPECT_EQ(app.com.load(), 1);
    const int idle = app.idleCycles.load();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() > idle; })) << "the stored device is open again";
}

TEST_F(PollLoopTest, AChangeToASecondUnitStoresItAndAsksForItsTuning) {
    bus.AddUnit();
    sim::UnitConfig second;
    second.description = "Darvix B";
    second.serial = "DX000002";
    bus.AddUnit(second);
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    requests.RequestDevice(2);
    ASSERT_TRUE(WaitFor([&] { return Posted(kMsgReadFromDevice, 1); }));
    EXPECT_EQ(app.com.load(), 2);
    EXPECT_TRUE(app.Called("com 2"));
    EXPECT_FALSE(Posted(kMsgEnableMain, 1));
}

TEST_F(PollLoopTest, AUnitPluggedInAfterTheLinkWasMadeCanBeChosen) {
    // The second unit is plugged in once the loop's link is open and idle; the Com Setup menu
    // lists it from then on, and choosing it connects to it.
    bus.AddUnit();
    sim::UnitConfig late;
    late.description = "Darvix Late";
    late.serial = "DX000002";
    bus.AddUnit(late).Unplug();
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    {
        auto g = bus.Lock();
        bus.unit(1).Replug();
    }
    devlink::FT_DWORD listed = 0;  // what the menu lists
    ASSERT_EQ(table.Get<devlink::FT_CreateDeviceInfoList_t>(devlink::kFT_CreateDeviceInfoList)(&listed), devlink::FT_OK);
    ASSERT_EQ(listed, 2u);
    requests.RequestDevice(2);
    ASSERT_TRUE(WaitFor([&] { return requests.DeviceToConnect() == 0; }));
    EXPECT_TRUE(Posted(kMsgReadFromDevice, 1));
    EXPECT_FALSE(Posted(kMsgEnableMain, 1)) << "the change fell back to the unit open before";
    EXPECT_EQ(app.com.load(), 2);
    loop->Stop();
    thread.join();
    // The late unit was opened and spoken to: the identify went to it.
    bool identified = false;
    for (const devlink::Frame& f : bus.FramesFromPc(1))
        identified = identified || (f.size() > 4 && f[4] == static_cast<uint8_t>(devlink::DeviceCommand::Identify));
    EXPECT_TRUE(identified);
}

// Reset Settings online: the restart box is asked for only when the reset frame went out; a unit
// that is gone did not get it, and the main window is told so instead.
TEST_F(PollLoopTest, TheRestartBoxOnlyWhenTheResetWentOut) {
    bus.AddUnit();
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    auto resets = [&] {
        size_t n = 0;
        for (const devlink::Frame& f : bus.FramesFromPc(0))
            n += f.size() > 4 && f[4] == static_cast<uint8_t>(devlink::DeviceCommand::ResetSettings);
        return n;
    };
    commands.RequestRestart();
    ASSERT_TRUE(WaitFor([&] { return Posted(kMsgRestartBox, 0); }));
    EXPECT_EQ(resets(), 1u);

    bus.Unplug(0);
    commands.RequestRestart();
    ASSERT_TRUE(WaitFor([&] { return Posted(kMsgRestartBox, 1); }));
    EXPECT_EQ(resets(), 1u);
    EXPECT_FALSE(commands.RestartRequested());
}

TEST_F(PollLoopTest, OneShotRequestsAndPriorities) {
    sim::SimUnit& unit = bus.AddUnit();
    {
        // The dump's reply is not awaited here (its file is the dump's own test's).
        auto g = bus.Lock();
        unit.SetHandler(static_cast<uint8_t>(devlink::DeviceCommand::DiagnosticsDump),
                        [](sim::SimUnit&, const devlink::Frame&) {});
    }
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    auto sent = [&](devlink::DeviceCommand c) {
        size_t n = 0;
        for (const devlink::Frame& f : bus.FramesFromPc(0)) n += f.size() > 4 && f[4] == static_cast<uint8_t>(c);
        return n;
    };
    commands.RequestDump();
    commands.RequestRestart();
    commands.RequestWorkingMode();
    ASSERT_TRUE(WaitFor([&] {
        return Posted(kMsgRestartBox, 0) && sent(devlink::DeviceCommand::WorkingMode) == 1 &&
               sent(devlink::DeviceCommand::DiagnosticsDump) == 1;
    }));
    EXPECT_FALSE(commands.RestartRequested());
    EXPECT_EQ(sent(devlink::DeviceCommand::ResetSettings), 1u);
    // Each was taken once: a few cycles later nothing went out again.
    const uint64_t at = clock.NowMs();
    ASSERT_TRUE(WaitFor([&] { return clock.NowMs() > at + 200; }));
    EXPECT_EQ(sent(devlink::DeviceCommand::DiagnosticsDump), 1u);
    EXPECT_EQ(sent(devlink::DeviceCommand::WorkingMode), 1u);
    EXPECT_EQ(sent(devlink::DeviceCommand::ResetSettings), 1u);

    // Dynamic equalisation takes every cycle, with the gate closed, until it is cleared.
    dynEq.RequestSending(true);
    update.Request(false);
    ASSERT_TRUE(WaitFor([&] { return app.Called("dyneq"); }));
    EXPECT_EQ(dynEq.gateClosed.load(), 1);
    EXPECT_FALSE(app.Called("update 2"));
    dynEq.RequestSending(false);
    // The write waits for its dialog's state, then runs the bracket once per cycle.
    update.Start(0, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return app.Called("update 3"); }));
    const auto calls = app.Calls();
    auto at2 = [&](const std::string& what) { return std::find(calls.begin(), calls.end(), what) - calls.begin(); };
    EXPECT_LT(at2("update 2"), at2("mark all"));
    EXPECT_LT(at2("mark all"), at2("send pending"));
    EXPECT_LT(at2("send pending"), at2("update 3"));
    EXPECT_EQ(at2("routing"), static_cast<long>(calls.size())) << "no routing resend was asked";
}

TEST_F(PollLoopTest, GoingOfflineEndsTheLoopAndSendsTheDisconnect) {
    bus.AddUnit();
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    loop->SetOnline(false);
    thread.join();
    const auto frames = bus.FramesFromPc(0);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2][4], 0x35);
    EXPECT_EQ(frames.back()[4], 0x35);
    EXPECT_EQ(loop->LastGoodDevice(), 1);
}

// A wizard's detection waits for its unit without a time-out; the program going offline, or
// ending, ends that wait, and the loop with it.
TEST_F(PollLoopTest, GoingOfflineEndsAWaitWithoutTimeOut) { EndAWaitWithoutTimeOut(true); }
TEST_F(PollLoopTest, StoppingEndsAWaitWithoutTimeOut) { EndAWaitWithoutTimeOut(false); }

namespace {

// The scan's reports from the poll thread, kept for the test thread that plays the dialog.
class ScanReports : public dialogs::ScanReport {
public:
    void Progress(int) override {}
    void Found(int n) override { found = n; }
    void EndOfNumbers() override {}
    void Outcome(int o) override { outcome = o; }
    std::atomic<int> found{-1};
    std::atomic<int> outcome{-1};
};

}  // namespace

TEST_F(PollLoopTest, CyclesAfterTheScansFinishKeepTheLinkOpen) {
    // The main window clears the scan request only when the outcome reaches it; the cycles in
    // between must not take the link for closed, or no read-back and no idle sending follow.
    bus.AddUnit();
    ScanReports reports;
    scan.SetReport(&reports);
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    scan.StartScan();
    scan.RequestScan(true);
    ASSERT_TRUE(WaitFor([&] { return reports.found.load() == 1; }));
    scan.OnScanMessage(1, 1);
    EXPECT_EQ(scan.OnButton(dialogs::ScanButton::Ok), -1);
    ASSERT_TRUE(WaitFor([&] { return reports.outcome.load() == 1; }));
    const int steps = scan.steps.load();
    ASSERT_TRUE(WaitFor([&] { return scan.steps.load() >= steps + 3; }));
    const int idle = app.idleCycles.load();
    scan.RequestScan(false);
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= idle + 3; }));
    loop->Stop();
    thread.join();
}

namespace {

size_t SentCount(sim::Bus& bus, std::initializer_list<uint8_t> commands) {
    size_t n = 0;
    for (const devlink::Frame& f : bus.FramesFromPc(0))
        for (uint8_t c : commands) n += f.size() > 4 && f[4] == c;
    return n;
}

// The wizard window's side of its exchanges: the master level answered, the results unread.
class WizardWindow : public dialogs::WizardServeHost {
public:
    void PostDetectionResult(uint32_t, uintptr_t, intptr_t) override {}
    void QueryMasterLevel(float* dB) override { *dB = 0.0f; }
};

}  // namespace

// The firmware image through the loop: the request holds every cycle while its dialog does not
// wait for it (nothing below runs), the image goes out once the dialog waits, its result reaches
// the dialog, and the upload is not repeated while the dialog shows it.
TEST_F(PollLoopTest, TheFirmwareImageGoesOutOnceItsDialogWaitsForIt) {
    sim::FirmwareStore store;
    sim::SimUnit& unit = bus.AddUnit();
    {
        auto g = bus.Lock();
        sim::InstallFirmwareStore(unit, store);
    }
    std::atomic<int> posts{0};
    std::atomic<uint32_t> result{0};
    firmware.SetResultPost([&](uint32_t r) {
        result = r;
        posts++;
    });
    const std::initializer_list<uint8_t> kImage = {0xC8, 0xCA};  // the image's frames
    Start();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    firmware.Request(std::vector<uint8_t>(56 + 3000, 0x11));
    const int idle = app.idleCycles.load();
    const uint64_t asked = clock.NowMs();
    ASSERT_TRUE(WaitFor([&] { return clock.NowMs() > asked + 500; }));
    EXPECT_LE(app.idleCycles.load(), idle + 1) << "the request takes the cycles";
    EXPECT_EQ(SentCount(bus, kImage), 0u);

    firmware.Start();
    ASSERT_TRUE(WaitFor([&] { return posts.load() == 1; }));
    EXPECT_EQ(result.load(), 1u);
    const size_t once = SentCount(bus, kImage);
    EXPECT_EQ(once, 1u + 6u + 1u);
    const uint64_t done = clock.NowMs();
    ASSERT_TRUE(WaitFor([&] { return clock.NowMs() > done + 500; }));
    EXPECT_EQ(SentCount(bus, kImage), once);
    EXPECT_EQ(posts.load(), 1);

    const int before = app.idleCycles.load();
    firmware.EndRequest();
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() > before + 2; }));
}

// The running wizard's requests take the cycle before a change of device, on the real serving
// class; once it has ended the change goes ahead, and its raised requests are served in the idle
// cycle.
TEST_F(PollLoopTest, TheRunningWizardComesBeforeAChangeOfDevice) {
    bus.AddUnit();
    wizardtest::View view;
    dialogs::WizardLogic logic{view, true};
    WizardWindow window;
    dialogs::WizardServer server{logic, window};
    wizardFlow = &server;
    constexpr uint8_t kBegin = 0xA2;
    server.SetRunning(true);
    logic.stepLeft[0] = 1;
    requests.RequestDevice(5);
    Start();
    ASSERT_TRUE(WaitFor([&] { return SentCount(bus, {kBegin}) == 1; }));
    const uint64_t at = clock.NowMs();
    ASSERT_TRUE(WaitFor([&] { return clock.NowMs() > at + 500; }));
    EXPECT_EQ(requests.DeviceToConnect(), 5);
    EXPECT_TRUE(notifier.Posts(kMsgEnableMain).empty());
    EXPECT_EQ(app.idleCycles.load(), 0);

    server.SetRunning(false);
    ASSERT_TRUE(WaitFor([&] { return requests.DeviceToConnect() == 0 && Posted(kMsgEnableMain, 1); }));
    ASSERT_TRUE(WaitFor([&] { return app.idleCycles.load() >= 1; }));
    logic.stepLeft[0] = 1;
    ASSERT_TRUE(WaitFor([&] { return SentCount(bus, {kBegin}) == 2; }));
    loop->Stop();
    thread.join();
}
