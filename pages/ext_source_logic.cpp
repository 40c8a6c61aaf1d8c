/*
 * Keeps the external-source page's state and its per-source records, and decides what the view
 * shows. records_ holds one ExtSourceRecord per source. eqLock_ guards the equaliser parts and
 * their dirty flag, levelLock_ the levels, and selectLock_ the selection flag; copying or
 * replacing whole records takes eqLock_ before levelLock_. User actions and the application's
 * calls update the records, set the matching dirty flag and call back the view. Control state,
 * such as the lit source, the checked switches and the slider values, is held here and pushed to
 * the view through Changed. Device replies rewrite records under both locks and reload the
 * controls when they touch the selected source.
 */
#include "pages/ext_source_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/eq.h"
#include "dsp/gain.h"
#include "model/tables.h"
#include "pages/eq_settings_logic.h"

namespace pages {
namespace {

// The 18 rows of the input map that a code can select, high level then low level.
struct MapRow {
    // code is matched exactly; high and low are the label-strip rows for high-level and low-level
    // mode.
    int code, high, low;
};
constexpr MapRow kMapRows[] = {
    {40, 0, 18},  {43, 1, 25},  {41, 2, 25},  {44, 3, 25},  {48, 4, 19},  {52, 5, 25},
    {49, 6, 25},  {51, 7, 25},  {72, 8, 20},  {76, 9, 25},  {75, 10, 25}, {80, 11, 21},
    {84, 12, 25}, {83, 13, 25}, {96, 14, 17}, {100, 15, 25}, {99, 16, 25}, {128, 22, 22},
};

// The page's equaliser panel: no link button, +-12 dB.
constexpr EqConfig kSourcePanel{true, false};

}  // namespace

// ---- texts and tables --------------------------------------------------------------------------

const char* SourceName(int source) {
    static const char* const kNames[kSourceCount] = {"Aux1", "Aux2", "S/PDIF", "Optical", "Phone"};
    // Any index out of range, including the Master mode value, names "Master".
    return source >= 0 && source < kSourceCount ? kNames[source] : "Master";
}

std::string SensitivityReadout(float dB) {
    // Scales 3.61 by the linear factor of -dB, so 0 dB reads "3.61". A value like 12.345 first
    // prints "12.35", five characters, and is printed again as "12.3".
    const double v = 3.61 * dsp::DbToLinear(-static_cast<double>(dB));
    char text[64];
    std::snprintf(text, sizeof text, "%1.2f", v);
    // Four characters fit the readout: above 9.995 V one decimal, rounded, not cut.
    if (std::strlen(text) > 4) std::snprintf(text, sizeof text, "%1.1f", v);
    return std::string(text).substr(0, 4);
}

std::string SourceMasterReadout(float dB) {
    char text[32];
    // The value is floored to half-dB steps, so -3.3 becomes floor(-6.6)/2 = -3.5. The equality
    // test turns -0.0 into 0.0, so the readout never shows "-0.0".
    const double shown = std::floor(2.0 * static_cast<double>(dB)) / 2.0;
    std::snprintf(text, sizeof text, "%1.1f", shown == 0.0 ? 0.0 : shown);
    return text;
}

int InputMapRow(int code, bool lowLevel) {
    // A linear search by exact code; a code not in the table gives kNotConnectedRow.
    for (const MapRow& r : kMapRows)
        if (r.code == code) return lowLevel ? r.low : r.high;
    return kNotConnectedRow;
}

// ---- the page ----------------------------------------------------------------------------------

ExtSourceLogic::ExtSourceLogic(ExtSourceView* view, bool connected) : view_(view), connected_(connected) {
    // Each switch starts in its own slot in source order, and every map row starts as not
    // connected.
    for (auto& r : records_) r = InitialSourceRecord();
    for (int s = 0; s < kSourceCount; ++s) switchPlace_[s] = SwitchSlot(s);
    mapRows_.fill(kNotConnectedRow);
}

void ExtSourceLogic::Changed(bool updateNow) {
    if (view_) view_->ControlsChanged(updateNow);
}

void ExtSourceLogic::ShowSourceCurve(int s, const ExtSourceRecord& record) {
    // The record arrives as a copy, so the chart reads it without holding a lock.
    if (view_) view_->ShowResponse(CurveId(s), record.sections.data(), kSourceBands, true);
}

void ExtSourceLogic::Start() {
    // Draws each source's curve before EnterMasterMode hides them all and lights Master, then
    // draws a first input map in low-level mode from fixed codes.
    for (int s = 0; s < kSourceCount; ++s) ShowSourceCurve(s, CopyRecord(s));
    EnterMasterMode();
    const int32_t codes[8] = {40, 48, 0, 0, 0, 0, 0, 0};
    DrawSignalMeter(true, codes, false);
}

ExtSourceRecord ExtSourceLogic::CopyRecord(int s) const {
    // The same lock order as Reset and OnDeviceReply.
    std::lock_guard<std::mutex> eq(eqLock_);
    std::lock_guard<std::mutex> lv(levelLock_);
    return records_[s];
}

ExtSourceRecord ExtSourceLogic::Record(int s) const {
    return s >= 0 && s < kSourceCount ? CopyRecord(s) : ExtSourceRecord{};
}

// out must hold kSourceCount entries; the return value is that count.
int ExtSourceLogic::GetSourceFlags(uint32_t out[kSourceCount]) const {
    std::lock_guard<std::mutex> eq(eqLock_);
    for (int s = 0; s < kSourceCount; ++s) out[s] = records_[s].enabled;
    return kSourceCount;
}

bool ExtSourceLogic::SelectDirty() const {
    std::lock_guard<std::mutex> g(selectLock_);
    return selectDirty_ != 0;
}
bool ExtSourceLogic::EqDirty() const {
    std::lock_guard<std::mutex> g(eqLock_);
    return eqDirty_ != 0;
}
bool ExtSourceLogic::LevelDirty() const {
    std::lock_guard<std::mutex> g(levelLock_);
    return levelDirty_ != 0;
}

std::string ExtSourceLogic::SensitivityText() const {
    const int s = GetSelectedSource();
    // Only Aux1, Aux2 and Phone have a sensitivity readout. The empty string makes DrawTexts skip
    // it.
    if (s != kAux1 && s != kAux2 && s != kPhone) return "";
    return SensitivityReadout(sensValue_);
}

void ExtSourceLogic::SetSensitivityRange(bool phone) {
    // The slider takes its new top first, then its bottom, clamping its value to each.
    sensMax_ = phone ? kPhoneSensitivityMax : kSensitivityMax;
    sensValue_ = std::min(sensValue_, sensMax_);
    sensMin_ = phone ? kPhoneSensitivityMin : kSensitivityMin;
    sensValue_ = std::max(sensValue_, sensMin_);
}

void ExtSourceLogic::LightSource(int k) {
    // The phone range follows k itself, not lit_. The selection is marked for sending only while
    // the page is visible, but the parent is always told which source to show.
    lit_ = k >= 0 && k < kSourceCount ? k : kMasterMode;
    SetSensitivityRange(k == kPhone);
    Changed(true);
    if (view_ && view_->PageVisible()) {
        std::lock_guard<std::mutex> g(selectLock_);
        selectDirty_ = 1;
    }
    if (view_) view_->PostShowSource(GetSelectedSource());
}

void ExtSourceLogic::PutOnControls(int s) {
    // The highlight is set without a repaint and the curve shown with one; the panel then takes
    // the gains, is enabled, and takes the band switches. The sensitivity value is kept unchanged
    // for S/PDIF and Optical.
    const ExtSourceRecord r = CopyRecord(s);
    if (view_) {
        view_->SetHighlight(static_cast<int32_t>(CurveId(s)), false);
        view_->ShowCurve(CurveId(s), true, true);
        view_->PanelSetGains(r.gains.data(), kSourceBands, r.eqOff);
        view_->PanelSetEnabled(true);
        view_->PanelSetBandEnables(r.bandSwitches.data(), kSourceBands);
    }
    panelEnabled_ = true;
    masterEnabled_ = true;
    masterValue_ = std::clamp(r.master, kSourceMasterMin, kSourceMasterMax);
    sensEnabled_ = s != kSpdif && s != kOptical;
    if (sensEnabled_) sensValue_ = std::clamp(r.sensitivity, sensMin_, sensMax_);
    Changed(true);
}

// inputType_ 0 goes with the low-level indicator (index 1) and 1 with the high-level one. With
// light false, the lit source is left as it is and nothing is sent.
void ExtSourceLogic::EnterMasterMode(bool light) {
    if (view_) view_->HideAllCurves();
    masterChecked_ = true;
    typeChecked_[inputType_ == 0 ? 1 : 0] = true;
    typeChecked_[inputType_ == 0 ? 0 : 1] = false;
    if (light) LightSource(kMasterMode);
    panelEnabled_ = false;
    sensEnabled_ = false;
    masterEnabled_ = true;
    if (view_) {
        view_->PanelSetEnabled(false);
        view_->PaintChart();
    }
    Changed(true);
}

void ExtSourceLogic::OnSourcePicked(int s) {
    if (s < 0 || s >= kSourceCount) return;
    // All curves are hidden before PutOnControls shows only the picked one. The parent is locked
    // only when connected.
    if (view_) view_->HideAllCurves();
    masterChecked_ = false;
    typeChecked_ = {false, false};
    LightSource(s);
    PutOnControls(s);
    if (view_ && connected_) view_->LockParent(kSourceSwitchMs);
}

// Master mode is entered only by a click that leaves the switch checked. A click on the checked
// switch would uncheck it: it is checked again and nothing else happens, since lighting Master
// again would send the selection once more and hold the device for its input change.
void ExtSourceLogic::OnMasterClicked() {
    if (masterChecked_) {
        Changed(true);
        return;
    }
    EnterMasterMode();
}

// The current input type's indicator acts as the Master switch; the other type's stays unchecked.
void ExtSourceLogic::OnTypeIndicatorClicked(int lowLevelIndicator) {
    // Example: with inputType_ 1, a click on the high-level indicator (0) gives false == false, so
    // it is the current one.
    const bool current = (inputType_ == 0) == (lowLevelIndicator != 0);
    bool& checked = typeChecked_[lowLevelIndicator ? 1 : 0];
    if (current && !checked) {
        EnterMasterMode();
        return;
    }
    // The other type's indicator is forced back to unchecked, and Changed sets the controls back,
    // undoing the click's flip.
    if (!current) checked = false;
    Changed(true);
}

void ExtSourceLogic::SelectSource(int k) {
    if (k < 0 || k >= kSourceCount) return;
    masterChecked_ = false;
    typeChecked_ = {false, false};
    LightSource(k);
    PutOnControls(k);
}

void ExtSourceLogic::ResetSwitches() { EnterMasterMode(); }

void ExtSourceLogic::LoadControlsFromSource(bool useGiven, int k) {
    const int source = useGiven ? k : GetSelectedSource();
    masterChecked_ = false;
    typeChecked_ = {false, false};
    if (source >= 0 && source < kSourceCount) {
        if (view_) view_->HideAllCurves();
        if (useGiven) LightSource(source);
        PutOnControls(source);
    } else {
        // Master stays lit when it already was: only a given choice is lit (and sent) again.
        EnterMasterMode(useGiven);
    }
}

// An input type other than 0 or 1 leaves inputType_ unchanged. A pending source is kept only when
// its flag is on. Shown switches are packed into consecutive slots with Master after them: flags
// {1,0,1,1,0} put sources 0, 2 and 3 in slots 0 to 2 and Master in slot 3.
void ExtSourceLogic::ApplyToControls(const uint32_t* flags, int n, int inputType, int source) {
    if (!flags) return;
    if (inputType == 0 || inputType == 1) inputType_ = static_cast<uint32_t>(inputType);
    const int count = std::clamp(n, 0, kSourceCount);
    pending_ = source >= 0 && source < count && flags[source] ? source : kNoPendingSource;
    masterChecked_ = false;
    typeChecked_ = {false, false};
    const int c = GetSelectedSource();
    int slot = 0;
    {
        std::lock_guard<std::mutex> eq(eqLock_);
        for (int s = 0; s < count; ++s) records_[s].enabled = flags[s] ? 1 : 0;
    }
    for (int s = 0; s < count; ++s) {
        switchShown_[s] = flags[s] != 0;
        if (switchShown_[s]) {
            switchPlace_[s] = SwitchSlot(slot++);
        } else if (view_) {
            view_->ShowCurve(CurveId(s), false, false);
        }
    }
    int shown = 0;
    for (bool b : switchShown_) shown += b ? 1 : 0;
    masterPlace_ = SwitchSlot(shown);
    Changed(false);
    // The selection is kept when its switch is still shown; otherwise the page falls back to
    // Master mode.
    if (c >= 0 && c < kSourceCount && switchShown_[c]) {
        Changed(true);
        return;
    }
    EnterMasterMode();
}

void ExtSourceLogic::DrawSignalMeter(bool lowLevel, const int32_t* codes, bool codesAreIndexes) {
    mapLowLevel_ = lowLevel;
    // When codes is non-null it must hold 8 entries; with null only the map's level changes.
    if (codes) {
        for (int i = 0; i < 8; ++i) {
            const int code = codesAreIndexes ? model::RoutingIndexToCode(codes[i]) : codes[i];
            mapRows_[i] = InputMapRow(code, lowLevel);
        }
    }
    Changed(true);
}

// ---- edits -------------------------------------------------------------------------------------

void ExtSourceLogic::MarkEqDirty() {
    std::lock_guard<std::mutex> g(eqLock_);
    eqDirty_ = 1;
}

void ExtSourceLogic::OnEqBandChanged(int band, const float* gains, uint32_t eqOff) {
    const int s = GetSelectedSource();
    // changed_ is set even when the edit is then dropped.
    changed_ = 1;
    if (s < 0 || !gains) return;
    if (band < -2 || band >= kSourceBands) return;
    ExtSourceRecord copy;
    {
        std::lock_guard<std::mutex> g(eqLock_);
        ExtSourceRecord& r = records_[s];
        // Only the bands the panel changed take its values: its sliders hold no more than
        // +-12 dB, and a band beyond that (from the unit or a file), shown at the limit, keeps
        // its gain until its own slider moves. One band moved takes that band, Flat every band,
        // a group move each band whose slider it moved (none when its step was held to 0).
        for (int k = 0; k < kSourceBands; ++k) {
            // Example: a record gain of 15 shows as 12. A group move that does not touch that
            // slider still reports 12, which equals the shown value, so the 15 is kept.
            const bool moved = band == -1 || k == band ||
                               (band == -2 && gains[k] != EqPanelShows(kSourcePanel, r.gains[k]));
            // A non-finite gain is never stored.
            if (moved && std::isfinite(gains[k])) r.gains[k] = gains[k];
        }
        r.eqOff = eqOff;
        // Flat rebuilds every section with ComputeEqBand, a group move redesigns all sections, and
        // a single band redesigns only its own.
        if (band == -1) {
            for (int k = 0; k < kSourceBands; ++k) dsp::ComputeEqBand(&r.sections[k], 1.0, k);
        } else if (band == -2) {
            DesignSourceSections(&r);
        } else {
            DesignSourceBand(&r, band);
        }
        eqDirty_ = 1;
        copy = r;
    }
    ShowSourceCurve(s, copy);
}

void ExtSourceLogic::OnEqBandSwitch(int band, uint32_t on) {
    const int s = GetSelectedSource();
    if (s < 0) return;
    std::lock_guard<std::mutex> g(eqLock_);
    // Any index out of range, such as -1 from Select All, sets every band's switch.
    if (band >= 0 && band < kSourceBands)
        records_[s].bandSwitches[band] = on;
    else
        records_[s].bandSwitches.fill(on);
    eqDirty_ = 1;
}

void ExtSourceLogic::OnEqOffChanged(uint32_t off) {
    const int s = GetSelectedSource();
    if (s < 0) return;
    std::lock_guard<std::mutex> g(eqLock_);
    records_[s].eqOff = off;
    changed_ = 1;
    eqDirty_ = 1;
}

void ExtSourceLogic::OnSliderMoved(int index, float value) {
    if (index == 0 && std::isfinite(value)) masterValue_ = std::clamp(value, kSourceMasterMin, kSourceMasterMax);
    if (index == 1 && std::isfinite(value)) sensValue_ = std::clamp(value, sensMin_, sensMax_);
    const int s = GetSelectedSource();
    float master = 0.0f;
    {
        std::lock_guard<std::mutex> g(levelLock_);
        // The master level applies to every source's record, while the sensitivity goes only to
        // the selected one. changed_ is set only for sensitivity moves.
        for (auto& r : records_) r.master = masterValue_;
        master = masterValue_;
        if (s >= 0) records_[s].sensitivity = sensValue_;
        levelDirty_ = 1;
    }
    // The master value is read under the lock and sent after the lock is released.
    if (view_) view_->SendMasterLevelChanged(master);
    if (index == 1) changed_ = 1;
    Changed(true);
}

// Only the values and the controls change; no dirty flag is set.
void ExtSourceLogic::SetLevelAll(float dB) {
    if (!std::isfinite(dB)) return;
    masterValue_ = std::clamp(dB, kSourceMasterMin, kSourceMasterMax);
    {
        std::lock_guard<std::mutex> g(levelLock_);
        for (auto& r : records_) r.master = masterValue_;
    }
    Changed(true);
}

void ExtSourceLogic::OnShowWindow() {
    // The first show is skipped; each later show marks the selection for sending.
    if (firstShow_) {
        firstShow_ = false;
        return;
    }
    std::lock_guard<std::mutex> g(selectLock_);
    selectDirty_ = 1;
}

void ExtSourceLogic::Reset() {
    // Master is lit first, the records are reset, and then Aux1 is lit, so Aux1 ends selected with
    // the non-phone sensitivity range. The default slider values are assigned after that, and the
    // last Changed shows them.
    LightSource(kMasterMode);
    masterChecked_ = false;
    typeChecked_ = {false, false};
    changed_ = 0;
    inputType_ = 0;
    std::array<ExtSourceRecord, kSourceCount> fresh;
    for (auto& r : fresh) r = InitialSourceRecord();
    {
        std::lock_guard<std::mutex> eq(eqLock_);
        std::lock_guard<std::mutex> lv(levelLock_);
        records_ = fresh;
    }
    for (int s = 0; s < kSourceCount; ++s) ShowSourceCurve(s, fresh[s]);
    if (view_) {
        view_->SetHighlight(static_cast<int32_t>(CurveId(0)), false);
        view_->PanelSetEnabled(true);
    }
    panelEnabled_ = true;
    LightSource(kAux1);
    sensValue_ = kDefaultSensitivity;
    masterValue_ = kDefaultSourceMaster;
    Changed(true);
}

// ---- the device's replies ------------------------------------------------------------------------

int ExtSourceLogic::OnDeviceReply(const uint8_t* f, size_t length) {
    // None returns 0 and every other kind returns 1. An input-config reply redraws the map from
    // routing indexes and reapplies the switches with no pending source.
    const ParsedSourceReply reply = ParseSourceReply(f, length);
    switch (reply.kind) {
        case SourceReply::None: return 0;
        case SourceReply::Ignored: return 1;
        case SourceReply::InputConfig: {
            const InputConfigReply& c = reply.inputConfig;
            DrawSignalMeter(c.lowLevel, c.indexes, true);
            ApplyToControls(c.flags, kSourceCount, c.type, kNoPendingSource);
            return 1;
        }
        case SourceReply::SourceEq: break;
    }
    const int s = reply.sourceEq.source;
    {
        std::lock_guard<std::mutex> eq(eqLock_);
        std::lock_guard<std::mutex> lv(levelLock_);
        ApplySourceEqReply(reply.sourceEq, &records_[s]);
    }
    ShowSourceCurve(s, CopyRecord(s));
    // Reloading uses the current selection, so nothing is lit or sent again.
    if (s == GetSelectedSource()) LoadControlsFromSource(false, kMasterMode);
    return 1;
}

}  // namespace pages
