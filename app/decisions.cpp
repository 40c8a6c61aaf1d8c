/*
 * Pure decisions with no window or device calls: each takes flags or facts and returns a choice or
 * an outcome struct, and the main window's handlers act on that struct field by field. The
 * struct's flags say which steps to take (go offline, show the window, post a read-back or wizard,
 * destroy the window) and the handler supplies the order. Keeping the choices here lets each case
 * be traced from its inputs alone.
 */
#include "app/decisions.h"

#include "app/exit_codes.h"
#include "ui/messages.h"

namespace app {

// Requests are weighed in a fixed priority. A set dynamic-EQ or wizard request whose dialog is
// gone yields Nothing rather than falling through, so every lower request waits while it stays
// set.
PollWork ChoosePollWork(const PollRequests& r, const PollState& s) {
    if (r.dynEqSend) return s.dynEqDialogExists ? PollWork::DynamicEq : PollWork::Nothing;
    if (r.wizardRunning) return s.wizardExists ? PollWork::Wizard : PollWork::Nothing;
    if (r.connectDevice > 0) return PollWork::ChangeDevice;
    if (r.scan) return PollWork::ScanStep;
    // While the read request stays set and the link is open nothing below it runs.
    if (r.readFromDevice && s.linkOpen) return PollWork::ReadBack;
    // A send-all or finalize request only runs while the update dialog's state is kRunning.
    // Otherwise the result is Nothing and the requests below are not looked at.
    if (r.sendAll) return s.updateDialogState == devlink::PollUpdate::kRunning ? PollWork::SendAll : PollWork::Nothing;
    if (r.firmwareUpdate)
        return s.firmwareDialogExists && s.firmwarePhase == 2 ? PollWork::Firmware : PollWork::Nothing;
    if (r.finalize) return s.updateDialogState == devlink::PollUpdate::kRunning ? PollWork::Finalize : PollWork::Nothing;
    return s.linkOpen ? PollWork::Idle : PollWork::Nothing;
}

// A write or FINALIZE that failed leaves the changes marked: they are not on the device. On the way
// out a failed FINALIZE keeps the program open for the same reason, and closing asks again. Only a
// write that got through puts "connected" back on the status lines: after one that failed (a lost
// link among the reasons) they keep what the failure showed.
WriteEnd DecideWriteEnd(bool finalizeRequested, bool okPressed, bool succeeded, bool online, bool closing) {
    WriteEnd e{};
    e.clearChanged = finalizeRequested && okPressed && succeeded;
    e.showConnected = okPressed && succeeded;
    if (online && closing) {
        e.clearClosing = true;
        e.destroyWindow = succeeded;
    }
    return e;
}

// Offline only shows the window. Example: comSetting 1, first unit not identified, second tried
// and identified with good firmware, so storeSecondDevice is set and no scan is needed. The second
// unit's blank flag then picks the wizard, or else the window and a read-back. Firmware checks are
// skipped in rescue.
StartupEnd DecideStartupEnd(const StartupFacts& f) {
    StartupEnd e;
    const bool online = f.mode != ConnectionMode::Offline;
    const bool rescue = f.mode == ConnectionMode::Rescue;
    e.disablePages = rescue;
    if (!online) {
        e.showWindow = true;
        return e;
    }
    bool scanNeeded = false;
    bool blank = false;
    if (f.comSetting >= 1) {
        scanNeeded = !f.first.identified;
        blank = f.first.blank;
        if (!rescue && !f.first.firmwareOk) {
            e.exitCode = kExitFirmwareStoredUnit;
            return e;
        }
        if (scanNeeded && f.secondTried) {
            scanNeeded = !f.second.identified;
            e.storeSecondDevice = f.second.identified;
            blank = f.second.blank;
            if (!rescue && !f.second.firmwareOk) {
                e.exitCode = kExitFirmwareSecondAttempt;
                return e;
            }
        }
    }
    e.startPollThread = true;
    if (scanNeeded) {
        e.postScan = true;
        return e;
    }
    if (rescue) {
        e.showWindow = true;
    } else if (blank) {
        e.postWizard = true;
    } else {
        e.showWindow = true;
        e.postReadBack = true;
    }
    return e;
}

// Example: stored 2, highest 3 gives 3. A highest of 2 or 0 gives 0.
int32_t SecondAttemptDevice(int32_t storedNumber, int32_t highestListIndex) {
    if (highestListIndex > 0 && highestListIndex != storedNumber) return highestListIndex;
    return 0;
}

// The low 16 bits are the finalize word and the high half is matched against the high halves of
// kWriteAtOnce and kFinalizeThenClose. A close always implies finalize, even with a zero word.
WriteStart DecodeWriteStart(uint32_t lParam) {
    WriteStart w{};
    w.finalizeWord = static_cast<int>(lParam & 0xFFFF);
    w.atOnce = (lParam >> 16) == (ui::kWriteAtOnce >> 16);
    w.andClose = (lParam >> 16) == (ui::kFinalizeThenClose >> 16);
    w.finalize = w.andClose || w.finalizeWord != 0;
    return w;
}

// Fields are drop, retry, reportFail, retryCount. From a count of 0, failures go 1 (retry), 2
// (retry), then 3 reports the failure and resets to 0. A dialog already showing failure drops the
// report and keeps the count.
ReadBackResult DecideReadBackResult(bool complete, int retryCount, bool dialogFailed) {
    if (dialogFailed) return {true, false, false, retryCount};
    if (complete) return {false, false, false, 0};
    const int count = retryCount + 1;
    if (count < 3) return {false, true, false, count};
    return {false, false, true, 0};
}

// The timer adds kCancelTimerMs to waitedMs per tick, so the limit caps the wait even if the
// cancel is never served.
bool WizardCancelLetsProgramEnd(bool cancelPending, bool pollThreadServes, uint32_t waitedMs) {
    return !cancelPending || !pollThreadServes || waitedMs >= kCancelServeLimitMs;
}

// Result 1 leads to read-back and 2 to the wizard, or in rescue to the window. Any other value, 0
// from a cancelled scan among them, goes offline.
ScanEnd DecideScanEnd(int result, bool rescue, bool linkExists) {
    ScanEnd s{};
    switch (result) {
        case 1:
            s.checkFirmware = !rescue && linkExists;
            s.failExitCode = kExitFirmwareScanned;
            s.showWindow = true;
            s.postReadBack = true;
            break;
        case 2:
            s.checkFirmware = !rescue && linkExists;
            s.failExitCode = kExitFirmwareScannedBlank;
            s.postWizard = !rescue;
            s.showWindow = rescue;
            break;
        default:
            s.goOffline = true;
            s.showWindow = true;
            break;
    }
    return s;
}

// Online and closing, answer 1 finalizes then closes, 0 destroys, and any other answer keeps the
// window. Offline, only -1 keeps it.
ExitAnswer DecideExitAnswer(bool online, bool closing, int answer) {
    ExitAnswer e{};
    if (!online) {
        if (closing) {
            e.saveSetup = answer == 1;
            e.clearClosing = true;
        }
        e.destroyWindow = answer != -1;
        return e;
    }
    if (!closing) {
        e.destroyWindow = true;
        return e;
    }
    e.clearClosing = true;
    if (answer == 1) e.finalizeThenClose = true;
    else if (answer == 0) e.destroyWindow = true;
    return e;
}

// Returns 1 only when something changed and none of closing, rescue or a pending restart holds.
int DecideQueryClose(bool closing, bool rescue, bool restartPending, bool anythingChanged) {
    if (closing || rescue || restartPending) return 0;
    return anythingChanged ? 1 : 0;
}

}  // namespace app
