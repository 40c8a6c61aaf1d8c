// The tab bar's logic: hit testing, menu preparation as data, the device list through the FTDI
// table, and the command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "os/settings.h"
#include "pages/tab_bar_logic.h"
#include "ui/messages.h"

namespace {

using pages::MenuAction;
using pages::MenuFacts;
using pages::MenuPlan;
using pages::TabMessage;

// Preset tabs are checked against fixed rectangles, then clicks are tried around every edge. The
// cases show page tabs spanning x 550..699, 710.. and 1023 with y up to 31, a gap at x 700, and
// preset rectangles whose right and bottom edges are excluded: (343,15) hits preset 0 but (344,5)
// and (430,16) hit nothing.
TEST(TabBarHits, PagesAndPresets) {
    // The preset tabs follow from the strip's rectangle.
    const pages::TabRect expected[4] = {{315, 1, 344, 16}, {350, 1, 379, 16}, {384, 1, 413, 16}, {419, 1, 448, 16}};
    // Each of the four preset rectangles is compared field by field, so a shift of any single edge
    // fails here.
    for (int i = 0; i < 4; ++i) {
        const pages::TabRect r = pages::PresetHit(i);
        EXPECT_EQ(r.left, expected[i].left);
        EXPECT_EQ(r.top, expected[i].top);
        EXPECT_EQ(r.right, expected[i].right);
        EXPECT_EQ(r.bottom, expected[i].bottom);
    }
    struct Case {
        int x, y;
        uint32_t message;  // 0: nothing
        int index;
    } cases[] = {
        {550, 10, ui::MsgSelectPage, 0}, {699, 31, ui::MsgSelectPage, 0}, {700, 20, 0, 0},
        {710, 10, ui::MsgSelectPage, 1}, {870, 20, ui::MsgSelectPage, 2}, {1023, 31, ui::MsgSelectPage, 2},
        {900, 32, 0, 0},                 {549, 20, 0, 0},                 {315, 1, ui::MsgSelectPreset, 0},
        {343, 15, ui::MsgSelectPreset, 0}, {344, 5, 0, 0},              {350, 5, ui::MsgSelectPreset, 1},
        {400, 5, ui::MsgSelectPreset, 2}, {447, 10, ui::MsgSelectPreset, 3}, {430, 16, 0, 0},
        {300, 5, 0, 0},                  {20, 10, 0, 0},
    };
    // Every expected hit is also clicked with the rescue flag set, which must turn it into no
    // message at all.
    for (const Case& c : cases) {
        const auto m = pages::ClickMessage(c.x, c.y, false);
        if (!c.message) {
            EXPECT_FALSE(m.has_value()) << c.x << "," << c.y;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.x << "," << c.y;
        // A hit carries the tab's index as the first parameter and 0 as the second.
        EXPECT_EQ(*m, (TabMessage{c.message, c.index, 0})) << c.x << "," << c.y;
        EXPECT_FALSE(pages::ClickMessage(c.x, c.y, true).has_value()) << "rescue";
    }
}

// OnClick both returns the message and records the selection, and a click on the tab already
// selected still returns its message. In rescue mode clicks produce nothing and leave the page at
// 0, the Preset menu is refused without changing MenuId from -1, the File menu opens, and an
// unknown id 999 is refused while the File menu stays recorded.
TEST(TabBarLogic, ClicksSelectAtOnceAndRepost) {
    pages::TabBarLogic bar(true, false);
    EXPECT_EQ(bar.OnClick(720, 20), (TabMessage{ui::MsgSelectPage, 1, 0}));
    EXPECT_EQ(bar.Page(), 1);
    EXPECT_EQ(bar.OnClick(720, 20), (TabMessage{ui::MsgSelectPage, 1, 0}));  // the selected tab again
    EXPECT_EQ(bar.OnClick(420, 3), (TabMessage{ui::MsgSelectPreset, 3, 0}));
    EXPECT_EQ(bar.Preset(), 3);

    pages::TabBarLogic rescue(true, true);
    EXPECT_FALSE(rescue.OnClick(720, 20).has_value());
    EXPECT_EQ(rescue.Page(), 0);
    EXPECT_FALSE(rescue.OpenMenu(pages::kMenuPreset).has_value());
    EXPECT_EQ(rescue.MenuId(), -1);
    EXPECT_EQ(rescue.OpenMenu(pages::kMenuFile), pages::kMenuFile);
    EXPECT_FALSE(rescue.OpenMenu(999).has_value());
    EXPECT_EQ(rescue.MenuId(), pages::kMenuFile);
}

// Only the menu id and the two connection flags are set; every other field keeps MenuFacts'
// default.
MenuFacts Facts(int menu, bool online, bool rescue) {
    MenuFacts f;
    f.menuId = menu;
    f.online = online;
    f.rescue = rescue;
    return f;
}

// Offline greys File positions 3, 4 and 7 and leaves position 10 alone; online greys nothing and
// renames position 10; rescue greys 0, 1, 3, 4 and 9 but still renames. The Preset menu needs no
// preparation at all.
TEST(MenuPreparation, FileMenu) {
    const MenuPlan offline = pages::PrepareMenu(Facts(pages::kMenuFile, false, false));
    EXPECT_EQ(offline.greyed, (std::vector<int>{3, 4, 7}));
    EXPECT_FALSE(offline.renamePosition10.has_value());
    EXPECT_FALSE(offline.rebuildCom);

    const MenuPlan online = pages::PrepareMenu(Facts(pages::kMenuFile, true, false));
    EXPECT_TRUE(online.greyed.empty());
    EXPECT_EQ(online.renamePosition10, std::optional<std::string>("Restore Factory Defaults"));

    const MenuPlan rescue = pages::PrepareMenu(Facts(pages::kMenuFile, true, true));
    EXPECT_EQ(rescue.greyed, (std::vector<int>{0, 1, 3, 4, 9}));
    EXPECT_EQ(rescue.renamePosition10, std::optional<std::string>("Restore Factory Defaults"));

    const MenuPlan preset = pages::PrepareMenu(Facts(pages::kMenuPreset, true, false));
    EXPECT_TRUE(preset.greyed.empty() && preset.checks.empty() && !preset.rebuildCom);
}

// Config menu ticks follow the facts: workingMode 0 ticks Expert rather than Standard, and
// dynamicEqSwitch 1 ticks Off rather than On.
TEST(MenuPreparation, ConfigMenu) {
    MenuFacts f = Facts(pages::kMenuConfig, false, false);
    f.workingMode = 0;
    // 0x15 is binary 10101, so bits 0, 2 and 4 are set and become the ticks {1, 0, 1, 0, 1} below.
    f.sourceMask = 0x15;  // Aux 1, SPDIF, Phone
    f.dynamicEqSwitch = 1;
    f.devices = {{0, "Darvix"}};
    MenuPlan p = pages::PrepareMenu(f);
    EXPECT_EQ(p.greyed, (std::vector<int>{6}));  // offline: no "Com Setup"
    // The checks come in this fixed order of command ids, each paired with whether it is ticked.
    const std::vector<std::pair<int, bool>> checks = {
        {pages::kCmdStandard, false}, {pages::kCmdExpert, true}, {pages::kCmdDynEqOn, false}, {pages::kCmdDynEqOff, true}};
    EXPECT_EQ(p.checks, checks);
    EXPECT_EQ(p.sourceTicks, (std::array<int, 5>{1, 0, 1, 0, 1}));
    // The Config menu always asks for its Com list to be rebuilt, here even with the device
    // offline.
    EXPECT_TRUE(p.rebuildCom);

    // Online with no device: "Com Setup" greyed; with two, both listed and the "Com" one ticked.
    f = Facts(pages::kMenuConfig, true, false);
    // Online but with no devices, "Com Setup" is still greyed and no Com items are produced.
    p = pages::PrepareMenu(f);
    EXPECT_EQ(p.greyed, (std::vector<int>{6}));
    EXPECT_TRUE(p.comItems.empty());
    // With MenuFacts' default mode and switch values, Standard and Dynamic EQ On are the ticked
    // items.
    EXPECT_EQ(p.checks[0], (std::pair<int, bool>{pages::kCmdStandard, true}));
    EXPECT_EQ(p.checks[2], (std::pair<int, bool>{pages::kCmdDynEqOn, true}));

    // Com items get ids 58000 plus the device's position. comSetting 2 ticks the second device, so
    // the setting counts from 1.
    f.devices = {{0, "Darvix A"}, {1, "Darvix B"}};
    f.comSetting = 2;
    p = pages::PrepareMenu(f);
    EXPECT_TRUE(p.greyed.empty());
    const std::vector<MenuPlan::ComItem> items = {{"Darvix A", 58000, false}, {"Darvix B", 58001, true}};
    EXPECT_EQ(p.comItems, items);

    // Rescue greys the wizards, both Dynamic EQ items and "Working Mode", but not "Com Setup"
    // while devices are listed.
    f.rescue = true;
    p = pages::PrepareMenu(f);
    EXPECT_EQ(p.greyed, (std::vector<int>{0, 1, 3, 4, 8}));
}

// The Config and File menus for each connection state the tab bar can be in, "Rescue Mode" gone
// offline (its scan cancelled, or the lost link's question answered Cancel) among them. Config
// positions: 0 "I/O Configuration Wizard", 1 "External Source", 3 "Dynamic Equalization Wizard",
// 4 "Dynamic Equalization", 6 "Com Setup", 8 "Working Mode". File positions: 0 "Load Setup..",
// 1 "Save Setup..", 3 "FINALIZE to Darvix", 4 "Synchronize", 7 "Update Firmware", 9 "Reset Default
// Answer". One device is attached, so "Com Setup" greys only offline.
TEST(MenuPreparation, EveryConnectionStateAndRescueGoneOffline) {
    // config and file hold the positions expected greyed; renamed says whether File position 10 is
    // renamed.
    struct Case {
        const char* what;
        bool online, rescue, wentOffline;
        std::vector<int> config, file;
        bool renamed;
    } cases[] = {
        {"offline", false, false, false, {6}, {3, 4, 7}, false},
        {"Target", true, false, false, {}, {}, true},
        {"Target gone offline", true, false, true, {6}, {3, 4, 7}, false},
        {"Rescue Mode", true, true, false, {0, 1, 3, 4, 8}, {0, 1, 3, 4, 9}, true},
        {"Rescue Mode gone offline", true, true, true, {0, 1, 3, 4, 6, 8}, {0, 1, 3, 4, 7, 9}, false},
    };
    // The connection flags come from TabBarLogic after SetConnected(false), not from the case.
    // Rescue gone offline therefore greys the union of the rescue and offline sets, and going
    // offline drops the rename.
    for (const Case& c : cases) {
        pages::TabBarLogic logic(c.online, c.rescue);
        if (c.wentOffline) logic.SetConnected(false);
        MenuFacts f = Facts(pages::kMenuConfig, logic.Online(), logic.Rescue());
        f.devices = {{0, "Darvix"}};
        f.comSetting = 1;
        const MenuPlan config = pages::PrepareMenu(f);
        EXPECT_EQ(config.greyed, c.config) << c.what;
        f.menuId = pages::kMenuFile;
        const MenuPlan file = pages::PrepareMenu(f);
        EXPECT_EQ(file.greyed, c.file) << c.what;
        EXPECT_EQ(file.renamePosition10.has_value(), c.renamed) << c.what;
        // The two wizards' dialogs are created disabled in rescue mode: neither item is ever offered.
        const bool wizardsOffered =
            std::find(config.greyed.begin(), config.greyed.end(), pages::kConfigWizardPos) == config.greyed.end() ||
            std::find(config.greyed.begin(), config.greyed.end(), pages::kConfigDynEqWizardPos) == config.greyed.end();
        // The wizards count as offered if either position is left enabled, so this holds only if
        // rescue greys both.
        EXPECT_EQ(wizardsOffered, !c.rescue) << c.what;
        // The Preset menu stays refused in rescue mode even after the link is lost.
        EXPECT_EQ(logic.OpenMenu(pages::kMenuPreset).has_value(), !c.rescue) << c.what;
    }
}

// A driver whose device list the test sets.
struct FakeDevice {
    // A nonzero status is returned by FakeDetail for that device.
    uint32_t status;
    std::string description;
};
// Process-wide state read by the fake driver functions, so each test that changes it must restore
// it.
std::vector<FakeDevice> g_devices;
devlink::FT_STATUS g_listStatus = devlink::FT_OK;

// Reports the current list size and never fails.
devlink::FT_STATUS FTDI_API FakeCreate(devlink::FT_DWORD* count) {
    *count = static_cast<devlink::FT_DWORD>(g_devices.size());
    return devlink::FT_OK;
}
// An index past the list is rejected; otherwise serial and description are written before the
// device's own status is returned.
devlink::FT_STATUS FTDI_API FakeDetail(devlink::FT_DWORD index, devlink::FT_DWORD*, devlink::FT_DWORD*,
                                       devlink::FT_DWORD*, devlink::FT_DWORD*, void* serial, void* description,
                                       devlink::FT_HANDLE*) {
    if (index >= g_devices.size()) return devlink::FT_DEVICE_NOT_FOUND;
    std::strcpy(static_cast<char*>(serial), "DX1");
    // A real driver writes at most 64 bytes; this one writes what it is given (up to 80), so that
    // an over-long description is seen and left out.
    const std::string& d = g_devices[index].description;
    // The copy is the string plus its terminator, capped at 80 bytes: 65 'x' characters write 66
    // bytes, one more than the 64 'y' case.
    std::memcpy(description, d.c_str(), std::min<size_t>(d.size() + 1, 80));
    return g_devices[index].status;
}
// Only the count-only query is answered, and the count is written even when g_listStatus is a
// failure.
devlink::FT_STATUS FTDI_API FakeList(void* count, void*, devlink::FT_DWORD flags) {
    if (flags != devlink::FT_LIST_NUMBER_ONLY) return devlink::FT_INVALID_PARAMETER;
    *static_cast<devlink::FT_DWORD*>(count) = static_cast<devlink::FT_DWORD>(g_devices.size());
    return g_listStatus;
}

// With no entry points, or no table, nothing is listed or counted. Of the six devices, the empty
// description, the 65-character one and the one whose detail fails are left out. Survivors keep
// their driver index, so the list is 0, 4, 5.
TEST(ComDevices, ListedThroughTheDriverTable) {
    devlink::FtdiApiTable table;
    EXPECT_TRUE(pages::ListComDevices(&table).empty());  // no entry points
    EXPECT_TRUE(pages::ListComDevices(nullptr).empty());
    EXPECT_EQ(pages::CountDevices(&table), 0);
    table.Set(devlink::kFT_CreateDeviceInfoList, &FakeCreate);
    table.Set(devlink::kFT_GetDeviceInfoDetail, &FakeDetail);
    table.Set(devlink::kFT_ListDevices, &FakeList);

    g_devices = {{0, "Darvix A"}, {0, ""}, {0, std::string(65, 'x')}, {4, "Failing"}, {0, std::string(64, 'y')},
                 {0, "Darvix B"}};
    const std::vector<pages::ComDevice> list = pages::ListComDevices(&table);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].description, "Darvix A");
    EXPECT_EQ(list[1].index, 4);
    EXPECT_EQ(list[1].description, std::string(64, 'y'));
    EXPECT_EQ(list[2].index, 5);
    // CountDevices counts all six through the list call, including the three ListComDevices drops.
    EXPECT_EQ(pages::CountDevices(&table), 6);
    g_listStatus = devlink::FT_IO_ERROR;
    EXPECT_EQ(pages::CountDevices(&table), 0);
    // Restored at once because the status is global and would fail later counts.
    g_listStatus = devlink::FT_OK;
    g_devices.clear();
    EXPECT_TRUE(pages::ListComDevices(&table).empty());
}

