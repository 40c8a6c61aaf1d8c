// The dynamic-equalisation switch of each preset (1 = off for that preset) and the dialog's current
// preset, with the application's request to send the current switch (0x95), under one lock: the
// application's lock B. The dialog holds it: its mode message carries the current preset's switch
// and a read-back stores all four.
// The Config menu's Dynamic Equalization On/Off stores the current preset's switch and raises the
// request in one step; the poll thread takes it in the idle cycle and sends after leaving the lock.
// Nothing else is locked while it is held.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "dialogs/dyn_eq_records.h"

namespace dialogs {

class DynEqSwitches {
public:
    // The dialog's current preset (0..3), whose switch the others read and write: true when it
    // changed (a preset out of range changes nothing).
    bool SelectPreset(int preset) {
        if (preset < 0 || preset >= kDynEqPresets) return false;
        std::lock_guard<std::mutex> g(lockB_);
        if (preset == preset_) return false;
        preset_ = preset;
        return true;
    }
    int Preset() const {
        std::lock_guard<std::mutex> g(lockB_);
        return preset_;
    }
    uint32_t Current() const {
        std::lock_guard<std::mutex> g(lockB_);
        return values_[static_cast<size_t>(preset_)];
    }
    void SetAll(const std::array<uint32_t, kDynEqPresets>& values) {
        std::lock_guard<std::mutex> g(lockB_);
        values_ = values;
    }

    // The menu: stores the current preset's switch and raises the request to send it.
    void Set(uint32_t off) {
        std::lock_guard<std::mutex> g(lockB_);
        values_[static_cast<size_t>(preset_)] = off;
        pending_ = true;
    }
    // Poll thread: true when the request stood (it is cleared), with the current switch in *off.
    bool TakePending(uint32_t* off) {
        std::lock_guard<std::mutex> g(lockB_);
        if (!pending_) return false;
        pending_ = false;
        *off = values_[static_cast<size_t>(preset_)];
        return true;
    }

private:
    mutable std::mutex lockB_;
    std::array<uint32_t, kDynEqPresets> values_{};
    int preset_ = 0;
    bool pending_ = false;
};

}  // namespace dialogs
