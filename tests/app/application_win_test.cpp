// The application object itself under Wine: made as the program makes it (its main window, the
// start-up dialog answered with a connection mode) against the simulated unit that lies beside the
// tests as ftd2xx.dll, and driven through its message table. Every page and dialog is checked in
// each of the application's walks, so that one left out of a walk fails here.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/darvix.h"
#include "app/page_members.h"
#include "app/splash_dialog.h"
#include "app/win_notifier.h"
#include "tests/ui/box_driver.h"
#include "ui/messages.h"

namespace {

// The start-up dialog's choices, top to bottom.
enum class Start { Offline = 0, Target = 1, Rescue = 2 };

class Session;
Session* g_session = nullptr;

LRESULT CALLBACK SessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One application object with its main window. A box or dialog that runs a loop of its own over
// the main window is answered by `answer` (the start-up dialog by the chosen mode); a box still
// open after many idle turns is closed, and the session marked, so a fault fails instead of hanging.
class Session {
public:
    explicit Session(Start start) : start_(start) {
        g_session = this;
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = SessionProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "DarvixApplicationTest";
        RegisterClassExA(&wc);  // a second session finds it registered
        app_ = std::make_unique<app::Darvix>(nullptr, nullptr);
        main_ = CreateWindowExA(0, wc.lpszClassName, "darvix", 0, 0, 0, 400, 300, nullptr, nullptr, wc.hInstance,
                                app_.get());
    }
    ~Session() {
        if (main_ && IsWindow(main_)) DestroyWindow(main_);
        app_.reset();
        Drain();
        g_session = nullptr;
    }

    app::Darvix& App() { return *app_; }
    HWND Main() const { return main_; }
    template <class T>
    T* Find() const {
        return app_->PagesAndDialogs().Find<T>();
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(main_, message, w, l); }
    // Runs this thread's messages for a while; a quit asked for by the program is kept.
    void Drain(DWORD ms = 50) {
        const DWORD end = GetTickCount() + ms;
        MSG msg;
        do {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit = true;
                    quitCode = static_cast<int>(msg.wParam);
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(5);
        } while (static_cast<LONG>(GetTickCount() - end) < 0);
    }

    std::function<void(HWND dialog)> answer;
    int boxesAnswered = 0;
    bool boxTimedOut = false;
    bool quit = false;
    int quitCode = 0;

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_CREATE:
                // As the program's own window procedure: the start-up runs inside the creation.
                app_->HandleMessage(window, WM_CREATE, wParam, lParam);
                app_->HandleMessage(window, ui::MsgCreate, wParam, lParam);
                return DefWindowProcA(window, message, wParam, lParam);
            case WM_ENTERIDLE:
                if (wParam == MSGF_DIALOGBOX) OnIdle(reinterpret_cast<HWND>(lParam));
                return 0;
            case WM_DESTROY:
                // The program would end its message loop here; the test goes on.
                return 0;
            default: break;
        }
        if (app_ && app_->HandleMessage(window, message, wParam, lParam)) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }

private:
    void OnIdle(HWND dialog) {
        // A box of another thread (the poll thread's Warning) is that thread's, and the test's to
        // answer: it is neither answered nor kept busy from here.
        if (GetWindowThreadProcessId(dialog, nullptr) != GetCurrentThreadId()) return;
        if (dialog != current_) {
            current_ = dialog;
            idles_ = 0;
            answered_ = false;
        }
        if (!answered_) {
            answered_ = true;
            // The start-up dialog; the Credits use the same dialog with its mode list hidden.
            HWND combo = GetDlgItem(dialog, app::SplashDialog::kComboId);
            if (combo && IsWindowVisible(combo)) {
                SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(start_), 0);
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(app::SplashDialog::kComboId, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo));
                SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                return;
            }
            if (answer) {
                ++boxesAnswered;
                answer(dialog);
            }
        } else if (++idles_ > 200 && IsWindow(dialog)) {
            boxTimedOut = true;
            SendMessageA(dialog, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
            return;
        }
        // Without a message the loop would wait for input that never comes.
        if (IsWindow(dialog)) PostMessageA(dialog, WM_NULL, 0, 0);
    }

    Start start_;
    std::unique_ptr<app::Darvix> app_;
    HWND main_ = nullptr;
    HWND current_ = nullptr;
    int idles_ = 0;
    bool answered_ = false;
};

