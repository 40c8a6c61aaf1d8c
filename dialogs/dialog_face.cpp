/*
 * Draws the maintenance dialogs' text, centres their windows, hands title-row presses to the
 * system's drag and runs the one animation timer. The constants fix the font colour and the drag
 * band for every dialog alike.
 */
#include "dialogs/dialog_face.h"

#include "ui/text.h"

namespace dialogs {
namespace {

constexpr uint32_t kTextArgb = 0xC8282828;  // alpha 200, grey 40
constexpr int kDragBand = 30;               // the top rows drag the dialog ...
constexpr int kCloseZone = 30;              // ... except over the close button at the right

}  // namespace

void DrawDialogText(HDC target, const char* text, const RECT& layout) {
    ui::TextStyle style;
    style.family = L"Arial";
    style.points = 12.0f;
    style.argb = kTextArgb;
    ui::DrawTextAntialiased(target, text, layout, style);
}

void CentreOnScreen(HWND window) {
    RECT r;
    if (!window || !GetWindowRect(window, &r)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The window keeps its size and is placed by halving the spare room: a 400-pixel-wide window
    // on a 1920-pixel screen goes to x = (1920 - 400) / 2 = 760.
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DragByTitle(HWND window, const RECT& client, int x, int y) {
    // Posting a caption press hands the drag to the system; with client.right 400, presses at y
    // 0..29 and x below 370 drag.
    if (y >= 0 && y < kDragBand && x < client.right - kCloseZone)
        PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

AnimationTimer::~AnimationTimer() {
    if (running_) Stop();
}

void AnimationTimer::Start(HWND window, UINT periodMs) {
    if (!window) return;
    window_ = window;
    // running_ is true only if SetTimer succeeded, so the destructor kills only a timer that was
    // set.
    running_ = SetTimer(window, kId, periodMs, nullptr) != 0;
}

void AnimationTimer::Stop() {
    if (window_) KillTimer(window_, kId);
    running_ = false;
}

}  // namespace dialogs
