// The poll thread: the one thread that talks to the device after start-up. Every 25 ms it serves
// the flows' requests and the pages' pending changes, and reports only by posting to the main
// window. What it calls of the pages and dialogs goes through one small interface per flow
// (link/poll_flows.h), implemented by the flows' own objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/decisions.h"
#include "app/requests.h"
#include "link/ftdi.h"
#include "link/notifier.h"
#include "link/poll_flows.h"
#include "link/usb_link.h"
#include "os/time.h"
#include "ui/messages.h"

namespace app {

// Main-window messages the poll thread posts.
constexpr uint32_t kMsgEnableMain = ui::MsgEnableMain;
constexpr uint32_t kMsgRestartBox = ui::MsgRestartBox;  // (0, 0) the reset went out, (1, 0) it did not
constexpr uint32_t kMsgReadFromDevice = ui::MsgReadFromDevice;
constexpr uint32_t kMsgReadBackDone = ui::MsgReadBackDone;
constexpr uint32_t kMsgVexaVersion = ui::MsgVexaVersion;
constexpr uint32_t kMsgQuit = ui::MsgQuit;
static_assert(devlink::kMsgLinkFailed == ui::MsgLinkFailed && devlink::kMsgIdentified == ui::MsgIdentified);

// The flows the loop serves, each by its own object; one that does not exist is null (a request
// of its flow then never stands). The stored device number is always given.
struct PollFlows {
    devlink::ComSetting* com = nullptr;
    devlink::PollCommands* commands = nullptr;
    devlink::PollDynamicEq* dynamicEq = nullptr;
    devlink::PollWizard* wizard = nullptr;
    devlink::PollScan* scan = nullptr;
    devlink::PollUpdate* update = nullptr;
    devlink::PollFirmware* firmware = nullptr;
    devlink::PollSenders* senders = nullptr;
};

// What the flows and the link's requests ask of the poll thread now.
PollRequests RequestsOf(const PollFlows& flows, const LinkRequests& link);

struct PollConfig {
    const devlink::FtdiApiTable* ftdi = nullptr;
    int32_t linkDeviceNumber = -1;  // the last device on which the device answered
    bool rescue = false;
    int versionMajor = 0;
    int versionMinor = 0;
    // Called with the loop's link right after it is made (tests attach their time-keeping).
    std::function<void(devlink::UsbLink&)> onLinkCreated;
    // The time the loop's sleeper keeps (null: the system's clock).
    const os::Clock* clock = nullptr;
};

class PollLoop {
public:
    static constexpr uint32_t kCycleMs = 25;

    PollLoop(LinkRequests& requests, const PollFlows& flows, devlink::LinkNotifier& notifier,
             os::Sleeper& sleeper, const PollConfig& config);

    // The thread body: returns when the stop flag is set, the program goes offline or the
    // firmware check fails.
    void Run();

    // Set by the destructor of the application; also cancels a reply wait in progress.
    void Stop() { stop_.store(1); }
    // 0 ends the loop at the next cycle (the program went offline), and a reply wait in progress
    // with it: a wizard's detection waits for the unit without a time-out.
    void SetOnline(bool online) {
        online_.store(online ? 1 : 0);
        if (!online) stop_.store(1);
    }
    bool Online() const { return online_.load() != 0; }

    // The loop's link; valid from the start of Run until the loop object is destroyed, so that
    // the user interface can still walk a read-back's frames after the thread has ended.
    devlink::UsbLink* Link() const { return link_.get(); }
    // The last device that answered, for the next link the application makes.
    int32_t LastGoodDevice() const { return lastGoodDevice_.load(); }

private:
    // What stands now, from the flows.
    PollRequests Requests() const;
    bool FirmwareRefused();
    void ChangeDevice(int32_t number);
    void ReadBack();
    void SendAll();
    void Idle();

    LinkRequests& r_;
    PollFlows flows_;
    devlink::LinkNotifier& notifier_;
    os::Sleeper& sleeper_;
    PollConfig config_;
    std::unique_ptr<devlink::UsbLink> link_;
    bool linkOpen_ = false;
    bool quit_ = false;
    std::atomic<int> stop_{0};
    std::atomic<int> online_{1};
    std::atomic<int32_t> lastGoodDevice_{-1};
};

}  // namespace app
