/*
 * Runs the dynamic-equalisation dialog's steps and keeps its data: the mode, the selected curve
 * and both curve records under lock_, plus the button states the window shows. The user picks a
 * mode and a curve, sets the reference with the Volume slider, and presses START to shape the
 * curve with the EQ slider or the graphic equaliser. SAVE then marks that curve calibrated and
 * moves to the other one. Nothing is sent from here: changes raise flags under lock_, most of them
 * only once ready_ is set, and the send cycle takes those flags and builds frames. The window is
 * driven through the view, and view calls are skipped while no view is attached.
 */
#include "dialogs/eq_dynamic_logic.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/eq.h"

namespace dialogs {

// Status lines indexed by status_: 0 asks for a mode, 1 for START, 4 and 6 plus the curve for the
// EQ slider and the graphic equaliser, and 8 for SAVE. The order must stay in step with the
// indices the operations pass to ShowStatus.
const char* const DynEqStepTexts[kDynEqStepCount] = {
    "Select mode (Easy or Advanced)",
    "When volume level is set, press START button.",
    "Use Volume slider to set reference level for the Low-level curve",
    "Use Volume slider to set reference level for the High-level curve",
    "Use EQ slider to calibrate equalization for the Low-level curve.",
    "Use EQ slider to calibrate equalization for the High-level curve.",
    "Create your personal equalization for the Low-level curve. Use Graphic Equalizer below.",
    "Create your personal equalization for the High-level curve. Use Graphic Equalizer below.",
    "When done, press SAVE to save the equalization settings.",
};

namespace {

// Listed in mode and curve order, so an index here is the mode or curve number that CheckRadio
// compares against.
constexpr DynEqControl kModeSwitches[3] = {DynEqControl::Easy, DynEqControl::Advanced, DynEqControl::Off};
constexpr DynEqControl kCurveSwitches[2] = {DynEqControl::Low, DynEqControl::High};

}  // namespace

// The records are zeroed before the first refresh; with no view yet, that refresh only works on
// the records.
EqDynamicLogic::EqDynamicLogic(EqDynamicView* view, os::Sleeper* sleeper)
    : view_(view), sleeper_(sleeper ? sleeper : &os::SystemSleeper()) {
    std::memset(records_.data(), 0, sizeof(DynEqCurveRecord) * kDynEqCurves);
    RefreshControls();
}

// --- small helpers ---

void EqDynamicLogic::ShowStatus(int index) {
    status_ = index;
    if (view_) view_->RedrawTexts();
}

// Does nothing while the timer already runs or START is already enabled, so repeated clicks do not
// restart the delay.
void EqDynamicLogic::StartReadyTimer() {
    if (readyTimer_ || startEnabled_) return;
    readyTimer_ = true;
    if (view_) view_->StartTimer(kDynEqReadyTimer, kDynEqReadyTimerMs);
}

void EqDynamicLogic::StopReadyTimer() {
    if (!readyTimer_) return;
    readyTimer_ = false;
    if (view_) view_->StopTimer(kDynEqReadyTimer);
}

// A mode outside 0..2, or a curve outside 0..1, leaves that whole group unchecked.
void EqDynamicLogic::CheckRadio(int mode, int curve) {
    if (!view_) return;
    for (int i = 0; i < 3; ++i) view_->Check(kModeSwitches[i], i == mode);
    for (int i = 0; i < 2; ++i) view_->Check(kCurveSwitches[i], i == curve);
}

void EqDynamicLogic::DesignSections(int c) {
    std::lock_guard<std::mutex> guard(lock_);
    DesignDynEqBands(records_[c]);
}

void EqDynamicLogic::ChartCurve(int c) {
    if (!view_) return;
    model::BiquadSection sections[kDynEqBands];
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::memcpy(sections, records_[c].sections, sizeof sections);
    }
    view_->ChartResponse(DynEqCurveId(c), sections, kDynEqBands);
}

void EqDynamicLogic::ColourCurve(int c, bool saved) {
    if (!view_) return;
    view_->ChartColours(DynEqCurveId(c), saved ? kDynEqSavedFill : kDynEqEditFill,
                        saved ? kDynEqSavedLine : kDynEqEditLine);
}

