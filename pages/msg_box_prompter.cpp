/*
 * Puts a question to the user in the skinned box and returns the pressed button with the check box
 * state. It also releases a toolkit button's held press, after checking that the window really is
 * such a button.
 */
#include "pages/msg_box_prompter.h"

#include <cstring>

#include "res/resource.h"
#include "ui/btn_wnd.h"
#include "ui/msg_box.h"

namespace pages {

PromptAnswer MsgBoxPrompter::Ask(const PromptRequest& request) {
    const PanelRect& m = request.messageRect;
    const PanelRect& c = request.captionRect;
    // An empty text passes a null pointer, and the check box index is 0 when the request wants one
    // and -1 otherwise.
    ui::MsgBox box(owner_, request.background, {m.left, m.top, m.right, m.bottom}, {c.left, c.top, c.right, c.bottom},
                   nullptr, request.captionBitmap, request.text.empty() ? nullptr : request.text.c_str(), 0,
                   request.buttons, request.checkBox ? 0 : -1, request.buttonAreaHeight);
    return {box.GetResult(), box.IsChecked()};
}

void MsgBoxPrompter::CancelPress(intptr_t button) {
    HWND window = reinterpret_cast<HWND>(button);
    if (!window || !IsWindow(window)) return;
    // Only a toolkit button carries a BtnWnd in its user data.
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    // The class name is compared before the user data is read, so only a BtnWnd window's data is
    // treated as a BtnWnd.
    if (std::strcmp(name, ui::BtnWnd::kClassName) != 0) return;
    if (ui::BtnWnd* held = ui::AttachedObject<ui::BtnWnd>(window)) held->CancelPress();
}

}  // namespace pages