LRESULT CALLBACK SessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_session) return g_session->OnMessage(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Presses the box's buttons, counted from the left (OK or YES first, Cancel or NO last).
std::function<void(HWND)> Press(size_t fromLeft) {
    return [fromLeft](HWND dialog) {
        const auto buttons = uitest::BoxButtons(dialog);
        if (fromLeft < buttons.size()) uitest::ClickChild(buttons[fromLeft].window);
    };
}

// Every page and dialog the application makes, with the walks the program puts it in: the
// windows disabled in Rescue Mode, those told of a lost link, those whose changes keep the program
// from closing without a question, those Reset Settings puts back.
struct Expected {
    const char* name;
    std::function<HWND(Session&)> window;
    bool disabledInRescue;
    bool goesOffline;
    bool hasChanges;
    bool isReset;
};

template <class T>
std::function<HWND(Session&)> WindowOf() {
    return [](Session& s) {
        T* object = s.Find<T>();
        return object ? object->GetHwnd() : nullptr;
    };
}

const Expected kMembers[] = {
    {"tuning page", WindowOf<pages::DSPSetting>(), true, true, true, true},
    {"output-level page", WindowOf<pages::OutputLevel>(), true, false, true, true},
    {"external-source page", WindowOf<pages::ExtSourceEq>(), true, true, true, true},
    {"caption bar", WindowOf<ui::CaptionBar>(), false, false, false, false},
    {"tab bar", WindowOf<pages::TabBarCtrl>(), false, true, false, true},
    {"I/O wizard", WindowOf<dialogs::WizardDlg>(), true, true, false, false},
    {"dynamic-EQ dialog", WindowOf<dialogs::EqDynamicDlg>(), true, false, true, true},
    {"scan dialog", WindowOf<dialogs::ScanPortDlg>(), false, false, false, false},
    {"read-back dialog", WindowOf<dialogs::SyncDspDlg>(), false, false, false, false},
    {"write dialog", WindowOf<dialogs::UpdateDspDlg>(), false, false, false, false},
    {"firmware dialog", WindowOf<dialogs::SoftwareUpdateDlg>(), false, false, false, false},
    {"exit dialog", WindowOf<dialogs::ExitDlg>(), false, false, false, false},
};

}  // namespace

TEST(Application, EveryPageAndDialogIsMadeAndOwned) {
    Session s(Start::Offline);
    ASSERT_TRUE(IsWindow(s.Main()));
    size_t count = 0;
    s.App().PagesAndDialogs().ForEach([&count](app::Member&) { ++count; });
    EXPECT_EQ(count, sizeof kMembers / sizeof kMembers[0]);
    for (const Expected& e : kMembers) EXPECT_TRUE(IsWindow(e.window(s))) << e.name;
}

// Every row of the table the window procedure routes by reaches its own handler, and a message
// the table does not name reaches none.
TEST(Application, EveryRowOfTheMessageTableReachesItsHandler) {
    size_t count = 0;
    const auto* routes = app::Darvix::MessageRoutes(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(app::Darvix::RouteOf(routes[i].id) == routes[i].handler) << "row " << i << ", message 0x"
                                                                             << std::hex << routes[i].id;
    }
    EXPECT_TRUE(app::Darvix::RouteOf(WM_USER + 0x7ABC) == nullptr);
    EXPECT_TRUE(app::Darvix::RouteOf(WM_MOUSEMOVE) == nullptr);
}

// Rescue Mode disables the three pages, the wizard and the dynamic-EQ dialog, and nothing else.
TEST(Application, RescueModeDisablesExactlyThePagesAndTheTwoWizards) {
    Session s(Start::Rescue);
    ASSERT_TRUE(IsWindow(s.Main()));
    ASSERT_FALSE(s.quit) << "the program ended at start-up with " << s.quitCode;
    for (const Expected& e : kMembers) {
        HWND w = e.window(s);
        ASSERT_TRUE(IsWindow(w)) << e.name;
        EXPECT_EQ(IsWindowEnabled(w) == FALSE, e.disabledInRescue) << e.name;
    }
}

