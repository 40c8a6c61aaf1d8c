/*
 * Runs the application object's life. The constructor loads the FTDI library, reads the program's
 * file version and starts GDI+. OnCreate then asks for a connection mode, probes the device,
 * decides from the probe how start-up ends, builds the pages and dialogs and starts the poll
 * thread. The PollLoop reaches back into this object through the flows and sender lists built
 * here, and received frames reach the pages through OnDeviceMessage. Teardown goes the other way:
 * the poll thread stops, then the pages go, and GDI+ shuts down last.
 */
#include "app/darvix.h"

#include <windows.h>
#include <commdlg.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/ask.h"
#include "app/device_commands.h"
#include "app/firmware_image.h"
#include "app/frame_dispatch.h"
#include "app/settings_reset.h"
#include "app/page_members.h"
#include "app/splash_dialog.h"
#include "dialogs/exit_dlg.h"
#include "dialogs/eq_dynamic_dlg.h"
#include "dialogs/scan_port_dlg.h"
#include "dialogs/wizard_dlg.h"
#include "dialogs/software_update_dlg.h"
#include "dialogs/sync_dsp_dlg.h"
#include "dialogs/update_dsp_dlg.h"
#include "model/setup_file.h"
#include "os/version.h"
#include "pages/dsp_setting.h"
#include "pages/ext_source.h"
#include "pages/output_level.h"
#include "pages/tab_bar.h"
#include "res/resource.h"
#include "ui/caption_bar.h"
#include "ui/messages.h"
#include "ui/msg_box.h"

