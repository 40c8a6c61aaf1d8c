// The write-to-device and FINALIZE dialog driven by calls and timer ticks, and its device work on
// the simulated unit.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/update_dsp_logic.h"
#include "link_harness.h"
#include "recording_view.h"
#include "res/resource.h"
#include "ui/messages.h"

using dialogs::DlgButton;
using dialogs::UpdateDspLogic;
using dialogtest::Post;
using dialogtest::RecordingView;

namespace {

struct UpdateFixture : ::testing::Test {
    RecordingView view;
    UpdateDspLogic logic{view};
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) logic.OnTimer();
    }
};

}  // namespace

TEST_F(UpdateFixture, EachWayOfOpeningHasItsFace) {
    const struct {
        const char* name;
        int a, b, c;
        bool question;       // YES and NO offered, nothing running
        uint32_t image;      // the FINALIZE warning, or 0
        const char* text;    // what the face says ("" while running)
    } cases[] = {
        {"write with its question", 0, 0, 0, true, 0, dialogs::kOverwriteQuestion},
        {"FINALIZE with its warning", 1, 0, 0, true, IDB_FINALIZE_WARNING, dialogs::kFinalizeWarningText},
        {"write at once", 0, 1, 0, false, 0, ""},
        {"FINALIZE at once on the way out", 0, 0, 1, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView v;
        UpdateDspLogic l(v);
        l.Start(c.a, c.b, c.c);
        EXPECT_EQ(v.Shown(DlgButton::Yes), c.question);
        EXPECT_EQ(v.Shown(DlgButton::No), c.question);
        EXPECT_EQ(v.Shown(DlgButton::Ok), !c.question);
        EXPECT_FALSE(v.Shown(DlgButton::Close));
        EXPECT_EQ(v.barShown, !c.question);
        EXPECT_EQ(l.Running(), !c.question);
        EXPECT_EQ(l.GetState(), c.question ? 0 : 1);
        EXPECT_EQ(v.image, c.image);
        if (c.image) {
            EXPECT_EQ(v.imageAt, (std::pair<int, int>{39, 35}));
        }
        EXPECT_EQ(v.text, c.text);
        if (!c.question) {
            EXPECT_FALSE(v.Enabled(DlgButton::Ok));
            EXPECT_EQ(v.timerMs, 50u);
        }
        EXPECT_EQ(l.Finalizing(), c.a || c.c);
    }
}

TEST_F(UpdateFixture, NothingRunsBeforeYesAndNoEndsWithoutIt) {
    logic.Start(0, 0, 0);
    Ticks(10);  // no timer runs, and a stray tick changes nothing
    EXPECT_EQ(logic.GetState(), 0);
    logic.OnButton(DlgButton::No);
    EXPECT_EQ(view.ParentPosts(), (std::vector<Post>{{ui::MsgWriteToDevice, 0, 0}}));
    EXPECT_EQ(logic.GetState(), 0);

    logic.Start(1, 0, 0);
    EXPECT_EQ(logic.GetState(), 0);
    logic.OnButton(DlgButton::Yes);
    EXPECT_EQ(logic.GetState(), 1);
    EXPECT_TRUE(view.Shown(DlgButton::Ok));
    EXPECT_FALSE(view.Shown(DlgButton::Yes));
    EXPECT_FALSE(view.Shown(DlgButton::No));
}

TEST_F(UpdateFixture, TheBarCountsUpFrom1To20) {
    logic.Start(0, 1, 0);
    view.bars.clear();
    Ticks(25);
    std::vector<int> expected;
    for (int t = 0; t < 25; ++t) expected.push_back(t % 20 + 1);
    EXPECT_EQ(view.bars, expected);
}

TEST_F(UpdateFixture, AWriteEndsAtState3OrFailsAfter3000Ticks) {
    logic.Start(0, 1, 0);
    logic.SetStateAndSend(nullptr, 2);
    Ticks(40);
    logic.SetStateAndSend(nullptr, 3);
    logic.OnTimer();
    EXPECT_FALSE(logic.Running());
    EXPECT_TRUE(logic.Succeeded());
    EXPECT_EQ(view.text, "'darvix' successfully updated.");
    EXPECT_EQ(view.textBox, UpdateDspLogic::kSuccessBox);
    EXPECT_TRUE(view.Enabled(DlgButton::Ok));
    EXPECT_FALSE(view.Shown(DlgButton::Close));
    EXPECT_EQ(logic.GetState(), 0);

    logic.Start(0, 1, 0);
    logic.SetStateAndSend(nullptr, 2);  // 0xA6 never goes out
    Ticks(2999);
    EXPECT_TRUE(logic.Running());
    logic.OnTimer();
    EXPECT_FALSE(logic.Running());
    EXPECT_FALSE(logic.Succeeded());
    EXPECT_EQ(view.text, "'darvix' update failed.");
    EXPECT_EQ(view.textBox, UpdateDspLogic::kFailureBox);
    logic.OnButton(DlgButton::Ok);
    EXPECT_EQ(view.ParentPosts().back(), (Post{ui::MsgWriteToDevice, 0, 1}));
}

TEST_F(UpdateFixture, FinalizeEndsOnlyByItsResultAndNeedsALowWordOf1) {
    const struct {
        int failed;
        uint32_t result;
        bool success;
    } cases[] = {{0, 1, true}, {0, 0x00050001, true}, {0, 0x00010000, false}, {0, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        logic.Start(1, 0, 0);
        logic.OnButton(DlgButton::Yes);
        logic.SetStateAndSend(nullptr, 3);  // the state alone does not end a FINALIZE
        Ticks(UpdateDspLogic::kFinalizeTicks - 1);
        EXPECT_TRUE(logic.Running());
        logic.OnFinalizeResult(c.failed, c.result);
        EXPECT_FALSE(logic.Running());
        EXPECT_EQ(logic.Succeeded(), c.success);
        EXPECT_EQ(view.text, c.success ? dialogs::kUpdateSuccessText : dialogs::kUpdateFailureText);
        logic.OnFinalizeResult(0, 1);  // a second, late result changes nothing
        EXPECT_EQ(logic.Succeeded(), c.success);
    }
}

TEST_F(UpdateFixture, AFailedFinalizeOnTheWayOutSaysTheChangesWereKept) {
    logic.Start(0, 0, 1);
    EXPECT_TRUE(logic.Closing());
    logic.OnFinalizeResult(0, 0);
    EXPECT_EQ(view.text, dialogs::kUpdateFailedKeptText);
    EXPECT_LE(std::string(dialogs::kUpdateFailedKeptText).size(), 120u);
    logic.Start(0, 0, 1);
    logic.OnFinalizeResult(0, 1);
    EXPECT_EQ(view.text, dialogs::kUpdateSuccessText);
}

// ---- the device work, on the simulated unit ---------------------------------------------------

namespace {

struct DeviceFixture : ::testing::Test {
    void Open(sim::UnitConfig config = {}, sim::Faults faults = {}) {
        h.AddUnit(config);
        link = h.MakeLink();
        ASSERT_EQ(link->Open(1), 1);
        {
            auto g = h.bus.Lock();
            h.bus.unit(0).faults() = faults;
        }
        h.bus.ClearTraces();
        h.notifier.Clear();
    }
    std::vector<uint8_t> Commands() {
        std::vector<uint8_t> out;
        for (const auto& f : h.bus.FramesFromPc(0)) out.push_back(f[4]);
        return out;
    }

    linktest::SimHarness h;
    RecordingView view;
    UpdateDspLogic logic{view};
    std::unique_ptr<devlink::UsbLink> link;
};

}  // namespace

TEST_F(DeviceFixture, AWriteBracketedByA5AndA6Succeeds) {
    Open();
    logic.Start(0, 1, 0);
    logic.SetStateAndSend(link.get(), 2);
    link->Send(devlink::BuildSimpleFrame(devlink::kNodeDsp, devlink::DeviceCommand::WorkingMode));
    logic.SetStateAndSend(link.get(), 3);
    logic.OnTimer();
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0xA5, 0xCF, 0xA6}));
    EXPECT_TRUE(logic.Succeeded());
}

