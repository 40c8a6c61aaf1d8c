// What the poll thread serves of the program's flows, one small interface per flow. Each is
// implemented by the flow's own object beside its logic, and that object also holds the words the
// user interface thread and the poll thread share for the flow: the user interface raises and
// withdraws its request there, the poll thread asks whether it stands and serves it. The poll loop
// keeps only its own two flows (the read-back and a change of device) and the order in which a
// cycle picks its one piece of work.
#pragma once

#include <cstdint>

namespace os {
class Sleeper;
}

namespace devlink {

class UsbLink;
class LinkNotifier;

// The stored device number ("Com"): the loop opens it, a change of device and the scan store it.
class ComSetting {
public:
    virtual ~ComSetting() = default;
    virtual int32_t Get() = 0;
    virtual void Set(int32_t number) = 0;
};

// The application's one-shot commands (the hidden keys' dump and reset, Reset Settings' restart,
// the working mode), served at the start of every cycle before its one piece of work.
class PollCommands {
public:
    virtual ~PollCommands() = default;
    virtual void ServeCommands(UsbLink& link, LinkNotifier& notifier) = 0;
};

// The dynamic-equalisation dialog: while it is open it takes every cycle.
class PollDynamicEq {
public:
    virtual ~PollDynamicEq() = default;
    virtual bool SendRequested() const = 0;
    virtual void SendPendingChanges(UsbLink& link) = 0;
};

// The I/O wizard: served while it runs, and in every idle cycle.
class PollWizard {
public:
    virtual ~PollWizard() = default;
    virtual bool WizardRunning() const = 0;
    // Non-zero: something was served.
    virtual int ServeRequests(UsbLink& link) = 0;
};

// The device scan: one step a cycle while it is asked for.
class PollScan {
public:
    virtual ~PollScan() = default;
    virtual bool ScanRequested() const = 0;
    // 1: the finish step opened the link.
    virtual int ScanStep(UsbLink& link, ComSetting& com, os::Sleeper& sleeper) = 0;
};

// Writing the whole tuning, and FINALIZE: the update dialog's run.
class PollUpdate {
public:
    // The run's state. The dialog starts a run (kRunning: the poll thread may work) and takes the
    // state back to kIdle when it ends or gives up; the poll thread opens the write on the unit or
    // takes FINALIZE (kBegun) and ends it (kEnded), which the dialog's timer reads.
    enum State : int { kIdle = 0, kRunning = 1, kBegun = 2, kEnded = 3 };

    virtual ~PollUpdate() = default;
    virtual bool WriteRequested() const = 0;
    virtual bool FinalizeRequested() const = 0;
    virtual int GetState() const = 0;
    // kBegun opens the write on the unit (0xA5), kEnded ends it (0xA6).
    virtual void SetStateAndSend(UsbLink* link, int state) = 0;
    virtual void RunFinalize(UsbLink& link) = 0;
};

// The firmware image: sent once the dialog waits for it.
class PollFirmware {
public:
    virtual ~PollFirmware() = default;
    virtual bool UpdateRequested() const = 0;
    // 2: the dialog waits for the upload.
    virtual int GetPhase() const = 0;
    virtual void RunFirmwareUpdate(UsbLink& link) = 0;
};

// The pages' send cycles: the write's walk with its routing resend, and the idle cycle's walk with
// the external sources' resend.
class PollSenders {
public:
    virtual ~PollSenders() = default;
    // The write: everything marked, the routing map and the sources first when a setup load asked
    // for them (true: they were asked for, and the request is taken), then everything sent.
    virtual void MarkAllDirty() = 0;
    virtual bool TakeRoutingResend() = 0;
    virtual void SendRoutingAndSources(UsbLink& link) = 0;
    virtual void SendAllPending(UsbLink& link) = 0;
    // The idle cycle: the sources' enable flags again when asked for (true: taken), then every
    // page's pending changes.
    virtual bool TakeExternalSourceResend() = 0;
    virtual void RequestExternalSourceResend(UsbLink& link) = 0;
    virtual void SendIdle(UsbLink& link) = 0;
};

}  // namespace devlink
