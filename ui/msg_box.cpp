/*
 * Shows a modal, skinned message box and returns only once it has closed. The constructor copies
 * the caption and message, then runs the IDD_MSGBOX dialog with itself as the parameter.
 * DialogProc attaches the object at WM_INITDIALOG and passes every later message to OnMessage.
 * OnInitDialog paints the background, images and texts into a back buffer, sizes the dialog to
 * that buffer, makes one button per flag bit plus an optional check box, places them and centres
 * the box. A button click ends the dialog with that button's bit. Release frees what the box made
 * and keeps the check state; it runs at WM_DESTROY, after the loop and in the destructor.
 */
#include "ui/msg_box.h"

#include <cstdio>
#include <new>

#include "res/resource.h"
#include "ui/messages.h"
#include "ui/text.h"

namespace ui {
namespace {

// Used for both the bitmap and the dialog when the background skin does not load.
constexpr SIZE kFallbackSize{300, 220};
constexpr COLORREF kFallbackFace = RGB(0xF6, 0xF7, 0xF9);
constexpr uint32_t kMessageArgb = 0xC8282828;  // alpha 200, grey 40
constexpr uint32_t kCaptionArgb = 0xC8323232;  // alpha 200, grey 50

// The "%.128s" precision and sizeof both bound the copy, and snprintf always terminates it. A null
// source leaves an empty string, which OnInitDialog then does not draw.
void CopyText(char (&to)[MsgBox::kMaxText + 2], const char* from) {
    to[0] = '\0';
    if (from) std::snprintf(to, sizeof to, "%.128s", from);
}

RECT ToRect(const WndRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Entry i is the bitmap of the button that bit i of the flags asks for, and that bit is also the
// result of clicking it: bit 0 OK, bit 1 Yes, bit 2 No.
const std::array<UINT, MsgBox::kButtonCount> MsgBox::kButtonBitmaps = {
    IDB_BTN_OK, IDB_BTN_YES, IDB_BTN_NO, IDB_BTN_CANCEL, IDB_BTN_NEXT, IDB_BTN_SKIP, IDB_BTN_BACK,
};

MsgBox::MsgBox(HWND parent, UINT backgroundBitmapId, WndRect messageRect, WndRect captionRect,
               const char* captionText, UINT captionBitmapId, const char* messageText,
               UINT messageBitmapId, UINT buttonFlags, int checkState, int buttonAreaHeight)
    : parent_(parent), flags_(buttonFlags), backgroundId_(backgroundBitmapId),
      checkState_(checkState), messageRect_(messageRect), captionRect_(captionRect),
      captionBitmapId_(captionBitmapId), messageBitmapId_(messageBitmapId),
      buttonArea_(buttonAreaHeight == -1 ? kDefaultButtonArea : buttonAreaHeight) {
    CopyText(caption_, captionText);
    CopyText(message_, messageText);
    {
        // Counts the box as open for the whole DialogBoxParamA call; the inner scope ends the
        // count as soon as the dialog has gone.
        const ModalLoop loop;
        // `this` travels as the init parameter for DialogProc to attach. The return value is
        // dropped: the choice is read from result_.
        DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_MSGBOX), parent, DialogProc,
                        reinterpret_cast<LPARAM>(this));
    }
    // WM_DESTROY has usually run Release already. Every member is then empty, so this call changes
    // nothing and the check state recorded earlier stays.
    Release();
}

MsgBox::~MsgBox() { Release(); }

// Everything the box made goes when it closes: the buttons and the check box (the check state is
// kept for IsChecked), the images and the back buffer.
void MsgBox::Release() {
    // The check state must be read before check_ is reset, because IsChecked reads checked_
    // afterwards.
    if (check_) {
        hadCheckBox_ = true;
        checked_ = check_->GetCheck() == ChkWnd::kOn;
    }
    check_.reset();
    for (auto& button : buttons_) button.reset();
    captionImage_.Reset();
    messageImage_.Reset();
    back_.Reset();
}

void MsgBox::OnInitDialog(HWND dialog) {
    dialog_ = dialog;
    SetWindowTextA(dialog, message_);
    {
        // The window's DC only serves as the model for the memory DCs and bitmaps made in this
        // block.
        gdi::WindowDC screen(dialog);
        back_.Create(screen);
        back_.SetBitmap(gdi::LoadSkinBitmap(backgroundId_));
        if (!back_.HasBitmap()) {
            // Without its background the box would be invisible and, being modal, lock the
            // program: show it on a plain face of the usual size instead.
            back_.SetBitmap(gdi::MakeBitmap(screen, kFallbackSize.cx, kFallbackSize.cy));
            const RECT all{0, 0, kFallbackSize.cx, kFallbackSize.cy};
            HBRUSH face = gdi::MakeBrush(kFallbackFace);
            FillRect(back_, &all, face);
            gdi::Free(face);
        }
        // An id of 0 means no image, so the matching memory DC is never made.
        if (messageBitmapId_) {
            messageImage_.Create(screen);
            messageImage_.SetBitmap(gdi::LoadSkinBitmap(messageBitmapId_));
        }
        if (captionBitmapId_) {
            captionImage_.Create(screen);
            captionImage_.SetBitmap(gdi::LoadSkinBitmap(captionBitmapId_));
        }
    }
    SetBkMode(back_, TRANSPARENT);

    // Order matters: each image goes first and its text over it, message before caption. An image
    // is copied at its own size from its rectangle's top-left, not clipped to the rectangle.
    if (messageImage_.HasBitmap()) {
        const SIZE s = messageImage_.Size();
        BitBlt(back_, messageRect_.left, messageRect_.top, s.cx, s.cy, messageImage_, 0, 0,
               SRCCOPY);
    }
    if (message_[0])
        DrawTextAntialiased(back_, message_, ToRect(messageRect_),
                            TextStyle{L"Arial", 12.0f, false, kMessageArgb});
    if (captionImage_.HasBitmap()) {
        const SIZE s = captionImage_.Size();
        BitBlt(back_, captionRect_.left, captionRect_.top, s.cx, s.cy, captionImage_, 0, 0,
               SRCCOPY);
    }
    if (caption_[0])
        DrawTextAntialiased(back_, caption_, ToRect(captionRect_),
                            TextStyle{L"Arial", 12.0f, true, kCaptionArgb});

    // The dialog takes the back buffer's size: that of the skin bitmap, or 300 by 220 after the
    // fallback.
    const SIZE size = back_.Size();
    SetWindowPos(dialog, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);

    // Bit i makes button i; flags 0b110, for example, make Yes and No. The nothrow form leaves a
    // slot null when allocation fails, and both PlaceButtons and click matching skip null slots.
    // Each button is made at 0,0 and moved afterwards.
    for (int i = 0; i < kButtonCount; ++i)
        if (flags_ & (1u << i))
            buttons_[i].reset(new (std::nothrow) BtnWnd(dialog, 0, 0, 3, kButtonBitmaps[i], false));
    // -1 means no check box, 1 starts it checked, and any other value starts it unchecked.
    if (checkState_ != -1) {
        check_.reset(new (std::nothrow) ChkWnd(dialog, kCheckPosition.x, kCheckPosition.y, 2,
                                               IDB_CHECK_DONT_ASK, true));
        if (check_ && checkState_ == 1) check_->SetCheck(ChkWnd::kOn);
    }
    PlaceButtons();

    // Centres on the desktop. A 1920 by 1080 desktop and a 300 by 220 box give x = 960 - 150 = 810
    // and y = 540 - 110 = 430.
    RECT desktop, box;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(dialog, &box);
    const int width = box.right - box.left, height = box.bottom - box.top;
    SetWindowPos(dialog, nullptr, (desktop.right - desktop.left) / 2 - width / 2,
                 (desktop.bottom - desktop.top) / 2 - height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// One row, centred, the buttons touching in bit order, centred vertically in the bottom band.
void MsgBox::PlaceButtons() {
    // Sums the widths of the buttons that exist and keeps the tallest height, so the row can be
    // centred both ways.
    int total = 0, rowHeight = 0;
    for (const auto& button : buttons_) {
        if (!button) continue;
        total += button->FrameWidth();
        if (button->Height() > rowHeight) rowHeight = button->Height();
    }
    RECT client;
    GetClientRect(dialog_, &client);
    // For a 300-wide client and buttons 160 wide in total, the row starts at x = 150 - 80 = 70.
    int x = client.right / 2 - total / 2;
    const int bandTop = client.bottom - buttonArea_;
    // The band is the bottom buttonArea_ pixels. With a client bottom of 220, a band of 50 and a
    // row 30 high: bandTop is 170 and y = 25 + 170 - 15 = 180.
    const int y = (client.bottom - bandTop) / 2 + bandTop - rowHeight / 2;
    for (const auto& button : buttons_) {
        if (!button || !button->GetHwnd()) continue;
        SetWindowPos(button->GetHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(button->GetHwnd(), SW_SHOW);
        x += button->FrameWidth();
    }
}

INT_PTR MsgBox::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_PAINT: {
        // The back buffer already holds the finished face, so painting only copies the invalid
        // rectangle.
        PaintFromBackBuffer(dialog, back_);
        return TRUE;
    }
    case WM_ERASEBKGND: {
        // The face is the background: erasing first with the dialog brush would only flicker.
        const SIZE s = back_.Size();
        BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, s.cx, s.cy, back_, 0, 0, SRCCOPY);
        // In a dialog procedure, a message's result goes through DWLP_MSGRESULT. The value 1 tells
        // the system the background is erased.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_LBUTTONDBLCLK:
        // Ends the loop without touching result_.
        EndDialog(dialog, 1);  // the result stays Cancel's
        return TRUE;
    case WM_LBUTTONDOWN:
        SendMessageA(dialog, WM_NCLBUTTONDOWN, HTCAPTION, 0);  // drags the box
        return TRUE;
    // The parent gets WM_DESTROY before its children are destroyed, so the check box window still
    // exists when Release reads its state.
    case WM_DESTROY: Release(); return FALSE;
    default:
        // lParam is the clicked button's window. A click on No (bit 2) sets result_ to 4, and the
        // dialog ends returning 4.
        if (message == MsgButtonClicked) {
            // The check box's own click matches no button and changes nothing here.
            for (int i = 0; i < kButtonCount; ++i) {
                if (buttons_[i] && reinterpret_cast<HWND>(lParam) == buttons_[i]->GetHwnd()) {
                    result_ = 1u << i;
                    EndDialog(dialog, static_cast<INT_PTR>(result_));
                    break;
                }
            }
            return TRUE;
        }
        return FALSE;  // Enter, Esc (WM_COMMAND) and WM_CLOSE do not close the box
    }
}

INT_PTR CALLBACK MsgBox::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a WM_INITDIALOG that carries the object attaches it; its lParam is the `this` passed to
    // DialogBoxParamA.
    if (message == WM_INITDIALOG && lParam) AttachObject(dialog, reinterpret_cast<MsgBox*>(lParam));
    // WM_SETFONT and others come before WM_INITDIALOG: there is no object yet.
    MsgBox* self = AttachedObject<MsgBox>(dialog);
    if (!self) return FALSE;
    // WM_NCDESTROY is the last message: the object is detached and forgets the window, so nothing
    // later reaches it.
    if (message == WM_NCDESTROY) {
        DetachObject(dialog);
        self->dialog_ = nullptr;
        return FALSE;
    }
    // No exception may cross into the dialog manager. FALSE hands the message to the default
    // handling.
    try {
        return self->OnMessage(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

}  // namespace ui
