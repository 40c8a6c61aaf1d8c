#include "app/frame_dispatch.h"

#include "link/frame.h"

namespace app {

std::vector<FrameParser> InDispatchOrder(const MainWindowParsers& p) {
    std::vector<FrameParser> out;
    for (const FrameParser* parse : {&p.tuning, &p.externalSources, &p.outputLevels, &p.wizard, &p.dynamicEq,
                                     &p.preset, &p.source, &p.workingMode})
        if (*parse) out.push_back(*parse);
    return out;
}

DispatchResult DispatchReceivedFrames(devlink::UsbLink& link, const std::vector<FrameParser>& parsers,
                                      const std::function<void()>& onBadFrame) {
    return DispatchFrames(link.ReceivedFrames(), parsers, onBadFrame,
                          [&link](uint64_t id) { link.RemoveFrame(id); });
}

size_t DiscardLeftFrames(devlink::UsbLink& link) {
    constexpr uint8_t kDumpReply = static_cast<uint8_t>(devlink::DeviceCommand::DiagnosticsDump);
    size_t dropped = 0;
    for (const devlink::ReceivedFrame& f : link.ReceivedFrames()) {
        if (f.bytes.size() > 4 && f.bytes[4] == kDumpReply) continue;
        if (link.RemoveFrame(f.id)) ++dropped;
    }
    return dropped;
}

DispatchResult DispatchFrames(std::vector<devlink::ReceivedFrame> frames,
                              const std::vector<FrameParser>& parsers,
                              const std::function<void()>& onBadFrame,
                              const std::function<void(uint64_t id)>& remove) {
    DispatchResult result;
    size_t i = 0;
    while (i < frames.size()) {
        const devlink::Frame& f = frames[i].bytes;
        if (f.size() < devlink::kMinFrameLength || !devlink::FrameChecksumValid(f.data(), f.size() - 1)) {
            ++result.badFrames;
            if (onBadFrame) onBadFrame();
            ++i;
            continue;
        }
        int taken = 0;
        for (const FrameParser& parse : parsers) taken |= parse(f.data(), f.size());
        if (!taken) {
            ++i;
            continue;
        }
        remove(frames[i].id);
        frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(i));
        ++result.taken;
        // Start again at the head. The parsers' effects come from the order in which frames are
        // offered, so the walk keeps it whole: after each frame taken, the frames passed over are
        // offered again (a parser may act on a frame it does not take, and one taken may change
        // what a parser makes of the next), and a bad frame passed over shows the communication
        // error again. The walk is over a copy, so nothing forces the restart; it stays so that
        // the parsers and the user see the same walk whatever the list's layout. A read-back holds
        // a few hundred frames, so walking them again costs little.
        i = 0;
    }
    return result;
}

}  // namespace app
