/*
 * Plays the simulated unit's side of the I/O wizard. Apply checks a frame the PC sent for its
 * length field, checksum, exact length and node, then updates wizard mode, the received input
 * configuration or the output map; entering wizard mode saves what an abort later puts back.
 * Statuses builds the bytes a setup answers with, taken from the options or from the routing codes
 * of the working input configuration. InstallWizardStore wires both into a SimUnit's handlers and
 * reset hook, and sends each status as its own timed reply; the handlers ignore what Apply
 * returns.
 */
#include "sim/wizard_store.h"

#include <algorithm>

#include "link/bytes.h"
#include "sim/device.h"
#include "sim/source_store.h"

namespace sim {

using devlink::DeviceCommand;
using devlink::Frame;

namespace {

uint8_t Cmd(DeviceCommand c) { return static_cast<uint8_t>(c); }

constexpr size_t kByteMessageLength = 7;
constexpr size_t kInputConfigLength = 20;
constexpr size_t kOutputMapLength = 15;
constexpr uint8_t kChannelDone = 0x80, kTooLow = 0x40, kFinished = 0x00;

}  // namespace

WizardStore::WizardStore(const WizardOptions& options, SourceStore* sources)
    : options_(options), sources_(sources) {}

bool WizardStore::Apply(const uint8_t* f, size_t length) {
    // Bytes 2..3 carry the frame's big-endian length, which must equal the buffer's size; the
    // checksum covers every byte but the last.
    if (!f || length < devlink::kMinFrameLength || devlink::GetU16BE(f + 2) != length) return false;
    if (!devlink::FrameChecksumValid(f, length - 1)) return false;
    switch (static_cast<DeviceCommand>(f[4])) {
        case DeviceCommand::WizardBegin:
            if (length != kByteMessageLength || f[0] != devlink::kNodeDsp) return false;
            // Only a begin from outside wizard mode saves state, so a repeated 0xA2 cannot
            // overwrite what an abort restores; without a source store, the streamed copy is the
            // working one.
            if (!inWizard_) before_ = {haveWorking_, working_, sources_ ? sources_->InputConfig() : working_};
            inWizard_ = true;
            ++begins_;
            return true;
        case DeviceCommand::WizardEnd:
            if (length != kByteMessageLength || f[0] != devlink::kNodeDsp) return false;
            // An abort leaves the unit as the wizard found it.
            if (inWizard_ && f[5] == 1) {
                haveWorking_ = before_.haveWorking;
                working_ = before_.working;
                if (sources_) sources_->KeepInputConfig(before_.streamed);
            }
            inWizard_ = false;
            lastEnd_ = f[5];
            return true;
        case DeviceCommand::InputConfig:
            if (length != kInputConfigLength || f[0] != devlink::kNodeDsp) return false;
            // Copies payload bytes 5..18 into config_; in a 20-byte frame that leaves out byte 19,
            // the checksum.
            std::copy_n(f + 5, config_.size(), config_.begin());
            haveConfig_ = true;
            working_ = config_;
            haveWorking_ = true;
            // What the unit streams on a read-all from now on.
            if (sources_) sources_->KeepInputConfig(config_);
            return true;
        case DeviceCommand::OutputMap:
            if (length != kOutputMapLength || f[0] != devlink::kNodeLevel) return false;
            std::copy_n(f + 5, map_.size(), map_.begin());
            haveMap_ = true;
            return true;
        default:
            return false;
    }
}

std::vector<uint8_t> WizardStore::Statuses(uint8_t request) {
    std::vector<uint8_t> out(options_.junk);
    if (request == Cmd(DeviceCommand::OutputDetect)) {
        for (uint8_t o : options_.outputs) out.push_back(static_cast<uint8_t>(kChannelDone | (o & 7)));
        out.push_back(kFinished);
        return out;
    }
    // Decided before the count grows, so without tooLowAlways only the first input setup (count 0)
    // ends early; an output setup returns above and is never counted.
    const bool tooLow = options_.tooLowInput >= 0 && (options_.tooLowAlways || inputSetups_ == 0);
    ++inputSetups_;
    std::vector<uint8_t> inputs = options_.inputs;
    if (!options_.inputsSet) {
        inputs.clear();
        // Index 0 is the type and 1..5 the source flags, so the codes are bytes 6..13. Example:
        // codes {3,0,1,0,0,0,0,0} make inputs {0, 2}.
        const std::array<uint8_t, 8> codes = haveWorking_ || !sources_
                                                 ? std::array<uint8_t, 8>{working_[6], working_[7], working_[8],
                                                                          working_[9], working_[10], working_[11],
                                                                          working_[12], working_[13]}
                                                 : sources_->InputCodes();
        for (uint8_t i = 0; i < codes.size(); ++i)
            if (codes[i] != 0) inputs.push_back(i);
    }
    for (uint8_t i : inputs) {
        // With tooLowInput 2 and inputs {0,1,2,3}, the statuses are 0x80, 0x81, then 0x42; no
        // input after the low one is reported.
        if (tooLow && i == options_.tooLowInput) break;
        out.push_back(static_cast<uint8_t>(kChannelDone | (i & 7)));
    }
    out.push_back(tooLow ? static_cast<uint8_t>(kTooLow | (options_.tooLowInput & 7)) : kFinished);
    return out;
}

void InstallWizardStore(SimUnit& unit, WizardStore& store) {
    unit.AddResetHook([&store] { store.Reset(); });
    for (DeviceCommand c : {DeviceCommand::WizardBegin, DeviceCommand::WizardEnd, DeviceCommand::InputConfig,
                            DeviceCommand::OutputMap})
        unit.SetHandler(Cmd(c), [&store](SimUnit&, const Frame& request) {
            store.Apply(request.data(), request.size());
        });
    for (DeviceCommand c : {DeviceCommand::InputDetect, DeviceCommand::OutputDetect})
        unit.SetHandler(Cmd(c), [&store](SimUnit& u, const Frame& request) {
            if (!store.InWizard() || request.size() != devlink::kMinFrameLength ||
                request[0] != devlink::kNodeDsp)
                return;
            const WizardOptions& o = store.Options();
            // The status command is the request plus one: 0x85 gives 0x86, 0x83 gives 0x84.
            const uint8_t reply = static_cast<uint8_t>(request[4] + 1);
            const std::vector<uint8_t> statuses = store.Statuses(request[4]);
            for (size_t k = 0; k < statuses.size(); ++k) {
                Frame status = SimUnit::BuildReply(devlink::kNodeDsp, reply, {statuses[k]});
                // k counts the junk too, so index 0 damages the first junk status when there is
                // one; raising the last byte breaks its checksum.
                if (static_cast<int>(k) == o.badChecksumStatus) status.back() = static_cast<uint8_t>(status.back() + 1);
                // With the defaults of 300 and 200 ms, the statuses go out at 300, 500, 700 ms and
                // so on.
                const uint32_t at = o.delayMs + static_cast<uint32_t>(k) * o.intervalMs;
                u.Reply(request, std::move(status), at);
                if (static_cast<int>(k) == o.unplugAfterStatus) {
                    // Gone once that status has reached the PC, before the next one is due.
                    u.UnplugAfter(u.config().replyDelayMs + at + std::max<uint32_t>(1, o.intervalMs / 2));
                    break;
                }
            }
        });
}

}  // namespace sim
