// The application's own device commands as the poll thread serves them. Two requests the user
// interface hands over under a lock of the application: the preset to select (lock A) and the
// dynamic-equalisation switch (lock B); the poll thread takes them under the same lock and sends
// after leaving it, in the idle cycle. And the one-shot commands served at the start of every
// cycle: the diagnostics dump and the reset of the hidden keys, Reset Settings' restart, and the
// working mode, whose value is a word of its own that the poll thread reads when it sends it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "dialogs/dyn_eq_switches.h"
#include "link/frame.h"
#include "link/pending_sender.h"
#include "link/poll_flows.h"
#include "records/tuning_records.h"

namespace app {

// The preset to select, under lock A: 0x7D and then the Vexa's 0x0F notice.
class PendingPreset : public devlink::PendingSender {
public:
    void Set(int preset);
    // Two frames when a preset was pending, else none.
    int SendPending(const devlink::FrameSender& sender) override;

private:
    std::mutex lockA_;
    int preset_ = 0;
    bool pending_ = false;
};

// The dynamic-equalisation switch of the current preset, under lock B (which DynEqSwitches holds):
// 0x95 with its value when the menu raised it.
class PendingDynamicEqSwitch : public devlink::PendingSender {
public:
    // Where the switches live (the dynamic-equalisation dialog); without a store they are kept here.
    void SetStore(dialogs::DynEqSwitches* store) { store_ = store ? store : &own_; }
    void Set(uint32_t offFlag) { store_->Set(offFlag); }
    uint32_t Get() const { return store_->Current(); }
    // One frame when the switch was pending, else none.
    int SendPending(const devlink::FrameSender& sender) override;

private:
    dialogs::DynEqSwitches own_;
    dialogs::DynEqSwitches* store_ = &own_;
};

class PendingCommands : public devlink::PollCommands {
public:
    void SetPendingPreset(int preset) { preset_.Set(preset); }
    // Sends 0x7D and then the Vexa's 0x0F notice; true when a preset was pending.
    bool SendPendingPreset(const devlink::FrameSender& sender) { return preset_.SendPending(sender) > 0; }

    // Where the presets' switches live (the dynamic-equalisation dialog's, under lock B); without
    // a store they are kept here. Set before the poll thread starts.
    void SetSwitchStore(dialogs::DynEqSwitches* store) { switch_.SetStore(store); }
    // offFlag: 1 = dynamic equalisation off.
    void SetDynamicEqSwitch(uint32_t offFlag) { switch_.Set(offFlag); }
    uint32_t DynamicEqSwitch() const { return switch_.Get(); }
    bool SendPendingDynamicEq(const devlink::FrameSender& sender) { return switch_.SendPending(sender) > 0; }

    // The two as members of the idle cycle's sender list.
    devlink::PendingSender& PresetSender() { return preset_; }
    devlink::PendingSender& DynamicEqSwitchSender() { return switch_; }

    // The application's working mode (1 Standard, 0 Expert): set on the user interface thread
    // (the Config menu, a read-back, a reset), read by the poll thread as it sends 0xCF.
    void SetWorkingMode(uint32_t mode) { workingMode_.store(mode); }
    uint32_t WorkingMode() const { return workingMode_.load(); }
    void SendWorkingMode(const devlink::FrameSender& sender) const;

    // User interface thread: the one-shot commands. The reset of the hidden key goes out
    // unannounced; Reset Settings' restart tells the main window whether its frame went out.
    void RequestDump() { dump_.store(1); }
    void RequestReset() { reset_.store(1); }
    void RequestRestart() { restart_.store(1); }
    void RequestWorkingMode() { modeChanged_.store(1); }
    bool RestartRequested() const { return restart_.load() != 0; }

    // Poll thread: each raised command, the dump first, then the reset, then the working mode.
    void ServeCommands(devlink::UsbLink& link, devlink::LinkNotifier& notifier) override;

private:
    PendingPreset preset_;
    PendingDynamicEqSwitch switch_;
    std::atomic<uint32_t> workingMode_{model::kStandardMode};
    std::atomic<uint32_t> dump_{0};
    std::atomic<uint32_t> reset_{0};
    std::atomic<uint32_t> restart_{0};
    std::atomic<uint32_t> modeChanged_{0};
};

// The diagnostics dump: the request, the reply awaited (5.5 s), and "dumpDsp.log" written from it
// in the working folder when it came.
void DumpDeviceState(devlink::UsbLink& link);

}  // namespace app
