/*
 * Builds the dynamic-equalisation dialog's window and its controls on the skin, then turns every
 * button click, slider move and graphic-equaliser edit into a call on the logic member, which
 * drives the window back through the view methods below. Beyond the skin, the window draws only
 * the two value boxes and the status line, asking the logic for their texts on each redraw, and it
 * copies the status line into its window text. Controls are looked up by DynEqControl through one
 * switch table, so the logic never holds a window handle.
 */
#include "dialogs/eq_dynamic_dlg.h"

#include "os/phases.h"
#include "pages/msg_box_prompter.h"
#include "res/resource.h"
#include "ui/messages.h"
#include "ui/msg_box.h"
#include "ui/text.h"

namespace dialogs {

namespace {

// Slots of switches_: the three mode switches come first, so a slot at or below kSwitchOff is also
// the mode number, and Low and High minus kSwitchLow give curves 0 and 1.
constexpr int kSwitchEasy = 0, kSwitchAdvanced = 1, kSwitchOff = 2, kSwitchLow = 3, kSwitchHigh = 4;

// Maps a control to its slot in switches_, or to -1 for Start, Save, the sliders and the graphic
// equaliser, which callers test before indexing.
int SwitchIndex(DynEqControl c) {
    switch (c) {
        case DynEqControl::Easy: return kSwitchEasy;
        case DynEqControl::Advanced: return kSwitchAdvanced;
        case DynEqControl::Off: return kSwitchOff;
        case DynEqControl::Low: return kSwitchLow;
        case DynEqControl::High: return kSwitchHigh;
        default: return -1;
    }
}

}  // namespace

// The logic is built without a view and attached only once every control exists, so none of its
// construction-time calls reach a half-built window; the waiting sleeper is declared before the
// logic and so is already constructed.
EqDynamicDlg::EqDynamicDlg(HWND parent, int x, int y)
    : ui::FrameWnd(nullptr, parent, {x, y, x + 50, y + 50}, IDB_DYNEQ_BG, 0, false,
                   WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0),
      logic_(nullptr, &waitSleeper_) {
    const HWND window = GetHwnd();
    if (!window) return;
    // Width and full height come from the window as created, not from the 50-pixel rectangle
    // passed above, and SetHeight reuses them; a 1920-pixel screen and a 1020-pixel window would
    // put the left edge at (1920 - 1020) / 2 = 450.
    RECT r{};
    GetWindowRect(window, &r);
    width_ = r.right - r.left;
    fullHeight_ = ClientRect().bottom - 2;
    // Centred on the desktop, as every dialog of the program.
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width_) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    HDC back = BackBuffer();
    // A bitmap is attached only when its memory DC could be made against the back buffer; a failed
    // DC leaves that picture unset instead of stopping construction.
    auto load = [back](ui::gdi::MemoryDC& dc, UINT id) {
        if (dc.Create(back)) dc.SetBitmap(ui::gdi::LoadSkinBitmap(id));
    };
    {
        // The three slider pictures are loaded while this account object is in scope, which ends
        // with the block.
        ui::gdi::BitmapAccount account(os::held::kSliderImages);
        load(volumeTrack_, IDB_DYNEQ_VOLUME_TRACK);
        load(eqTrack_, IDB_DYNEQ_EQ_TRACK);
        load(thumb_, IDB_DYNEQ_THUMB);
    }

    close_ = std::make_unique<ui::BtnWnd>(window, 993, 4, 2, IDB_CAPTION_CLOSE, true);
    switches_[kSwitchEasy] = std::make_unique<ui::ChkWnd>(window, 11, 59, 3, IDB_DYNEQ_EASY, true);
    switches_[kSwitchAdvanced] = std::make_unique<ui::ChkWnd>(window, 11, 79, 3, IDB_DYNEQ_ADVANCED, true);
    switches_[kSwitchOff] = std::make_unique<ui::ChkWnd>(window, 8, 233, 3, IDB_DYNEQ_RESET, true);
    switches_[kSwitchLow] = std::make_unique<ui::ChkWnd>(window, 29, 129, 3, IDB_DYNEQ_LOW, true);
    switches_[kSwitchHigh] = std::make_unique<ui::ChkWnd>(window, 29, 148, 3, IDB_DYNEQ_HIGH, true);
    // START and SAVE share one place: SAVE is made hidden and the logic shows one of them at a
    // time. START stays disabled until a volume move or the ready timer enables it.
    start_ = std::make_unique<ui::BtnWnd>(window, 47, 185, 3, IDB_DYNEQ_START, true);
    save_ = std::make_unique<ui::BtnWnd>(window, 47, 185, 3, IDB_DYNEQ_SAVE, false);
    start_->Enable(false);

