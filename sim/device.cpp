/*
 * Plays one simulated unit on the serial line. Bytes from the PC arrive through ReceiveFromPc,
 * which splits them into frames by the address-byte parity and the length field. FrameComplete
 * traces each frame, checks its pacing, applies the unplug and write-fault triggers, and hands
 * sound frames for the unit's nodes to the handler registered for their command byte. Handlers
 * answer through Reply, which applies the configured reply faults, while SendRaw and Schedule
 * place the answer's bytes on a timeline that Poll moves into the receive queue the bus reads.
 * Unplug also moves on the plug generation the bus checks handles against.
 */
#include "sim/device.h"

#include <algorithm>

#include "link/bytes.h"
#include "link/ftdi.h"
#include "link/receive.h"

namespace sim {
namespace {

using devlink::DeviceCommand;

constexpr uint32_t kAfterAddressMs = 25;
constexpr uint32_t kAfterFrameMs = 45;
constexpr uint32_t kFirmwareDataMs = 75;

uint8_t Cmd(DeviceCommand c) { return static_cast<uint8_t>(c); }

// A firmware block other than the begin: the begin carries block number 1. (A last data block of
// 4 bytes is also 14 bytes long, so the length cannot tell them apart.)
bool IsFirmwareData(const Frame& f) {
    return f.size() >= 10 && f[4] == Cmd(DeviceCommand::FirmwareBlock) && devlink::GetU32LE(&f[5]) != 1;
}

}  // namespace

// Preset and working mode start from the configuration. A positive arriveAfterMs keeps the unit
// out of every device list until ReplugIfDue sees the time pass.
SimUnit::SimUnit(UnitConfig config, const os::Clock& clock)
    : config_(std::move(config)), clock_(clock), preset_(config_.preset), workingMode_(config_.workingMode) {
    InstallDefaultHandlers();
    if (config_.arriveAfterMs > 0) {
        // A late arrival: plugged in while the program already runs.
        plugged_ = false;
        replugPending_ = true;
        replugAt_ = clock_.NowMs() + config_.arriveAfterMs;
    }
}

// Lays out a reply in this order: destination PC, sender node, the whole frame length big-endian
// in bytes 2 and 3, the command, the payload, and a checksum over every byte before it. Example: a
// 2-byte payload gives an 8-byte frame with 00 08 as its length.
Frame SimUnit::BuildReply(uint8_t sender, uint8_t command, const std::vector<uint8_t>& payload) {
    Frame f(payload.size() + 6, 0);
    f[0] = devlink::kNodePc;
    f[1] = sender;
    devlink::PutU16BE(&f[2], static_cast<uint16_t>(f.size()));
    f[4] = command;
    std::copy(payload.begin(), payload.end(), f.begin() + 5);
    f.back() = devlink::FrameChecksum(f.data(), f.size() - 1);
    return f;
}

void SimUnit::InstallDefaultHandlers() {
    SetHandler(Cmd(DeviceCommand::HelloAnswer), [](SimUnit& unit, const Frame& request) {
        // Only a unit configured with a Vexa answers. Once answered, Poll stops sending hellos.
        if (request[0] != devlink::kNodeVexa || !unit.config_.vexa) return;
        unit.helloAnswered_ = true;
        unit.helloLatched_ = true;
    });
    SetHandler(Cmd(DeviceCommand::RemoteVersionQuery), [](SimUnit& unit, const Frame& request) {
        if (request[0] != devlink::kNodeVexa || !unit.config_.vexa) return;
        const uint16_t v = unit.config_.vexaVersion;
        // The version goes low byte first.
        unit.Reply(request, BuildReply(devlink::kNodeVexa,
                                       Cmd(DeviceCommand::RemoteVersionReply),
                                       {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}));
    });
    SetHandler(Cmd(DeviceCommand::Identify), [](SimUnit& unit, const Frame& request) {
        if (request[0] != devlink::kNodeDsp) return;
        // Eight bytes: the unit id from the start and the firmware from byte 4. A blank unit
        // reports FF in the first four bytes and zeros after them.
        std::vector<uint8_t> payload(8, 0);
        if (unit.config_.blank) {
            std::fill(payload.begin(), payload.begin() + 4, 0xFF);
        } else {
            std::copy(unit.config_.unitId.begin(), unit.config_.unitId.end(), payload.begin());
            // laterFirmwareAfter counts earlier replies. With 1, the first identify reports
            // firmware and every later one reports laterFirmware; a negative value never switches.
            const bool later = unit.config_.laterFirmwareAfter >= 0 &&
                               unit.identifyReplies_ >= unit.config_.laterFirmwareAfter;
            const auto& firmware = later ? unit.config_.laterFirmware : unit.config_.firmware;
            std::copy(firmware.begin(), firmware.end(), payload.begin() + 4);
        }
        ++unit.identifyReplies_;
        unit.Reply(request, BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::IdentifyReply),
                                       payload));
    });
    SetHandler(Cmd(DeviceCommand::ReadAllRequest), [](SimUnit& unit, const Frame& request) {
        if (request[0] != devlink::kNodeDsp) return;
        // Each registered stream is asked anew on every read-all, so it reports the stores as they
        // are at that moment.
        for (const auto& stream : unit.readAllStreams_)
            for (Frame& f : stream(unit)) unit.Reply(request, std::move(f));
        if (unit.ownStateInReadAll_) {
            unit.Reply(request, BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::PresetSelect), {unit.preset_}));
            unit.Reply(request, BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::WorkingMode), {unit.workingMode_}));
        }
        if (unit.config_.readAll == ReadAllOutcome::None) return;
        // Each pending readAllFailures turns one read-all's done flag to 0, whatever the
        // configured outcome. Once they are used up, the configured outcome returns.
        uint8_t complete = unit.config_.readAll == ReadAllOutcome::Complete ? 1 : 0;
        if (unit.faults_.readAllFailures > 0) {
            --unit.faults_.readAllFailures;
            complete = 0;
        }
        unit.Reply(request, BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::ReadAllDone),
                                       {complete}));
    });
    SetHandler(Cmd(DeviceCommand::Disconnect), [](SimUnit& unit, const Frame& request) {
        // The Vexa forgets the PC and greets again.
        if (request[0] != devlink::kNodeVexa) return;
        unit.helloAnswered_ = false;
        unit.helloLatched_ = false;
        // Hellos resume after helloDelayMs.
        unit.nextHelloAt_ = unit.clock_.NowMs() + unit.config_.helloDelayMs;
    });
    SetHandler(Cmd(DeviceCommand::Finalize), [](SimUnit& unit, const Frame& request) {
        if (request[0] != devlink::kNodeDsp) return;
        // The result word is byte 6 | byte 7 << 16 of the 9-byte reply; 1 in its low half is success.
        const uint16_t r = unit.config_.finalizeResult;
        // Payload byte 0 comes before the result word. finalizeDelayMs is added to the usual reply
        // delay.
        unit.Reply(request, BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::UpdateResult),
                                       {0, static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8)}),
                   unit.config_.finalizeDelayMs);
    });
    SetHandler(Cmd(DeviceCommand::ResetSettings), [](SimUnit& unit, const Frame& request) {
        // The unit forgets its settings: from now on it identifies as blank, and it holds what a
        // unit from the factory holds.
        if (request[0] != devlink::kNodeDsp) return;
        unit.config_.blank = true;
        unit.preset_ = 0;
        // 1 is the Standard working mode.
        unit.workingMode_ = 1;
        // Registered hooks run after the unit's own state is reset.
        for (const auto& hook : unit.resetHooks_) hook();
    });
    SetHandler(Cmd(DeviceCommand::PresetSelect), [](SimUnit& unit, const Frame& request) {
        // A size of 7 means exactly one payload byte. Presets run 0..3, and anything else is
        // ignored without a reply.
        if (request[0] == devlink::kNodeDsp && request.size() == 7 && request[5] < 4) unit.preset_ = request[5];
    });
    SetHandler(Cmd(DeviceCommand::WorkingMode), [](SimUnit& unit, const Frame& request) {
        if (request[0] == devlink::kNodeDsp && request.size() == 7 && request[5] <= 1) unit.workingMode_ = request[5];
    });
    SetHandler(Cmd(DeviceCommand::DiagnosticsDump), [](SimUnit& unit, const Frame& request) {
        if (request[0] != devlink::kNodeDsp) return;
        // 796 payload bytes make an 802-byte frame. The index of each field is its frame offset
        // minus the 5 header bytes.
        std::vector<uint8_t> payload(802 - 6, 0);
        payload[9 - 5] = 1;                                   // SYS_mode
        payload[795 - 5] = unit.preset_;                      // current preset
        payload[797 - 5] = 0x2D;                              // master volume
        unit.Reply(request, BuildReply(devlink::kNodeDsp, Cmd(DeviceCommand::DiagnosticsDump), payload));
    });
}

