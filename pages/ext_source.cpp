/*
 * Builds the external-source page's child windows and images, and passes events between them and
 * ExtSourceLogic. The constructor creates the chart, an equaliser panel, a switch and an indicator
 * for each source, the two input-type indicators, the Master switch, the sensitivity scale and the
 * two sliders. It then registers the page as the logic's view and calls Start, so the logic's
 * first callbacks find every child in place. Messages from the children go to the logic's
 * handlers. The logic calls back through the ExtSourceView methods to place and check controls,
 * feed the chart and panel, and paint. Texts and the input map are drawn into the back buffer over
 * patches copied from the skin.
 */
#include "pages/ext_source.h"

#include "os/phases.h"
#include "res/resource.h"
#include "ui/messages.h"
#include "ui/text.h"

namespace pages {
namespace {

// Both tables are indexed by source, in the same order as SourceName's names, with kSourceCount
// entries each.
constexpr UINT kSwitchBitmaps[kSourceCount] = {IDB_SOURCE_AUX1, IDB_SOURCE_AUX2, IDB_SOURCE_SPDIF,
                                               IDB_SOURCE_OPTICAL, IDB_SOURCE_PHONE};
constexpr UINT kIndicatorBitmaps[kSourceCount] = {IDB_INPUT_AUX1, IDB_INPUT_AUX2, IDB_INPUT_SPDIF,
                                                  IDB_INPUT_OPTICAL, IDB_INPUT_PHONE};
// Both sliders receive kSliderTrack and kSliderThumb, each used with that slider's own track image
// and the shared thumb image.
constexpr ui::WndRect kSensitivityWindow{934, 513, 934 + 17, 513 + 158};
constexpr ui::WndRect kMasterWindow{964, 513, 964 + 17, 513 + 158};
constexpr ui::WndRect kSliderTrack{5, 18, 8, 145};
constexpr ui::WndRect kSliderThumb{0, 0, 17, 27};
constexpr RECT kSelectedBox{916, 354, 1000, 379};
// The readouts' wells, restored whole before each is written.
constexpr RECT kSensitivityPatch{918, 674, 948, 694};
constexpr RECT kMasterPatch{971, 674, 1001, 694};
// The input map: the type label (72 x 14, half of its strip) and eight labels of 93 x 13.
constexpr int kTypeLabelW = 72, kTypeLabelH = 14, kTypeLabelY = 565;
constexpr int kInputLabelW = 93, kInputLabelH = 13, kInputLabelX = 19, kInputLabelY = 579;
// The area starts at the type label's top and spans the eight input rows, which are 14 pixels
// apart.
constexpr RECT kInputMapArea{19, 565, 19 + 96, 579 + 14 * 8};

// Does nothing before the button has a window. SWP_NOSIZE keeps the button's size, and SW_SHOWNA
// shows it without activating it, so a relayout does not take focus.
void Place(ui::BtnWnd* b, PagePoint p, bool shown) {
    if (!b || !b->GetHwnd()) return;
    SetWindowPos(b->GetHwnd(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(b->GetHwnd(), shown ? SW_SHOWNA : SW_HIDE);
}

// Moves only the z-order, keeping the position and size.
void Raise(ui::BtnWnd* b) {
    if (b && b->GetHwnd()) SetWindowPos(b->GetHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void Check(ui::ChkWnd* c, bool on) {
    if (c) c->SetCheck(on ? 1 : 0);
}

}  // namespace

// If the frame window fails, the constructor returns without children and built_ stays false.
// ControlsChanged and Paint then do nothing.
ExtSourceEq::ExtSourceEq(HWND parent, int x, int y, bool connected, os::Sleeper& sleeper)
    : ui::FrameWnd(nullptr, parent, {x, y, x + 50, y + 50}, IDB_PAGE_SOURCES, 0, false, ui::kChildStyle, 0),
      sleeper_(sleeper),
      logic_(nullptr, connected) {
    HWND window = GetHwnd();
    if (!window) return;
    chart_ = std::make_unique<DisplayChart>(window, 118, 321, IDB_CHART_BG_SOURCES);
    // Built off screen (the tuning page is shown first): the chart keeps nothing for later steps
    // until the page is shown.
    if (!IsWindowVisible(window)) chart_->KeepNothingUntilShown();
    panel_ = std::make_unique<EqSettings>(window, 116, 487, 1, 0);
    for (int s = 0; s < kSourceCount; ++s) {
        const PagePoint slot = SwitchSlot(s);
        switches_[s] = std::make_unique<ui::ChkWnd>(window, slot.x, slot.y, 2, kSwitchBitmaps[s], false);
        const PagePoint at = kIndicatorPlaces[s];
        indicators_[s] = std::make_unique<ui::ChkWnd>(window, at.x, at.y, 2, kIndicatorBitmaps[s], false);
        indicators_[s]->SetHandCursor(true);
    }
    lowLevel_ = std::make_unique<ui::ChkWnd>(window, kLowLevelIndicatorPlace.x, kLowLevelIndicatorPlace.y, 2,
                                             IDB_INPUT_LOW_LEVEL, true);
    highLevel_ = std::make_unique<ui::ChkWnd>(window, kHighLevelIndicatorPlace.x, kHighLevelIndicatorPlace.y, 2,
                                              IDB_INPUT_HIGH_LEVEL, true);
    lowLevel_->SetHandCursor(true);
    highLevel_->SetHandCursor(true);
    // Master starts in slot 0, the same slot as source 0's switch. ControlsChanged later moves it
    // to the logic's MasterPlace.
    const PagePoint masterSlot = SwitchSlot(0);
    master_ = std::make_unique<ui::ChkWnd>(window, masterSlot.x, masterSlot.y, 2, IDB_SOURCE_MASTER, true);
    // An image of two frames, never a control: it takes no clicks.
    scale_ = std::make_unique<ui::ChkWnd>(window, 903, 519, 2, IDB_SENSITIVITY_SCALE, true);
    // Disabling the window keeps clicks off it; ControlsChanged picks its frame through SetCheck.
    if (scale_->GetHwnd()) EnableWindow(scale_->GetHwnd(), FALSE);

    HDC back = BackBuffer();
    // Each image is selected into a memory DC made compatible with the back buffer. If Create
    // fails, the DC stays without a bitmap, which DrawInputMap checks through HasBitmap.
    auto load = [back](ui::gdi::MemoryDC& dc, UINT id) {
        if (dc.Create(back)) dc.SetBitmap(ui::gdi::LoadSkinBitmap(id));
    };
    {
        ui::gdi::BitmapAccount account(os::held::kSliderImages);
        load(masterTrack_, IDB_SOURCE_MASTER_TRACK);
        load(thumb_, IDB_SOURCE_THUMB);
        load(sensTrack_, IDB_SOURCE_SENS_TRACK);
    }
    {
        ui::gdi::BitmapAccount account(os::held::kImageStrips);
        load(typeLabels_, IDB_INPUT_TYPE_LABELS);
        load(inputLabels_, IDB_INPUT_LABELS);
    }
    // Both sliders share the one thumb image. OnAppMessage treats slider index 0 as master and
    // index 1 as sensitivity.
    masterSlider_.Create(window, 0, kMasterWindow, masterTrack_, kSliderTrack, thumb_, kSliderThumb,
                         kSourceMasterMin, kSourceMasterMax, 1);
    sensitivity_.Create(window, 1, kSensitivityWindow, sensTrack_, kSliderTrack, thumb_, kSliderThumb,
                        kSensitivityMin, kSensitivityMax, 1);
    sensitivity_.SetValue(kDefaultSensitivity);
    sensitivity_.SetDefault(kDefaultSensitivity);
    masterSlider_.SetValue(kDefaultSourceMaster);
    masterSlider_.SetDefault(kDefaultSourceMaster);
    // built_ is set before Start, because Start calls back into ControlsChanged, which returns
    // early until built_ is true.
    built_ = true;
    logic_.SetView(this);
    logic_.Start();
}

ExtSourceEq::~ExtSourceEq() {
    // The view is cleared first, so the logic cannot call back into a page that is being
    // destroyed.
    logic_.SetView(nullptr);
    sensitivity_.Destroy();
    masterSlider_.Destroy();
}

// ---- what the logic asks -----------------------------------------------------------------------

void ExtSourceEq::ShowResponse(uint32_t id, const model::BiquadSection* sections, int count, bool repaint) {
    if (!chart_) return;
    // Every source's curve in the page's green.
    chart_->ShowResponse(id, sections, count, false);
    chart_->Curves().SetCurveFillArgb(id, 120, 255, 120, 120, false);
    chart_->Curves().SetCurveLineArgb(id, 200, 250, 200, 205, repaint);
}

void ExtSourceEq::ShowCurve(uint32_t id, bool shown, bool repaint) {
    if (chart_) chart_->Curves().ShowCurve(id, shown, repaint);
}

void ExtSourceEq::HideAllCurves() {
    if (chart_) chart_->Curves().ShowAllCurves(false);
}

void ExtSourceEq::SetHighlight(int32_t id, bool repaint) {
    if (chart_) chart_->Curves().SetHighlight(id, -1, -1, repaint);
}

void ExtSourceEq::PaintChart() {
    if (chart_) chart_->Paint(true);
}

void ExtSourceEq::PanelSetGains(const float* gains, int count, uint32_t eqOff) {
    // The link is passed as 0, since the page keeps no link state.
    if (panel_) panel_->SetGains(gains, count, 0, eqOff);
}

void ExtSourceEq::PanelSetBandEnables(const uint32_t* switches, int count) {
    if (panel_) panel_->SetBandEnables(switches, count);
}

void ExtSourceEq::PanelSetEnabled(bool enabled) {
    if (panel_) panel_->SetEnabled(enabled ? 1 : 0);
}

bool ExtSourceEq::PageVisible() const { return GetHwnd() && IsWindowVisible(GetHwnd()); }

void ExtSourceEq::PostShowSource(int source) {
    // Posted rather than sent, so the parent handles it after the current handler returns.
    if (Parent()) PostMessageA(Parent(), ui::MsgShowSource, static_cast<WPARAM>(source), 0);
}

void ExtSourceEq::SendMasterLevelChanged(float dB) {
    // The message is sent synchronously with a pointer to the local dB, which stays valid because
    // SendMessageA waits for the parent.
    if (Parent()) SendMessageA(Parent(), ui::MsgMasterLevel, 0, reinterpret_cast<LPARAM>(&dB));
}

std::optional<float> ExtSourceEq::QueryOutputMaster() {
    if (!Parent()) return std::nullopt;
    // master is pre-filled with the logic's value, so if the parent leaves it untouched the
    // current value is returned.
    float master = logic_.MasterValue();
    SendMessageA(Parent(), ui::MsgQueryLevelsMaster, 0, reinterpret_cast<LPARAM>(&master));
    return master;
}

// After a source pick the unit takes 1.5 s to change its input, and the poll thread sends nothing
// else for that time after the selection. The page holds the user interface for the same time, with
// the main window disabled, so that the program looks and is busy while the unit switches instead
// of taking edits that could only wait behind the change. The unit sends no answer that would end
// the change early, so the pause is a plain sleep of this thread rather than a wait.
void ExtSourceEq::LockParent(uint32_t ms) {
    HWND parent = Parent();
    // Nothing happens without a parent or while disconnected; the parent is enabled again after
    // the sleep.
    if (!parent || !logic_.Connected()) return;
    EnableWindow(parent, FALSE);
    sleeper_.SleepMs(ms);
    EnableWindow(parent, TRUE);
}

// The controls take what the logic holds; switches that a click flipped are set back by it.
void ExtSourceEq::ControlsChanged(bool updateNow) {
    if (!built_) return;
    // Each source is checked only when it equals lit, so at most one source is checked; when lit
    // is not a source index, none is.
    const int lit = logic_.GetSelectedSource();
    for (int s = 0; s < kSourceCount; ++s) {
        const bool shown = logic_.SwitchShown(s);
        Place(switches_[s].get(), logic_.SwitchPlace(s), shown);
        Place(indicators_[s].get(), kIndicatorPlaces[s], shown);
        Check(switches_[s].get(), lit == s);
        Check(indicators_[s].get(), lit == s);
    }
    Place(master_.get(), logic_.MasterPlace(), true);
    Check(master_.get(), logic_.MasterChecked());
    // Index 1 is the low-level indicator and index 0 the high-level one, matching OnAppMessage's
    // clicks.
    Place(lowLevel_.get(), kLowLevelIndicatorPlace, logic_.TypeIndicatorShown(1));
    Place(highLevel_.get(), kHighLevelIndicatorPlace, logic_.TypeIndicatorShown(0));
    Check(lowLevel_.get(), logic_.TypeIndicatorChecked(1));
    Check(highLevel_.get(), logic_.TypeIndicatorChecked(0));
    // Raising the lit indicator, or in Master mode the Master switch and both type indicators,
    // puts them above their siblings.
    if (lit >= 0) {
        Raise(indicators_[lit].get());
    } else {
        Raise(master_.get());
        Raise(lowLevel_.get());
        Raise(highLevel_.get());
    }
    if (scale_) scale_->SetCheck(logic_.ScaleFrame());
    // The top is set before the bottom, the same order as SetSensitivityRange, so the slider
    // clamps its value as the logic did; the value is then set to the logic's.
    sensitivity_.SetMax(logic_.SensitivityMax());
    sensitivity_.SetMin(logic_.SensitivityMin());
    sensitivity_.SetValue(logic_.SensitivityValue());
    sensitivity_.Enable(logic_.SensitivityEnabled());
    masterSlider_.SetValue(logic_.MasterValue());
    masterSlider_.Enable(logic_.MasterEnabled());
    Paint(updateNow);
}

// ---- drawing -----------------------------------------------------------------------------------

void ExtSourceEq::Redraw(bool updateNow) {
    // The base redraw repaints the frame, and then the overlays are drawn again on top. Paint
    // skips the base step.
    ui::FrameWnd::Redraw(false);
    if (built_) {
        DrawTexts();
        DrawInputMap();
    }
    if (updateNow) UpdateNow();
}

void ExtSourceEq::Paint(bool updateNow) {
    if (!built_) return;
    DrawTexts();
    DrawInputMap();
    if (updateNow) UpdateNow();
}

void ExtSourceEq::DrawTexts() {
    HDC back = BackBuffer();
    HDC skin = SkinDC();
    if (!back || !skin) return;
    // The patches are restored first, so earlier text does not show under the new antialiased
    // text.
    for (const RECT& r : {kSelectedBox, kSensitivityPatch, kMasterPatch})
        BitBlt(back, r.left, r.top, r.right - r.left, r.bottom - r.top, skin, r.left, r.top, SRCCOPY);
    ui::TextStyle name;
    name.family = L"Arial";
    name.points = 12.0f;
    name.bold = true;
    name.argb = 0xDC7878FF;
    name.formatFlags = 0x5000;  // one line, no clipping
    name.alignment = 1;
    // The name box is inset 4 pixels from the top and 6 from the right.
    const RECT box{kSelectedBox.left, kSelectedBox.top + 4, kSelectedBox.right - 6, kSelectedBox.bottom};
    ui::DrawTextAntialiased(back, logic_.SelectedName().c_str(), box, name);

    ui::TextStyle readout;
    readout.family = L"Arial";
    readout.points = 7.0f;
    readout.argb = 0xFFC8C8FA;
    readout.hint = 5;
    readout.atPoint = true;
    const RECT masterAt{973, 677, 997, 694};
    ui::DrawTextAntialiased(back, logic_.MasterText().c_str(), masterAt, readout);
    const std::string volts = logic_.SensitivityText();
    // The text is empty for sources without a sensitivity readout; the patch was already restored,
    // so the well stays blank.
    if (!volts.empty()) {
        const RECT sensAt{920, 677, 944, 694};
        ui::DrawTextAntialiased(back, volts.c_str(), sensAt, readout);
    }
}

void ExtSourceEq::DrawInputMap() {
    HDC back = BackBuffer();
    HDC skin = SkinDC();
    if (!back || !skin) return;
    const RECT a = kInputMapArea;
    BitBlt(back, a.left, a.top, a.right - a.left, a.bottom - a.top, skin, a.left, a.top, SRCCOPY);
    // low is 0 or 1. It picks the half of the type-label strip and shifts the label 3 pixels right
    // for low level.
    const int low = logic_.InputMapLowLevel() ? 1 : 0;
    if (typeLabels_.HasBitmap())
        BitBlt(back, 20 + 3 * low, kTypeLabelY, kTypeLabelW, kTypeLabelH, typeLabels_, kTypeLabelW * low, 0, SRCCOPY);
    if (!inputLabels_.HasBitmap()) return;
    // Each of the eight rows copies row InputMapRowOf(i) of the label strip, whose rows are 13
    // pixels tall.
    for (int i = 0; i < 8; ++i)
        BitBlt(back, kInputLabelX, kInputLabelY + 14 * i, kInputLabelW, kInputLabelH, inputLabels_, 0,
               kInputLabelH * logic_.InputMapRowOf(i), SRCCOPY);
}

// ---- notifications -----------------------------------------------------------------------------

void ExtSourceEq::OnShowWindow(bool) { logic_.OnShowWindow(); }

LRESULT ExtSourceEq::OnAppMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case ui::MsgButtonClicked: {
            // lParam carries the clicked child's window. A source's switch or indicator picks that
            // source and returns; the other buttons are checked in turn.
            HWND from = reinterpret_cast<HWND>(lParam);
            for (int s = 0; s < kSourceCount; ++s) {
                if ((switches_[s] && from == switches_[s]->GetHwnd()) ||
                    (indicators_[s] && from == indicators_[s]->GetHwnd())) {
                    logic_.OnSourcePicked(s);
                    return 0;
                }
            }
            if (master_ && from == master_->GetHwnd()) logic_.OnMasterClicked();
            if (lowLevel_ && from == lowLevel_->GetHwnd()) logic_.OnTypeIndicatorClicked(1);
            if (highLevel_ && from == highLevel_->GetHwnd()) logic_.OnTypeIndicatorClicked(0);
            return 0;
        }
        case ui::MsgSliderMoved: {
            const int index = static_cast<int>(wParam);
            // The value is read from the slider itself, not from the message.
            if (index == 0) logic_.OnSliderMoved(0, masterSlider_.GetValue());
            if (index == 1) logic_.OnSliderMoved(1, sensitivity_.GetValue());
            return 0;
        }
        case ui::MsgEqBandChanged: {
            float gains[kSourceBands] = {};
            uint32_t link = 0, off = 0;
            // The panel's gains and off are read back; the link value is ignored.
            if (panel_) panel_->GetGains(gains, kSourceBands, &link, &off);
            logic_.OnEqBandChanged(static_cast<int>(wParam), gains, off);
            return 0;
        }
        case ui::MsgEqBandSwitch:
            // wParam carries the band (-1 from Select All) and lParam the on state; the logic
            // fills every band switch for an index out of range.
            logic_.OnEqBandSwitch(static_cast<int>(wParam), static_cast<uint32_t>(lParam));
            return 0;
        case ui::MsgEqOffChanged: logic_.OnEqOffChanged(static_cast<uint32_t>(wParam)); return 0;
        default: return 0;
    }
}

}  // namespace pages
