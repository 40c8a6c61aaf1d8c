#include "link/firmware_upload.h"

#include <algorithm>
#include <cstring>

#include "link/bytes.h"
#include "link/usb_link.h"

namespace devlink {

namespace {
constexpr size_t kBeginLength = 14;
constexpr size_t kDataOverhead = 10;  // header 5, block number 4, checksum 1
constexpr size_t kResultLength = 9;
}  // namespace

Frame BuildFirmwareBeginMessage(uint32_t imageSize) {
    Frame f = NewFrame(kNodeDsp, DeviceCommand::FirmwareBlock, kBeginLength);
    if (f.empty()) return f;
    PutU32LE(&f[5], 1);
    PutU32LE(&f[9], imageSize);
    SealFrame(f);
    return f;
}

Frame BuildFirmwareDataMessage(const uint8_t* bytes, size_t n, uint32_t block) {
    if (!bytes || n < 1 || n > kFirmwareBlockSize) return {};
    Frame f = NewFrame(kNodeDsp, DeviceCommand::FirmwareBlock, n + kDataOverhead);
    if (f.empty()) return f;
    PutU32LE(&f[5], block);
    std::memcpy(&f[9], bytes, n);
    SealFrame(f);
    return f;
}

Frame BuildFirmwareEndMessage() { return BuildSimpleFrame(kNodeDsp, DeviceCommand::FirmwareEnd); }

// A sound line sends the image's frames at the line rate (the data blocks and their 10 bytes of
// frame each), the loop pauses twice a block (after the address byte and after the frame) and the
// unit rests at most once a kFirmwarePauseEvery bytes. Twice that, and the minute a unit may hold
// its line while it writes its flash (UsbLink::kQuietStallLimitMs, which a single write already
// allows), is the bound. A 60000-byte image: 118 blocks, 61180 bytes on the line (17.53 s), 118
// pauses of 150 ms (17.7 s), at most 6 rests (9 s): 44.23 s, so 88.45 s + 60 s = 148.45 s, where a
// line that takes 3 bytes every 384 ms passes every bound of a single write and would take some
// two hours. A 4 KB image has 64.8 s, a 256 KB one 7.4 minutes.
uint64_t FirmwareImageBudgetMs(size_t imageSize) {
    const uint64_t blocks = (imageSize + kFirmwareBlockSize - 1) / kFirmwareBlockSize;
    const uint64_t line = UsbLink::LineTimeMs(imageSize + blocks * kDataOverhead);
    const uint64_t pacing = blocks * 2 * kFirmwareDataPauseMs;
    const uint64_t rests = imageSize / kFirmwarePauseEvery * kFirmwarePauseMs;
    return kFirmwareBudgetMargin * (line + pacing + rests) + UsbLink::kQuietStallLimitMs;
}

FirmwareUpload::FirmwareUpload(const std::vector<uint8_t>& file, std::atomic<int>& phase, ResultPost post)
    : file_(file), phase_(phase), post_(std::move(post)) {}

void FirmwareUpload::Run(UsbLink& link) {
    // The program's stop ends the upload where it is: the program is going, and nothing it could
    // still tell the unit or show the user is worth holding its end for.
    RunUpdatePhase(kFirmwarePhaseSending, link);
    if (link.Cancelled()) return;
    // The begin message did not go out (the link failed on it, or had failed before): the unit
    // was told of no update, and the link's failure has been reported. The image and the end
    // message would go nowhere, the image for as long as its bound: the update ends now, not
    // completed.
    if (link.IsFailed()) {
        EndUnanswered();
        return;
    }
    SendFirmwareImage(link);
    if (link.Cancelled()) return;
    RunUpdatePhase(kFirmwarePhaseResult, link);
}

namespace {

// The unit's rests, in steps short enough that the program's stop is not held up by one.
constexpr uint32_t kRestStepMs = 100;

void Rest(os::Sleeper& sleeper, const UsbLink& link, uint32_t ms) {
    for (uint32_t left = ms; left > 0 && !link.Cancelled();) {
        const uint32_t step = std::min(left, kRestStepMs);
        sleeper.SleepMs(step);
        left -= step;
    }
}

}  // namespace

void FirmwareUpload::RunUpdatePhase(int phase, UsbLink& link) {
    if (phase == kFirmwarePhaseSending) {
        phase_.store(phase);
        // Whatever the unit says before the end message is no result: keep it out.
        link.SetReceiveGate(1);
        result_ = 0;
        answered_ = false;
        const size_t size = ImageSize();
        // An empty image sends no begin; the end message still goes and the unit decides.
        if (size > 0 && size <= 0xFFFFFFFFu)
            link.Send(BuildFirmwareBeginMessage(static_cast<uint32_t>(size)));
        return;
    }
    if (phase != kFirmwarePhaseResult) return;
    phase_.store(phase);
    link.SetReceiveGate(0);
    // A 0xCB still queued from an earlier FINALIZE (or a repeated one) would otherwise be taken
    // for this upload's result: only what answers this end message counts.
    link.ClearReceived();
    // The unit may still be writing its last block and hold its line meanwhile: the end message
    // waits for it as a block would. Error reporting is on again: a link lost here is reported.
    link.Send(BuildFirmwareEndMessage());
    link.AllowFlashHold(0);
    uint8_t reply[kResultLength] = {};
    answered_ = link.WaitResponse(static_cast<uint8_t>(DeviceCommand::UpdateResult), reply, sizeof reply,
                                  kFirmwareResultTimeoutMs, true, nullptr) != 0;
    result_ = answered_ ? static_cast<uint32_t>(reply[6]) + 65536u * reply[7] : 0;
    if (post_) post_(result_);
    link.SetReceiveGate(1);
}

void FirmwareUpload::EndUnanswered() {
    phase_.store(kFirmwarePhaseResult);
    answered_ = false;
    result_ = 0;
    if (post_) post_(result_);
}

void FirmwareUpload::SendFirmwareImage(UsbLink& link) {
    link.SetReceiveGate(1);
    // A write that fails while the image goes out neither stops it nor raises the disconnect
    // question: the unit's result decides, and the end message reports a link that is gone. Only
    // a line that has given up for good (it took nothing for a minute, trickles so slowly that a
    // block does not go out in a minute and a half, or has not taken the whole image within
    // FirmwareImageBudgetMs; see UsbLink) or the program's stop ends the image early: the rest
    // would go nowhere.
    link.SetErrorReporting(0);
    link.SetQuietWriteBudget(FirmwareImageBudgetMs(ImageSize()));
    // From the first block until the end message is out, the unit may hold its line for its flash.
    link.AllowFlashHold(1);
    os::Sleeper& sleeper = link.Sender().sleeper();
    const size_t end = file_.size();
    size_t at = kFirmwareFileHeaderSize;
    uint32_t block = kFirmwareFirstDataBlock;
    size_t count = 0;
    while (at < end && !link.QuietWriteFailed() && !link.Cancelled()) {
        const size_t n = std::min(kFirmwareBlockSize, end - at);
        link.Send(BuildFirmwareDataMessage(file_.data() + at, n, block), Pacing::FirmwareData);
        at += n;
        ++block;
        count += n;
        if (count >= kFirmwarePauseEvery) {
            Rest(sleeper, link, kFirmwarePauseMs);
            count = 0;
        }
    }
    // A line that gave up is reported here, as the lost link it is; the end message then finds
    // the link failed, and the wait for the result ends at once with none.
    link.SetErrorReporting(1);
    Rest(sleeper, link, kFirmwarePauseMs);
}

}  // namespace devlink
