/*
 * Resets every page, then sets the pending mode and menu tick to Standard.
 */
#include "app/settings_reset.h"

namespace app {

void ResetPagesToDefaults(ResetTargets& pages, PendingCommands& commands) {
    pages.ResetPages();
    commands.SetWorkingMode(model::kStandardMode);
    pages.ShowWorkingMode(model::kStandardMode);
}

}  // namespace app
