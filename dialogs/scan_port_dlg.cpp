/*
 * Builds the scan dialog's window from ScanPortLogic's face: one skinned button per ScanButton
 * placed from kPlaces, a progress bar and drawn text. Apply copies the face's enabled and shown
 * flags, bar position and text onto them after every change. Clicks go to the logic's OnButton,
 * and a non-negative outcome is posted to the parent as MsgScan. The poll thread's reports come in
 * through ScanReport as MsgScanProgress messages, so OnScanMessage always runs on the window's
 * thread.
 */
#include "dialogs/scan_port_dlg.h"

#include "dialogs/dialog_face.h"
#include "res/resource.h"
#include "ui/messages.h"

namespace dialogs {
namespace {

constexpr int kWidth = 300, kHeight = 220;  // the skin's size

struct Place {
    UINT bitmap;
    int frames, x, y;
};
// Close, Cancel, Next, OK, Retry (Retry takes Next's place).
constexpr std::array<Place, kScanButtonCount> kPlaces{{{IDB_CAPTION_CLOSE, 2, 273, 4},
                                                        {IDB_BTN_CANCEL, 3, 189, 168},
                                                        {IDB_BTN_NEXT, 3, 110, 168},
                                                        {IDB_BTN_OK, 3, 31, 168},
                                                        {IDB_BTN_RETRY, 3, 110, 168}}};

}  // namespace

ScanPortDlg::ScanPortDlg(HWND parent, int x, int y, const devlink::FtdiApiTable* ftdi)
    : ui::FrameWnd(nullptr, parent, {x, y, x + 50, y + 50}, IDB_DIALOG_BG, 0, false,
                   WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_APPWINDOW),
      logic_(ftdi, kWidth, kHeight) {
    // The poll thread's ScanReport calls come back through this window's private overrides below.
    logic_.SetReport(this);
    SetSkin(IDB_DIALOG_BG, IDB_TITLE_SCAN);
    // Without a window no buttons or bar are made; Apply and ButtonWindow skip the missing
    // buttons.
    if (GetHwnd()) {
        const ScanFace& f = logic_.Face();
        for (size_t i = 0; i < kScanButtonCount; ++i) {
            const Place& p = kPlaces[i];
            buttons_[i] = std::make_unique<ui::BtnWnd>(GetHwnd(), p.x, p.y, p.frames, p.bitmap,
                                                       f.buttons[i].shown);
        }
        bar_.Create(GetHwnd(), 20, 65, IDB_SCAN_PROGRESS, ScanPortLogic::kBarMin, ScanPortLogic::kBarMax,
                    11, 230, true);
        CentreOnScreen(GetHwnd());
    }
    Apply();
}

ScanPortDlg::~ScanPortDlg() = default;

// Null when the button was never created.
HWND ScanPortDlg::ButtonWindow(ScanButton button) const {
    const auto& b = buttons_[static_cast<size_t>(button)];
    return b ? b->GetHwnd() : nullptr;
}

void ScanPortDlg::StartScan() {
    logic_.StartScan();
    Apply();
}

void ScanPortDlg::Apply() {
    const ScanFace& f = logic_.Face();
    for (size_t i = 0; i < kScanButtonCount; ++i) {
        if (!buttons_[i]) continue;
        buttons_[i]->Enable(f.buttons[i].enabled);
        if (HWND w = buttons_[i]->GetHwnd()) ShowWindow(w, f.buttons[i].shown ? SW_SHOW : SW_HIDE);
    }
    bar_.SetPos(f.bar);
    if (bar_.GetHwnd()) ShowWindow(bar_.GetHwnd(), f.barShown ? SW_SHOW : SW_HIDE);
    if (GetHwnd()) SetWindowTextA(GetHwnd(), f.text.c_str());
    Redraw(true);
}

void ScanPortDlg::Redraw(bool updateNow) {
    // The base frame is drawn without updating, the text goes into the same back buffer, and
    // UpdateNow then shows both at once.
    ui::FrameWnd::Redraw(false);
    const ScanFace& f = logic_.Face();
    if (!f.text.empty() && BackBuffer())
        DrawDialogText(BackBuffer(), f.text.c_str(), RECT{f.area.left, f.area.top, f.area.right, f.area.bottom});
    if (updateNow) UpdateNow();
}

void ScanPortDlg::OnLButtonDown(int x, int y, WPARAM) { DragByTitle(GetHwnd(), ClientRect(), x, y); }

LRESULT ScanPortDlg::OnAppMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ui::MsgButtonClicked) {
        const HWND from = reinterpret_cast<HWND>(lParam);
        for (size_t i = 0; i < kScanButtonCount; ++i) {
            // The clicked button is found by its window handle; a null sender matches none.
            if (!from || !buttons_[i] || buttons_[i]->GetHwnd() != from) continue;
            const int outcome = logic_.OnButton(static_cast<ScanButton>(i));
            Apply();
            // -1 means there is no answer yet: a running scan ends on the poll thread, which
            // reports through Outcome instead, so only one of the two paths posts.
            if (outcome >= 0 && Parent()) PostMessageA(Parent(), ui::MsgScan, 0, outcome);
            break;
        }
    } else if (message == ui::MsgScanProgress) {
        logic_.OnScanMessage(static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam));
        Apply();
    }
    return 0;
}

void ScanPortDlg::PostSelf(WPARAM wParam, LPARAM lParam) {
    if (GetHwnd()) PostMessageA(GetHwnd(), ui::MsgScanProgress, wParam, lParam);
}

// Progress(n) arrives as (0, n), which moves the bar; EndOfNumbers' (0, -1) turns the face to
// not-found with Retry.
void ScanPortDlg::Progress(int number) { PostSelf(0, number); }

void ScanPortDlg::Found(int number) {
    if (!GetHwnd()) return;
    DWORD_PTR result = 0;
    // The send blocks the poll thread until the dialog handles it or the timeout passes. For
    // example, Found(7) makes OnScanMessage store 7, enable OK and Next and move the bar to 7.
    SendMessageTimeoutA(GetHwnd(), ui::MsgScanProgress, 1, number, SMTO_NORMAL, kFoundDeliveryMs, &result);
}

void ScanPortDlg::EndOfNumbers() { PostSelf(0, -1); }

// Posted directly from the poll thread.
void ScanPortDlg::Outcome(int outcome) {
    if (Parent()) PostMessageA(Parent(), ui::MsgScan, 0, outcome);
}

}  // namespace dialogs
