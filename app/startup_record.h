// The start-up record seen from the program's entry: the one place where the entry meets the
// measurement of its start-up (os/phases.h; bench/startup_bench.sh reads what it writes). Without
// DARVIX_PHASES in the environment every call returns at once.
#pragma once

#include <windows.h>

namespace app {

class StartupRecord {
public:
    // Marks "WinMain": the record's first phase.
    StartupRecord();
    StartupRecord(const StartupRecord&) = delete;
    StartupRecord& operator=(const StartupRecord&) = delete;

    void Phase(const char* name);
    // The main window's creation has returned (all of start-up ran inside it).
    void MainWindowCreated(HWND main);
    // Each message the loop has dispatched: once the main window is on screen and nothing is left
    // to paint, the record takes its census of what the windows hold and is written.
    void Dispatched(const MSG& msg);

private:
    HWND main_ = nullptr;
    bool recording_ = false;
};

}  // namespace app