void SimUnit::SetHandler(uint8_t command, CommandHandler handler) {
    handlers_[command] = std::move(handler);
}

void SimUnit::RemoveHandler(uint8_t command) { handlers_.erase(command); }

// Replaces every stream and also drops the preset and working-mode frames from read-alls.
// AddReadAllStream appends instead.
void SimUnit::SetReadAllStream(std::function<std::vector<Frame>(SimUnit&)> stream) {
    readAllStreams_.clear();
    ownStateInReadAll_ = false;
    AddReadAllStream(std::move(stream));
}

void SimUnit::AddResetHook(std::function<void()> hook) {
    if (hook) resetHooks_.push_back(std::move(hook));
}

void SimUnit::AddReadAllStream(std::function<std::vector<Frame>(SimUnit&)> stream) {
    if (stream) readAllStreams_.push_back(std::move(stream));
}

// A negative replyCommand aims the reply faults at every reply; otherwise they hit only replies
// with that command.
bool SimUnit::ReplyFaultApplies(uint8_t replyCommand) const {
    return faults_.replyCommand < 0 || faults_.replyCommand == replyCommand;
}

// noReplyTo silences answers by the request's command before any reply fault runs. The faults then
// change the reply in a fixed order. shortenTo cuts the frame and rewrites its length and checksum
// so it stays well formed, then badChecksum spoils the last byte. truncateTo cuts without
// rewriting, so the length field promises more than arrives. garbageBefore is prepended last, so
// it is never cut.
void SimUnit::Reply(const Frame& request, Frame reply, uint32_t extraDelayMs) {
    if (reply.size() < 5) return;
    const uint8_t command = reply[4];
    if (request.size() > 4 && faults_.noReplyTo.count(request[4])) return;
    uint32_t delay = config_.replyDelayMs + extraDelayMs;
    if (ReplyFaultApplies(command)) {
        if (faults_.noReplies) return;
        delay += faults_.lateReplyMs;
        if (faults_.shortenTo >= devlink::kMinFrameLength && faults_.shortenTo < reply.size()) {
            reply.resize(faults_.shortenTo);
            devlink::PutU16BE(&reply[2], static_cast<uint16_t>(reply.size()));
            reply.back() = devlink::FrameChecksum(reply.data(), reply.size() - 1);
        }
        if (faults_.badChecksum) reply.back() = static_cast<uint8_t>(reply.back() + 1);
        if (faults_.truncateTo > 0 && faults_.truncateTo < reply.size())
            reply.resize(faults_.truncateTo);
        if (!faults_.garbageBefore.empty())
            reply.insert(reply.begin(), faults_.garbageBefore.begin(), faults_.garbageBefore.end());
    }
    SendRaw(reply, delay);
}

