// The program's questions and messages in its own skinned box (bitmap 152 with caption 281).
#pragma once

#include <windows.h>

#include "os/settings.h"
#include "pages/prompter.h"

namespace app {

// A message of the application in the box: the text in the body between the header and the button
// band, the caption image over the header right of the brand mark, no "don't ask again" box.
pages::PromptRequest MessageRequest(const char* text, UINT buttons);

// Shows the text with the given buttons (ui::MsgBox flags) and returns the one chosen.
UINT AskUser(HWND owner, const char* text, UINT buttons);

// Asks unless the user had the answer remembered (pages::AskRemembered); true to go on.
bool AskRemembered(HWND owner, os::Settings& settings, os::Question question, const pages::PromptRequest& request,
                   UINT confirm);

// A message with OK. A text too long for the skinned box (a file error naming its path) goes to the
// system's box rather than being cut.
void TellUser(HWND owner, const char* text);

}  // namespace app