TEST(Application, TargetModeLeavesEveryPageAndDialogEnabled) {
    Session s(Start::Target);
    ASSERT_TRUE(IsWindow(s.Main()));
    for (const Expected& e : kMembers) EXPECT_TRUE(IsWindowEnabled(e.window(s))) << e.name;
}

namespace {

// Whether each page that goes offline says it is connected.
struct Connection {
    const char* name;
    std::function<bool(Session&)> connected;
};

const Connection kConnections[] = {
    {"tuning page", [](Session& s) { return s.Find<pages::DSPSetting>()->Model().Connected(); }},
    {"tab bar", [](Session& s) { return s.Find<pages::TabBarCtrl>()->Logic().Online(); }},
    {"I/O wizard", [](Session& s) { return s.Find<dialogs::WizardDlg>()->Logic().Connected(); }},
    {"external-source page", [](Session& s) { return s.Find<pages::ExtSourceEq>()->Logic().Connected(); }},
};

}  // namespace

// The unit is lost and the user answers the reconnect question with Cancel: the program goes
// offline, and every page that knows the link is told.
TEST(Application, CancellingTheReconnectQuestionTakesEveryPageOffline) {
    Session s(Start::Target);
    ASSERT_TRUE(IsWindow(s.Main()));
    ASSERT_TRUE(s.App().Online());
    size_t offlineMembers = 0;
    for (const Expected& e : kMembers) offlineMembers += e.goesOffline ? 1 : 0;
    ASSERT_EQ(offlineMembers, sizeof kConnections / sizeof kConnections[0]);
    for (const Connection& c : kConnections) ASSERT_TRUE(c.connected(s)) << c.name;

    s.answer = Press(1);  // Cancel
    s.Send(ui::MsgLinkFailed, 1, 0);
    EXPECT_EQ(s.boxesAnswered, 1);
    EXPECT_FALSE(s.boxTimedOut);
    EXPECT_FALSE(s.App().Online());
    for (const Connection& c : kConnections) EXPECT_FALSE(c.connected(s)) << c.name;
}

namespace {

// Marks one page's or dialog's tuning as changed, as an edit would.
struct Change {
    const char* name;
    std::function<void(Session&)> mark;
    std::function<bool(Session&)> changed;
};

const Change kChanges[] = {
    {"tuning page", [](Session& s) { s.Find<pages::DSPSetting>()->SetChanged(1); },
     [](Session& s) { return s.Find<pages::DSPSetting>()->IsChanged() != 0; }},
    {"output-level page", [](Session& s) { s.Find<pages::OutputLevel>()->SetChanged(1); },
     [](Session& s) { return s.Find<pages::OutputLevel>()->IsChanged() != 0; }},
    {"external-source page", [](Session& s) { s.Find<pages::ExtSourceEq>()->SetChanged(1); },
     [](Session& s) { return s.Find<pages::ExtSourceEq>()->IsChanged() != 0; }},
    {"dynamic-EQ dialog", [](Session& s) { s.Find<dialogs::EqDynamicDlg>()->SetChanged(1); },
     [](Session& s) { return s.Find<dialogs::EqDynamicDlg>()->IsChanged() != 0; }},
};

}  // namespace

// Offline, a close with nothing changed ends at once; a change on any one page or dialog keeps
// the window for the exit dialog's question instead.
TEST(Application, AChangeOnAnyPageKeepsTheWindowForTheExitQuestion) {
    size_t withChanges = 0;
    for (const Expected& e : kMembers) withChanges += e.hasChanges ? 1 : 0;
    ASSERT_EQ(withChanges, sizeof kChanges / sizeof kChanges[0]);
    {
        Session s(Start::Offline);
        s.Send(WM_CLOSE);
        EXPECT_FALSE(IsWindow(s.Main())) << "nothing was changed";
    }
    for (const Change& c : kChanges) {
        Session s(Start::Offline);
        c.mark(s);
        s.Send(WM_CLOSE);
        EXPECT_TRUE(IsWindow(s.Main())) << c.name;
        s.Drain();
        HWND exit = s.Find<dialogs::ExitDlg>()->GetHwnd();
        EXPECT_TRUE(IsWindowVisible(exit)) << c.name;
        ShowWindow(exit, SW_HIDE);
    }
}

