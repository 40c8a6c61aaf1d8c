// The connection to one Darvix over the FTDI bridge: the device list, opening by device number,
// the line configuration, 9-bit address writes, the receiver thread and its frame list, waiting for
// replies, the receive gate, and the short exchanges the link performs itself.
//
// Threads: one thread at a time writes and waits (the poll thread, or the owner of a temporary
// link); the receiver thread appends frames; the user interface thread may walk and remove frames.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/frame.h"
#include "link/ftdi.h"
#include "link/notifier.h"
#include "link/receive.h"
#include "link/reply_channel.h"
#include "os/event.h"
#include "os/time.h"

namespace devlink {

// One attached FTDI device as the driver lists it.
struct UsbDeviceEntry {
    int32_t index;          // 0-based position in the driver's list
    char description[64];   // zero-terminated, at most 59 characters
    char serial[64];        // zero-terminated, at most 59 characters
    uint32_t locationId;
};

// One complete frame received from the device, in arrival order. The id tells frames apart for
// RemoveFrame even when their bytes are equal.
struct ReceivedFrame {
    uint64_t id;
    Frame bytes;
};

// What a probe of one device number found (each flag 0 or 1).
struct DeviceProbeInfo {
    int32_t deviceNumber = 0;
    int32_t found = 0;
    int32_t identified = 0;
    int32_t helloAnswered = 0;
    int32_t blankUnit = 0;
    int32_t spare[2] = {};
};

enum class FirmwareVerdict { Accept, DeviceNewer, DeviceOlder };

// The comparison of the version check: only major and minor count.
FirmwareVerdict CompareFirmwareVersion(int deviceMajor, int deviceMinor, int major, int minor);

constexpr const char* kFirmwareBoxTitle = "Warning";
constexpr const char* kFirmwareNewerText =
    "This software is outdated compared with device firmware. Please update 'darvix' PC Software.";
constexpr const char* kFirmwareOlderText =
    "Darvix firmware is too old. Please restart this application \nin rescue mode and upgrade "
    "firmware.";

class UsbLink : public FrameWriter, public ReplyChannel {
public:
    static constexpr int kHandshakeTimeoutMs = 3000;
    static constexpr int kIdentifyTimeoutMs = 3000;
    static constexpr size_t kIdentifyReplyLength = 14;
    static constexpr uint32_t kGateSettleMs = 200;
    static constexpr uint32_t kPollMs = 15;
    static constexpr int kParityTries = 10;
    static constexpr uint32_t kParityRetryMs = 15;
    static constexpr size_t kWriteChunk = 512;
    static constexpr int kMaxChunkFailures = 2048;
    // A write that moves nothing for this long gives up and fails the link.
    static constexpr uint64_t kStallLimitMs = 2000;
    // While error reporting is off (a firmware image goes out) the unit may hold the line while it
    // writes its flash, so a write waits far longer than kStallLimitMs: it gives up when the line
    // has taken none of its bytes for kQuietStallLimitMs, or has not taken them all within
    // kQuietWriteLimitMs (a line that trickles a byte at a time would otherwise hold an image of
    // 500 blocks for a day). A line that trickles just fast enough to pass both on every block is
    // left to the image's own deadline (SetQuietWriteBudget). Each leaves the link failed; the
    // failure is reported when error reporting comes back on.
    static constexpr uint64_t kQuietStallLimitMs = 60000;
    static constexpr uint64_t kQuietWriteLimitMs = 90000;
    static constexpr uint32_t kBaudRate = 38400;
    // Start bit, 8 data bits, the parity bit (the 9th bit of the bus) and the stop bit.
    static constexpr uint32_t kBitsPerByte = 11;
    // The time n bytes take on the line, rounded up to the millisecond.
    static constexpr uint64_t LineTimeMs(uint64_t n) {
        return (n * kBitsPerByte * 1000 + kBaudRate - 1) / kBaudRate;
    }
    // With error reporting on, a write whose line keeps taking a few bytes now and then (so that
    // kStallLimitMs never passes) gives up all the same once it has taken this long: its bytes at
    // the line rate and kStallLimitMs on top (2150 ms for 521 bytes, 2002 ms for 6).
    static constexpr uint64_t WriteLimitMs(uint64_t n) { return LineTimeMs(n) + kStallLimitMs; }

