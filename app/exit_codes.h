// The program's exit codes. 0: the main window was destroyed. Each of the others ends the program
// without its window and says why: a unit whose firmware this program does not run with (the check
// showed its own box first), found at start-up, by the poll thread or after a device scan; or no
// main window at all. The end-to-end cases take them from here by name.
#pragma once

namespace app {

enum ExitCode : int {
    kExitFirmwareStoredUnit = 12,      // start-up: the unit on the stored number ("Com")
    kExitFirmwareSecondAttempt = 14,   // start-up: the unit its second attempt found
    kExitFirmwarePollOpen = 16,        // the poll thread's first open of "Com"
    kExitFirmwareNewDevice = 18,       // a change of device: the new unit
    kExitFirmwareDeviceReopened = 20,  // a change of device that found none: "Com" opened again
    kExitFirmwareScanned = 22,         // the unit a scan connected
    kExitFirmwareScannedBlank = 26,    // the blank unit a scan connected
    kExitNoMainWindow = 30,            // the main window's class or the window could not be made
};

}  // namespace app
