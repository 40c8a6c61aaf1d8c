/*
 * Keeps the external-source settings of one simulated unit and plays them back on a read-all.
 * SimUnit calls Apply, through the handlers InstallSourceStore registers, for each source frame
 * the PC sends. Apply changes the stored selection, equaliser, sensitivity and flag bytes only
 * when the frame's node, checksum, length and source index all pass. ReadAllFrames builds fresh
 * frames from that state, with any scenario fault applied, so a fault never changes what is
 * stored. KeepInputConfig and InputConfig swap the input configuration as the 14 bytes 5..18 of an
 * 0xA3.
 */
#include "sim/source_store.h"

#include <limits>

#include "link/bytes.h"
#include "sim/device.h"

namespace sim {

using devlink::DeviceCommand;
using devlink::Frame;

namespace {
constexpr uint8_t Cmd(DeviceCommand c) { return static_cast<uint8_t>(c); }
constexpr uint8_t kMaster = 0xFF;
}  // namespace

SourceStore::SourceStore(const SourceOptions& options) : options_(options), source_(options.source) {
    // Unity linear gain in every band of every source, so an untouched source streams a flat
    // equaliser.
    for (auto& g : gains_) g.fill(1.0f);
    // A unit from the factory: 11 dB (code 28), the program's 1.00 V to the whole decibel.
    code_.fill(28);
}

bool SourceStore::Apply(const uint8_t* f, size_t length) {
    if (!f || length < devlink::kMinFrameLength || f[0] != devlink::kNodeDsp) return false;
    // The checksum check is given length - 1, so the frame's last byte is not among the bytes it
    // checks.
    if (!devlink::FrameChecksumValid(f, length - 1)) return false;
    switch (f[4]) {
        case Cmd(DeviceCommand::SourceSelect):
            // 0xFF passes even though it is outside 0..4, because it stands for the master (no
            // external source).
            if (length != 7 || (f[5] >= kSources && f[5] != kMaster)) return false;
            source_ = f[5];
            ++selectFrames_;
            return true;
        case Cmd(DeviceCommand::SourceEq):
            if (length != 136 || f[5] >= kSources) return false;
            // Layout of the 136-byte frame: 31 little-endian floats at bytes 6..129, the band mask
            // at 130..133 and the EQ-off byte at 134.
            for (int k = 0; k < kBands; ++k) gains_[f[5]][k] = devlink::GetF32LE(f + 6 + 4 * k);
            mask_[f[5]] = devlink::GetU32LE(f + 130);
            eqOff_[f[5]] = f[134];
            return true;
        case Cmd(DeviceCommand::SourceSensitivity):
            if (length != 11 || f[5] >= kSources) return false;
            // Only bytes 7 and 9 are kept, and byte 7 becomes the range flag streamed at byte 136.
            range_[f[5]] = f[7];
            code_[f[5]] = f[9];
            return true;
        case Cmd(DeviceCommand::SourceFlags):
            if (length != 11) return false;
            // The five flags sit at bytes 5..9 and are written straight into options_, so the next
            // read-all streams them in the input configuration.
            for (int s = 0; s < kSources; ++s) options_.flags[s] = f[5 + s];
            return true;
        default: return false;
    }
}

std::vector<Frame> SourceStore::ReadAllFrames() const {
    std::vector<Frame> frames;
    const SourceFault fault = options_.fault;
    for (int s = 0; s < kSources; ++s) {
        const bool first = s == 0;
        // With ShortEq, only source 0's frame is 139 bytes long, and it leaves out bytes 135..137.
        const size_t length = first && fault == SourceFault::ShortEq ? 139 : 140;
        Frame f = devlink::NewFrame(devlink::kNodePc, DeviceCommand::SourceEq, length);
        f[1] = devlink::kNodeDsp;
        f[5] = first && fault == SourceFault::Source7 ? 7 : static_cast<uint8_t>(s);
        for (int k = 0; k < kBands; ++k) {
            float g = gains_[s][k];
            if (first && k == 0 && fault == SourceFault::ZeroGain) g = 0.0f;
            if (first && k == 0 && fault == SourceFault::NaNGain) g = std::numeric_limits<float>::quiet_NaN();
            devlink::PutF32LE(&f[6 + 4 * k], g);
        }
        devlink::PutU32LE(&f[130], mask_[s]);
        f[134] = eqOff_[s];
        if (length == 140) {
            f[135] = options_.deviceFlag;
            f[136] = range_[s];
            f[137] = code_[s];
        }
        devlink::SealFrame(f);
        frames.push_back(std::move(f));
    }
    Frame config = devlink::NewFrame(devlink::kNodePc, DeviceCommand::InputConfig,
                                     fault == SourceFault::ShortConfig ? 19 : 20);
    config[1] = devlink::kNodeDsp;
    config[5] = static_cast<uint8_t>(options_.inputType + 1);
    for (int s = 0; s < kSources; ++s) config[6 + s] = options_.flags[s];
    // The bound keeps the last byte free. At 20 bytes all eight codes land in bytes 11..18. At 19
    // bytes, i = 7 gives 19 < 19, which fails, so the eighth code is dropped.
    for (size_t i = 0; i < 8 && 11 + i + 1 < config.size(); ++i) config[11 + i] = options_.codes[i];
    devlink::SealFrame(config);
    frames.push_back(std::move(config));
    // The selection comes last, after the five equaliser frames and the input configuration.
    frames.push_back(SimUnit::BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::SourceSelect), {source_}));
    return frames;
}

void SourceStore::KeepInputConfig(const std::array<uint8_t, 14>& bytes) {
    // Streamed back as it came: byte 5 is the type + 1, whatever type that names.
    options_.inputType = static_cast<uint8_t>(bytes[0] - 1);
    for (size_t s = 0; s < options_.flags.size(); ++s) options_.flags[s] = bytes[1 + s];
    for (size_t i = 0; i < options_.codes.size(); ++i) options_.codes[i] = bytes[6 + i];
}

std::array<uint8_t, 14> SourceStore::InputConfig() const {
    std::array<uint8_t, 14> bytes{};
    bytes[0] = static_cast<uint8_t>(options_.inputType + 1);
    for (size_t s = 0; s < options_.flags.size(); ++s) bytes[1 + s] = options_.flags[s];
    for (size_t i = 0; i < options_.codes.size(); ++i) bytes[6 + i] = options_.codes[i];
    return bytes;
}

void InstallSourceStore(SimUnit& unit, SourceStore& store) {
    for (DeviceCommand c : {DeviceCommand::SourceSelect, DeviceCommand::SourceEq, DeviceCommand::SourceSensitivity,
                            DeviceCommand::SourceFlags})
        unit.SetHandler(Cmd(c), [&store](SimUnit&, const Frame& request) { store.Apply(request.data(), request.size()); });
    unit.AddReadAllStream([&store](SimUnit&) { return store.ReadAllFrames(); });
    // Reset rebuilds the store from the default SourceOptions, not the scenario's, and sets
    // SelectFrames back to 0.
    unit.AddResetHook([&store] { store.Reset(); });
}

}  // namespace sim