namespace app {
namespace {

// Every dialog is placed at this point of the main window.
constexpr int kDialogX = 300;
constexpr int kDialogY = 100;
// The pages start below the caption bar at y 0 and the tab bar at y 28.
constexpr int kPageY = 65;

}  // namespace

// The settings are held by reference for the object's life. The FTDI load result is kept for the
// splash dialog. An empty module path leaves the version at zeros, which the poll config and the
// firmware check then use.
Darvix::Darvix(void* hostCallback, void* hostContext)
    : NuModule(hostCallback, hostContext), settings_(os::ProgramSettings()) {
    ftdiLoad_ = devlink::LoadFtdiLibrary(&ftdi_);
    const std::string path = os::GetModuleFilePath();
    if (!path.empty()) os::ReadFileVersion(path.c_str(), version_);
    Gdiplus::GdiplusStartupInput input;
    // The destructor shuts GDI+ down only for a non-zero token.
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

Darvix::~Darvix() {
    // The poll thread is stopped whenever one was started, online or not: it still holds the link.
    StopPollThread();
    // Pages before GDI+ goes: their windows and text need it until they are gone.
    members_.DestroyAll();
    // The loop is released after its thread is joined and after the pages it sends through.
    poll_.reset();
    if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
    // The FTDI table is unloaded last, once neither the loop nor any page can reach it.
    devlink::UnloadFtdiLibrary(&ftdi_);
}

intptr_t Darvix::ModuleProc(int code, intptr_t, intptr_t, intptr_t) {
    // With no host callback the program never reaches this; codes 1 and 2 are acknowledged.
    return code == 1 || code == 2 ? 1 : 0;
}

// Builds the loop from the current device number, rescue flag and version, then runs it on a new
// thread. DialogFlows gives a null flow for any dialog not yet made, so OnCreate starts the loop
// only after CreatePagesAndDialogs.
void Darvix::StartPollThread() {
    PollConfig config;
    config.ftdi = &ftdi_;
    config.linkDeviceNumber = linkDeviceNumber_;
    config.rescue = rescue_ != 0;
    config.versionMajor = version_[0];
    config.versionMinor = version_[1];
    PollFlows flows = DialogFlows();
    flows.com = this;
    flows.commands = &pending_;
    flows.senders = this;
    poll_ = std::make_unique<PollLoop>(requests_, flows, notifier_, os::SystemSleeper(), config);
    // poll_ is set before the thread starts, so the lambda always finds the loop.
    pollThread_ = std::thread([this] { poll_->Run(); });
}

void Darvix::StopPollThread() {
    // With no running thread this returns at once, so the destructor can call it in any state.
    // After the join, the loop's last good device is kept for the next start; -1 means it reached
    // none, and the old number stays.
    if (!pollThread_.joinable()) return;
    poll_->Stop();
    pollThread_.join();
    if (poll_->LastGoodDevice() != -1) linkDeviceNumber_ = poll_->LastGoodDevice();
}

devlink::UsbLink* Darvix::PollLink() const { return poll_ ? poll_->Link() : nullptr; }

// A null watch selects the built-in unwatched_, so watch_ is never null for the StepDone calls.
void Darvix::WatchStartup(StartupWatch* watch) { watch_ = watch ? watch : &unwatched_; }

// The notifier gets the window before any probe can report. The start-up end may quit before any
// page exists. Pages are built before the window is shown and before the read-back and wizard
// messages are posted. The poll thread starts before the scan message is posted.
void Darvix::OnCreate(HWND main) {
    main_ = main;
    notifier_.SetWindow(main);
    const ConnectionMode mode = ChooseConnectionMode();
    const StartupFacts facts = ProbeAtStartup(mode);
    const StartupEnd end = DecideStartupEnd(facts);
    // The second device is stored before a possible quit, so it is kept even when start-up ends
    // here.
    if (end.storeSecondDevice) SetComSetting(facts.secondDevice);
    if (end.exitCode != 0) {
        PostQuitMessage(end.exitCode);
        return;
    }
    // The blank flag comes from the last probe made: the second device's answer when one was
    // tried, else the first's.
    deviceBlank_ = (facts.secondTried ? facts.second.blank : facts.first.blank) ? 1 : 0;
    RestyleMainWindow();
    CreatePagesAndDialogs(end.disablePages);
    CentreMainWindow();
    if (end.showWindow) ShowWindow(main, SW_SHOW);
    watch_->StepDone("main window shown");
    if (end.postReadBack) PostMessageA(main, ui::MsgReadFromDevice, 1, 0);
    if (end.postWizard) PostMessageA(main, ui::MsgWizard, 1, 0);
    if (end.startPollThread) StartPollThread();
    if (end.postScan) PostMessageA(main, ui::MsgScan, 1, 0);
}

// deviceNumber_ and deviceBlank_ are reset for every mode, so an offline start leaves them at -1
// and 0.
ConnectionMode Darvix::ChooseConnectionMode() {
    SplashDialog splash;
    splash.Run(main_, IDD_SPLASH, true, IDB_SPLASH, ftdiLoad_);
    watch_->StepDone("start-up dialog confirmed");
    const ConnectionMode mode = splash.Mode();
    online_ = mode != ConnectionMode::Offline;
    rescue_ = mode == ConnectionMode::Rescue;
    deviceNumber_ = -1;
    deviceBlank_ = 0;
    return mode;
}

// Online, the stored number ("Com") is probed, and when no unit answers there, one other device of
// the list. What ends start-up, and what is stored, is DecideStartupEnd's to say from what they
// found; a probe that found a unit it refuses has told it the PC is going.
StartupFacts Darvix::ProbeAtStartup(ConnectionMode mode) {
    StartupFacts facts;
    facts.mode = mode;
    if (!online_) return facts;
    facts.comSetting = GetComSetting();
    // A stored number below 1 is not probed. It becomes the device number as it stands; for
    // example, a stored 0 gives deviceNumber_ 0 with facts.first untouched.
    if (facts.comSetting < 1) {
        deviceNumber_ = facts.comSetting;
        return facts;
    }
    os::Sleeper& sleeper = watch_->ProbeSleeper();
    // Each probe opens its own link on the last good device and records whether the unit
    // identified itself and is blank. It keeps any newly reached device for the next link. In
    // rescue mode the firmware counts as good without a check. The highest list index it returns
    // is what picks the second device.
    auto probe = [&](int32_t number, ProbeOutcome& out) -> int32_t {
        devlink::UsbLink link(&ftdi_, linkDeviceNumber_, &notifier_, sleeper);
        devlink::DeviceProbeInfo info{};
        info.deviceNumber = number;
        link.Probe(info);
        out.identified = info.identified != 0;
        out.blank = info.blankUnit != 0;
        if (link.GetLastGoodDevice() != -1) linkDeviceNumber_ = link.GetLastGoodDevice();
        out.firmwareOk = rescue_ || link.CheckFirmwareVersion(&notifier_, version_[0], version_[1]) != 0;
        if (!out.firmwareOk) {
            // The device is told the PC is going before the program ends; whatever the line does
            // meanwhile, no question about a lost link comes up on the way out.
            link.Farewell(number);
            sleeper.SleepMs(100);
        }
        return link.HighestListIndex();
    };
    watch_->StepDone("probe begins");
    const int32_t highest = probe(facts.comSetting, facts.first);
    watch_->StepDone("probe ends");
    // A start-up the first probe already ends tries no other device.
    const int32_t second = SecondAttemptDevice(facts.comSetting, highest);
    // The second probe runs only when the first has not already ended start-up, no unit identified
    // itself, and SecondAttemptDevice gave a number above 0.
    if (DecideStartupEnd(facts).exitCode == 0 && !facts.first.identified && second > 0) {
        facts.secondTried = true;
        facts.secondDevice = second;
        probe(second, facts.second);
        watch_->StepDone("second probe ends");
    }
    return facts;
}

// The borderless main window of its fixed size.
void Darvix::RestyleMainWindow() {
    LONG style = GetWindowLongA(main_, GWL_STYLE);
    style &= ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    // All frame bits are cleared and only the dialog frame is put back, so the window ends with
    // the same frame whatever it was made with. SWP_FRAMECHANGED applies the new style together
    // with the size.
    style |= WS_DLGFRAME | WS_CLIPCHILDREN;
    SetWindowLongA(main_, GWL_STYLE, style);
    SetWindowPos(main_, nullptr, 0, 0, 1028, 774, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    watch_->StepDone("main window restyled");
}

// Hands the object to a member wrapper of type M owned by members_. The returned typed pointer
// lives until members_.DestroyAll in the destructor, and the watch is told each name as it is
// made.
template <class M, class T>
T* Darvix::Make(const char* name, std::unique_ptr<T> object) {
    T* made = members_.Add(std::make_unique<M>(std::move(object)));
    watch_->Created(name);
    return made;
}

// The output-level page comes first so the external-source page can be given its window, and
// ShowPage(0) runs once all three pages exist. BuildSenderLists runs last because it dereferences
// dsp_, sources_, levels_ and eqDynamic_ without a check.
void Darvix::CreatePagesAndDialogs(bool disableInRescue) {
    HWND main = main_;
    const bool on = online_ != 0;
    levels_ = Make<OutputLevelMember>("OutputLevel", std::make_unique<pages::OutputLevel>(main, 0, kPageY));
    dsp_ = Make<TuningMember>("DSPSetting", std::make_unique<pages::DSPSetting>(main, 0, kPageY, on, &settings_));
    sources_ = Make<ExtSourceMember>("ExtSourceEq", std::make_unique<pages::ExtSourceEq>(main, 0, kPageY, on));
    sources_->SetOutputLevelWindow(levels_->GetHwnd());
    // The tuning page gave the output-level page its speakers' icons while it was built; given
    // again now that both pages exist, the icons do not depend on which page came first.
    dsp_->ShowLevelIcons();
    ShowPage(0);
    caption_ = Make<CaptionMember>("CaptionBar", std::make_unique<ui::CaptionBar>(main, 0, 0));
    tabs_ = Make<TabBarMember>("TabBarCtrl",
                               std::make_unique<pages::TabBarCtrl>(main, 0, 28, on, &ftdi_, rescue_ != 0, &settings_));
    wizard_ = Make<WizardMember>("WizardDlg", std::make_unique<dialogs::WizardDlg>(main, kDialogX, kDialogY, on));
    eqDynamic_ = Make<DynamicEqMember>("EqDynamicDlg", std::make_unique<dialogs::EqDynamicDlg>(main, kDialogX, kDialogY));
    // The dynamic-equalisation switch of each preset lives in the dialog.
    pending_.SetSwitchStore(&eqDynamic_->Flow().Switches());
    scan_ = Make<ScanMember>("ScanPortDlg", std::make_unique<dialogs::ScanPortDlg>(main, kDialogX, kDialogY, &ftdi_));
    sync_ = Make<SyncMember>("SyncDspDlg", std::make_unique<dialogs::SyncDspDlg>(main, kDialogX, kDialogY));
    update_ = Make<UpdateMember>("UpdateDspDlg", std::make_unique<dialogs::UpdateDspDlg>(main, kDialogX, kDialogY));
    firmware_ = Make<FirmwareMember>("SoftwareUpdateDlg",
                                     std::make_unique<dialogs::SoftwareUpdateDlg>(main, kDialogX, kDialogY));
    exit_ = Make<ExitMember>("ExitDlg", std::make_unique<dialogs::ExitDlg>(main, kDialogX, kDialogY));
    BuildSenderLists();
    // When the start-up end asks for it, each member whose place is marked rescue has its window
    // disabled.
    if (disableInRescue) {
        members_.ForEach([](Member& m) {
            if (m.Place().rescue) EnableWindow(m.Window(), FALSE);
        });
    }
}

// Centres by the window's current size, so it runs after RestyleMainWindow. For example, a
// 1920-wide desktop and a 1028-wide window give x = (1920 - 1028) / 2 = 446.
void Darvix::CentreMainWindow() {
    RECT desktop, window;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(main_, &window);
    SetWindowPos(main_, nullptr, (desktop.right - (window.right - window.left)) / 2,
                 (desktop.bottom - (window.bottom - window.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    watch_->StepDone("main window centred");
}

void Darvix::ShowPage(int page) {
    // currentPage_ is set before the range check. An out-of-range page therefore hides nothing but
    // is still remembered, and a repeat call with it does nothing.
    if (page == currentPage_) return;
    currentPage_ = page;
    if (page < 0 || page > 2) return;
    // Index 0 is the tuning page, 1 the external sources and 2 the output levels; a page not made
    // yet is skipped.
    HWND windows[3] = {dsp_ ? dsp_->GetHwnd() : nullptr, sources_ ? sources_->GetHwnd() : nullptr,
                       levels_ ? levels_->GetHwnd() : nullptr};
    for (int i = 0; i < 3; ++i)
        if (windows[i]) ShowWindow(windows[i], i == page ? SW_SHOW : SW_HIDE);
}

// Each member placed for presets takes the preset, then pending_ queues it for the poll thread.
void Darvix::SelectPreset(int preset, int fromUser) {
    members_.Walk(&Places::preset, [&](Member& m) { m.SelectPreset(preset, fromUser); });
    pending_.SetPendingPreset(preset);
}

// A non-zero discard only drops the frames left on the link. Otherwise each member offers its
// parser and three of the main window's own are added. A received preset is applied as soon as it
// is parsed, while the source and working mode are only noted and applied after the dispatch.
void Darvix::OnDeviceMessage(devlink::UsbLink* link, int discard) {
    if (!link) return;
    if (!discard) {
        int source = -1, mode = -1;
        MainWindowParsers parsers;
        members_.ForEach([&parsers](Member& m) { m.OfferParser(parsers); });
        // A preset from the device goes to the tab bar and, with fromUser 0, to every preset
        // member.
        parsers.preset = [this](const uint8_t* f, size_t n) {
            int preset = -1;
            const int taken = ParsePresetMessage(f, n, &preset);
            if (preset >= 0) {
                if (tabs_) tabs_->SetPreset(preset);
                SelectPreset(preset, 0);
            }
            return taken;
        };
        parsers.source = [&source](const uint8_t* f, size_t n) { return ParseSourceMessage(f, n, &source); };
        parsers.workingMode = [&mode](const uint8_t* f, size_t n) { return ParseWorkingModeMessage(f, n, &mode); };
        // The last argument runs when the dispatch reports an error; it makes the tuning page show
        // a communication error.
        DispatchReceivedFrames(*link, InDispatchOrder(parsers), [this] {
            if (dsp_) dsp_->ShowCommError(1);
        });
        // Between this SetOnline(0) and the SetOnline(1) below, the tuning page takes its layout
        // and the visible page is chosen.
        if (dsp_) dsp_->SetOnline(0);
        // The unit's layout is the one its routing frame reports, one speaker per output; a
        // read-back that brought none leaves the layout as it is, and the pages show the tuning
        // received either way.
        if (dsp_) {
            const auto layout = wizard_ ? wizard_->TakeDeviceLayout() : std::nullopt;
            if (layout) dsp_->Model().ApplyDeviceConfiguration(*layout);
            else dsp_->Model().ShowReadBackTuning();
        }
        // A source from 0 to 4 shows the external-source page with that source selected. Anything
        // else, including -1 when no source frame came, goes back to the tuning page and resets
        // the source switches.
        if (source < 0 || source > 4) {
            ShowPage(0);
            if (tabs_) tabs_->SetPage(0);
            if (sources_) sources_->ResetSwitches();
        } else {
            ShowPage(1);
            if (tabs_) tabs_->SetPage(1);
            if (sources_) sources_->SelectSource(source);
        }
        if (dsp_) dsp_->SetOnline(1);
        // A mode other than expert or standard, such as -1 when no mode frame came, leaves the
        // working mode unchanged.
        if (mode == model::kExpertMode || mode == model::kStandardMode) {
            pending_.SetWorkingMode(static_cast<uint32_t>(mode));
            if (tabs_) tabs_->SetWorkingMode(mode);
            if (dsp_) dsp_->StoreWorkingMode(mode);
        }
    }
    // Not the whole list: the dump's reply may have come for the poll thread meanwhile.
    DiscardLeftFrames(*link);
}

// ---- settings ----------------------------------------------------------------------------------

int32_t Darvix::GetComSetting() { return os::GetComSetting(settings_); }
void Darvix::SetComSetting(int32_t number) { os::SetComSetting(settings_, number); }

// ---- the poll thread's work ------------------------------------------------------------------

void Darvix::MarkAllDirty() { senders_.MarkWrite(); }

void Darvix::SendRoutingAndSources(devlink::UsbLink& link) {
    if (dsp_) dsp_->SendRoutingMap(link.Sender());
    if (sources_) sources_->SendAll(link.Sender());
}

// SendAllPending and SendIdle differ only in which of the sender lists' cycles they walk.
void Darvix::SendAllPending(devlink::UsbLink& link) {
    // The levels' clip poll awaits its reply on the link the walk sends on.
    if (levels_) levels_->SetReplyChannel(&link);
    senders_.SendWrite(link.Sender());
}

void Darvix::RequestExternalSourceResend(devlink::UsbLink& link) {
    if (sources_) sources_->RequestSendAll(link.Sender());
}

void Darvix::SendIdle(devlink::UsbLink& link) {
    if (levels_) levels_->SetReplyChannel(&link);
    senders_.SendIdle(link.Sender());
}

// The lists hold pointers into the pages, the dynamic-equalisation dialog and pending_, so every
// one of those must already exist; the lists are replaced whole by assignment.
void Darvix::BuildSenderLists() {
    SenderMembers members;
    members.tuning = &dsp_->Model();
    members.sources = &sources_->SendCycle();
    members.levels = &levels_->SendCycle();
    members.dynamicEq = &eqDynamic_->SendCycle();
    members.preset = &pending_.PresetSender();
    members.dynamicEqSwitch = &pending_.DynamicEqSwitchSender();
    senders_ = SenderLists(members);
}

// ---- reset, working mode, close --------------------------------------------------------------

void Darvix::ResetSettings() {
    // Online, the reset is only requested here and the poll thread carries it out. The main window
    // is disabled unless in rescue mode.
    if (online_) {
        if (AskUser(main_, "This action resets all current settings.Are you sure?", ui::MbYes | ui::MbNo) != ui::MbYes)
            return;
        if (!rescue_) EnableWindow(main_, FALSE);
        // The unit counts as blank once the poll thread reports the reset sent (MsgRestartBox).
        pending_.RequestRestart();
        return;
    }
    // Offline, the question carries the remembering check box, and an OK, asked or remembered,
    // resets the pages at once.
    pages::PromptRequest question = MessageRequest("This action resets all current settings.", ui::MbOk | ui::MbCancel);
    question.checkBox = true;
    if (!AskRemembered(main_, settings_, os::Question::Reset, question, ui::MbOk)) return;
    // The adapter lets ResetPagesToDefaults reset every member placed for reset and show the new
    // working mode on the tab bar, without handling the member list itself.
    struct Pages : ResetTargets {
        Darvix& app;
        explicit Pages(Darvix& a) : app(a) {}
        void ResetPages() override {
            app.members_.Walk(&Places::reset, [](Member& m) { m.ResetToDefaults(); });
        }
        void ShowWorkingMode(int mode) override {
            if (app.tabs_) app.tabs_->SetWorkingMode(mode);
        }
    } pages(*this);
    ResetPagesToDefaults(pages, pending_);
}

void Darvix::SetWorkingMode(int mode) {
    // Picking the mode already pending does nothing. Only a switch to standard mode asks first,
    // and that answer can be remembered.
    if (static_cast<uint32_t>(mode) == pending_.WorkingMode()) return;
    if (mode == model::kStandardMode) {
        // The question is drawn in its own picture.
        pages::PromptRequest question = MessageRequest(nullptr, ui::MbOk | ui::MbCancel);
        question.background = IDB_QUESTION_STANDARD;
        question.messageRect = {0, 0, 0, 0};
        question.captionBitmap = IDB_CAPTION_STANDARD;
        question.checkBox = true;
        if (!AskRemembered(main_, settings_, os::Question::StdSwtLink, question, ui::MbOk)) return;
    }
    pending_.SetWorkingMode(static_cast<uint32_t>(mode));
    if (tabs_) tabs_->SetWorkingMode(mode);
    if (dsp_) dsp_->SetConfigMode(mode);
    // changed_ makes AnythingChanged report true whatever the pages say.
    changed_ = 1;
    pending_.RequestWorkingMode();
}

// Any dialog not yet made gives a null flow.
PollFlows Darvix::DialogFlows() const {
    PollFlows flows;
    flows.dynamicEq = eqDynamic_ ? &eqDynamic_->Flow() : nullptr;
    flows.wizard = wizard_ ? &wizard_->Flow() : nullptr;
    flows.scan = scan_ ? &scan_->Flow() : nullptr;
    flows.update = update_ ? &update_->Flow() : nullptr;
    flows.firmware = firmware_ ? &firmware_->Flow() : nullptr;
    return flows;
}

PollRequests Darvix::StandingRequests() const { return RequestsOf(DialogFlows(), requests_); }

// Walks every member placed for changes; once one reports a change the rest are still visited but,
// because || stops at true, not asked.
bool Darvix::AnythingChanged() const {
    if (changed_) return true;
    bool any = false;
    members_.Walk(&Places::changes, [&any](Member& m) { any = any || m.IsChanged(); });
    return any;
}

int Darvix::QueryClose() {
    // A non-zero answer from DecideQueryClose marks the object as closing and posts MsgExit. That
    // same answer is returned to the caller.
    const int keep = DecideQueryClose(closing_ != 0, rescue_ != 0, restartPending_ != 0, AnythingChanged());
    if (keep) {
        closing_ = 1;
        PostMessageA(main_, ui::MsgExit, 1, 1);
    }
    return keep;
}

}  // namespace app