// The read-back of start-up, waited for and closed with OK as the user does.
void EndTheStartupReadBack(Session& s) {
    auto* sync = s.Find<dialogs::SyncDspDlg>();
    const DWORD end = GetTickCount() + 30000;
    do s.Drain(20);
    while ((!IsWindowVisible(sync->GetHwnd()) || sync->Logic().Running()) &&
           static_cast<LONG>(GetTickCount() - end) < 0);
    ASSERT_FALSE(sync->Logic().Running()) << "the read-back did not end within 30 s";
    ASSERT_FALSE(sync->Logic().ShowsFailure());
    s.Send(ui::MsgReadFromDevice, 0, 0);
}

// The write dialog's run, until the unit has taken everything (30 s at most).
void WaitForTheWrite(Session& s, const char* what) {
    auto* update = s.Find<dialogs::UpdateDspDlg>();
    const DWORD end = GetTickCount() + 30000;
    while (!update->Succeeded() && static_cast<LONG>(GetTickCount() - end) < 0) s.Drain(20);
    ASSERT_TRUE(update->Succeeded()) << what << " did not end within 30 s";
}

// File > FINALIZE confirmed with YES, and OK once the unit has stored everything: every page's
// changes are cleared.
TEST(Application, AFinalizeThatSucceedsClearsTheChangesOfEveryPage) {
    Session s(Start::Target);
    ASSERT_TRUE(s.App().Online());
    ASSERT_NO_FATAL_FAILURE(EndTheStartupReadBack(s));
    for (const Change& c : kChanges) c.mark(s);

    auto* update = s.Find<dialogs::UpdateDspDlg>();
    s.Send(ui::MsgWriteToDevice, 1, 1);  // the File menu's FINALIZE
    ASSERT_TRUE(IsWindowVisible(update->GetHwnd()));
    PostMessageA(update->GetHwnd(), ui::MsgButtonClicked, 0,
                 reinterpret_cast<LPARAM>(update->ButtonWindow(dialogs::DlgButton::Yes)));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWrite(s, "FINALIZE"));
    for (const Change& c : kChanges) EXPECT_TRUE(c.changed(s)) << c.name << ": cleared before OK";
    PostMessageA(update->GetHwnd(), ui::MsgButtonClicked, 0,
                 reinterpret_cast<LPARAM>(update->ButtonWindow(dialogs::DlgButton::Ok)));
    s.Drain(100);
    EXPECT_FALSE(IsWindowVisible(update->GetHwnd()));
    for (const Change& c : kChanges) EXPECT_FALSE(c.changed(s)) << c.name;
}

namespace {

// Moves one page or dialog away from its defaults, and tells whether it is back.
struct Reset {
    const char* name;
    std::function<void(Session&)> move;
    std::function<bool(Session&)> atDefaults;
};

constexpr int kExpert = 0, kStandard = 1;
constexpr float kMovedLevel = -20.0f;  // a master level no page starts with

const Reset kResets[] = {
    {"tuning page", [](Session& s) { s.Find<pages::DSPSetting>()->SetConfigMode(kExpert); },
     [](Session& s) { return s.Find<pages::DSPSetting>()->Model().WorkingMode() == kStandard; }},
    {"output-level page", [](Session& s) { s.Find<pages::OutputLevel>()->SetMasterLevel(kMovedLevel); },
     [](Session& s) {
         float levels[10] = {};
         const int n = s.Find<pages::OutputLevel>()->GetLevels(levels, 10);
         for (int i = 0; i < n; ++i)
             if (levels[i] == kMovedLevel) return false;
         return n > 0;
     }},
    {"external-source page", [](Session& s) { s.Find<pages::ExtSourceEq>()->SetChanged(1); },
     [](Session& s) { return s.Find<pages::ExtSourceEq>()->IsChanged() == 0; }},
    {"tab bar", [](Session& s) { s.Find<pages::TabBarCtrl>()->SetPreset(2); },
     [](Session& s) { return s.Find<pages::TabBarCtrl>()->Logic().Preset() == 0; }},
    {"dynamic-EQ dialog", [](Session& s) { s.Find<dialogs::EqDynamicDlg>()->SetChanged(1); },
     [](Session& s) { return s.Find<dialogs::EqDynamicDlg>()->IsChanged() == 0; }},
};

}  // namespace

