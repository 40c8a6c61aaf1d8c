/*
 * Settles whether an action goes on, either from a remembered answer or by asking through the
 * prompter and remembering a confirmed answer whose box was ticked.
 */
#include "pages/prompter.h"

namespace pages {

bool AskRemembered(os::Settings* settings, os::Question question, Prompter* prompter, uint32_t confirm,
                   const std::function<bool(PromptRequest&)>& make) {
    const int32_t stored = settings ? os::GetRememberedAnswer(*settings, question) : os::kAskAgain;
    if (stored == 0) return false;
    if (stored != os::kAskAgain) return true;
    PromptRequest request;
    if (!prompter || !make(request)) return false;
    const PromptAnswer answer = prompter->Ask(request);
    const bool goOn = answer.button == confirm || request.buttons == kPromptOk;
    if (!goOn) return false;
    // Only going on is stored, as 1. A refusal has already returned above, so it is never
    // remembered, even with the box ticked.
    if (answer.ticked && settings) os::SetRememberedAnswer(*settings, question, 1);
    return true;
}

}  // namespace pages