void SimUnit::SendRaw(const Frame& bytes, uint32_t delayMs) {
    // Nothing is queued toward a PC that has not opened the unit, or from a unit that is pulled
    // out. The trace stamps the bytes with their scheduled time, not the time of this call.
    if (!connected_ || !plugged_ || bytes.empty()) return;
    const uint64_t at = clock_.NowMs() + delayMs;
    Schedule(bytes, at);
    trace_.push_back({at, TraceKind::ToPc, bytes, true, true, {}});
}

void SimUnit::Schedule(const Frame& bytes, uint64_t at) {
    // One line: a frame starts when the one before it has gone out.
    const uint64_t start = std::max(at, lineFreeAt_);
    uint64_t ready = start;
    for (size_t k = 0; k < bytes.size(); ++k) {
        ready = start;
        if (config_.delivery == Delivery::LineRate)
            ready = start + ((k + 1) * 11 * 1000 + 38399) / 38400;
        if (config_.chunkSize > 0)
            ready = std::max(ready, start + (k / config_.chunkSize) * config_.chunkGapMs);
        // Bytes readable at the same time travel together.
        if (pending_.empty() || pending_.back().readyAt != ready ||
            (config_.chunkSize > 0 && k % config_.chunkSize == 0))
            pending_.push_back({ready, {}});
        pending_.back().bytes.push_back(bytes[k]);
    }
    // The next frame starts after this one's last byte, so replies sent at once still come out one
    // after another.
    lineFreeAt_ = ready;
}