    // ftdi: the bound table (not owned; may be null: then nothing opens). notifier: the main
    // window, or null. sleeper: every pause and poll of the link; clock: how long a write has
    // made no progress (the sleeper's time in tests).
    UsbLink(const FtdiApiTable* ftdi, int lastGoodDevice, LinkNotifier* notifier,
            os::Sleeper& sleeper, const os::Clock& clock = os::SystemClock());
    // Closes the link when the owner has not.
    ~UsbLink() override;
    UsbLink(const UsbLink&) = delete;
    UsbLink& operator=(const UsbLink&) = delete;

    // --- device list, open, configure, write, close ---
    int Open(int deviceNumber);
    void ConfigurePort();
    // FrameWriter: n bytes as the address byte (MARK parity) or as data (SPACE). 1 or 0.
    int Write(const uint8_t* bytes, size_t n, bool addressByte) override;
    void Close();

    const std::vector<UsbDeviceEntry>& DeviceList() const { return devices_; }
    // Lists the attached devices anew (the constructor's list misses a unit plugged in later).
    // Does nothing while the link is open.
    void RebuildDeviceList();
    int HighestListIndex() const;
    int IsBlankUnit() const { return blankCopy_; }
    // Off while a firmware image goes out. Turned on again after a write gave up while it was
    // off, it reports that failure (0x8009) unless the program is stopping or the link's failure
    // was reported already: a link posts one failure until it is opened again.
    void SetErrorReporting(int on);
    // A write gave up while error reporting was off (the line stalled or trickled, the image's
    // time ran out, or the program stops): the rest of the image is not worth sending. Cleared
    // when reporting comes back on.
    int QuietWriteFailed() const { return quietFailure_.load(); }
    // While on, the unit may hold its line to write its flash, and a write with error reporting on
    // waits for a line that takes nothing as long as one with it off: kQuietStallLimitMs without
    // progress, its bytes' line time and kQuietStallLimitMs in all. Failing calls count as ever.
    // A firmware upload turns it on from its first data block until its end message is out (see
    // FirmwareUpload); Open turns it off.
    void AllowFlashHold(int on) { flashHold_.store(on != 0 ? 1 : 0); }
    // Bounds the writes made while error reporting is off, all of them together, to ms from now:
    // a write under way when that has passed, or begun after it, gives up as one on a stalled
    // line does (the link failed, reported when reporting comes back on). Turning error reporting
    // on lifts the bound.
    void SetQuietWriteBudget(uint64_t ms);
    int GetLastGoodDevice() const { return lastGoodDevice_; }
    int DeviceNumber() const { return deviceNumber_; }
    int IsOpen() const { return open_.load(); }
    int IsIdentified() const { return identified_; }
    int HelloAnswered() const { return helloAnswered_; }
    int IsFailed() const { return failed_.load(); }
    int IsConfigured() const { return configured_; }
    int LineMode() const { return lineMode_; }
    int BlankUnit() const { return blankUnit_; }
    int IdentifyDone() const { return identifyDone_; }
    // Bytes 9..12 of the last identify reply; shown as [3].[2].[1].[0].
    std::array<uint8_t, 4> FirmwareVersion() const { return firmwareVersion_; }

    // --- receiving ---
    void SetReceiveGate(int closed) override;
    int ReceiveGateClosed() const { return flags_.gateClosed.load(); }
    // 1 when a frame of that command came (copied into out, min(size, its length) bytes, the rest
    // of out zeroed). 0, checked after each 15 ms poll, when the time-out is spent (-1: none),
    // *cancel or the link's own cancel flag becomes non-zero, the link is closed or failed, or the
    // driver's status query fails (then the link is marked failed and that is reported once).
    // Every reply wait of the program goes through here.
    int WaitResponse(uint8_t command, uint8_t* out, size_t size, int timeoutMs, bool remove,
                     const std::atomic<int>* cancel) override;
    std::optional<ReceivedFrame> FindFrame(uint8_t command) const;
    bool RemoveFrame(uint64_t id);
    void ClearReceived() override;
    // A copy of the list, oldest first, for a walk that must not hold the lock.
    std::vector<ReceivedFrame> ReceivedFrames() const;
    size_t ReceivedCount() const;
    // Cuts the receive buffer into frames (receiver thread).
    void ParseReceived();

