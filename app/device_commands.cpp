/*
 * Builds the one-byte command frames for the DSP node, turns a preset-select frame into the Vexa's
 * notice, parses the device's one-byte reports and writes a diagnostics dump as text rows. The
 * builders share OneByte and the parsers share ParseOneByte, so every such frame has its value at
 * byte 5 and its command at byte 4. The dump is read from a fixed, zero-filled copy of the reply
 * and printed through DumpWriter, whose ok flag reports whether every row reached the file.
 */
#include "app/device_commands.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <string>

#include "link/bytes.h"

namespace app {

using devlink::DeviceCommand;
using devlink::Frame;

namespace {

// Byte 5 is written before SealFrame, so the seal is made over the final value.
Frame OneByte(DeviceCommand command, uint8_t value) {
    Frame f = devlink::NewFrame(devlink::kNodeDsp, command, 7);
    f[5] = value;
    devlink::SealFrame(f);
    return f;
}

// A frame of the right command returns 1 even when its value is not taken, so the dispatcher still
// removes it. For example, with limit 4 and frame[5] == 4 it returns 1 and leaves *out unchanged.
int ParseOneByte(const uint8_t* frame, size_t length, DeviceCommand command, int limit, int* out) {
    if (!frame || length < 7 || frame[4] != static_cast<uint8_t>(command)) return 0;
    if (length == 7 && frame[5] < limit && out) *out = frame[5];
    return 1;
}

class DumpWriter {
public:
    explicit DumpWriter(std::FILE* f) : f_(f) {}

    // Once a format error or a short write clears ok_, it stays cleared for the rest of the dump.
    void Print(const char* format, ...) {
        char buf[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        if (n < 0) {
            ok_ = false;
            return;
        }
        // What a text stream does on Windows: LF reaches the file as CR LF.
        std::string text;
        // vsnprintf returns the length the whole row needed, which can be more than fits, so the
        // loop stops at the 255 characters actually in buf.
        for (int i = 0; i < n && i < static_cast<int>(sizeof buf) - 1; ++i) {
            if (buf[i] == '\n') text += '\r';
            text += buf[i];
        }
        if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) ok_ = false;
    }

    bool ok() const { return ok_; }

private:
    std::FILE* f_;
    bool ok_ = true;
};

}  // namespace

Frame BuildPresetSelectMessage(int preset) {
    return OneByte(DeviceCommand::PresetSelect, static_cast<uint8_t>(preset));
}

// The other bytes are kept from the copy; only the node, command and preset change before it is
// sealed again. For example, preset byte 2 becomes 3.
Frame PresetNoticeFrom(const Frame& select) {
    if (select.size() != 7 || select[4] != static_cast<uint8_t>(DeviceCommand::PresetSelect)) return {};
    Frame f = select;
    f[0] = devlink::kNodeVexa;
    f[4] = static_cast<uint8_t>(DeviceCommand::PresetNotice);
    f[5] = static_cast<uint8_t>(f[5] + 1);
    devlink::SealFrame(f);
    return f;
}

// A stored offFlag of 0 sends 1, and any non-zero flag sends 0.
Frame BuildDynamicEqSwitchMessage(uint32_t offFlag) {
    return OneByte(DeviceCommand::DynEqSwitch, offFlag == 0 ? 1 : 0);
}

Frame BuildWorkingModeMessage(uint32_t mode) {
    return OneByte(DeviceCommand::WorkingMode, static_cast<uint8_t>(mode));
}

Frame BuildResetDeviceMessage() {
    return devlink::BuildSimpleFrame(devlink::kNodeDsp, DeviceCommand::ResetSettings);
}

Frame BuildStatusDumpRequest() {
    return devlink::BuildSimpleFrame(devlink::kNodeDsp, DeviceCommand::DiagnosticsDump);
}

int ParsePresetMessage(const uint8_t* frame, size_t length, int* preset) {
    return ParseOneByte(frame, length, DeviceCommand::PresetSelect, 4, preset);
}

int ParseSourceMessage(const uint8_t* frame, size_t length, int* source) {
    return ParseOneByte(frame, length, DeviceCommand::SourceSelect, 5, source);
}

int ParseWorkingModeMessage(const uint8_t* frame, size_t length, int* mode) {
    return ParseOneByte(frame, length, DeviceCommand::WorkingMode, 2, mode);
}

bool WriteDeviceStateDump(const uint8_t* reply, size_t length, std::FILE* out) {
    if (!reply || !out) return false;
    // The buffer is zero-filled, so a short reply reads zeros past its end, and bytes beyond 802
    // are ignored.
    std::array<uint8_t, kDeviceStateDumpLength> d{};
    std::memcpy(d.data(), reply, std::min(length, d.size()));
    using devlink::GetF32LE;
    using devlink::GetU32LE;

    DumpWriter w(out);
    // The fields sit at fixed offsets: 32-bit values at 5, 9 and 18, single bytes at 13 to 17 and
    // 22 to 30, and a float at 31.
    w.Print("CFG_diagnostics: 0x%X\r\n", GetU32LE(&d[5]));
    w.Print("SYS_mode: 0x%X\r\n", static_cast<int32_t>(GetU32LE(&d[9])));
    const char* bytes[] = {"CFG_key_memory", "ch_update", "dyna_update", "msg_ready", "msg_2send"};
    for (int i = 0; i < 5; ++i) w.Print("%s: 0x%X\r\n", bytes[i], d[13 + i]);
    w.Print("sender: 0x%X\r\n", GetU32LE(&d[18]));
    const char* flags[] = {"key_mem",          "other_enable",       "turn_on_by_vexa", "phone_call",
                           "turn_on_by_phone", "power_on_completed", "call_in_progress", "prev_source",
                           "CFG_input"};
    for (int i = 0; i < 9; ++i) w.Print("%s: 0x%X\r\n", flags[i], d[22 + i]);
    w.Print("RMS_new: %f\r\n\n", static_cast<double>(GetF32LE(&d[31])));
    w.Print("CFG_current_preset: 0x%X\r\n", d[795]);
    w.Print("STS_source_switch: 0x%X\r\n", d[796]);
    w.Print("master_volume: 0x%X\r\n", d[797]);
    w.Print("subwoofer_volume: 0x%X\r\n", d[798]);
    w.Print("fader: %d\r\n", d[799]);
    w.Print("balance: %d\r\n\n", d[800]);
    for (int i = 0; i < 8; ++i) w.Print(" INPUT_sensitivity[%d]: 0x%X\r\n", i, d[35 + i]);
    w.Print("\r\n");
    for (int i = 0; i < 8; ++i) w.Print(" CFG_in_matrix[%d]: 0x%X\r\n", i, d[43 + i]);
    w.Print("\r\n");
    const char* eqs[] = {"FL", "FR", "RL", "RR", "C", "S"};
    // There are six tables of 31 floats, 124 bytes each, starting at 51. The last one ends at 51 +
    // 6 * 124 = 795, where the single-byte fields printed above begin.
    for (int block = 0; block < 6; ++block) {
        for (int k = 0; k < 31; ++k)
            w.Print(" %s_eq_flat[%d]: %2.3f\r\n", eqs[block], k,
                    static_cast<double>(GetF32LE(&d[51 + 124 * block + 4 * k])));
        if (block < 5) w.Print("\r\n");
    }
    // Rows after a failed one are still attempted; the result only says whether all of them
    // succeeded.
    return w.ok();
}

}  // namespace app