void SimUnit::Note(TraceKind kind, Frame bytes, std::string note) {
    trace_.push_back({clock_.NowMs(), kind, std::move(bytes), true, true, std::move(note)});
}

// Every open starts afresh: queued bytes, a half-received frame, the previous frame's pacing
// reference, the parity and every line setting are forgotten, and the hello timer restarts.
void SimUnit::Connect() {
    connected_ = true;
    rx_.clear();
    pending_.clear();
    incoming_.clear();
    haveLastFrame_ = false;
    helloAnswered_ = false;
    parity_ = 0;
    line_ = {};
    lineFreeAt_ = clock_.NowMs();
    nextHelloAt_ = clock_.NowMs() + config_.helloDelayMs;
    Note(TraceKind::Opened, {}, "opened");
    if (connectHook_) connectHook_(*this);
}

// Only the queues are dropped here. The configuration, preset and working mode stay.
void SimUnit::Disconnect() {
    if (connected_) Note(TraceKind::Closed, {}, "closed");
    connected_ = false;
    pending_.clear();
    rx_.clear();
    incoming_.clear();
}

// The generation step is what kills the bus's handles to this unit. connected_ is left as it is,
// and the next open's Connect starts the line afresh.
void SimUnit::Unplug() {
    if (!plugged_) return;
    plugged_ = false;
    ++plugGeneration_;
    pending_.clear();
    rx_.clear();
    incoming_.clear();
    Note(TraceKind::Unplugged, {}, "unplugged");
}

void SimUnit::UnplugFor(uint32_t ms) {
    Unplug();
    replugPending_ = true;
    replugAt_ = clock_.NowMs() + ms;
}

// The unplug happens in ReplugIfDue, which runs only when the bus polls or lists devices, so it
// may come later than unplugAt_.
void SimUnit::UnplugAfter(uint32_t ms) {
    unplugPending_ = true;
    unplugAt_ = clock_.NowMs() + ms;
}

void SimUnit::ReplugIfDue() {
    if (unplugPending_ && clock_.NowMs() >= unplugAt_) {
        unplugPending_ = false;
        Unplug();
    }
    // A unit due both to unplug and to replug goes out and comes back in within this one call.
    if (!replugPending_ || clock_.NowMs() < replugAt_) return;
    replugPending_ = false;
    plugged_ = true;
    Note(TraceKind::Unplugged, {}, "plugged in");
}

void SimUnit::SetParity(uint8_t parity) {
    if (parity != parity_) Note(TraceKind::ParitySwitch, {parity}, {});
    parity_ = parity;
}