    // --- exchanges ---
    int Handshake(int timeoutMs);
    int Identify();
    int CheckFirmwareVersion(LinkNotifier* owner, int major, int minor);
    // The Vexa's version (0x13): low byte major, next byte minor; 0 when it did not answer.
    int QueryCommand13();
    // Asks for the whole tuning (0x92) and waits up to 30 s for its end (0x93): non-zero when the
    // unit reported it complete.
    int QueryCommand92();
    // The goodbye (0x35) to the level node and then to the Vexa, before the link is closed.
    int SendCommand35();
    int Probe(DeviceProbeInfo& info);
    // Tells a unit that the PC is going (the disconnect) when the program ends without having
    // used it: opens it as a probe does, sends the disconnect and closes. Nothing reaches the
    // owner meanwhile (no identify notice, no lost-link question): the program is ending. 1 when
    // the unit opened.
    int Farewell(int deviceNumber);

    // The one send function over this link.
    const FrameSender& Sender() const { return sender_; }
    void Send(const Frame& frame, Pacing pacing = Pacing::Normal) { sender_.Send(frame, pacing); }

    // A flag that ends every reply wait of this link as soon as it becomes non-zero, and a write
    // at its first chunk that moves nothing (the poll thread's stop flag, so that the program can
    // end during a 30 s read-back or on a stalled line). Not owned.
    void SetCancel(const std::atomic<int>* cancel) { cancel_ = cancel; }
    // The flag given to SetCancel is set: the program stops.
    bool Cancelled() const { return cancel_ && cancel_->load() != 0; }

    // Where the driver-trouble traces (" - ", " + ", " * ") go; stdout by default, null for none.
    void SetTrace(std::FILE* out) { trace_ = out; }

    // How many times the receiver thread has gone back to sleep since the link was made: a test
    // that feeds bytes can wait for the count to move to know they have been handled.
    uint64_t ReceiverIdleCount() const { return receiverIdle_.load(); }

    // Thread start routine: no link, 0; else runs the receive loop and returns 16.
    static int ReceiveThreadStart(UsbLink* link);

private:
    class ListSink;
    void ResetIdentity();
    void ReceiveLoop();
    bool ReadAvailable(ZeroedBytes& area, ListSink& sink);
    bool SwitchParity(int mode);
    // Marks the link failed and tells the owner, the first time since the link was opened.
    void ReportFailure();
    bool QuietDeadlinePassed(uint64_t now) const;
    void Trace(const char* text);
    template <class Fn>
    Fn Entry(FtdiSlot slot) const {
        return ftdi_ ? ftdi_->Get<Fn>(slot) : nullptr;
    }

    const FtdiApiTable* ftdi_;
    LinkNotifier* notifier_;
    os::Sleeper& sleeper_;
    const os::Clock& clock_;
    FrameSender sender_;
    std::FILE* trace_ = stdout;

    int deviceNumber_ = -1;
    std::atomic<int> open_{0};
    int identified_ = 0;
    int helloAnswered_ = 0;
    int blankCopy_ = 0;
    FT_HANDLE handle_ = nullptr;
    int lineMode_ = 0;  // 1 MARK, 0 SPACE
    int configured_ = 0;
    std::mutex parityLock_;
    std::unique_ptr<os::Event> stopEvent_;
    std::unique_ptr<os::Event> receiveEvent_;
    std::thread receiver_;

    ReceiveFlags flags_;
    ReceiveBuffer buffer_;  // receiver thread only
    mutable std::mutex listLock_;
    std::list<ReceivedFrame> frames_;
    uint64_t nextFrameId_ = 1;
    std::atomic<uint64_t> receiverIdle_{0};

    std::array<uint8_t, 4> firmwareVersion_{};
    int blankUnit_ = 0;
    int identifyDone_ = 0;
    std::vector<UsbDeviceEntry> devices_;
    int lastGoodDevice_;
    std::atomic<int> failed_{0};
    std::atomic<int> reported_{0};  // the failure was posted since the link was opened
    std::atomic<int> errorReporting_{1};
    std::atomic<int> quietFailure_{0};
    std::atomic<int> flashHold_{0};
    std::atomic<uint64_t> quietDeadline_{0};  // the clock's time SetQuietWriteBudget set; 0: none
    const std::atomic<int>* cancel_ = nullptr;
    bool probing_ = false;  // the writing thread's own: failures post nothing while set
};

}  // namespace devlink
