/*
 * Maps tab-bar clicks and menu commands to main-window messages and prepares the menus as plain
 * data. OnClick hit-tests through ClickMessage and stores the page or preset that was hit.
 * OpenMenu remembers the menu id, so that a later OnCommand resolves the item id against that menu
 * through CommandAction. ListComDevices and CountDevices ask the FTDI driver through its function
 * table and return an empty list or zero when a function is missing or fails.
 */
#include "pages/tab_bar_logic.h"

#include <algorithm>
#include <cstring>

#include "ui/messages.h"

namespace pages {

std::optional<TabMessage> ClickMessage(int x, int y, bool rescue) {
    if (rescue) return std::nullopt;
    // Page tabs are tested before preset tabs, and the first hit wins; wParam is the tab's index.
    for (int i = 0; i < 3; ++i)
        if (kPageHits[i].Contains(x, y)) return TabMessage{ui::MsgSelectPage, i, 0};
    for (int i = 0; i < 4; ++i)
        if (PresetHit(i).Contains(x, y)) return TabMessage{ui::MsgSelectPreset, i, 0};
    return std::nullopt;
}

std::vector<ComDevice> ListComDevices(const devlink::FtdiApiTable* ftdi) {
    std::vector<ComDevice> out;
    if (!ftdi) return out;
    auto create = ftdi->Get<devlink::FT_CreateDeviceInfoList_t>(devlink::kFT_CreateDeviceInfoList);
    auto detail = ftdi->Get<devlink::FT_GetDeviceInfoDetail_t>(devlink::kFT_GetDeviceInfoDetail);
    if (!create || !detail) return out;
    devlink::FT_DWORD count = 0;
    if (create(&count) != devlink::FT_OK) return out;
    // The driver writes at most 16 and 64 bytes; the buffers are larger so that a description
    // that is too long can be seen for what it is instead of overrunning.
    constexpr size_t kBuffer = 256;
    // At most 1000 entries are examined, whatever count the driver reports.
    for (devlink::FT_DWORD i = 0; i < count && i < 1000; ++i) {
        char serial[kBuffer] = {};
        char description[kBuffer] = {};
        devlink::FT_DWORD flags = 0, type = 0, id = 0, location = 0;
        devlink::FT_HANDLE handle = nullptr;
        // A failing entry is skipped, so index keeps the driver's position and may have gaps.
        if (detail(i, &flags, &type, &id, &location, serial, description, &handle) != devlink::FT_OK) continue;
        const size_t n = strnlen(description, kBuffer);
        // strnlen stops at the buffer's end. An empty description, or one longer than 64
        // characters, drops the device.
        if (n < 1 || n > 64) continue;
        out.push_back({static_cast<int>(i), std::string(description, n)});
    }
    return out;
}

int CountDevices(const devlink::FtdiApiTable* ftdi) {
    if (!ftdi) return 0;
    auto list = ftdi->Get<devlink::FT_ListDevices_t>(devlink::kFT_ListDevices);
    if (!list) return 0;
    devlink::FT_DWORD n = 0;
    if (list(&n, nullptr, devlink::FT_LIST_NUMBER_ONLY) != devlink::FT_OK) return 0;
    // A count above 100000 is treated as no devices.
    return n > 100000 ? 0 : static_cast<int>(n);
}

MenuPlan PrepareMenu(const MenuFacts& f) {
    MenuPlan plan;
    if (f.menuId == kMenuConfig) {
        plan.checks.push_back({kCmdStandard, f.workingMode == model::kStandardMode});
        plan.checks.push_back({kCmdExpert, f.workingMode != model::kStandardMode});
        // Com is greyed here only offline and below only online with no devices. The rescue set
        // never contains it, so Config's list has no repeats and sorting is enough.
        if (!f.online) plan.greyed.push_back(kConfigComPos);
        // In rescue mode the tuning pages and the two wizards' dialogs were created disabled, and
        // they stay so when the link goes: offline the items that would open or change them are
        // greyed as well, or one of the wizards would hide the main window behind a dialog that
        // takes no input.
        if (f.rescue)
            plan.greyed.insert(plan.greyed.end(), {kConfigWizardPos, kConfigSourcePos, kConfigDynEqWizardPos,
                                                   kConfigDynEqPos, kConfigModePos});
        // Bit i ticks position i; for example, mask 0b00101 ticks Aux1 and S/PDIF.
        for (int i = 0; i < 5; ++i) plan.sourceTicks[i] = (f.sourceMask >> i) & 1u ? 1 : 0;
        plan.rebuildCom = true;
        for (const ComDevice& d : f.devices)
            plan.comItems.push_back({d.description, kCmdDeviceBase + d.index, d.index == f.comSetting - 1});
        if (plan.comItems.empty() && f.online) plan.greyed.push_back(kConfigComPos);
        std::sort(plan.greyed.begin(), plan.greyed.end());
        plan.checks.push_back({kCmdDynEqOn, f.dynamicEqSwitch == 0});
        plan.checks.push_back({kCmdDynEqOff, f.dynamicEqSwitch != 0});
    } else if (f.menuId == kMenuFile) {
        // Offline plus rescue gives {3,4,7,0,1,3,4,9}. Finalize and Sync then appear twice, which
        // the sort and unique below reduce to {0,1,3,4,7,9}.
        if (!f.online) plan.greyed = {kFileFinalizePos, kFileSyncPos, kFileFirmwarePos};
        // Rescue mode's greyed items stay greyed once the link has gone (the pages they work on
        // stay disabled).
        if (f.rescue)
            plan.greyed.insert(plan.greyed.end(),
                               {kFileLoadPos, kFileSavePos, kFileFinalizePos, kFileSyncPos, kFileResetAnswersPos});
        std::sort(plan.greyed.begin(), plan.greyed.end());
        plan.greyed.erase(std::unique(plan.greyed.begin(), plan.greyed.end()), plan.greyed.end());
        // Offline, position 10 keeps its own text.
        if (f.online) plan.renamePosition10 = "Restore Factory Defaults";
    }
    return plan;
}

namespace {

struct CommandRow {
    int menuId;
    int id;
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
};

// lParam rows holding this value post the selected preset in its place.
constexpr intptr_t kPresetArg = -100;  // stands for the selected preset

constexpr CommandRow kCommands[] = {
    {kMenuFile, kCmdLoadSetup, ui::MsgSetupFile, 1, 0},
    {kMenuFile, kCmdSaveSetup, ui::MsgSetupFile, 0, 0},
    {kMenuFile, kCmdFinalize, ui::MsgWriteToDevice, 1, 1},
    {kMenuFile, kCmdPcToDevice, ui::MsgWriteToDevice, 1, 0},
    {kMenuFile, kCmdDeviceToPc, ui::MsgReadFromDevice, 1, 0},
    {kMenuFile, kCmdCheckUpdates, ui::MsgCheckUpdates, 1, 0},
    {kMenuFile, kCmdUpdateFirmware, ui::MsgUpdateFirmware, 1, 0},
    {kMenuFile, kCmdResetSettings, ui::MsgResetSettings, 0, 0},
    {kMenuFile, kCmdCredits, ui::MsgCredits, 0, 0},
    {kMenuFile, kCmdExit, ui::MsgCloseApp, 0, 0},
    {kMenuConfig, kCmdIoWizard, ui::MsgWizard, 1, 0},
    {kMenuConfig, kCmdSourceAux1 + 0, ui::MsgToggleSource, 0, 0},
    {kMenuConfig, kCmdSourceAux1 + 1, ui::MsgToggleSource, 1, 0},
    {kMenuConfig, kCmdSourceAux1 + 2, ui::MsgToggleSource, 2, 0},
    {kMenuConfig, kCmdSourceAux1 + 3, ui::MsgToggleSource, 3, 0},
    {kMenuConfig, kCmdSourceAux1 + 4, ui::MsgToggleSource, 4, 0},
    {kMenuConfig, kCmdDynEqWizard, ui::MsgDynamicEqDialog, 1, 0},
    {kMenuConfig, kCmdDynEqOn, ui::MsgDynamicEqSwitch, 0, 0},
    {kMenuConfig, kCmdDynEqOff, ui::MsgDynamicEqSwitch, 1, 0},
    {kMenuConfig, kCmdScanPort, ui::MsgScan, 1, 0},
    {kMenuConfig, kCmdStandard, ui::MsgWorkingMode, model::kStandardMode, 0},
    {kMenuConfig, kCmdExpert, ui::MsgWorkingMode, model::kExpertMode, 0},
    {kMenuPreset, kCmdLoadAllPresets, ui::MsgPresetFile, 1, -1},
    {kMenuPreset, kCmdSaveAllPresets, ui::MsgPresetFile, 0, -1},
    {kMenuPreset, kCmdLoadCurrentPreset, ui::MsgPresetFile, 1, kPresetArg},
    {kMenuPreset, kCmdSaveCurrentPreset, ui::MsgPresetFile, 0, kPresetArg},
    {kMenuPreset, kCmdPresetDefault, ui::MsgCopyPreset, -1, kPresetArg},
};

}  // namespace

// The checks run in a fixed order: reset answers, device items, copy items, then the table. An id
// matched by an earlier check never reaches the table.
MenuAction CommandAction(int menuId, int id, int preset, int deviceCount) {
    MenuAction action;
    if (menuId == kMenuFile && id == kCmdResetDefaultAnswer) {
        action.resetDefaultAnswers = true;
        return action;
    }
    // Any Config id of 58000 or above is treated as a device item. One past deviceCount posts
    // nothing; otherwise wParam is the 1-based number, so 58001 posts 2.
    if (menuId == kMenuConfig && id >= kCmdDeviceBase) {
        if (id < kCmdDeviceBase + deviceCount)
            action.post = TabMessage{ui::MsgConnectDevice, id - kCmdDeviceBase + 1, 0};
        return action;
    }
    if (menuId == kMenuPreset && id >= kCmdCopyFromA && id < kCmdCopyFromA + 4) {
        const int from = id - kCmdCopyFromA;
        // Copying a preset onto itself posts nothing. With preset 1, id 40141 posts
        // MsgCopyPreset(0, 1).
        if (from != preset) action.post = TabMessage{ui::MsgCopyPreset, from, preset};
        return action;
    }
    for (const CommandRow& row : kCommands) {
        if (row.menuId != menuId || row.id != id) continue;
        // For example, kCmdLoadCurrentPreset with preset 2 posts MsgPresetFile(1, 2). An id found
        // in no row leaves post empty.
        action.post = TabMessage{row.message, row.wParam, row.lParam == kPresetArg ? preset : row.lParam};
        break;
    }
    return action;
}

std::optional<TabMessage> TabBarLogic::OnClick(int x, int y) {
    std::optional<TabMessage> m = ClickMessage(x, y, rescue_);
    if (!m) return m;
    // ClickMessage yields only page or preset messages, so anything else is a preset.
    if (m->message == ui::MsgSelectPage) page_ = static_cast<int>(m->wParam);
    else preset_ = static_cast<int>(m->wParam);
    return m;
}

std::optional<int> TabBarLogic::OpenMenu(int menuId) {
    // An unknown id leaves the remembered menu as it was. In rescue mode the Preset menu is
    // refused, just as preset clicks are.
    if (menuId != kMenuFile && menuId != kMenuConfig && menuId != kMenuPreset) return std::nullopt;
    if (menuId == kMenuPreset && rescue_) return std::nullopt;
    menuId_ = menuId;
    return menuId;
}

MenuAction TabBarLogic::OnCommand(int notifyCode, intptr_t control, int id, int deviceCount) const {
    // A nonzero notification code or a control handle means the command does not come from a menu
    // item, so nothing happens.
    if (notifyCode != 0 || control != 0 || id == 0) return {};
    return CommandAction(menuId_, id, preset_, deviceCount);
}

}  // namespace pages
