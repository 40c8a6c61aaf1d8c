// What the maintenance dialogs draw and time alike, whatever window class each is: the text on
// their faces, their place on the screen, the drag by the title rows and the timer that moves their
// bars. Shared pieces rather than a base class, since the scan and firmware-update dialogs keep
// windows of their own beside DialogWindow.
#pragma once

#include <windows.h>

namespace dialogs {

// Anti-aliased text in the dialogs' font (Arial, 12 points) and colour (grey 40 at alpha 200),
// wrapped inside layout.
void DrawDialogText(HDC target, const char* text, const RECT& layout);

// Centres the window on the screen, where every dialog of the program stands.
void CentreOnScreen(HWND window);

// A press at (x, y) of the client area (client: the window's client rectangle): in the title rows,
// away from the close button at the right, it starts the system's drag of the window.
void DragByTitle(HWND window, const RECT& client, int x, int y);

// The timer that moves a dialog's bar: the one id every dialog sets on its window, killed when the
// run ends and, at the latest, with its owner (before the window itself goes).
class AnimationTimer {
public:
    static constexpr UINT_PTR kId = 12500;

    AnimationTimer() = default;
    AnimationTimer(const AnimationTimer&) = delete;
    AnimationTimer& operator=(const AnimationTimer&) = delete;
    ~AnimationTimer();

    // Fires every periodMs on window (nothing without a window).
    void Start(HWND window, UINT periodMs);
    void Stop();
    // Whether a WM_TIMER's id is this timer's.
    static bool Fired(WPARAM timerId) { return timerId == kId; }

private:
    HWND window_ = nullptr;
    bool running_ = false;
};

}  // namespace dialogs
