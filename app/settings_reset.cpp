#include "app/settings_reset.h"

namespace app {

namespace {
constexpr int kStandardMode = 1;
}

void ResetPagesToDefaults(ResetTargets& pages, PendingCommands& commands) {
    pages.ResetPages();
    commands.SetWorkingMode(kStandardMode);
    pages.ShowWorkingMode(kStandardMode);
}

}  // namespace app