void SimUnit::ReceiveFromPc(const uint8_t* bytes, size_t n) {
    const uint64_t now = clock_.NowMs();
    // The parity is fixed for the whole call. In mark parity every byte is an address byte that
    // starts a new frame, so the PC must send the address byte on its own and then switch parity
    // for the rest.
    const bool address = parity_ == devlink::FT_PARITY_MARK;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        if (address) {
            if (!incoming_.empty()) Note(TraceKind::BadInput, incoming_, "frame cut short");
            incoming_.assign(1, b);
            addressAt_ = now;
            haveData_ = false;
            continue;
        }
        if (incoming_.empty()) {
            // Stray data bytes that arrive in the same millisecond join one trace entry instead of
            // making one entry per byte.
            if (!trace_.empty() && trace_.back().kind == TraceKind::BadInput &&
                trace_.back().note == "data without an address byte" &&
                trace_.back().timeMs == now)
                trace_.back().bytes.push_back(b);
            else
                Note(TraceKind::BadInput, {b}, "data without an address byte");
            continue;
        }
        if (!haveData_) {
            dataAt_ = now;
            haveData_ = true;
        }
        incoming_.push_back(b);
        // The length field in bytes 2 and 3 counts the whole frame, address byte and checksum
        // included. A frame is complete when that many bytes have come.
        if (incoming_.size() >= 4) {
            const size_t length = devlink::GetU16BE(&incoming_[2]);
            if (length < devlink::kMinFrameLength) {
                Note(TraceKind::BadInput, incoming_, "length below 6");
                incoming_.clear();
            } else if (incoming_.size() == length) {
                FrameComplete();
            }
        }
        // FrameComplete may unplug the unit on a fault trigger, and the rest of this write is then
        // dropped.
        if (!plugged_) return;
    }
}

void SimUnit::FrameComplete() {
    const uint64_t now = clock_.NowMs();
    Frame f;
    // The swap leaves incoming_ empty, ready for the next address byte.
    f.swap(incoming_);
    const size_t length = f.size();
    TraceEntry entry{now, TraceKind::FromPc, f, true, true, {}};
    entry.checksumOk = devlink::FrameChecksumValid(f.data(), length - 1);
    const devlink::CommandInfo* info = devlink::FindCommand(f[4]);
    const bool ourNode = f[0] == devlink::kNodeDsp || f[0] == devlink::kNodeVexa ||
                         f[0] == devlink::kNodeLevel;
    // The note names only the first problem found, in this order: unknown command, foreign node,
    // wrong source.
    entry.lengthOk = info && devlink::LengthAllowed(info->out, length);
    if (!info) entry.note = "unknown command";
    else if (!ourNode) entry.note = "no such node";
    else if (f[1] != devlink::kNodePc) entry.note = "source is not the PC";

    // The device needs its pauses: 25 ms between the address byte and the rest, 45 ms after a
    // frame; 75 ms for both around each data block of a firmware upload.
    const bool firmwareData = IsFirmwareData(f);
    const uint32_t tolerance = config_.pacingToleranceMs;
    const uint32_t needData = firmwareData ? kFirmwareDataMs : kAfterAddressMs;
    const uint64_t dataGap = dataAt_ - addressAt_;
    // Example: a 20 ms gap with a tolerance of 3 gives 23, which is below the 25 needed, so a
    // violation is recorded.
    if (dataGap + tolerance < needData)
        pacing_.push_back({now, static_cast<uint32_t>(dataGap), needData, true, f});
    if (haveLastFrame_) {
        // After a firmware data block, the next address byte must wait 75 ms instead of 45.
        const uint32_t needAddress = lastWasFirmwareData_ ? kFirmwareDataMs : kAfterFrameMs;
        const uint64_t gap = addressAt_ - lastFrameEndAt_;
        if (gap + tolerance < needAddress)
            pacing_.push_back({addressAt_, static_cast<uint32_t>(gap), needAddress, false, f});
    }
    lastFrameEndAt_ = now;
    haveLastFrame_ = true;
    lastWasFirmwareData_ = firmwareData;
    trace_.push_back(entry);

    ++framesReceived_;
    // writeFaultAfterCommand keeps the write faults off until the PC sends that command.
    if (faults_.writeFaultAfterCommand >= 0 && f.size() > 4 && f[4] == faults_.writeFaultAfterCommand)
        writeFaultArmed_ = true;
    if (faults_.unplugAfterCommand >= 0) {
        // The command starts a countdown of unplugAfterCount further frames. With a count of 2 the
        // unit is pulled out on the second frame after the command; with 0 it is pulled out on the
        // command frame itself. A frame that triggers an unplug is traced but never handled.
        if (unplugCountdown_ < 0 && f.size() > 4 && f[4] == faults_.unplugAfterCommand)
            unplugCountdown_ = faults_.unplugAfterCount;
        else if (unplugCountdown_ > 0)
            --unplugCountdown_;
        if (unplugCountdown_ == 0) {
            unplugCountdown_ = -1;
            Unplug();
            return;
        }
    }
    // framesReceived_ counts every frame since construction, and neither ClearTrace nor Connect
    // resets it. unplugOnCommand pulls the unit out on that command before it is handled.
    if ((faults_.unplugAfterFrames >= 0 && framesReceived_ >= faults_.unplugAfterFrames) ||
        (faults_.unplugOnCommand >= 0 && f.size() > 4 && f[4] == faults_.unplugOnCommand)) {
        Unplug();
        return;
    }
    // A unit acts only on sound frames for its own nodes.
    if (!entry.checksumOk || !ourNode) return;
    // accept_, when set, can refuse commands the unit would otherwise handle. Commands with no
    // handler are ignored.
    if (accept_ && !accept_(f[4])) return;
    auto it = handlers_.find(f[4]);
    if (it != handlers_.end()) it->second(*this, f);
}