TEST_F(DeviceFixture, AWriteOverALinkThatFailedOnTheWayFails) {
    sim::Faults f;
    f.unplugOnCommand = 0xA5;
    Open({}, f);
    logic.Start(0, 1, 0);
    logic.SetStateAndSend(link.get(), 2);
    link->Send(devlink::BuildSimpleFrame(devlink::kNodeDsp, devlink::DeviceCommand::WorkingMode));
    logic.SetStateAndSend(link.get(), 3);
    logic.OnTimer();
    EXPECT_FALSE(logic.Succeeded());
    EXPECT_EQ(view.text, dialogs::kUpdateFailureText);
    EXPECT_EQ(h.notifier.Posts(devlink::kMsgLinkFailed).size(), 1u);

    // Closed under it: the same.
    logic.Start(0, 1, 0);
    link->Close();
    logic.SetStateAndSend(link.get(), 2);
    logic.SetStateAndSend(link.get(), 3);
    logic.OnTimer();
    EXPECT_FALSE(logic.Succeeded());
}

TEST_F(DeviceFixture, RunFinalizeReportsTheResultWordItsReplyCarries) {
    const struct {
        uint16_t deviceResult;
        uintptr_t failed;
        intptr_t word;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {0x0102, 0, 0x00010002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceResult);
        linktest::SimHarness local;
        sim::UnitConfig unit;
        unit.finalizeResult = c.deviceResult;
        local.AddUnit(unit);
        auto l = local.MakeLink();
        ASSERT_EQ(l->Open(1), 1);
        RecordingView v;
        UpdateDspLogic logic(v);
        logic.Start(1, 0, 0);
        logic.OnButton(DlgButton::Yes);
        l->SetReceiveGate(1);
        logic.RunFinalize(*l);
        EXPECT_EQ(logic.GetState(), 3);
        EXPECT_EQ(v.SelfPosts(), (std::vector<Post>{{ui::MsgFinalizeResult, c.failed, c.word}}));
        EXPECT_EQ(l->ReceiveGateClosed(), 1);
    }
}

