// The application object: one for the program's lifetime, created before any window. It owns the
// pages and dialogs, the FTDI table, the program's version, the connection mode, the request words
// and the poll thread, and handles the main window's messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/decisions.h"
#include "app/members.h"
#include "app/message_table.h"
#include "app/dialog_turns.h"
#include "app/pending_commands.h"
#include "app/poll_loop.h"
#include "app/requests.h"
#include "app/sender_lists.h"
#include "app/win_notifier.h"
#include "link/ftdi.h"
#include "os/settings.h"

namespace ui {
class CaptionBar;
}
namespace pages {
class DSPSetting;
class OutputLevel;
class ExtSourceEq;
class TabBarCtrl;
}  // namespace pages
namespace dialogs {
class WizardDlg;
class EqDynamicDlg;
class ScanPortDlg;
class SyncDspDlg;
class UpdateDspDlg;
class SoftwareUpdateDlg;
class ExitDlg;
}  // namespace dialogs

namespace app {

// The host interface the application object was written for; this program has no host.
class NuModule {
public:
    NuModule(void* hostCallback, void* hostContext) : host_(hostCallback), context_(hostContext) {}
    virtual ~NuModule() = default;
    virtual intptr_t ModuleProc(int code, intptr_t a, intptr_t b, intptr_t c) { return 0; }

protected:
    void* host_;
    void* context_;
};

// Besides its messages the application serves the poll thread two flows of its own: the stored
// device number, and the pages' send cycles with their resends.
class Darvix : public NuModule, public devlink::ComSetting, public devlink::PollSenders {
public:
    Darvix(void* hostCallback, void* hostContext);
    ~Darvix() override;

    intptr_t ModuleProc(int code, intptr_t a, intptr_t b, intptr_t c) override;