// Checks up to ten times, 100 ms apart, and once more after the last sleep: about a second in all.
// The flag is read under lock_ but the sleep happens outside it, so the send cycle can take the
// lock and clear the flag in between.
bool EqDynamicLogic::WaitWhile(const int& flag) {
    for (int i = 0; i < 10; ++i) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!flag) return true;
        }
        sleeper_->SleepMs(100);
    }
    std::lock_guard<std::mutex> guard(lock_);
    return !flag;
}

// --- the operations ---

void EqDynamicLogic::ComputeCurveBands(int c) {
    // Rebuilds curve c's Easy gains from that curve's own EQ level under the lock; a curve out of
    // range is ignored.
    if (c < 0 || c >= kDynEqCurves) return;
    std::lock_guard<std::mutex> guard(lock_);
    EasyCurveGains(records_[c].eqLevel, records_[c].gains);
    DesignDynEqBands(records_[curve_]);
}

// Choosing the current mode again changes nothing, not even the status. The mode and curve
// messages are queued only once ready_ is set; the level message is queued for any mode other than
// Off.
void EqDynamicLogic::SetMode(int m) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (m == mode_) return;
        mode_ = m;
        if (ready_) modeFlag_ = 1;
        if (m != kDynEqOff) {
            levelFlag_ = 1;
            if (ready_) curveFlags_[curve_] = 1;
        }
    }
    RefreshControls();
    ShowStatus(m == kDynEqOff ? 0 : CurveStatus());
}

// Ignores a curve out of range and the curve already selected; otherwise it queues the new curve's
// level, and its gains too once ready_ is set.
void EqDynamicLogic::SetCurve(int c) {
    if (c < 0 || c >= kDynEqCurves) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (c == curve_) return;
        curve_ = c;
        levelFlag_ = 1;
        if (ready_) curveFlags_[c] = 1;
    }
    RefreshControls();
    ShowStatus(CurveStatus());
}

// Returns the controls to the choice phase: START disabled, the EQ slider and graphic equaliser
// disabled until START, the sliders loaded from the selected curve, and the window compact except
// in Advanced mode. In Easy mode both curves' gains are recomputed before the chart update.
void EqDynamicLogic::RefreshControls() {
    const int mode = Mode();
    // A copy taken under the lock, so the view calls below run without it.
    const DynEqCurveRecord r = Record(curve_);
    if (view_) {
        const bool on = mode != kDynEqOff;
        view_->Enable(DynEqControl::Low, on);
        view_->Enable(DynEqControl::High, on);
        if (on) {
            view_->Check(DynEqControl::Low, curve_ == 0);
            view_->Check(DynEqControl::High, curve_ == 1);
        }
        view_->Enable(DynEqControl::VolumeSlider, on);
        view_->Enable(DynEqControl::EqSlider, false);
        view_->Enable(DynEqControl::GraphicEq, false);
        if (on) view_->SetSlider(0, r.reference);
        if (mode == kDynEqEasy) view_->SetSlider(1, r.eqLevel);
        if (mode == kDynEqAdvanced) view_->LoadEqGains(r.gains);
        view_->SetHeight(mode != kDynEqAdvanced);
    }
    if (mode == kDynEqEasy) {
        ComputeCurveBands(0);
        ComputeCurveBands(1);
    }
    startEnabled_ = false;
    if (view_) view_->Enable(DynEqControl::Start, false);
    UpdateChart();
    if (view_) view_->RedrawTexts();
}

// Off hides both curves and designs nothing. Otherwise each curve is designed and charted, and its
// colours are set only the first time (chartColoured, which Reset clears), so later refreshes keep
// the saved colours. The selected curve is then highlighted.
void EqDynamicLogic::UpdateChart() {
    if (Mode() == kDynEqOff) {
        if (view_)
            for (int c = 0; c < kDynEqCurves; ++c) view_->ChartShow(DynEqCurveId(c), false);
        return;
    }
    for (int c = 0; c < kDynEqCurves; ++c) {
        DesignSections(c);
        ChartCurve(c);
        bool colour = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!records_[c].chartColoured) {
                records_[c].chartColoured = 1;
                colour = true;
            }
        }
        if (colour) ColourCurve(c, false);
        if (view_) view_->ChartShow(DynEqCurveId(c), true);
    }
    if (view_) view_->ChartHighlight(static_cast<int32_t>(DynEqCurveId(curve_)));
}