// Offline Reset Settings, confirmed with OK: every page and dialog that holds a tuning is back to
// its defaults.
TEST(Application, OfflineResetSettingsPutsEveryPageBack) {
    size_t resetMembers = 0;
    for (const Expected& e : kMembers) resetMembers += e.isReset ? 1 : 0;
    ASSERT_EQ(resetMembers, sizeof kResets / sizeof kResets[0]);
    Session s(Start::Offline);
    for (const Reset& r : kResets) {
        r.move(s);
        ASSERT_FALSE(r.atDefaults(s)) << r.name;
    }
    s.answer = Press(0);  // OK
    s.Send(ui::MsgResetSettings);
    EXPECT_EQ(s.boxesAnswered, 1);
    for (const Reset& r : kResets) EXPECT_TRUE(r.atDefaults(s)) << r.name;
}

// A preset chosen on the tab bar reaches every page and dialog that keeps one per preset.
TEST(Application, APresetChosenReachesThePagesThatFollowIt) {
    Session s(Start::Offline);
    s.Send(ui::MsgSelectPreset, 2, 0);
    EXPECT_EQ(s.Find<pages::DSPSetting>()->Model().CurrentPreset(), 2);
    EXPECT_EQ(s.Find<pages::OutputLevel>()->Logic().CurrentPreset(), 2);
    EXPECT_EQ(s.Find<dialogs::EqDynamicDlg>()->Logic().CurrentPreset(), 2);
}

