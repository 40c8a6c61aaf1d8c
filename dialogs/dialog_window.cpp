/*
 * DialogWindow carries out DialogView over a toolkit frame window that holds the skin, one button
 * per DlgButton, a progress bar and the animation timer. Calls from the dialog logic show, move
 * and enable these. Text and images are drawn into the back buffer and pushed to the screen at
 * once. Left presses, timer ticks and button-click messages from the toolkit come back through
 * OnLButtonDown, OnTimer and OnAppMessage, which turn them into a drag, Tick and Clicked.
 */
#include "dialogs/dialog_window.h"

#include "res/resource.h"
#include "ui/gdi.h"
#include "ui/messages.h"

namespace dialogs {
namespace {

// A DlgButton's enum value is its index in buttons_, so Close takes slot 0 and Cancel slot 4.
size_t Slot(DlgButton b) { return static_cast<size_t>(b); }

}  // namespace

// The window starts at 50 by 50 pixels and is centred only after the skin is set, because
// CentreOnScreen measures the window's current rectangle.
DialogWindow::DialogWindow(HWND parent, int x, int y, UINT titleBitmap, const char* name)
    : ui::FrameWnd(nullptr, parent, {x, y, x + 50, y + 50}, IDB_DIALOG_BG, 0, false,
                   WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0),
      title_(titleBitmap),
      name_(name) {
    FrameWnd::SetSkin(IDB_DIALOG_BG, title_);
    if (GetHwnd()) SetWindowTextA(GetHwnd(), name_);
    CentreOnScreen(GetHwnd());
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::AddButton(DlgButton button, UINT bitmapId, int frames, int x, int y, bool visible) {
    if (!GetHwnd()) return;
    // Adding a button to a slot that is already filled destroys the earlier button.
    buttons_[Slot(button)] = std::make_unique<ui::BtnWnd>(GetHwnd(), x, y, frames, bitmapId, visible);
}

void DialogWindow::AddBar(UINT bitmapId, int x, int y) {
    if (GetHwnd()) bar_.Create(GetHwnd(), x, y, bitmapId, 0, 20, 6, 228, false);
}

HWND DialogWindow::ButtonWindow(DlgButton button) const {
    const auto& b = buttons_[Slot(button)];
    return b ? b->GetHwnd() : nullptr;
}

void DialogWindow::Repaint() {
    Redraw(true);
    // DrawMessage and DrawImage set the window text to what they showed, so a repaint puts the
    // dialog's name back.
    if (GetHwnd()) SetWindowTextA(GetHwnd(), name_);
}

void DialogWindow::SetSkin(uint32_t bitmapId) {
    FrameWnd::SetSkin(bitmapId, title_);
    if (GetHwnd()) SetWindowTextA(GetHwnd(), name_);
    // A new skin can change the window's size, so it is centred again.
    CentreOnScreen(GetHwnd());
}

void DialogWindow::ShowButton(DlgButton button, bool show) {
    if (HWND w = ButtonWindow(button)) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

void DialogWindow::EnableButton(DlgButton button, bool enable) {
    if (auto& b = buttons_[Slot(button)]) b->Enable(enable);
}

void DialogWindow::MoveButton(DlgButton button, int x, int y) {
    if (HWND w = ButtonWindow(button))
        SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogWindow::ShowBar(bool show) {
    if (bar_.GetHwnd()) ShowWindow(bar_.GetHwnd(), show ? SW_SHOW : SW_HIDE);
}

void DialogWindow::SetBar(int position) { bar_.SetPos(position); }

void DialogWindow::StartTimer(uint32_t periodMs) { timer_.Start(GetHwnd(), periodMs); }

void DialogWindow::StopTimer() { timer_.Stop(); }

void DialogWindow::DrawMessage(const std::string& text, TextBox box) {
    if (!GetHwnd()) return;
    // The text goes into the back buffer and UpdateNow puts it on the screen; the window text then
    // holds the message.
    DrawDialogText(BackBuffer(), text.c_str(), RECT{box.left, box.top, box.right, box.bottom});
    UpdateNow();
    SetWindowTextA(GetHwnd(), text.c_str());
}

void DialogWindow::DrawImage(uint32_t bitmapId, int x, int y, const std::string& says) {
    if (!GetHwnd()) return;
    {
        // The screen and memory DCs are released at the end of this block, before UpdateNow.
        ui::gdi::WindowDC screen(GetHwnd());
        ui::gdi::MemoryDC image;
        image.Create(screen);
        image.SetBitmap(ui::gdi::LoadSkinBitmap(bitmapId));
        // If the bitmap fails to load, nothing is drawn, but the window text is still set.
        if (image.HasBitmap()) {
            const SIZE s = image.Size();
            BitBlt(BackBuffer(), x, y, s.cx, s.cy, image, 0, 0, SRCCOPY);
        }
    }
    UpdateNow();
    SetWindowTextA(GetHwnd(), says.c_str());
}

void DialogWindow::ShowDialog(bool show) {
    if (GetHwnd()) ShowWindow(GetHwnd(), show ? SW_SHOW : SW_HIDE);
}

void DialogWindow::PostToParent(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // With no parent window, the message is dropped.
    if (Parent()) PostMessageA(Parent(), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

void DialogWindow::PostToSelf(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (GetHwnd()) PostMessageA(GetHwnd(), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

void DialogWindow::OnLButtonDown(int x, int y, WPARAM) { DragByTitle(GetHwnd(), ClientRect(), x, y); }

void DialogWindow::OnTimer(WPARAM timerId, LPARAM) {
    // Timer ids other than AnimationTimer's are ignored.
    if (AnimationTimer::Fired(timerId)) Tick();
}

LRESULT DialogWindow::OnAppMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ui::MsgButtonClicked) {
        const HWND from = reinterpret_cast<HWND>(lParam);
        // lParam carries the clicking button's window; it is compared with each filled slot, and a
        // null sender matches none.
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i] && from && buttons_[i]->GetHwnd() == from) Clicked(static_cast<DlgButton>(i));
        return 0;
    }
    // Every other application message goes to OnMessage, and the result is always 0.
    OnMessage(message, wParam, lParam);
    return 0;
}

}  // namespace dialogs