// Queues the open message and cancels a pending close; when the mode is not Off, the dialog starts
// again on the Low curve.
void EqDynamicLogic::TurnOn() {
    bool on;
    {
        std::lock_guard<std::mutex> guard(lock_);
        openFlag_ = 1;
        closeFlag_ = 0;
        on = mode_ != kDynEqOff;
    }
    openedWhileOff_ = !on;
    if (on) SetCurve(0);
}

void EqDynamicLogic::TurnOff(bool served) {
    // The waits give the poll thread time to send the mode and the close before the main window
    // comes back. With no poll thread they would only freeze the window for a second each.
    if (!(calibrated_[0] && calibrated_[1])) {
        // Unless both curves were calibrated, closing sets the mode to Off; when a poll thread
        // serves the flags, it then waits for the mode message to be taken.
        SetMode(kDynEqOff);
        if (served) WaitWhile(modeFlag_);
        CheckRadio(Mode(), curve_);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The close is queued only when served; the open flag is dropped either way.
        closeFlag_ = served ? 1 : 0;
        openFlag_ = 0;
    }
    if (served) WaitWhile(closeFlag_);
}

// Back to the first state: no changes, no timers, both records at their reset contents, mode Off
// on the Low curve, START shown and SAVE hidden. Pending send flags are left as they are.
void EqDynamicLogic::Reset() {
    changed_ = 0;
    if (saveTimer_ && view_) view_->StopTimer(kDynEqSaveTimer);
    saveTimer_ = false;
    StopReadyTimer();
    status_ = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        curve_ = 0;
        mode_ = kDynEqOff;
        for (int c = 0; c < kDynEqCurves; ++c) records_[c] = ResetDynEqCurve(c);
    }
    startVisible_ = true;
    saveEnabled_ = false;
    if (view_) {
        CheckRadio(kDynEqOff, 0);
        view_->Enable(DynEqControl::Low, false);
        view_->Enable(DynEqControl::High, false);
        view_->Show(DynEqControl::Save, false);
        view_->Enable(DynEqControl::Save, false);
        view_->Show(DynEqControl::Start, true);
    }
    RefreshControls();
}

// Only a real change of preset does anything: a pending mode message is dropped and, when asked,
// the dialog is marked changed.
void EqDynamicLogic::SetDeviceState(int preset, int markChanged) {
    // The switches' lock is left before the dialog's is taken.
    if (!switches_.SelectPreset(preset)) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        modeFlag_ = 0;
    }
    if (markChanged) changed_ = 1;
}

// --- the user's flow ---

void EqDynamicLogic::OnModeClicked(int m) {
    // Ignored while START is hidden, that is, between START and SAVE.
    if (m < 0 || m > kDynEqOff || !startVisible_) return;
    CheckRadio(m, curve_);
    SetMode(m);
    changed_ = 1;
    // A mode other than Off starts the delay after which START is enabled even without a volume
    // move.
    if (m == kDynEqOff)
        StopReadyTimer();
    else
        StartReadyTimer();
}

void EqDynamicLogic::OnCurveClicked(int c) {
    // Ignored while the mode is Off or between START and SAVE; the other curve's switch is
    // unchecked before this one is checked.
    if (c < 0 || c >= kDynEqCurves || !startVisible_ || Mode() == kDynEqOff) return;
    if (view_) {
        view_->Check(kCurveSwitches[1 - c], false);
        view_->Check(kCurveSwitches[c], true);
    }
    SetCurve(c);
    StartReadyTimer();
}

// Stores the selected curve's reference and enables START at once, so the ready timer is no longer
// needed. Values that are not finite are ignored, and the level is queued only once ready_ is set.
void EqDynamicLogic::OnVolumeMoved(float value) {
    if (!startVisible_ || Mode() == kDynEqOff || !std::isfinite(value)) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        records_[curve_].reference = value;
        if (ready_) levelFlag_ = 1;
    }
    startEnabled_ = true;
    if (view_) view_->Enable(DynEqControl::Start, true);
    changed_ = 1;
    StopReadyTimer();
    ShowStatus(1);
}

