#include "app/pending_commands.h"

#include <cstdio>
#include <vector>

#include "app/device_commands.h"
#include "link/notifier.h"
#include "link/usb_link.h"
#include "ui/messages.h"

namespace app {

void PendingPreset::Set(int preset) {
    std::lock_guard<std::mutex> g(lockA_);
    preset_ = preset;
    pending_ = true;
}

int PendingPreset::SendPending(const devlink::FrameSender& sender) {
    bool taken = false;
    devlink::Frame select;
    sender.SendLocked(lockA_, [&]() -> devlink::Frame {
        if (!pending_) return {};
        pending_ = false;
        taken = true;
        select = BuildPresetSelectMessage(preset_);
        return select;
    });
    if (!taken) return 0;
    sender.Send(PresetNoticeFrom(select));
    return 2;
}

int PendingDynamicEqSwitch::SendPending(const devlink::FrameSender& sender) {
    uint32_t off = 0;
    if (!store_->TakePending(&off)) return 0;
    sender.Send(BuildDynamicEqSwitchMessage(off));
    return 1;
}

void PendingCommands::SendWorkingMode(const devlink::FrameSender& sender) const {
    sender.Send(BuildWorkingModeMessage(workingMode_.load()));
}

void PendingCommands::ServeCommands(devlink::UsbLink& link, devlink::LinkNotifier& notifier) {
    if (dump_.exchange(0)) DumpDeviceState(link);
    if (reset_.load() || restart_.load()) {
        reset_ = 0;
        link.Send(BuildResetDeviceMessage());
        // The frame is not answered: a link that is closed, or failed on the way or before, is
        // the sign that the unit did not get it, and then it is not to be restarted.
        const bool sent = link.IsOpen() && !link.IsFailed();
        if (restart_.exchange(0)) notifier.Post(ui::MsgRestartBox, sent ? 0 : 1, 0);
    }
    if (modeChanged_.exchange(0)) SendWorkingMode(link.Sender());
}

void DumpDeviceState(devlink::UsbLink& link) {
    const devlink::Frame request = BuildStatusDumpRequest();
    if (request.empty()) return;
    link.SetReceiveGate(0);
    // The main window leaves a dump's reply in the list for this wait; one that came too late for
    // an earlier dump must not pass for this one's.
    const uint8_t reply = static_cast<uint8_t>(devlink::DeviceCommand::DiagnosticsDump);
    while (auto stale = link.FindFrame(reply)) link.RemoveFrame(stale->id);
    link.Send(request);
    std::vector<uint8_t> dump(kDeviceStateDumpLength, 0);
    if (link.WaitResponse(reply, dump.data(), dump.size(), 5500, true, nullptr)) {
        if (std::FILE* f = std::fopen("dumpDsp.log", "wb")) {
            WriteDeviceStateDump(dump.data(), dump.size(), f);
            std::fclose(f);
        }
    }
    link.SetReceiveGate(1);
}

}  // namespace app