    // The track's active span is inset by half a thumb plus 2 pixels at each end: with a 158-pixel
    // track and a 13-pixel thumb it runs from 8 to 150, so the thumb stays on the picture.
    const ui::WndRect track{0, kThumbHeight / 2 + 2, kTrackWidth, kTrackHeight - kThumbHeight / 2 - 2};
    const ui::WndRect thumb{0, 0, kThumbWidth, kThumbHeight};
    // Slider ids 0 and 1 are what MsgSliderMoved carries in wParam; the ranges match the record's
    // Volume (-60..0 dB) and EQ (-6..+6 dB) fields.
    volume_.Create(window, 0, {kVolumeX, kSliderY, kVolumeX + kTrackWidth, kSliderY + kTrackHeight}, volumeTrack_,
                   track, thumb_, thumb, -60.0f, 0.0f, 1);
    eq_.Create(window, 1, {kEqX, kSliderY, kEqX + kTrackWidth, kSliderY + kTrackHeight}, eqTrack_, track, thumb_,
               thumb, -6.0f, 6.0f, 1);
    volume_.SetDefault(-30.0f);
    eq_.SetDefault(0.0f);
    chart_ = std::make_unique<pages::DisplayChart>(window, 263, 42, 0);
    // Built hidden: its chart keeps nothing for later steps until it is on screen.
    if (!IsWindowVisible(window)) chart_->KeepNothingUntilShown();
    // The graphic equaliser of this dialog: +-6 dB, Flat and Select All only.
    eqPanel_ = std::make_unique<pages::EqSettings>(window, 249, 262, 0, 1);
    // Disabled until START is pressed in Advanced mode.
    eqPanel_->SetEnabled(0);

    // Set before the view is attached: until now Redraw and RedrawTexts leave the texts out.
    built_ = true;
    logic_.SetView(this);
    // The switches first show Off and Low; the logic's refresh checks the curve switches only when
    // the mode is not Off.
    switches_[kSwitchOff]->SetCheck(ui::ChkWnd::kOn);
    switches_[kSwitchLow]->SetCheck(ui::ChkWnd::kOn);
    logic_.RefreshControls();
}

// The view is detached first, so no call from the logic reaches the window while members are torn
// down; the sliders are destroyed explicitly.
EqDynamicDlg::~EqDynamicDlg() {
    logic_.SetView(nullptr);
    volume_.Destroy();
    eq_.Destroy();
}

void EqDynamicDlg::Show() {
    if (GetHwnd()) ShowWindow(GetHwnd(), SW_SHOW);
}

void EqDynamicDlg::Hide() {
    if (GetHwnd()) ShowWindow(GetHwnd(), SW_HIDE);
}

// Start and Save are separate members, and every other button is a switch found through
// SwitchIndex; sliders and the graphic equaliser give null.
ui::BtnWnd* EqDynamicDlg::Button(DynEqControl c) const {
    if (c == DynEqControl::Start) return start_.get();
    if (c == DynEqControl::Save) return save_.get();
    const int i = SwitchIndex(c);
    return i >= 0 ? switches_[i].get() : nullptr;
}

// Sliders and the graphic equaliser have windows but are not buttons, so they are handled before
// Button; a control without a window gives null.
HWND EqDynamicDlg::ControlWindow(DynEqControl c) const {
    if (c == DynEqControl::VolumeSlider) return volume_.GetWindow();
    if (c == DynEqControl::EqSlider) return eq_.GetWindow();
    if (c == DynEqControl::GraphicEq) return eqPanel_ ? eqPanel_->GetHwnd() : nullptr;
    ui::BtnWnd* b = Button(c);
    return b ? b->GetHwnd() : nullptr;
}

// --- drawing ---

void EqDynamicDlg::Redraw(bool updateNow) {
    // The base redraw paints the skin without updating the screen, the texts go over it, and one
    // update then shows both.
    ui::FrameWnd::Redraw(false);
    if (built_) DrawTexts();
    if (updateNow) UpdateNow();
}