// CommandAction maps a menu id and command id to a message only when the id belongs to that menu.
// The device count bounds the Com ids: 58000 and 58001 connect devices 1 and 2, 58002 with two
// devices and 58000 with none post nothing. For preset commands the current preset lands in the
// second parameter for 40137, 40138 and the copy ids, while 40135 and 40136 send -1. Copy id 40142
// with preset 1 posts nothing.
TEST(MenuCommands, EveryIdOfItsMenu) {
    constexpr int F = pages::kMenuFile, C = pages::kMenuConfig, P = pages::kMenuPreset;
    struct Case {
        int menu, id, preset, devices;
        uint32_t message;  // 0: nothing
        intptr_t w, l;
    } cases[] = {
        {F, 40129, 0, 0, ui::MsgSetupFile, 1, 0},       {F, 40130, 0, 0, ui::MsgSetupFile, 0, 0},
        {F, 40266, 0, 0, ui::MsgWriteToDevice, 1, 1},   {F, 40268, 0, 0, ui::MsgWriteToDevice, 1, 0},
        {F, 40269, 0, 0, ui::MsgReadFromDevice, 1, 0},  {F, 40270, 0, 0, ui::MsgCheckUpdates, 1, 0},
        {F, 40271, 0, 0, ui::MsgUpdateFirmware, 1, 0},  {F, 40280, 0, 0, ui::MsgResetSettings, 0, 0},
        {F, 40131, 0, 0, ui::MsgCredits, 0, 0},         {F, 40132, 0, 0, ui::MsgCloseApp, 0, 0},
        {C, 40133, 0, 0, ui::MsgWizard, 1, 0},          {C, 40285, 0, 0, ui::MsgToggleSource, 0, 0},
        {C, 40289, 0, 0, ui::MsgToggleSource, 4, 0},    {C, 40148, 0, 0, ui::MsgDynamicEqDialog, 1, 0},
        {C, 40282, 0, 0, ui::MsgDynamicEqSwitch, 0, 0}, {C, 40283, 0, 0, ui::MsgDynamicEqSwitch, 1, 0},
        {C, 40149, 0, 0, ui::MsgScan, 1, 0},            {C, 40146, 0, 0, ui::MsgWorkingMode, 1, 0},
        {C, 40147, 0, 0, ui::MsgWorkingMode, 0, 0},     {C, 58000, 0, 2, ui::MsgConnectDevice, 1, 0},
        {C, 58001, 0, 2, ui::MsgConnectDevice, 2, 0},   {C, 58002, 0, 2, 0, 0, 0},
        {C, 58000, 0, 0, 0, 0, 0},                      {P, 40135, 2, 0, ui::MsgPresetFile, 1, -1},
        {P, 40136, 2, 0, ui::MsgPresetFile, 0, -1},     {P, 40137, 2, 0, ui::MsgPresetFile, 1, 2},
        {P, 40138, 3, 0, ui::MsgPresetFile, 0, 3},      {P, 40141, 2, 0, ui::MsgCopyPreset, 0, 2},
        {P, 40144, 2, 0, ui::MsgCopyPreset, 3, 2},      {P, 40142, 1, 0, 0, 0, 0},
        {P, 40140, 1, 0, ui::MsgCopyPreset, -1, 1},
        // An id of another menu than the one last shown does nothing.
        {F, 40133, 0, 0, 0, 0, 0},                      {P, 40129, 0, 0, 0, 0, 0},
        {C, 40135, 0, 0, 0, 0, 0},                      {F, 58000, 0, 2, 0, 0, 0},
        {-1, 40129, 0, 0, 0, 0, 0},                     {C, 40279, 0, 0, 0, 0, 0},
    };
    // Only the reset id sets resetDefaultAnswers, so every case here must leave it false.
    for (const Case& c : cases) {
        const MenuAction a = pages::CommandAction(c.menu, c.id, c.preset, c.devices);
        EXPECT_FALSE(a.resetDefaultAnswers) << c.id;
        if (!c.message) {
            EXPECT_FALSE(a.post.has_value()) << c.menu << " " << c.id;
            continue;
        }
        ASSERT_TRUE(a.post.has_value()) << c.menu << " " << c.id;
        EXPECT_EQ(*a.post, (TabMessage{c.message, c.w, c.l})) << c.id;
    }
    // In the File menu, 40279 asks for the default answers to be reset instead of posting a
    // message; in the Config menu, above, it does nothing.
    const MenuAction reset = pages::CommandAction(F, 40279, 0, 0);
    EXPECT_TRUE(reset.resetDefaultAnswers);
    EXPECT_FALSE(reset.post.has_value());
}

