// Which dialog may open when: the one rule for every message of the main window that opens a
// dialog or a box. Only one of them is on the screen at a time; a message that would open a second
// one waits until the first has been answered and then comes back, in the order the messages
// came. "Rescue Mode" never opens a dialog that it created disabled: such a dialog takes no input
// and would hide the main window behind it for good.
#pragma once

#include "app/requests.h"

namespace app {

// What is on the screen over (or in place of) the main window when such a message arrives.
enum class OpenBox {
    None,
    Box,           // a box with its own loop: a question, the Credits, the restart box, a file dialog
    ExitDialog,    // the question on closing
    Scan,          // the device scan
    DeviceDialog,  // read-back, write or FINALIZE, firmware update, dynamic equalisation, I/O wizard
};

// The messages that open a dialog or a box.
enum class DialogMessage {
    LinkLost,    // the question whether to reconnect (MsgLinkFailed with a failure)
    RestartBox,  // "Close this application and restart 'darvix' device."
    Credits,
    IoWizard,    // created disabled in "Rescue Mode"
    DynamicEq,   // created disabled in "Rescue Mode"
    Scan,
    ReadBack,    // the first attempt (a retry runs in the dialog already open)
    Write,       // write to the device or FINALIZE
    Exit,        // the question on closing
    Firmware,
    Command,     // a menu command whose flow asks or opens a file dialog (setup and preset files,
                 // copy preset, reset settings, working mode)
};

enum class DialogTurn {
    Open,         // goes ahead now
    Wait,         // held until nothing is open, then comes back in the order of arrival
    Drop,         // nothing happens
    OfflineExit,  // the lost link turns the open exit dialog into its offline question
};

// The innermost of what is open: the scan first (a unit lost while it probes is the scan's own
// business), then a box (it has a loop of its own over whatever is below it), the exit dialog, a
// device dialog.
OpenBox WhatIsOpen(const PollRequests& r, bool boxShown, bool exitDialogShown);

DialogTurn DecideDialogTurn(DialogMessage m, OpenBox open, bool online, bool rescue);

// The scan, the read-back, the write (and FINALIZE) and the firmware update run on the poll
// thread, which runs only online. Their messages wait for their turn like any other; offline their
// turn is Drop. A dropped scan ends as a cancelled one does (the main window it hid comes back).
bool NeedsPollThread(DialogMessage m);

// The lost link's turn (MsgLinkFailed with a failure): Open asks the question now.
inline DialogTurn DecideLinkFailure(OpenBox open, bool online, bool rescue) {
    return DecideDialogTurn(DialogMessage::LinkLost, open, online, rescue);
}

}  // namespace app
