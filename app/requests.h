// What the poll thread is asked to do. The flows' own requests live in the flows' objects (see
// link/poll_flows.h); the poll loop's two flows, the read-back and a change of device, keep theirs
// here. PollRequests is what stands at one moment, as the cycle's choice and the main window's
// turns read it.
#pragma once

#include <atomic>
#include <cstdint>

namespace app {

// The requests that stand at one moment, taken from the flows.
struct PollRequests {
    uint32_t scan = 0;
    int32_t connectDevice = 0;  // device number to change to; 0 none
    uint32_t readFromDevice = 0;
    uint32_t sendAll = 0;
    uint32_t wizardRunning = 0;
    uint32_t dynEqSend = 0;
    uint32_t finalize = 0;
    uint32_t firmwareUpdate = 0;
};

// The read-back and the change of device, shared by the main window and the poll loop. The main
// window asks for and withdraws the read-back; the loop marks it done, and the window asks again
// for a retry. The main window asks for a device; the loop clears the request when it has changed
// to it or fallen back.
class LinkRequests {
public:
    // User interface thread.
    void RequestReadBack() {
        readDone_.store(0);
        readFromDevice_.store(1);
    }
    void EndReadBack() { readFromDevice_.store(0); }
    void RequestDevice(int32_t number) { connectDevice_.store(number); }

    // Poll thread.
    bool ReadBackRequested() const { return readFromDevice_.load() != 0; }
    bool ReadBackDone() const { return readDone_.load() != 0; }
    void MarkReadBackDone() { readDone_.store(1); }
    int32_t DeviceToConnect() const { return connectDevice_.load(); }
    void DeviceChanged() { connectDevice_.store(0); }

private:
    std::atomic<uint32_t> readFromDevice_{0};
    std::atomic<uint32_t> readDone_{0};
    std::atomic<int32_t> connectDevice_{0};
};

}  // namespace app
