// Each page and dialog of the main window as a member of the application's list: what it does in
// each of the application's walks, and its place in them (a walk left out of its Places is one it
// takes no part in).
#pragma once

#include <memory>

#include "app/members.h"
#include "dialogs/eq_dynamic_dlg.h"
#include "dialogs/exit_dlg.h"
#include "dialogs/scan_port_dlg.h"
#include "dialogs/software_update_dlg.h"
#include "dialogs/sync_dsp_dlg.h"
#include "dialogs/update_dsp_dlg.h"
#include "dialogs/wizard_dlg.h"
#include "pages/dsp_setting.h"
#include "pages/ext_source.h"
#include "pages/output_level.h"
#include "pages/tab_bar.h"
#include "ui/caption_bar.h"

namespace app {

// A member whose object keeps a changed flag (IsChanged, SetChanged).
template <class T>
class WithChanges : public Owned<T> {
public:
    using Owned<T>::Owned;
    // Any non-zero flag of the object counts as changed.
    bool IsChanged() override { return this->Get()->IsChanged() != 0; }
    // The changes walk calls this after a full write, in the order of each member's changes place.
    void ClearChanged() override { this->Get()->SetChanged(0); }
};

// One that also keeps a setting per preset (SelectPreset(preset, fromUser)).
template <class T>
class WithPresets : public WithChanges<T> {
public:
    using WithChanges<T>::WithChanges;
    // Passes both words on; TuningMember overrides this to drop fromUser.
    void SelectPreset(int preset, int fromUser) override { this->Get()->SelectPreset(preset, fromUser); }
};

// The tuning page keeps a changed flag but its own preset call, so it derives from WithChanges and
// not WithPresets.
class TuningMember final : public WithChanges<pages::DSPSetting> {
public:
    // Place 0 makes it first to be destroyed, told of going offline, asked for changes and reset;
    // for presets it comes second, after the external-source page at 0.
    explicit TuningMember(std::unique_ptr<pages::DSPSetting> page)
        : WithChanges(Places{.destroy = 0, .preset = 1, .offline = 0, .changes = 0, .reset = 0, .rescue = true},
                      std::move(page)) {}
    // The lambda keeps only the page's pointer, so the slot is good only while this member lives;
    // DestroyAll resets this member first.
    void OfferParser(MainWindowParsers& p) override {
        p.tuning = [page = Get()](const uint8_t* f, size_t n) { return page->OnDeviceMessage(f, n); };
    }
    // The page's SelectPreset takes the preset alone, so fromUser is dropped here.
    void SelectPreset(int preset, int) override { Get()->SelectPreset(preset); }
    void GoOffline() override { Get()->SetConnected(0); }
    // Its defaults come from reloading every page of the tuning.
    void ResetToDefaults() override { Get()->ReloadAllPages(); }
};

class OutputLevelMember final : public WithPresets<pages::OutputLevel> {
public:
    // With no offline place, GoOffline stays Owned's empty call; it is reset third among the
    // members, after the tab bar.
    explicit OutputLevelMember(std::unique_ptr<pages::OutputLevel> page)
        : WithPresets(Places{.destroy = 1, .preset = 2, .changes = 1, .reset = 3, .rescue = true}, std::move(page)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.outputLevels = [page = Get()](const uint8_t* f, size_t n) { return page->ParseLevelResponse(f, n); };
    }
    void ResetToDefaults() override { Get()->Reset(); }
};

// Not in the rescue-free group: it is created disabled in Rescue Mode like the other pages.
class ExtSourceMember final : public WithPresets<pages::ExtSourceEq> {
public:
    // First to follow a preset (0) and last told of going offline (3), after the tuning page, tab
    // bar and wizard.
    explicit ExtSourceMember(std::unique_ptr<pages::ExtSourceEq> page)
        : WithPresets(Places{.destroy = 2, .preset = 0, .offline = 3, .changes = 2, .reset = 1, .rescue = true},
                      std::move(page)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.externalSources = [page = Get()](const uint8_t* f, size_t n) { return page->OnDeviceReply(f, n); };
    }
    void GoOffline() override { Get()->SetConnected(0); }
    void ResetToDefaults() override { Get()->Reset(); }
};

class CaptionMember final : public Owned<ui::CaptionBar> {
public:
    // Only destroyed: every other call is Owned's empty one, and IsChanged stays false.
    explicit CaptionMember(std::unique_ptr<ui::CaptionBar> bar) : Owned(Places{.destroy = 3}, std::move(bar)) {}
};

class TabBarMember final : public Owned<pages::TabBarCtrl> {
public:
    // Not created disabled in Rescue Mode; it has no changed flag and no preset walk.
    explicit TabBarMember(std::unique_ptr<pages::TabBarCtrl> bar)
        : Owned(Places{.destroy = 4, .offline = 1, .reset = 2}, std::move(bar)) {}
    void GoOffline() override { Get()->SetConnected(0); }
    // A reset tuning starts on preset A.
    void ResetToDefaults() override { Get()->SetPreset(0); }
};

class WizardMember final : public Owned<dialogs::WizardDlg> {
public:
    // Takes part only in destroying and going offline; it keeps no changes or presets.
    explicit WizardMember(std::unique_ptr<dialogs::WizardDlg> dialog)
        : Owned(Places{.destroy = 5, .offline = 2, .rescue = true}, std::move(dialog)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.wizard = [dialog = Get()](const uint8_t* f, size_t n) { return dialog->ParseDeviceConfig(f, n); };
    }
    void GoOffline() override { Get()->SetConnected(0); }
};

class DynamicEqMember final : public WithPresets<dialogs::EqDynamicDlg> {
public:
    // Last in the preset, changes and reset walks, after the three pages.
    explicit DynamicEqMember(std::unique_ptr<dialogs::EqDynamicDlg> dialog)
        : WithPresets(Places{.destroy = 6, .preset = 3, .changes = 3, .reset = 4, .rescue = true}, std::move(dialog)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.dynamicEq = [dialog = Get()](const uint8_t* f, size_t n) { return dialog->ConvertDeviceCurve(f, n); };
    }
    void ResetToDefaults() override { Get()->ResetCurves(); }
};

// The maintenance dialogs take part in no walk but the destructor's.
template <class T, int kDestroy>
class DialogMember final : public Owned<T> {
public:
    // kDestroy gives each alias its destroy place, 7 to 11, after every page; all other places
    // stay kNotWalked, so Walk skips these dialogs and they are not disabled in Rescue Mode.
    explicit DialogMember(std::unique_ptr<T> dialog) : Owned<T>(Places{.destroy = kDestroy}, std::move(dialog)) {}
};
using ScanMember = DialogMember<dialogs::ScanPortDlg, 7>;
using SyncMember = DialogMember<dialogs::SyncDspDlg, 8>;
using UpdateMember = DialogMember<dialogs::UpdateDspDlg, 9>;
using ExitMember = DialogMember<dialogs::ExitDlg, 10>;
using FirmwareMember = DialogMember<dialogs::SoftwareUpdateDlg, 11>;

}  // namespace app
