/*
 * Turns the words of the main window's private messages into plain values and choices for the
 * handlers that act on them. Each function reads only its arguments and touches no window, so a
 * handler decodes first and then runs the steps the result names.
 */
#include "app/message_decisions.h"

namespace app {

// Bit i is set when flags[i] is non-zero; for example flags {1,0,2,0,0} give 1 | 4 = 5.
uint32_t SourceFlagMask(const uint32_t flags[kSourceFlagCount]) {
    uint32_t mask = 0;
    for (int i = 0; i < kSourceFlagCount; ++i)
        if (flags[i]) mask |= 1u << i;
    return mask;
}

bool ToggleSourceFlag(uint32_t flags[kSourceFlagCount], uintptr_t source) {
    // source is unsigned, so this one test also turns away a negative number passed through the
    // word; the flags stay untouched then.
    if (source >= kSourceFlagCount) return false;
    flags[source] = flags[source] ? 0 : 1;
    return true;
}

// The ninth value exists only when count is at least 9; a null array also gives 0.
float MasterLevelOf(const float* values, int count) { return values && count > 8 ? values[8] : 0.0f; }

IdentifiedUnit DecodeIdentified(uintptr_t wParam, intptr_t lParam) {
    return {static_cast<uint32_t>(wParam), static_cast<int>(lParam & 1), static_cast<int>((lParam >> 1) & 1)};
}

VexaVersion DecodeVexaVersion(uintptr_t wParam) {
    // For example wParam 0x0203 gives major 3, minor 2 and is shown; 0x0003 has minor 0 and is not
    // shown.
    const int major = static_cast<int>(wParam & 0xFF), minor = static_cast<int>((wParam >> 8) & 0xFF);
    return {major, minor, major != 0 && minor != 0};
}

WizardEnd DecideWizardEnd(intptr_t result, bool online, bool deviceBlank) {
    WizardEnd e{};
    e.applyResult = result == 1;
    // A finished wizard has set the unit up, so only an abandoned one of a blank unit ends it all.
    e.endProgram = result == 0 && online && deviceBlank;
    e.showMain = !e.endProgram;
    return e;
}

ReadTurn DecideReadTurn(bool dialogExists, bool online, bool rescue, uintptr_t wParam) {
    // The order of these tests decides: a missing dialog or an offline link wins over Rescue Mode,
    // which wins over the start or end word.
    if (!dialogExists || !online) return ReadTurn::Ignore;
    if (rescue) return ReadTurn::ShowMain;
    return wParam == 1 ? ReadTurn::Start : ReadTurn::End;
}

ResetOutcome DecideResetOutcome(uintptr_t wParam) {
    // ServeCommands posts 0 only when the link was open and not failed after the reset frame.
    if (wParam == 0) return {kRestartText, true, true};
    return {kResetNotSentText, false, false};
}

}  // namespace app
