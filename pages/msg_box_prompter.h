// The program's questions in its skinned box, as each request draws it (the dialogs' background,
// the caption image over the header, the message where the question says, the "don't ask again"
// check box shown unticked). The box is modal on its owner.
#pragma once

#include <windows.h>

#include "pages/prompter.h"

namespace pages {

class MsgBoxPrompter : public Prompter {
public:
    explicit MsgBoxPrompter(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    PromptAnswer Ask(const PromptRequest& request) override;
    // `button` is the window of a held toolkit button.
    void CancelPress(intptr_t button) override;

private:
    HWND owner_;
};

}  // namespace pages