// A close asked for while a plain write runs (the main window is disabled, but the system may
// still ask it to close) waits for the write, and then asks its question: the write was not the
// way out, so its end neither ends the program nor forgets the close.
TEST(Application, ACloseDuringAPlainWriteAsksOnceTheWriteHasEnded) {
    Session s(Start::Target);
    ASSERT_TRUE(s.App().Online());
    ASSERT_NO_FATAL_FAILURE(EndTheStartupReadBack(s));
    s.Find<pages::DSPSetting>()->SetChanged(1);

    auto* update = s.Find<dialogs::UpdateDspDlg>();
    auto* exit = s.Find<dialogs::ExitDlg>();
    s.Send(ui::MsgWriteToDevice, 1, ui::kWriteAtOnce);  // as after a file load
    ASSERT_TRUE(IsWindowVisible(update->GetHwnd()));
    s.Send(WM_CLOSE);
    s.Drain(100);
    EXPECT_FALSE(IsWindowVisible(exit->GetHwnd())) << "the question came over the running write";
    ASSERT_NO_FATAL_FAILURE(WaitForTheWrite(s, "the write"));
    PostMessageA(update->GetHwnd(), ui::MsgButtonClicked, 0,
                 reinterpret_cast<LPARAM>(update->ButtonWindow(dialogs::DlgButton::Ok)));
    s.Drain(300);
    ASSERT_TRUE(IsWindow(s.Main())) << "the write's end closed the program without its question";
    EXPECT_FALSE(IsWindowVisible(update->GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(exit->GetHwnd())) << "the close was forgotten";
    ShowWindow(exit->GetHwnd(), SW_HIDE);
}

namespace {

BOOL CALLBACK CountVisibleDialog(HWND w, LPARAM l) {
    char name[16] = {};
    GetClassNameA(w, name, sizeof name);
    if (IsWindowVisible(w) && std::string(name) == "#32770") ++*reinterpret_cast<int*>(l);
    return TRUE;
}

// The visible dialogs and boxes of this thread.
int VisibleDialogs() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountVisibleDialog, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::string TextOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace

// Under the Credits box the unit reports a reset (the restart box) and then a lost link (the
// question): each waits for the box before it, and they come one at a time, in that order.
TEST(Application, BoxesAskedForUnderAnotherComeOneAtATimeInTheirOrder) {
    Session s(Start::Target);
    ASSERT_TRUE(s.App().Online());
    ASSERT_NO_FATAL_FAILURE(EndTheStartupReadBack(s));
    std::vector<std::string> shown;
    std::vector<int> openTogether;
    s.answer = [&](HWND box) {
        shown.push_back(TextOf(box));
        openTogether.push_back(VisibleDialogs());
        if (shown.size() == 1) {
            // The Credits: both messages arrive while it is open.
            PostMessageA(s.Main(), ui::MsgRestartBox, 0, 0);
            PostMessageA(s.Main(), ui::MsgLinkFailed, 1, 0);
            s.Drain(200);
            SendMessageA(box, WM_COMMAND, IDOK, 0);
            return;
        }
        // The restart box with OK, the question with Cancel (the program goes offline).
        Press(shown.size() == 2 ? 0 : 1)(box);
    };
    s.Send(ui::MsgCredits);
    const DWORD end = GetTickCount() + 10000;
    while (shown.size() < 3 && static_cast<LONG>(GetTickCount() - end) < 0) s.Drain(20);
    s.Drain(100);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], "Close this application and restart 'darvix' device.");
    EXPECT_EQ(shown[2], "'darvix' device disconnected. Try to riconnect.");
    EXPECT_EQ(openTogether, (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(s.boxTimedOut);
    EXPECT_FALSE(s.App().Online());
}

namespace {

// The dialogs whose flow the poll thread serves, and whether one of them is on the screen or asked
// for.
struct PollFlowDialog {
    const char* name;
    std::function<HWND(Session&)> window;
    std::function<bool(Session&)> requested;
};

const PollFlowDialog kPollFlowDialogs[] = {
    {"scan", [](Session& s) { return s.Find<dialogs::ScanPortDlg>()->GetHwnd(); },
     [](Session& s) { return s.Find<dialogs::ScanPortDlg>()->Flow().ScanRequested(); }},
    {"read-back", [](Session& s) { return s.Find<dialogs::SyncDspDlg>()->GetHwnd(); },
     [](Session& s) { return s.Find<dialogs::SyncDspDlg>()->Logic().Running(); }},
    {"write or FINALIZE", [](Session& s) { return s.Find<dialogs::UpdateDspDlg>()->GetHwnd(); },
     [](Session& s) {
         return s.Find<dialogs::UpdateDspDlg>()->Flow().WriteRequested() ||
                s.Find<dialogs::UpdateDspDlg>()->Flow().FinalizeRequested();
     }},
    {"firmware update", [](Session& s) { return s.Find<dialogs::SoftwareUpdateDlg>()->GetHwnd(); },
     [](Session& s) { return s.Find<dialogs::SoftwareUpdateDlg>()->Flow().UpdateRequested(); }},
};

}  // namespace

// A message that opens a flow of the poll thread arrives while the lost link's question is open,
// and is held for its turn; the user answers Cancel, the program goes offline, and the held
// message comes back with no poll thread to serve it. Nothing opens: no dialog, no file dialog
// (the firmware image's), and the main window is shown and takes input. The scan is asked for as
// the OK of an earlier question asks for it (the main window hidden first): dropped, it ends as a
// cancelled scan does, with the main window shown.
TEST(Application, AHeldMessageThatComesBackOfflineOpensNothingThePollThreadServes) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool hidesMain;  // the main window is hidden when the message is asked for
    } cases[] = {
        {"scan after a question's OK", ui::MsgScan, 1, 0, true},
        {"read-back", ui::MsgReadFromDevice, 1, 0, false},
        {"write", ui::MsgWriteToDevice, 1, 0, false},
        {"FINALIZE", ui::MsgWriteToDevice, 1, 1, false},
        {"firmware update", ui::MsgUpdateFirmware, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(Start::Target);
        ASSERT_TRUE(s.App().Online());
        ASSERT_NO_FATAL_FAILURE(EndTheStartupReadBack(s));
        std::vector<std::string> boxes;
        s.answer = [&](HWND box) {
            boxes.push_back(TextOf(box));
            if (boxes.size() > 1) {
                // Anything more (the firmware's file dialog) is cancelled.
                SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            if (c.hidesMain) ShowWindow(s.Main(), SW_HIDE);
            PostMessageA(s.Main(), c.message, c.wParam, c.lParam);
            s.Drain(200);  // the message arrives and is held
            Press(1)(box);  // Cancel: offline
        };
        s.Send(ui::MsgLinkFailed, 1, 0);
        s.Drain(500);
        EXPECT_FALSE(s.boxTimedOut);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], "'darvix' device disconnected. Try to riconnect.");
        EXPECT_EQ(boxes.size(), 1u) << "a box opened offline: " << boxes.back();
        EXPECT_FALSE(s.App().Online());
        for (const PollFlowDialog& d : kPollFlowDialogs) {
            EXPECT_FALSE(IsWindowVisible(d.window(s))) << d.name << " dialog open offline";
            EXPECT_FALSE(d.requested(s)) << d.name << " asked of a poll thread that has ended";
        }
        EXPECT_TRUE(IsWindowVisible(s.Main())) << "the main window stays hidden";
        EXPECT_TRUE(IsWindowEnabled(s.Main())) << "the main window takes no input";
    }
}

