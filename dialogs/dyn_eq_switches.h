// The dynamic-equalisation switch of each preset (1 = off for that preset), with the application's
// request to send the current one (0x95), under one lock: the application's lock B. The dialog
// holds it: its mode message carries the current preset's switch and a read-back stores all four.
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
    // The dialog's current preset (0..3), whose switch the others read and write.
    void SelectPreset(int preset) {
        if (preset < 0 || preset >= kDynEqPresets) return;
        std::lock_guard<std::mutex> g(lockB_);
        preset_ = preset;
    }
    uint32_t Current() const {
        std::lock_guard<std::mutex> g(lockB_);
        return values_[static_cast<size_t>(preset_)];
    }
    // The dialog's own store: no request.
    void SetCurrent(uint32_t off) {
        std::lock_guard<std::mutex> g(lockB_);
        values_[static_cast<size_t>(preset_)] = off;
    }
    void SetAll(const std::array<uint32_t, kDynEqPresets>& values) {
        std::lock_guard<std::mutex> g(lockB_);
        values_ = values;
    }

    // The menu: stores the current preset's switch, raises the request to send it and marks the
    // application changed.
    void Set(uint32_t off) {
        std::lock_guard<std::mutex> g(lockB_);
        values_[static_cast<size_t>(preset_)] = off;
        pending_ = true;
        changed_ = true;
    }
    // Poll thread: true when the request stood (it is cleared), with the current switch in *off.
    bool TakePending(uint32_t* off) {
        std::lock_guard<std::mutex> g(lockB_);
        if (!pending_) return false;
        pending_ = false;
        *off = values_[static_cast<size_t>(preset_)];
        return true;
    }
    bool TakeChanged() {
        std::lock_guard<std::mutex> g(lockB_);
        const bool was = changed_;
        changed_ = false;
        return was;
    }

private:
    mutable std::mutex lockB_;
    std::array<uint32_t, kDynEqPresets> values_{};
    int preset_ = 0;
    bool pending_ = false;
    bool changed_ = false;
};

}  // namespace dialogs
