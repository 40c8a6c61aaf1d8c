// Each page and dialog of the main window as a member of the application's list: what it does in
// each of the application's walks, and its place in them, given as
// Places{destroy, preset, offline, changes, reset, rescue}.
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
    bool IsChanged() override { return this->Get()->IsChanged() != 0; }
    void ClearChanged() override { this->Get()->SetChanged(0); }
};

// One that also keeps a setting per preset (SelectPreset(preset, fromUser)).
template <class T>
class WithPresets : public WithChanges<T> {
public:
    using WithChanges<T>::WithChanges;
    void SelectPreset(int preset, int fromUser) override { this->Get()->SelectPreset(preset, fromUser); }
};

class TuningMember final : public WithChanges<pages::DSPSetting> {
public:
    explicit TuningMember(std::unique_ptr<pages::DSPSetting> page)
        : WithChanges(Places{0, 1, 0, 0, 0, true}, std::move(page)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.tuning = [page = Get()](const uint8_t* f, size_t n) { return page->OnDeviceMessage(f, n); };
    }
    void SelectPreset(int preset, int) override { Get()->SelectPreset(preset); }
    void GoOffline() override { Get()->SetConnected(0); }
    void ResetToDefaults() override { Get()->ReloadAllPages(); }
};

class OutputLevelMember final : public WithPresets<pages::OutputLevel> {
public:
    explicit OutputLevelMember(std::unique_ptr<pages::OutputLevel> page)
        : WithPresets(Places{1, 2, kNotWalked, 1, 3, true}, std::move(page)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.outputLevels = [page = Get()](const uint8_t* f, size_t n) { return page->ParseLevelResponse(f, n); };
    }
    void ResetToDefaults() override { Get()->Reset(); }
};

class ExtSourceMember final : public WithPresets<pages::ExtSourceEq> {
public:
    explicit ExtSourceMember(std::unique_ptr<pages::ExtSourceEq> page)
        : WithPresets(Places{2, 0, 3, 2, 1, true}, std::move(page)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.externalSources = [page = Get()](const uint8_t* f, size_t n) { return page->OnDeviceReply(f, n); };
    }
    void GoOffline() override { Get()->SetConnected(0); }
    void ResetToDefaults() override { Get()->Reset(); }
};

class CaptionMember final : public Owned<ui::CaptionBar> {
public:
    explicit CaptionMember(std::unique_ptr<ui::CaptionBar> bar) : Owned(Places{3}, std::move(bar)) {}
};

class TabBarMember final : public Owned<pages::TabBarCtrl> {
public:
    explicit TabBarMember(std::unique_ptr<pages::TabBarCtrl> bar)
        : Owned(Places{4, kNotWalked, 1, kNotWalked, 2}, std::move(bar)) {}
    void GoOffline() override { Get()->SetConnected(0); }
    // A reset tuning starts on preset A.
    void ResetToDefaults() override { Get()->SetPreset(0); }
};

class WizardMember final : public Owned<dialogs::WizardDlg> {
public:
    explicit WizardMember(std::unique_ptr<dialogs::WizardDlg> dialog)
        : Owned(Places{5, kNotWalked, 2, kNotWalked, kNotWalked, true}, std::move(dialog)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.wizard = [dialog = Get()](const uint8_t* f, size_t n) { return dialog->ParseDeviceConfig(f, n); };
    }
    void GoOffline() override { Get()->SetConnected(0); }
};

class DynamicEqMember final : public WithPresets<dialogs::EqDynamicDlg> {
public:
    explicit DynamicEqMember(std::unique_ptr<dialogs::EqDynamicDlg> dialog)
        : WithPresets(Places{6, 3, kNotWalked, 3, 4, true}, std::move(dialog)) {}
    void OfferParser(MainWindowParsers& p) override {
        p.dynamicEq = [dialog = Get()](const uint8_t* f, size_t n) { return dialog->ConvertDeviceCurve(f, n); };
    }
    void ResetToDefaults() override { Get()->ResetCurves(); }
};

// The maintenance dialogs take part in no walk but the destructor's.
template <class T, int kDestroy>
class DialogMember final : public Owned<T> {
public:
    explicit DialogMember(std::unique_ptr<T> dialog) : Owned<T>(Places{kDestroy}, std::move(dialog)) {}
};
using ScanMember = DialogMember<dialogs::ScanPortDlg, 7>;
using SyncMember = DialogMember<dialogs::SyncDspDlg, 8>;
using UpdateMember = DialogMember<dialogs::UpdateDspDlg, 9>;
using ExitMember = DialogMember<dialogs::ExitDlg, 10>;
using FirmwareMember = DialogMember<dialogs::SoftwareUpdateDlg, 11>;

}  // namespace app