// The value boxes take the logic's formatted Volume and EQ values, which are empty while the mode
// is Off; the status line is drawn 6 pixels right and 4 down inside its box.
void EqDynamicDlg::DrawTexts() {
    HDC back = BackBuffer();
    if (!back) return;
    ui::TextStyle value;
    value.family = L"Arial";
    value.points = 7.0f;
    value.argb = 0xFFDCDCF0;
    value.formatFlags = 0x1000;
    value.alignment = 1;
    ui::DrawTextAntialiased(back, logic_.ValueText(0).c_str(), kVolumeBox, value);
    ui::DrawTextAntialiased(back, logic_.ValueText(1).c_str(), kEqBox, value);
    ui::TextStyle status;
    status.family = L"Arial";
    status.points = 12.0f;
    status.argb = 0xDCC8C8FA;  // alpha 220, colour (200, 200, 250)
    status.formatFlags = 0x1000;
    const RECT box{kStatusBox.left + 6, kStatusBox.top + 4, kStatusBox.right, kStatusBox.bottom};
    ui::DrawTextAntialiased(back, logic_.StatusText(), box, status);
}

// The status text also becomes the window text, so the current step can be read without the face.
void EqDynamicDlg::RedrawTexts() {
    if (!built_) return;
    Redraw(true);
    if (GetHwnd()) SetWindowTextA(GetHwnd(), logic_.StatusText());
}

void EqDynamicDlg::OnLButtonDown(int x, int y, WPARAM keys) {
    // A press in the top 30 pixels becomes a caption press, so the system drags the captionless
    // popup; capture is released first so the system can take the mouse.
    if (y < 30 && GetHwnd()) {
        ReleaseCapture();
        SendMessageA(GetHwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return;
    }
    ui::FrameWnd::OnLButtonDown(x, y, keys);
}

// --- notifications ---

void EqDynamicDlg::OnTimer(WPARAM timerId, LPARAM) { logic_.OnTimer(static_cast<uint32_t>(timerId)); }

// Buttons report through MsgButtonClicked with the sender's window in lParam, which is matched
// against each member window in turn.
LRESULT EqDynamicDlg::OnAppMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case ui::MsgButtonClicked: {
            const HWND from = reinterpret_cast<HWND>(lParam);
            if (!from) return 0;
            if (close_ && from == close_->GetHwnd()) logic_.OnCloseButton();
            else if (start_ && from == start_->GetHwnd()) logic_.OnStart();
            else if (save_ && from == save_->GetHwnd()) logic_.OnSave();
            else
                for (int i = 0; i < 5; ++i)
                    if (switches_[i] && from == switches_[i]->GetHwnd()) {
                        // Slots 0..2 are mode numbers; slots 3 and 4 become curves 0 and 1.
                        if (i <= kSwitchOff) logic_.OnModeClicked(i);
                        else logic_.OnCurveClicked(i - kSwitchLow);
                    }
            return 0;
        }
        case ui::MsgSliderMoved:
            // wParam is the slider id given at creation.
            if (wParam == 0) logic_.OnVolumeMoved(volume_.GetValue());
            else if (wParam == 1) logic_.OnEqSliderMoved(eq_.GetValue());
            return 0;
        case ui::MsgEqBandChanged: {
            // The panel's values are read back while it reports the edit.
            if (!eqPanel_) return 0;
            float values[kDynEqBands] = {};
            uint32_t link = 0, off = 0;
            // A read that yields fewer than 31 gains is dropped, so the logic only ever sees a
            // whole curve.
            if (eqPanel_->GetGains(values, kDynEqBands, &link, &off) < kDynEqBands) return 0;
            // The band passes through intptr_t so that the negative whole-curve codes -1 and -2
            // survive the cast from an unsigned WPARAM.
            logic_.OnBandEdit(static_cast<int>(static_cast<intptr_t>(wParam)), values);
            return 0;
        }
        case ui::MsgEqBandSwitch:
            // Any non-zero lParam counts as on; band -1 switches every band.
            logic_.OnBandSwitch(static_cast<int>(static_cast<intptr_t>(wParam)), lParam ? 1 : 0);
            return 0;
        default: return 0;
    }
}

// --- the view ---

void EqDynamicDlg::Check(DynEqControl c, bool checked) {
    const int i = SwitchIndex(c);
    if (i >= 0 && switches_[i]) switches_[i]->SetCheck(checked ? ui::ChkWnd::kOn : ui::ChkWnd::kOff);
}