TEST_F(DeviceFixture, AStaleResultIsDroppedBeforeTheRequest) {
    sim::UnitConfig unit;
    unit.finalizeResult = 0;
    Open(unit);
    // A success left in the list by an earlier exchange.
    h.bus.InjectToPc(0, linktest::Bytes({0x5A, 0x46, 0x00, 0x09, 0xCB, 0x00, 0x01, 0x00, 0x75}));
    h.sleeper.SleepMs(1);
    ASSERT_EQ(link->ReceivedCount(), 1u);
    logic.Start(1, 0, 0);
    logic.OnButton(DlgButton::Yes);
    logic.RunFinalize(*link);
    EXPECT_EQ(view.SelfPosts(), (std::vector<Post>{{ui::MsgFinalizeResult, 0, 0}}));
}

TEST_F(DeviceFixture, AFinalizeTheDialogGaveUpOnSendsNothing) {
    Open();
    logic.Start(1, 0, 0);
    logic.OnButton(DlgButton::Yes);
    for (int i = 0; i < UpdateDspLogic::kFinalizeTicks; ++i) logic.OnTimer();
    ASSERT_FALSE(logic.Running());
    logic.RunFinalize(*link);  // a poll thread that comes only now
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(view.SelfPosts().empty());
    EXPECT_EQ(view.text, dialogs::kUpdateFailureText);
}

TEST_F(DeviceFixture, AUnitUnpluggedByFinalizeEndsItAtOnce) {
    sim::Faults f;
    f.unplugOnCommand = 0xC9;
    Open({}, f);
    logic.Start(0, 0, 1);
    const uint64_t start = h.clock.NowMs();
    logic.RunFinalize(*link);
    // The gate's two settles, the request's pacing and one poll: not two minutes.
    EXPECT_LE(h.clock.NowMs() - start, 200u + 70u + 15u + 200u);
    EXPECT_EQ(view.SelfPosts(), (std::vector<Post>{{ui::MsgFinalizeResult, 1, 0}}));
    EXPECT_EQ(h.notifier.Posts(devlink::kMsgLinkFailed).size(), 1u);
    logic.OnFinalizeResult(1, 0);
    EXPECT_EQ(view.text, dialogs::kUpdateFailedKeptText);
}

