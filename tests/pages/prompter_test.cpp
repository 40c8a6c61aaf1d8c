// The remembered answer of a question, as the registry keeps it: -1 (or no value) asks, 0 refuses
// without asking, any other value goes on without asking; a ticked box with the going-on button is
// remembered as 1, and nothing else is.
#include <gtest/gtest.h>

#include "os/settings.h"
#include "pages/prompter.h"
#include "tests/pages/page_doubles.h"

namespace {

using pages::kPromptCancel;
using pages::kPromptNo;
using pages::kPromptOk;
using pages::kPromptYes;

// One row per stored value and answer: the setup before the question, then what AskRemembered must
// return, whether it asked and what the store holds afterwards.
struct Case {
    const char* name;
    int32_t stored;               // kNone: no value yet
    uint32_t buttons;             // the box's
    uint32_t confirm;             // the button that goes on
    pages::PromptAnswer answer;   // the user's, when asked
    // True when the prompter should have been shown exactly one request.
    bool asked;
    bool goesOn;
    // Read back after the call; the no-value row expects -1, so a question never written reads as
    // -1.
    int32_t storedAfter;
};

// Marks only that nothing is written before the call; the loop tests for it and skips
// SetRememberedAnswer, so it never reaches the store.
constexpr int32_t kNone = 0x7FFF;

// Example: the notice row offers only OK, with OK as the going-on button, and answers Cancel with
// the box ticked; it expects going on and 1 stored, so a box whose only button is the going-on one
// counts as accepted however it closes.
const Case kCases[] = {
    {"no value asks; OK goes on", kNone, kPromptOk | kPromptCancel, kPromptOk, {kPromptOk, false}, true, true, -1},
    {"-1 asks; Cancel refuses", -1, kPromptOk | kPromptCancel, kPromptOk, {kPromptCancel, false}, true, false, -1},
    {"OK with the box ticked is remembered", -1, kPromptOk | kPromptCancel, kPromptOk, {kPromptOk, true}, true, true, 1},
    {"Cancel with the box ticked is not", -1, kPromptOk | kPromptCancel, kPromptOk, {kPromptCancel, true}, true, false, -1},
    {"YES goes on a YES/NO question", -1, kPromptYes | kPromptNo, kPromptYes, {kPromptYes, true}, true, true, 1},
    {"NO refuses it", -1, kPromptYes | kPromptNo, kPromptYes, {kPromptNo, true}, true, false, -1},
    {"a box closed by a double click answers Cancel", -1, kPromptYes | kPromptNo, kPromptYes, {kPromptCancel, true}, true,
     false, -1},
    {"a notice closed any way was read", -1, kPromptOk, kPromptOk, {kPromptCancel, true}, true, true, 1},
    {"0 refuses without asking", 0, kPromptOk | kPromptCancel, kPromptOk, {kPromptOk, true}, false, false, 0},
    {"1 goes on without asking", 1, kPromptOk | kPromptCancel, kPromptOk, {kPromptCancel, false}, false, true, 1},
    {"any other value goes on without asking", 7, kPromptOk | kPromptCancel, kPromptOk, {kPromptCancel, false}, false,
     true, 7},
    {"-2 too", -2, kPromptOk | kPromptCancel, kPromptOk, {kPromptCancel, false}, false, true, -2},
};

}  // namespace

// Each row gets fresh settings and a fresh prompter, so no remembered answer carries from one row
// to the next.
TEST(RememberedQuestion, EveryStoredValueAndAnswer) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        os::MemorySettings settings;
        settings.CreateKeys();
        if (c.stored != kNone) os::SetRememberedAnswer(settings, os::Question::XoLink, c.stored);
        pagetest::ScriptedPrompter prompter;
        // One scripted answer is queued; rows that do not ask leave it unused, and asked.size()
        // tells which happened.
        prompter.answers.push_back(c.answer);
        // The lambda fills the request before it is shown; returning true means there is something
        // to ask.
        const bool goesOn = pages::AskRemembered(&settings, os::Question::XoLink, &prompter, c.confirm,
                                                 [&c](pages::PromptRequest& r) {
                                                     r.text = "question";
                                                     r.buttons = c.buttons;
                                                     return true;
                                                 });
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(prompter.asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(os::GetRememberedAnswer(settings, os::Question::XoLink), c.storedAfter);
        // The other questions keep their own answers.
        EXPECT_EQ(os::GetRememberedAnswer(settings, os::Question::EqLink), -1);
    }
}

// Neither refusal asks and neither writes anything.
TEST(RememberedQuestion, NothingToAskOrNoOneToAskIsARefusal) {
    os::MemorySettings settings;
    settings.CreateKeys();
    pagetest::ScriptedPrompter prompter;
    prompter.answers.push_back({kPromptOk, true});
    EXPECT_FALSE(pages::AskRemembered(&settings, os::Question::Reset, &prompter, kPromptOk,
                                      [](pages::PromptRequest&) { return false; }));
    // The queued OK with the box ticked would have gone on; the empty asked list shows that the
    // builder's false ended the call before the prompter was reached.
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_FALSE(pages::AskRemembered(&settings, os::Question::Reset, nullptr, kPromptOk,
                                      [](pages::PromptRequest&) { return true; }));
    // Still -1 after both calls: a refusal is never remembered.
    EXPECT_EQ(os::GetRememberedAnswer(settings, os::Question::Reset), -1);
}

// With null settings there is nothing to read back, so only the return value and the single
// request are checked.
TEST(RememberedQuestion, WithoutSettingsItAsksAndRemembersNothing) {
    pagetest::ScriptedPrompter prompter;
    prompter.answers.push_back({kPromptYes, true});
    EXPECT_TRUE(pages::AskRemembered(nullptr, os::Question::DelayRif, &prompter, kPromptYes,
                                     [](pages::PromptRequest& r) {
                                         r.buttons = kPromptYes | kPromptNo;
                                         return true;
                                     }));
    EXPECT_EQ(prompter.asked.size(), 1u);
}
