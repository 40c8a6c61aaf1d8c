/*
 * Builds the program's message-box requests and shows them through pages::MsgBoxPrompter. AskUser
 * and TellUser cover plain questions and notices, and AskRemembered covers a question whose answer
 * the settings may hold. TellUser uses the system box when the text is longer than the skinned box
 * allows.
 */
#include "app/ask.h"

#include <cstring>

#include "pages/msg_box_prompter.h"
#include "res/resource.h"
#include "ui/msg_box.h"

namespace app {

pages::PromptRequest MessageRequest(const char* text, UINT buttons) {
    pages::PromptRequest request;
    // A null text becomes empty, so a request whose question is drawn in its own picture can pass
    // nullptr.
    request.text = text ? text : "";
    request.buttons = buttons;
    request.messageRect = {20, 45, 280, 130};
    request.captionRect = {83, 0, 296, 27};
    request.checkBox = false;
    return request;
}

UINT AskUser(HWND owner, const char* text, UINT buttons) {
    return pages::MsgBoxPrompter(owner).Ask(MessageRequest(text, buttons)).button;
}

bool AskRemembered(HWND owner, os::Settings& settings, os::Question question, const pages::PromptRequest& request,
                   UINT confirm) {
    pages::MsgBoxPrompter box(owner);
    return pages::AskRemembered(&settings, question, &box, confirm, [&request](pages::PromptRequest& shown) {
        shown = request;
        return true;
    });
}

void TellUser(HWND owner, const char* text) {
    if (std::strlen(text) <= static_cast<size_t>(ui::MsgBox::kMaxText))
        AskUser(owner, text, ui::MbOk);
    else {
        const ui::ModalLoop loop;
        MessageBoxA(owner, text, "darvix", MB_OK | MB_ICONWARNING);
    }
}

}  // namespace app
