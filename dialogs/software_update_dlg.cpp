/*
 * Implements the firmware update dialog's window on top of SoftwareUpdateLogic, which decides what
 * it shows. The constructor builds the disabled OK button and two bars and routes the poll
 * thread's result back as a posted message. Start shows the first bar, hides the second, starts
 * the logic and refreshes. RefreshView applies the Running or Result view. Timer ticks move the
 * bar, and app messages take the OK click and the posted result.
 */
#include "dialogs/software_update_dlg.h"

#include "link/usb_link.h"
#include "res/resource.h"
#include "ui/messages.h"

namespace dialogs {

namespace {
constexpr int kBarMax = SoftwareUpdateLogic::kBarSteps;
}  // namespace

SoftwareUpdateDlg::SoftwareUpdateDlg(HWND parent, int x, int y)
    : ui::FrameWnd(nullptr, parent, {x, y, x + 50, y + 50}, IDB_DIALOG_BG, 0, false,
                   WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0),
      ok_(GetHwnd(), 110, 160, 3, IDB_BTN_OK, true) {
    ok_.Enable(false);
    // Only a post reaches the window from the poll thread.
    const HWND self = GetHwnd();
    // The lambda holds only the window handle, so the poll thread never touches this object; the
    // result rides in lParam back to OnAppMessage.
    logic_.SetResultPost([self](uint32_t result) {
        if (self) PostMessageA(self, ui::MsgFirmwareResult, 0, static_cast<LPARAM>(result));
    });
    // Both bars span 0 to kBarSteps (20).
    bar_.Create(GetHwnd(), 30, 38, IDB_FIRMWARE_PROGRESS, 0.0, kBarMax, 6, 224, false);
    secondBar_.Create(GetHwnd(), 30, 38, IDB_FIRMWARE_PROGRESS_ALT, 0.0, kBarMax, 6, 224, false);
    CentreOnScreen(GetHwnd());
    Redraw(true);
}

SoftwareUpdateDlg::~SoftwareUpdateDlg() = default;

void SoftwareUpdateDlg::Start(int) {
    SetSkin(IDB_DIALOG_BG, IDB_TITLE_FIRMWARE);
    if (secondBar_.GetHwnd()) ShowWindow(secondBar_.GetHwnd(), SW_HIDE);
    if (bar_.GetHwnd()) ShowWindow(bar_.GetHwnd(), SW_SHOW);
    logic_.Start();
    RefreshView();
}

void SoftwareUpdateDlg::Hide() {
    if (!GetHwnd()) return;
    ShowWindow(GetHwnd(), SW_HIDE);
    timer_.Stop();
}

void SoftwareUpdateDlg::RefreshView() {
    const HWND w = GetHwnd();
    if (!w) return;
    // Refresh restarts a running animation from 0, so the bar is reset to match.
    if (logic_.Refresh() == SoftwareUpdateLogic::View::Running) {
        Redraw(true);
        bar_.SetPos(0);
        if (bar_.GetHwnd()) ShowWindow(bar_.GetHwnd(), SW_SHOW);
        ok_.Enable(false);
        SetWindowTextA(w, "");
        ShowWindow(w, SW_SHOW);
        timer_.Start(w, kTimerMs);
        return;
    }
    timer_.Stop();
    if (bar_.GetHwnd()) ShowWindow(bar_.GetHwnd(), SW_HIDE);
    if (secondBar_.GetHwnd()) ShowWindow(secondBar_.GetHwnd(), SW_HIDE);
    ok_.Enable(true);
    SetWindowTextA(w, logic_.ResultText());
    Redraw(true);
}

void SoftwareUpdateDlg::Redraw(bool updateNow) {
    // The base draws without presenting, so the result text reaches the back buffer before
    // UpdateNow shows the frame.
    ui::FrameWnd::Redraw(false);
    if (logic_.State() == SoftwareUpdateLogic::kStateResult && BackBuffer()) {
        const RECT c = ClientRect();
        const TextArea a = logic_.ResultArea(c.right - c.left, c.bottom - c.top);
        DrawDialogText(BackBuffer(), logic_.ResultText(), RECT{a.left, a.top, a.right, a.bottom});
    }
    if (updateNow) UpdateNow();
}

void SoftwareUpdateDlg::OnTimer(WPARAM timerId, LPARAM) {
    if (!AnimationTimer::Fired(timerId)) return;
    const int position = logic_.OnTimer();
    // A negative position means the bar stays where it is.
    if (position >= 0) bar_.SetPos(position);
}

LRESULT SoftwareUpdateDlg::OnAppMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
    // The handle must be non-null, so a null lParam cannot pass for a missing button.
    if (message == ui::MsgButtonClicked && reinterpret_cast<HWND>(lParam) == ok_.GetHwnd() && ok_.GetHwnd()) {
        if (Parent()) PostMessageA(Parent(), ui::MsgUpdateFirmware, 0, 0);
    } else if (message == ui::MsgFirmwareResult) {
        // The logic takes the result first, so the Refresh inside RefreshView sees the result
        // state.
        logic_.OnResult(static_cast<uint32_t>(lParam));
        RefreshView();
    }
    return 0;
}

}  // namespace dialogs