// A box the poll thread shows (the firmware check's "Warning", through the program's notifier)
// is open over the main window as much as one of its own: a box asked for meanwhile on the main
// window waits until the Warning is gone, and then comes.
TEST(Application, ABoxOfThePollThreadHoldsTheMainWindowsBoxesUntilItIsGone) {
    Session s(Start::Target);
    ASSERT_TRUE(s.App().Online());
    ASSERT_NO_FATAL_FAILURE(EndTheStartupReadBack(s));
    std::vector<std::string> shown;
    s.answer = [&](HWND box) {
        shown.push_back(TextOf(box));
        SendMessageA(box, WM_COMMAND, IDOK, 0);
    };
    app::WindowNotifier notifier;
    notifier.SetWindow(s.Main());
    std::atomic<bool> answered{false};
    std::thread poll([&] {
        notifier.ShowMessageBox("Warning", "a warning of the poll thread");
        answered = true;
    });
    // The Warning on the screen (its own thread's window of the dialog class).
    HWND warning = nullptr;
    const DWORD end = GetTickCount() + 10000;
    while (!warning && static_cast<LONG>(GetTickCount() - end) < 0) {
        s.Drain(20);
        HWND w = FindWindowA("#32770", "Warning");
        if (w && IsWindowVisible(w)) warning = w;
    }
    if (!warning) {
        poll.detach();
        FAIL() << "no Warning within 10 s";
    }
    s.Send(ui::MsgCredits);
    s.Drain(300);
    EXPECT_TRUE(shown.empty()) << "the Credits came over the poll thread's Warning";
    PostMessageA(warning, WM_COMMAND, IDOK, 0);
    // The box tells its owner, this thread's main window, as it closes: this thread keeps taking
    // messages until the box has gone.
    const DWORD gone = GetTickCount() + 10000;
    while (!answered && static_cast<LONG>(GetTickCount() - gone) < 0) s.Drain(20);
    if (!answered) {
        poll.detach();
        FAIL() << "the Warning did not close";
    }
    poll.join();
    const DWORD after = GetTickCount() + 5000;
    while (shown.empty() && static_cast<LONG>(GetTickCount() - after) < 0) s.Drain(20);
    EXPECT_EQ(shown.size(), 1u) << "the held Credits never came";
    EXPECT_FALSE(s.boxTimedOut);
}
