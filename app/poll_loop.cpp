#include "app/poll_loop.h"

namespace app {

PollLoop::PollLoop(LinkRequests& requests, const PollFlows& flows, devlink::LinkNotifier& notifier,
                   os::Sleeper& sleeper, const PollConfig& config)
    : r_(requests), flows_(flows), notifier_(notifier), sleeper_(sleeper), config_(config) {
    lastGoodDevice_ = config.linkDeviceNumber;
}

PollRequests RequestsOf(const PollFlows& flows, const LinkRequests& link) {
    PollRequests r;
    r.dynEqSend = flows.dynamicEq && flows.dynamicEq->SendRequested();
    r.wizardRunning = flows.wizard && flows.wizard->WizardRunning();
    r.connectDevice = link.DeviceToConnect();
    r.scan = flows.scan && flows.scan->ScanRequested();
    r.readFromDevice = link.ReadBackRequested();
    r.sendAll = flows.update && flows.update->WriteRequested();
    r.firmwareUpdate = flows.firmware && flows.firmware->UpdateRequested();
    r.finalize = flows.update && flows.update->FinalizeRequested();
    return r;
}

PollRequests PollLoop::Requests() const { return RequestsOf(flows_, r_); }

bool PollLoop::FirmwareRefused() {
    return !config_.rescue &&
           link_->CheckFirmwareVersion(&notifier_, config_.versionMajor, config_.versionMinor) == 0;
}

void PollLoop::Run() {
    link_ = std::make_unique<devlink::UsbLink>(config_.ftdi, config_.linkDeviceNumber, &notifier_,
                                                sleeper_, config_.clock ? *config_.clock : os::SystemClock());
    link_->SetCancel(&stop_);
    if (config_.onLinkCreated) config_.onLinkCreated(*link_);
    linkOpen_ = link_->Open(flows_.com->Get()) != 0;
    if (linkOpen_ && FirmwareRefused()) {
        quit_ = true;
        notifier_.Post(kMsgQuit, 16, 0);
    }

    while (!quit_) {
        sleeper_.SleepMs(kCycleMs);
        if (!online_.load() || stop_.load()) break;

        if (flows_.commands) flows_.commands->ServeCommands(*link_, notifier_);

        PollState state;
        state.linkOpen = linkOpen_;
        state.dynEqDialogExists = flows_.dynamicEq != nullptr;
        state.wizardExists = flows_.wizard != nullptr;
        state.firmwareDialogExists = flows_.firmware != nullptr;
        state.updateDialogState = flows_.update ? flows_.update->GetState() : 0;
        state.firmwarePhase = state.firmwareDialogExists ? flows_.firmware->GetPhase() : 0;

        switch (ChoosePollWork(Requests(), state)) {
            case PollWork::DynamicEq:
                link_->SetReceiveGate(1);
                flows_.dynamicEq->SendPendingChanges(*link_);
                break;
            case PollWork::Wizard: flows_.wizard->ServeRequests(*link_); break;
            case PollWork::ChangeDevice: ChangeDevice(r_.DeviceToConnect()); break;
            case PollWork::ScanStep:
                link_->SetReceiveGate(0);
                // The link's own state, not the step's result: only the finish step opens it, and
                // a cycle between the finish and the main window clearing the request must not
                // mark the just-opened link closed.
                flows_.scan->ScanStep(*link_, *flows_.com, sleeper_);
                linkOpen_ = link_->IsOpen() != 0;
                break;
            case PollWork::ReadBack: ReadBack(); break;
            case PollWork::SendAll: SendAll(); break;
            case PollWork::Firmware:
                link_->SetReceiveGate(1);
                flows_.firmware->RunFirmwareUpdate(*link_);
                break;
            case PollWork::Finalize: flows_.update->RunFinalize(*link_); break;
            case PollWork::Idle: Idle(); break;
            case PollWork::Nothing: break;
        }
        if (stop_.load()) quit_ = true;
    }

    if (flows_.update && config_.rescue && online_.load()) flows_.update->SetStateAndSend(link_.get(), 3);
    link_->SendCommand35();
    link_->Close();
    if (link_->GetLastGoodDevice() != -1) lastGoodDevice_ = link_->GetLastGoodDevice();
}

void PollLoop::ChangeDevice(int32_t number) {
    notifier_.Post(kMsgEnableMain, 0, 0);
    link_->SendCommand35();
    link_->Close();
    // The Com Setup menu lists the units attached now; the link's list dates from when it was made
    // or from the last scan, and would miss a unit plugged in since (the probe would then find no
    // such number and fall back to the old unit). Only a closed link lists anew.
    link_->RebuildDeviceList();
    sleeper_.SleepMs(50);
    link_->SetReceiveGate(0);
    devlink::DeviceProbeInfo info{};
    info.deviceNumber = number;
    link_->Probe(info);
    bool readRequested = false;
    if (info.identified) {
        sleeper_.SleepMs(50);
        linkOpen_ = link_->Open(number) != 0;
        if (linkOpen_) {
            flows_.com->Set(number);
            if (FirmwareRefused()) {
                quit_ = true;
                notifier_.Post(kMsgQuit, 18, 0);
            } else {
                notifier_.Post(kMsgReadFromDevice, 1, 0);
                readRequested = true;
            }
        }
    } else {
        linkOpen_ = link_->Open(flows_.com->Get()) != 0;
        if (linkOpen_ && FirmwareRefused()) {
            quit_ = true;
            notifier_.Post(kMsgQuit, 20, 0);
        }
    }
    // The read-back flow gives the main window back when it ends; a change that came to nothing
    // must give it back here, or the window stays disabled.
    if (!readRequested && !quit_) notifier_.Post(kMsgEnableMain, 1, 0);
    r_.DeviceChanged();
}

void PollLoop::ReadBack() {
    if (r_.ReadBackDone()) {
        sleeper_.SleepMs(kCycleMs);
        return;
    }
    sleeper_.SleepMs(200);
    link_->SetReceiveGate(0);
    const int vexa = link_->QueryCommand13();
    notifier_.Post(kMsgVexaVersion, static_cast<uintptr_t>(vexa), 0);
    // Any non-zero byte is the unit's word that the read-back is complete.
    const int complete = link_->QueryCommand92();
    r_.MarkReadBackDone();
    link_->SetReceiveGate(1);
    notifier_.Post(kMsgReadBackDone, complete != 0 ? 1 : 0, reinterpret_cast<intptr_t>(link_.get()));
}

// Each step runs only while the write is still asked for: the dialog may end it meanwhile. The
// bracket around it (0xA5, 0xA6) always closes.
void PollLoop::SendAll() {
    devlink::PollUpdate& update = *flows_.update;
    link_->SetReceiveGate(1);
    update.SetStateAndSend(link_.get(), 2);
    if (flows_.senders) {
        devlink::PollSenders& senders = *flows_.senders;
        if (update.WriteRequested()) senders.MarkAllDirty();
        if (update.WriteRequested() && senders.TakeRoutingResend()) senders.SendRoutingAndSources(*link_);
        if (update.WriteRequested()) senders.SendAllPending(*link_);
    }
    update.SetStateAndSend(link_.get(), 3);
}

void PollLoop::Idle() {
    link_->SetReceiveGate(1);
    const int served = flows_.wizard ? flows_.wizard->ServeRequests(*link_) : 0;
    if (!flows_.senders) return;
    if (served == 0 && flows_.senders->TakeExternalSourceResend())
        flows_.senders->RequestExternalSourceResend(*link_);
    flows_.senders->SendIdle(*link_);
}

}  // namespace app
