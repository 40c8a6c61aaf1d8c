/*
 * Shows the start-up picture as a modal dialog and lets the user choose a connection mode before
 * it ends. Run stores its arguments and passes the object as the dialog's parameter; DialogProc
 * attaches it on WM_INITDIALOG and sends every later message to OnMessage until WM_NCDESTROY.
 * OnInitDialog loads the picture into a memory DC, sizes and centres the dialog, and fills or
 * hides the mode list. WM_PAINT copies from that memory DC, and ReleaseDc frees it. mode_ holds
 * the choice when the dialog ends.
 */
#include "app/splash_dialog.h"

#include <algorithm>

#include "app/ask.h"
#include "os/phases.h"
#include "res/resource.h"
#include "ui/msg_box.h"
#include "ui/win.h"

namespace app {
namespace {

// The list's index is cast straight to ConnectionMode, so this order must follow its values.
const char* const kModes[] = {"Offline", "Target", "Rescue Mode"};


}  // namespace

void SplashDialog::Run(HWND parent, UINT templateId, bool showModeSelector, UINT bitmapId, int ftdiResult) {
    parent_ = parent;
    showModeSelector_ = showModeSelector;
    bitmapId_ = bitmapId;
    ftdiResult_ = ftdiResult;
    // DialogBoxParamA returns only after EndDialog, so the loop object spans the whole dialog.
    const ui::ModalLoop loop;
    DialogBoxParamA(ui::ModuleInstance(), MAKEINTRESOURCEA(templateId), parent, DialogProc,
                    reinterpret_cast<LPARAM>(this));
}

// A null memory_ returns at once, so a second call does nothing. The original bitmap is selected
// back in first, because the loaded bitmap cannot be deleted while a DC still holds it.
void SplashDialog::ReleaseDc() {
    if (!memory_) return;
    SelectObject(memory_, original_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
    memory_ = nullptr;
    bitmap_ = nullptr;
}

INT_PTR CALLBACK SplashDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) ui::AttachObject(dialog, reinterpret_cast<void*>(lParam));
    SplashDialog* self = ui::AttachedObject<SplashDialog>(dialog);
    // Messages before WM_INITDIALOG (WM_SETFONT) find no object and go to the system.
    if (!self) return FALSE;
    const INT_PTR result = self->OnMessage(dialog, message, wParam, lParam);
    // WM_NCDESTROY is the window's last message, so once it is handled no later lookup can reach
    // the object.
    if (message == WM_NCDESTROY) ui::DetachObject(dialog);
    return result;
}

void SplashDialog::OnInitDialog(HWND dialog) {
    dialog_ = dialog;
    // The screen DC is needed only to make a compatible memory DC, so it is released at once.
    HDC screen = GetDC(dialog);
    memory_ = CreateCompatibleDC(screen);
    ReleaseDC(dialog, screen);
    bitmap_ = static_cast<HBITMAP>(LoadImageA(ui::ModuleInstance(), MAKEINTRESOURCEA(bitmapId_), IMAGE_BITMAP, 0, 0,
                                              LR_CREATEDIBSECTION));
    original_ = SelectObject(memory_, bitmap_);
    SetBkMode(memory_, TRANSPARENT);
    BITMAP bm{};
    // If the picture fails to load, the dialog keeps its template's size and place.
    if (bitmap_ && GetObjectA(bitmap_, sizeof bm, &bm)) {
        RECT r;
        GetWindowRect(dialog, &r);
        // Each side takes the larger of the window and the picture: a 400x300 window with a
        // 500x280 picture becomes 500x300.
        const int w = std::max<int>(r.right - r.left, bm.bmWidth), h = std::max<int>(r.bottom - r.top, bm.bmHeight);
        // Centred on the desktop at its final size, in one move (each is a trip to the window
        // manager under Wine).
        SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                     w, h, SWP_NOZORDER);
    }
    HWND combo = GetDlgItem(dialog, kComboId);
    if (showModeSelector_) {
        SetWindowPos(combo, nullptr, 328, 215, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        for (const char* m : kModes) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m));
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        // A result of 1 keeps Target, which the list already shows. 0 reports the library missing,
        // and any other value reports the wrong version. Either way the list is locked on Offline.
        if (ftdiResult_ == 1) {
            mode_ = ConnectionMode::Target;
        } else {
            SendMessageA(combo, CB_SETCURSEL, 0, 0);
            mode_ = ConnectionMode::Offline;
            EnableWindow(combo, FALSE);
            AskUser(dialog, ftdiResult_ == 0
                                    ? "FTD2XX.dll not found. This application will run offline."
                                    : "Wrong FTD2XX Version: Tolvar driver may have been overwritten. Please "
                                      "reinstall the driver. The application will run offline.",
                    ui::MbOk);
        }
    } else {
        ShowWindow(combo, SW_HIDE);
    }
    SetForegroundWindow(dialog);
    SetFocus(GetDlgItem(dialog, kFocusButtonId));
    os::MarkPhase("start-up dialog ready");
}

INT_PTR SplashDialog::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            return FALSE;  // the focus was set above
        case WM_COMMAND:
            if (LOWORD(wParam) == kComboId && HIWORD(wParam) == CBN_SELCHANGE) {
                const LRESULT sel = SendMessageA(GetDlgItem(dialog, kComboId), CB_GETCURSEL, 0, 0);
                // The 0..2 check drops CB_ERR (-1), which leaves the mode unchanged.
                if (sel >= 0 && sel <= 2) mode_ = static_cast<ConnectionMode>(sel);
                SetFocus(GetDlgItem(dialog, kFocusButtonId));
                return TRUE;
            }
            // Every way out returns 1, and the caller reads the choice from mode_.
            if (LOWORD(wParam) == kFocusButtonId || LOWORD(wParam) == IDOK) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) EndDialog(dialog, 1);
            return TRUE;
        case WM_LBUTTONDBLCLK:
            EndDialog(dialog, 1);
            return TRUE;
        case WM_LBUTTONDOWN:
            // The picture drags the dialog.
            SendMessageA(dialog, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(dialog, &ps);
            // memory_ is null after ReleaseDc. The region is then only validated, not painted.
            if (memory_)
                BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                       ps.rcPaint.bottom - ps.rcPaint.top, memory_, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace app