size_t SimUnit::Poll() {
    if (!connected_ || !plugged_) return 0;
    const uint64_t now = clock_.NowMs();
    // A unit with a Vexa greets until the PC answers. In SilentUntilDisconnect mode it also stays
    // silent after one answer, until a Disconnect clears the latch.
    const bool helloDue = config_.vexa && config_.hello != HelloMode::Never &&
                          !helloAnswered_ &&
                          !(config_.hello == HelloMode::SilentUntilDisconnect && helloLatched_) &&
                          now >= nextHelloAt_;
    if (helloDue) {
        SendRaw(Frame(std::begin(devlink::kHelloFrame), std::end(devlink::kHelloFrame)));
        nextHelloAt_ = now + config_.helloRepeatMs;
    }
    size_t moved = 0;
    // Groups leave in the order they were queued. Schedule keeps ready times from falling, so the
    // first group not yet due ends the pass.
    while (!pending_.empty() && pending_.front().readyAt <= now) {
        const Frame& b = pending_.front().bytes;
        rx_.insert(rx_.end(), b.begin(), b.end());
        moved += b.size();
        pending_.pop_front();
    }
    // The bus uses this byte count to signal the PC's receive event only when something arrived.
    return moved;
}

std::vector<Frame> SimUnit::FramesFromPc() const {
    std::vector<Frame> out;
    for (const TraceEntry& e : trace_)
        if (e.kind == TraceKind::FromPc) out.push_back(e.bytes);
    return out;
}

std::vector<uint8_t> SimUnit::ParitySwitches() const {
    std::vector<uint8_t> out;
    for (const TraceEntry& e : trace_)
        if (e.kind == TraceKind::ParitySwitch) out.push_back(e.bytes[0]);
    return out;
}

// Call counters, framesReceived_ and the fault state are kept, so faults counted by call number go
// on counting.
void SimUnit::ClearTrace() {
    trace_.clear();
    pacing_.clear();
    writeSizes_.clear();
}

}  // namespace sim