// Needs START both shown and enabled. Locks the mode, the curve and the Volume slider, then opens
// the curve's editor: the graphic equaliser with the curve's band switches in Advanced, the EQ
// slider in Easy. SAVE appears, disabled until the save timer fires.
void EqDynamicLogic::OnStart() {
    const int mode = Mode();
    if (!startVisible_ || !startEnabled_ || mode == kDynEqOff) return;
    startVisible_ = false;
    StopReadyTimer();
    const DynEqCurveRecord r = Record(curve_);
    if (view_) {
        view_->Show(DynEqControl::Start, false);
        view_->Enable(DynEqControl::VolumeSlider, false);
        for (DynEqControl s : kModeSwitches) view_->Enable(s, false);
        for (DynEqControl s : kCurveSwitches) view_->Enable(s, false);
        if (mode == kDynEqAdvanced) {
            view_->Enable(DynEqControl::GraphicEq, true);
            view_->LoadEqEnables(r.enables);
        } else {
            view_->Enable(DynEqControl::EqSlider, true);
        }
    }
    ColourCurve(curve_, false);
    saveEnabled_ = false;
    saveTimer_ = true;
    if (view_) {
        view_->Show(DynEqControl::Save, true);
        view_->Enable(DynEqControl::Save, false);
        view_->StartTimer(kDynEqSaveTimer, kDynEqSaveTimerMs);
    }
    if (ready_) {
        std::lock_guard<std::mutex> guard(lock_);
        startFlag_ = 1;
    }
    // Advanced on the High curve gives status 6 + 1 = 7; Easy on the Low curve gives 4.
    ShowStatus(mode == kDynEqAdvanced ? 6 + curve_ : 4 + curve_);
}

void EqDynamicLogic::OnEqSliderMoved(float value) {
    // Works only between START and SAVE in Easy mode. Both curves are recomputed because each
    // follows its own level. For a level of 6 dB the step is 6 / 18, so band 0 gets 6, band 9 gets
    // 3, band 17 about 0.33, and bands 18 to 30 get 0.
    if (startVisible_ || Mode() != kDynEqEasy || !std::isfinite(value)) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        records_[curve_].eqLevel = value;
    }
    ComputeCurveBands(0);
    ComputeCurveBands(1);
    CurveEdited();
}

// An edit of the current curve: drawn again, coloured as not saved, sent once the unit is ready.
void EqDynamicLogic::CurveEdited() {
    ChartCurve(curve_);
    ColourCurve(curve_, false);
    if (ready_) {
        std::lock_guard<std::mutex> guard(lock_);
        curveFlags_[curve_] = 1;
    }
    changed_ = 1;
    ShowStatus(8);
}

void EqDynamicLogic::OnBandEdit(int band, const float values[kDynEqBands]) {
    // A band in 0..30 redesigns only that band's section; -1 gives every section a 0 dB design; -2
    // redesigns all 31. Any other band, a null array, or any gain whose linear value would not fit
    // a float drops the whole edit.
    if (!values || band < -2 || band >= kDynEqBands) return;
    for (int i = 0; i < kDynEqBands; ++i)
        if (!DynEqGainFits(values[i])) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        DynEqCurveRecord& r = records_[curve_];
        std::memcpy(r.gains, values, sizeof r.gains);
        if (band >= 0) {
            dsp::ComputeEqBandDb(&r.sections[band], static_cast<double>(r.gains[band]), band);
        } else if (band == -1) {
            for (int i = 0; i < kDynEqBands; ++i) dsp::ComputeEqBandDb(&r.sections[i], 0.0, i);
        } else {
            DesignDynEqBands(r);
        }
    }
    CurveEdited();
}

// Band -1 sets every band's switch, and a single band sets only its own; nothing is queued for the
// unit.
void EqDynamicLogic::OnBandSwitch(int band, int state) {
    if (band < -1 || band >= kDynEqBands) return;
    std::lock_guard<std::mutex> guard(lock_);
    DynEqCurveRecord& r = records_[curve_];
    for (int i = 0; i < kDynEqBands; ++i)
        if (band == -1 || band == i) r.enables[i] = state ? 1 : 0;
}