    // The main window's handler: non-zero when the message was handled (the window procedure then
    // returns 0 without DefWindowProc).
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A key pressed in the main window or any window inside it: the hidden keys (left Ctrl and
    // right Shift with R or D).
    void OnHotKey(WPARAM key);

    void OnCreate(HWND main);
    void ShowPage(int page);
    void SelectPreset(int preset, int fromUser);

    // File commands (the dialogs are the system's).
    void LoadSetupFile(HWND owner);
    // Returns false when the save failed (not when the user cancelled it).
    bool SaveSetupFile(HWND owner);
    void LoadPresetFile(HWND owner, int slot);
    void SavePresetFile(HWND owner, int slot);
    void CopyPreset(int from, int to);
    // 1 with the checked image file in `chosen` when the user chose one and confirmed it.
    int ChooseFirmwareImage(HWND owner, std::vector<uint8_t>* chosen);

    void ResetSettings();
    void SetWorkingMode(int mode);
    // A finished wizard: the output levels reset, the tuning takes the new layout, the external
    // sources and the signal meter the new inputs.
    void ApplyWizardResult();
    int QueryClose();
    void OnDeviceMessage(devlink::UsbLink* link, int discard);

    int CurrentPage() const { return currentPage_; }
    // The pages and dialogs, once the main window has made them.
    const Members& PagesAndDialogs() const { return members_; }
    // The main window's messages, each with its handler: the table HandleMessage routes by.
    using Handler = LRESULT (Darvix::*)(HWND, WPARAM, LPARAM);
    static const MessageRoute<Handler>* MessageRoutes(size_t* count);
    // The handler HandleMessage calls for a message; null when the table has none.
    static Handler RouteOf(UINT message);
    bool Online() const { return online_ != 0; }

    // "Com", for start-up and the poll thread.
    int32_t GetComSetting();
    void SetComSetting(int32_t number);
    int32_t Get() override { return GetComSetting(); }
    void Set(int32_t number) override { SetComSetting(number); }

    // The pages' send cycles (poll thread).
    void MarkAllDirty() override;
    bool TakeRoutingResend() override { return resends_.TakeRouting(); }
    void SendRoutingAndSources(devlink::UsbLink& link) override;
    void SendAllPending(devlink::UsbLink& link) override;
    bool TakeExternalSourceResend() override { return resends_.TakeSources(); }
    void RequestExternalSourceResend(devlink::UsbLink& link) override;
    void SendIdle(devlink::UsbLink& link) override;

private:
    // The main window's messages, one handler each (routed by HandleMessage).
    LRESULT OnDestroy(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnPaint(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnCreateMessage(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseApp(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnMinimizeApp(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnEnableMain(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnMasterLevel(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnShowSource(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnQuerySourceFlags(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnToggleSource(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnLinkFailed(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnMuteFlagsChanged(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnChannelIcon(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryMasterLevel(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryLevelsMaster(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnRestartBox(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnDynamicEqSwitch(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryDynamicEqSwitch(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectPage(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnWizard(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetupFile(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnCredits(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectPreset(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnPresetFile(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnCopyPreset(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkingMode(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnDynamicEqDialog(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnScan(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnConnectDevice(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnReadFromDevice(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnWriteToDevice(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnExit(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnCheckUpdates(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnUpdateFirmware(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnReadBackDone(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnIdentified(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnResetSettingsMessage(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnVexaVersion(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnQuit(HWND window, WPARAM wParam, LPARAM lParam);
    // The two master-level queries' answer: the output-level page's master, 0 without one.
    void AnswerMasterLevel(float* out);

    void OpenDialog(HWND dialog);
    void CloseDialogSteps(HWND dialog, bool showMain);
    void GoOffline();
    // The scan's end by its result (0 cancelled, 1 a unit, 2 a blank unit).
    void EndScan(int result);
    void LinkFailure(WPARAM w);
    // One dialog at a time: whether a message that opens a dialog or a box goes ahead now; one that
    // must wait is held and comes back when nothing is open any more.
    OpenBox WhatIsOpenNow() const;
    bool TakeTurn(DialogMessage m, UINT message, WPARAM wParam, LPARAM lParam);
    void Hold(UINT message, WPARAM wParam, LPARAM lParam);
    void ReleaseHeld();
    // Goes ahead (true), or holds the message, as the turn says.
    bool FollowTurn(DialogTurn turn, UINT message, WPARAM wParam, LPARAM lParam);
    // A flow's dialog has closed: the program ends when the flow says so; otherwise the messages
    // held while it was open come back.
    void EndFlow(bool endProgram);
    void EndAfterWizardCancel();
    void OnWizardCancelTimer();
    void StartPollThread();
    void StopPollThread();
    devlink::UsbLink* PollLink() const;
    bool AnythingChanged() const;
    // The requests that stand now, for the one-dialog-at-a-time rule.
    // The flows the dialogs serve to the poll thread.
    PollFlows DialogFlows() const;
    PollRequests StandingRequests() const;
    void AfterLoad(int extSourceResult);
    // The idle cycle's and the write's senders, once every page and dialog exists.
    void BuildSenderLists();
    std::string ChooseFile(HWND owner, bool save, const char* display, const char* pattern, const char* ext);
    // A preset file: one preset (*.pro) for a slot from 0, all four (*.prs) for -1.
    std::string ChoosePresetFile(HWND owner, bool save, int slot);

    // Pages and dialogs, owned by the list in the order they are made; the pointers below are
    // typed views of its members.
    Members members_;
    pages::DSPSetting* dsp_ = nullptr;
    pages::OutputLevel* levels_ = nullptr;
    pages::ExtSourceEq* sources_ = nullptr;
    ui::CaptionBar* caption_ = nullptr;
    pages::TabBarCtrl* tabs_ = nullptr;
    dialogs::WizardDlg* wizard_ = nullptr;
    dialogs::EqDynamicDlg* eqDynamic_ = nullptr;
    dialogs::ScanPortDlg* scan_ = nullptr;
    dialogs::SyncDspDlg* sync_ = nullptr;
    dialogs::UpdateDspDlg* update_ = nullptr;
    dialogs::ExitDlg* exit_ = nullptr;
    dialogs::SoftwareUpdateDlg* firmware_ = nullptr;

    uint32_t online_ = 0;
    uint32_t rescue_ = 0;
    int currentPage_ = -1;
    ULONG_PTR gdiplusToken_ = 0;
    std::thread pollThread_;
    std::unique_ptr<PollLoop> poll_;
    int32_t deviceNumber_ = -1;
    LinkRequests requests_;
    ResendRequests resends_;
    uint32_t restartPending_ = 0;
    uint32_t changed_ = 0;
    uint32_t closing_ = 0;
    HWND main_ = nullptr;
    uint32_t deviceBlank_ = 0;
    PendingCommands pending_;
    SenderLists senders_;
    int32_t linkDeviceNumber_ = -1;
    devlink::FtdiApiTable ftdi_;
    int ftdiLoad_ = 0;
    int version_[4] = {0, 0, 0, 0};
    int readRetries_ = 0;
    // Messages that would have opened a second dialog or box, in the order they came.
    struct HeldMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<HeldMessage> held_;
    // How long the main window has waited for the poll thread to serve a blank unit's cancelled
    // wizard before the program ends.
    uint32_t cancelWaitMs_ = 0;
    bool endingAfterCancel_ = false;
    WindowNotifier notifier_;
    os::Settings& settings_;
};

}  // namespace app
