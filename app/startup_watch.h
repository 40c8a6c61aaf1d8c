// Start-up as whoever measures it sees it. The application object tells its watch when each step
// of its start-up is done and pauses its probes with the watch's sleeper; what is kept of that is
// the watch's business. The program's entry gives its start-up record (app/startup_record.h); a
// start-up nobody watches runs the same, with this class's defaults.
#pragma once

#include "os/time.h"

namespace app {

class StartupWatch {
public:
    virtual ~StartupWatch() = default;
    // A step is done ("start-up dialog confirmed", "probe ends", "main window restyled", ...).
    virtual void StepDone(const char* /*step*/) {}
    // A page or dialog has been made, by its class name ("DSPSetting").
    virtual void Created(const char* /*object*/) {}
    // The sleeper the start-up probes pause with.
    virtual os::Sleeper& ProbeSleeper() { return os::SystemSleeper(); }
};

}  // namespace app