// Needs SAVE enabled and START hidden. Returns to the choice phase, marks the saved curve
// calibrated and gives it the saved colours, and queues the stop for that curve once ready_ is
// set. It then selects the other curve and starts the ready delay for it.
void EqDynamicLogic::OnSave() {
    if (startVisible_ || !saveEnabled_) return;
    const int mode = Mode();
    const int saved = curve_;
    startVisible_ = true;
    saveEnabled_ = false;
    if (saveTimer_ && view_) view_->StopTimer(kDynEqSaveTimer);
    saveTimer_ = false;
    startEnabled_ = false;
    if (view_) {
        view_->Show(DynEqControl::Save, false);
        view_->Enable(DynEqControl::VolumeSlider, true);
        for (DynEqControl s : kModeSwitches) view_->Enable(s, true);
        for (DynEqControl s : kCurveSwitches) view_->Enable(s, true);
        CheckRadio(mode, saved);
        view_->Enable(DynEqControl::Start, false);
        view_->Enable(DynEqControl::GraphicEq, false);
        view_->Enable(DynEqControl::EqSlider, false);
        view_->Show(DynEqControl::Start, true);
    }
    calibrated_[saved] = true;
    ColourCurve(saved, true);
    if (ready_) {
        std::lock_guard<std::mutex> guard(lock_);
        stopFlag_ = 1;
        stopCurve_ = saved;
    }
    ShowStatus(CurveStatus());
    const int other = 1 - saved;
    CheckRadio(mode, other);
    SetCurve(other);
    StartReadyTimer();
}

void EqDynamicLogic::OnCloseButton() {
    // Ignored between START and SAVE.
    if (!startVisible_) return;
    // Closing switches dynamic equalisation off unless it is off already or both curves were
    // calibrated, so the user is asked whenever that would happen, however the dialog was opened.
    const bool switchesOff = Mode() != kDynEqOff && !(calibrated_[0] && calibrated_[1]);
    if (switchesOff && !(view_ && view_->AskDisable())) return;
    if (view_) view_->PostClosed();
}

void EqDynamicLogic::OnTimer(uint32_t id) {
    // Each timer acts once. The ready timer enables START only if the mode is still on and the
    // dialog is still in the choice phase; the save timer enables SAVE only while a curve is still
    // being edited.
    if (id == kDynEqReadyTimer) {
        StopReadyTimer();
        if (Mode() != kDynEqOff && startVisible_) {
            startEnabled_ = true;
            if (view_) view_->Enable(DynEqControl::Start, true);
            ShowStatus(1);
        }
    } else if (id == kDynEqSaveTimer) {
        if (saveTimer_ && view_) view_->StopTimer(kDynEqSaveTimer);
        saveTimer_ = false;
        if (!startVisible_) {
            saveEnabled_ = true;
            if (view_) view_->Enable(DynEqControl::Save, true);
        }
    }
}

// --- what the window draws ---

int EqDynamicLogic::Mode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return mode_;
}

int EqDynamicLogic::Curve() const {
    std::lock_guard<std::mutex> guard(lock_);
    return curve_;
}

DynEqCurveRecord EqDynamicLogic::Record(int c) const {
    std::lock_guard<std::mutex> guard(lock_);
    // A curve out of range reads curve 0; the copy lets callers use it after the lock is released.
    return records_[c < 0 || c >= kDynEqCurves ? 0 : c];
}

float EqDynamicLogic::SliderValue(int slider) const {
    std::lock_guard<std::mutex> guard(lock_);
    return slider == 0 ? records_[curve_].reference : records_[curve_].eqLevel;
}

std::string EqDynamicLogic::ValueText(int slider) const {
    // Empty while the mode is Off, so the boxes show nothing; otherwise one decimal is kept, so
    // -30 reads "-30.0" and 6 reads "6.0".
    if (Mode() == kDynEqOff) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%1.1f", static_cast<double>(SliderValue(slider)));
    // Whole, "-60.0" included: the box holds five characters, and a value cut after four
    // ("-30.") would read as another number.
    return text;
}

EqDynamicLogic::Pending EqDynamicLogic::PendingFlags() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The curve flags are packed with bit 0 for Low and bit 1 for High, so both pending reads 3.
    return {startFlag_, stopFlag_, curveFlags_[0] | (curveFlags_[1] << 1), modeFlag_, levelFlag_,
            openFlag_, closeFlag_, fullFlag_};
}

}  // namespace dialogs