// The dialog's timer runs on the simulated clock, one tick per 50 ms, beside the poll thread's
// FINALIZE (or with none serving it): a FINALIZE always ends, by its result when one is served,
// and otherwise in the failure text within 150 s, which no served FINALIZE reaches (its reply wait
// ends at 120 s).
TEST_F(DeviceFixture, FinalizeEndsOnTheSteppingClockServedOrNot) {
    constexpr uint64_t kBoundMs = 150000;
    const struct {
        const char* name;
        bool served;
        uint64_t takenAfterMs;  // the poll thread takes the request this late
        uint32_t replyDelayMs;  // the unit's FINALIZE takes this long
        bool noReply;
        int c;                  // on the way out
        bool success;
        const char* text;
    } cases[] = {
        {"no poll thread serves it", false, 0, 0, false, 0, false, dialogs::kUpdateFailureText},
        {"no poll thread serves it, on the way out", false, 0, 0, false, 1, false, dialogs::kUpdateFailedKeptText},
        {"served, the unit answers after 119 s", true, 0, 119000, false, 0, true, dialogs::kUpdateSuccessText},
        {"served, the unit never answers", true, 0, 0, true, 0, false, dialogs::kUpdateFailureText},
        // Taken 40 s late, its reply comes after the dialog's own bound: the dialog waits for it.
        {"taken late, the unit answers after 119 s", true, 40000, 119000, false, 0, true, dialogs::kUpdateSuccessText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linktest::SimHarness local;
        sim::UnitConfig unit;
        unit.finalizeDelayMs = c.replyDelayMs;
        local.AddUnit(unit);
        if (c.noReply) {
            auto g = local.bus.Lock();
            local.bus.unit(0).faults().noReplyTo.insert(0xC9);
        }
        auto l = local.MakeLink();
        ASSERT_EQ(l->Open(1), 1);
        RecordingView v;
        UpdateDspLogic logic(v);
        if (c.c) {
            logic.Start(0, 0, 1);
        } else {
            logic.Start(1, 0, 0);
            logic.OnButton(DlgButton::Yes);
        }
        const uint64_t start = local.clock.NowMs();
        uint64_t nextTick = start + UpdateDspLogic::kTimerMs;
        // The timer's ticks, due by the simulated clock; the result message is handled as the
        // window would handle it, in the order it came.
        auto runTimer = [&] {
            for (; local.clock.NowMs() >= nextTick && logic.Running(); nextTick += UpdateDspLogic::kTimerMs) {
                for (const Post& p : v.SelfPosts())
                    if (p.message == ui::MsgFinalizeResult) logic.OnFinalizeResult(static_cast<int>(p.wParam), static_cast<uint32_t>(p.lParam));
                if (logic.Running()) logic.OnTimer();
            }
        };
        if (c.served) {
            for (uint64_t t = 0; t < c.takenAfterMs; t += UpdateDspLogic::kTimerMs) {
                local.clock.Advance(UpdateDspLogic::kTimerMs);
                runTimer();
            }
            local.sleeper.SetOnSleep([&](uint32_t) { runTimer(); });
            logic.RunFinalize(*l);
            local.sleeper.SetOnSleep(nullptr);
        }
        // Then the user interface goes on by itself, for at most twice the bound.
        for (int i = 0; logic.Running() && i < 2 * static_cast<int>(kBoundMs / UpdateDspLogic::kTimerMs); ++i) {
            local.clock.Advance(UpdateDspLogic::kTimerMs);
            runTimer();
        }
        EXPECT_FALSE(logic.Running());
        // A FINALIZE taken by the poll thread ends by its reply wait, one not taken by the bound.
        EXPECT_LE(local.clock.NowMs() - start,
                  std::max(kBoundMs, c.takenAfterMs + UpdateDspLogic::kFinalizeTimeoutMs + 1000) +
                      UpdateDspLogic::kTimerMs);
        if (!c.served) {
            EXPECT_GE(local.clock.NowMs() - start, static_cast<uint64_t>(UpdateDspLogic::kFinalizeTimeoutMs) + 1000);
        }
        EXPECT_EQ(logic.Succeeded(), c.success);
        EXPECT_EQ(v.text, c.text);
        EXPECT_TRUE(v.Enabled(DlgButton::Ok));
        EXPECT_EQ(logic.GetState(), 0);
        logic.OnButton(DlgButton::Ok);
        EXPECT_EQ(v.ParentPosts().back(), (Post{ui::MsgWriteToDevice, 0, 1}));
    }
}
