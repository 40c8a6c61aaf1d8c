// The start-up record: where the program's entry and the application object's start-up meet the
// measurement of start-up (os/phases.h; bench/startup_bench.sh reads what it writes). The entry
// holds it and gives it to the application object as the watch of its start-up. Without
// DARVIX_PHASES in the environment every call returns at once.
#pragma once

#include <windows.h>

#include "app/startup_watch.h"
#include "os/phases.h"

namespace app {

class StartupRecord : public StartupWatch {
public:
    // Marks "WinMain": the record's first phase.
    StartupRecord();
    StartupRecord(const StartupRecord&) = delete;
    StartupRecord& operator=(const StartupRecord&) = delete;

    void Phase(const char* name);
    // Each step of the application object's start-up is a phase, and so is each page or dialog
    // it makes ("DSPSetting created"); the probes' pauses are a tally, so that the record tells
    // their prescribed waits from the rest of their time.
    void StepDone(const char* step) override;
    void Created(const char* object) override;
    os::Sleeper& ProbeSleeper() override { return probeWaits_; }
    // The main window's creation has returned (all of start-up ran inside it).
    void MainWindowCreated(HWND main);
    // Each message the loop has dispatched: once the main window is on screen and nothing is left
    // to paint, the record takes its census of what the windows hold and is written.
    void Dispatched(const MSG& msg);

private:
    HWND main_ = nullptr;
    bool recording_ = false;
    os::TalliedSleeper probeWaits_{os::SystemSleeper(), "probe-waits"};
};

}  // namespace app
