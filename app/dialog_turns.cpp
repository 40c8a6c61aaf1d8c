#include "app/dialog_turns.h"

namespace app {

OpenBox WhatIsOpen(const PollRequests& r, bool boxShown, bool exitDialogShown) {
    if (r.scan) return OpenBox::Scan;
    if (boxShown) return OpenBox::Box;
    if (exitDialogShown) return OpenBox::ExitDialog;
    if (r.readFromDevice || r.sendAll || r.finalize || r.firmwareUpdate || r.dynEqSend || r.wizardRunning)
        return OpenBox::DeviceDialog;
    return OpenBox::None;
}

// A lost link is asked about only online and over nothing else. Over the scan it is not asked
// at all: the scan's finish opens the link afresh. Over the exit dialog the program is on its way
// out: rather than a question that would hide the main window and scan behind the dialog, the
// dialog asks what it asks offline (save the changes to a file), so that its answer still ends the
// program and the changes are not lost. Over a device dialog or a box it waits: the device dialogs
// report the failure in their own result, and a scan started from the question over the
// dynamic-equalisation dialog would never run (that dialog takes every poll cycle while open).
DialogTurn DecideDialogTurn(DialogMessage m, OpenBox open, bool online, bool rescue) {
    if (m == DialogMessage::LinkLost) {
        if (!online) return DialogTurn::Drop;  // the link it is about is gone already
        switch (open) {
            case OpenBox::None: return DialogTurn::Open;
            case OpenBox::Scan: return DialogTurn::Drop;
            case OpenBox::ExitDialog: return DialogTurn::OfflineExit;
            case OpenBox::Box:
            case OpenBox::DeviceDialog: return DialogTurn::Wait;
        }
    }
    if (rescue && (m == DialogMessage::IoWizard || m == DialogMessage::DynamicEq)) return DialogTurn::Drop;
    if (open != OpenBox::None) return DialogTurn::Wait;
    // A flow served by the poll thread has nobody to serve it offline (the thread ended with the
    // link): a message held while the program went offline comes back to nothing, rather than
    // opening a dialog that would wait for good over a disabled or hidden main window.
    if (!online && NeedsPollThread(m)) return DialogTurn::Drop;
    return DialogTurn::Open;
}

bool NeedsPollThread(DialogMessage m) {
    switch (m) {
        case DialogMessage::Scan:
        case DialogMessage::ReadBack:
        case DialogMessage::Write:
        case DialogMessage::Firmware: return true;
        default: return false;
    }
}

}  // namespace app