// OnCommand acts only after a menu has been opened, only when its first two arguments are 0, and
// never for id 0. The Preset menu's commands take the preset given to SetPreset, so 40137 sends 3
// as its second parameter.
TEST(MenuCommands, OnlyPlainMenuCommandsAct) {
    pages::TabBarLogic bar(true, false);
    EXPECT_FALSE(bar.OnCommand(0, 0, 40129, 0).post.has_value());  // no menu shown yet
    bar.OpenMenu(pages::kMenuFile);
    EXPECT_TRUE(bar.OnCommand(0, 0, 40129, 0).post.has_value());
    EXPECT_FALSE(bar.OnCommand(1, 0, 40129, 0).post.has_value());
    EXPECT_FALSE(bar.OnCommand(0, 1234, 40129, 0).post.has_value());
    EXPECT_FALSE(bar.OnCommand(0, 0, 0, 0).post.has_value());
    bar.SetPreset(3);
    bar.OpenMenu(pages::kMenuPreset);
    EXPECT_EQ(bar.OnCommand(0, 0, 40137, 0).post, (TabMessage{ui::MsgPresetFile, 1, 3}));
}

// What the tab bar calls for "Reset Default Answer".
TEST(MenuCommands, ResetDefaultAnswerAsksAgain) {
    // CreateKeys runs first; the in-memory store then records each write in order.
    os::MemorySettings settings;
    settings.CreateKeys();
    os::ResetDefaultAnswers(settings);
    const std::vector<std::string> order = {"AskEqLink", "AskXoLink", "AskStdSwtLink", "AskReset",
                                            "AskFineDelay", "AskMinFDS", "AskDelayRif"};
    // The comparison covers both the names and their order, so adding, dropping or reordering a
    // write fails here.
    EXPECT_EQ(settings.Writes(), order);
    // Every name must read back as Found with all bits set, 0xFFFFFFFF.
    for (const std::string& name : order) {
        uint32_t v = 0;
        EXPECT_EQ(settings.ReadDword(name.c_str(), v), os::ValueRead::Found) << name;
        EXPECT_EQ(v, 0xFFFFFFFFu) << name;
    }
}

}  // namespace