void EqDynamicDlg::Enable(DynEqControl c, bool enable) {
    if (c == DynEqControl::VolumeSlider) volume_.Enable(enable);
    else if (c == DynEqControl::EqSlider) eq_.Enable(enable);
    else if (c == DynEqControl::GraphicEq) {
        if (eqPanel_) eqPanel_->SetEnabled(enable ? 1 : 0);
    }
    else if (ui::BtnWnd* b = Button(c)) {
        const int i = SwitchIndex(c);
        // The check is read before enabling because enabling again resets it.
        const int check = i >= 0 ? switches_[i]->GetCheck() : 0;
        b->Enable(enable);
        // A switch enabled again comes back off: keep what it showed.
        if (i >= 0 && enable && check == ui::ChkWnd::kOn) switches_[i]->SetCheck(ui::ChkWnd::kOn);
    }
}

void EqDynamicDlg::Show(DynEqControl c, bool show) {
    if (ui::BtnWnd* b = Button(c))
        if (b->GetHwnd()) ShowWindow(b->GetHwnd(), show ? SW_SHOW : SW_HIDE);
}

// Slider 0 is Volume; any other number sets the EQ slider.
void EqDynamicDlg::SetSlider(int slider, float value) {
    (slider == 0 ? volume_ : eq_).SetValue(value);
}

void EqDynamicDlg::LoadEqGains(const float gains[kDynEqBands]) {
    if (eqPanel_) eqPanel_->SetGains(gains, kDynEqBands, 0, 0);
}

// Any non-zero record enable becomes 1 for the panel.
void EqDynamicDlg::LoadEqEnables(const int32_t enables[kDynEqBands]) {
    uint32_t flags[kDynEqBands];
    for (int i = 0; i < kDynEqBands; ++i) flags[i] = enables[i] ? 1 : 0;
    if (eqPanel_) eqPanel_->SetBandEnables(flags, kDynEqBands);
}

void EqDynamicDlg::SetHeight(int compact) {
    // Nothing happens before the window exists or its width is measured. The logic passes a
    // non-zero compact for every mode except Advanced, the only mode that shows the graphic
    // equaliser.
    if (!GetHwnd() || width_ <= 0) return;
    SetWindowPos(GetHwnd(), nullptr, 0, 0, width_, compact ? kDynEqCompactHeight : fullHeight_,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The timers belong to the window, so their ticks come back through OnTimer to the logic with the
// same id.
void EqDynamicDlg::StartTimer(uint32_t id, uint32_t ms) {
    if (GetHwnd()) SetTimer(GetHwnd(), id, ms, nullptr);
}

void EqDynamicDlg::StopTimer(uint32_t id) {
    if (GetHwnd()) KillTimer(GetHwnd(), id);
}

void EqDynamicDlg::ChartResponse(uint32_t id, const model::BiquadSection* sections, int count) {
    if (chart_) chart_->ShowResponse(id, sections, count, true);
}

void EqDynamicDlg::ChartColours(uint32_t id, pages::CurveColour fill, pages::CurveColour line) {
    if (!chart_) return;
    // Every slider step sets the curve's colours again after its new response was drawn; paint
    // only when they change, so a step costs one chart paint and not two.
    const dsp::ChartCurve* c = chart_->Curves().FindCurve(id);
    // When fill and line both match the stored colours, neither call paints. When either differs,
    // or the curve is not on the chart yet, only the line call paints, once for both.
    const bool same = c && c->fill == dsp::Argb(fill.a, fill.r, fill.g, fill.b) &&
                      c->line == dsp::Argb(line.a, line.r, line.g, line.b);
    chart_->Curves().SetCurveFillArgb(id, fill.r, fill.g, fill.b, fill.a, false);
    chart_->Curves().SetCurveLineArgb(id, line.r, line.g, line.b, line.a, !same);
}

void EqDynamicDlg::ChartShow(uint32_t id, bool shown) {
    if (chart_) chart_->Curves().ShowCurve(id, shown, true);
}

void EqDynamicDlg::ChartHighlight(int32_t id) {
    if (chart_) chart_->Curves().SetHighlight(id, -1, -1, true);
}

// True only when the user answers OK; any other answer keeps the dialog open.
bool EqDynamicDlg::AskDisable() {
    pages::PromptRequest question;
    question.text = kDynEqCloseQuestion;
    question.buttons = pages::kPromptOk | pages::kPromptCancel;
    question.messageRect = {20, 72, 280, 152};
    question.checkBox = false;
    return pages::MsgBoxPrompter(GetHwnd()).Ask(question).button == pages::kPromptOk;
}

// The parent gets MsgDynamicEqDialog with zero parameters; nothing is posted without a parent.
void EqDynamicDlg::PostClosed() {
    if (Parent()) PostMessageA(Parent(), ui::MsgDynamicEqDialog, 0, 0);
}

}  // namespace dialogs
