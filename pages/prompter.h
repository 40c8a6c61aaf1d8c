// The program's questions and warnings: the logic says what to ask, the program shows it in its
// skinned box (MsgBoxPrompter), tests answer with a double.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "os/settings.h"
#include "pages/panel_types.h"
#include "res/resource.h"

namespace pages {

// The box's buttons, as the skinned message box numbers them.
constexpr uint32_t kPromptOk = 1;
constexpr uint32_t kPromptYes = 2;
constexpr uint32_t kPromptNo = 4;
constexpr uint32_t kPromptCancel = 8;

// A box: the dialogs' background with the messages' caption image and the "don't ask again"
// check box unless said otherwise. A question drawn in its own picture has no text.
struct PromptRequest {
    std::string text;
    uint32_t buttons = kPromptOk;
    PanelRect messageRect{};  // where the text goes in the box
    uint32_t background = IDB_DIALOG_BG;
    uint32_t captionBitmap = IDB_CAPTION_MSGBOX;  // 0: none
    PanelRect captionRect{85, 0, 296, 32};
    bool checkBox = true;        // shown unticked
    int buttonAreaHeight = -1;   // -1: the box's own
};

struct PromptAnswer {
    uint32_t button = kPromptCancel;  // the pressed button's flag
    bool ticked = false;              // the check box
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer Ask(const PromptRequest& request) = 0;
    // Ends the press of a held auto-repeat button (a window handle) before a box opens, so that
    // it does not go on repeating behind the box.
    virtual void CancelPress(intptr_t /*button*/) {}
};

// A question whose answer the user may have asked to be remembered (its "don't ask again" box,
// kept under the question's registry value, "AskEqLink" ...): -1 asks, 0 refuses without asking,
// any other value goes on without asking. Asked, the user goes on with the `confirm` button (a box
// with OK alone is a notice: however it is closed, it was read), and a ticked box with it is
// remembered. `make` fills the request when the box is to be shown; false, or no prompter, is a
// refusal. Without settings it always asks and remembers nothing. Returns whether to go on.
bool AskRemembered(os::Settings* settings, os::Question question, Prompter* prompter, uint32_t confirm,
                   const std::function<bool(PromptRequest&)>& make);

}  // namespace pages
