/*
 * Holds one crossover block (type, edge frequencies, slopes, family, link, phase, distance, delay
 * and trim) for the crossover panel and turns the panel's input into edits of it. kFields gives
 * each field a button, a text box, a menu and a side; in a band pass the two frequency fields
 * trade places. Clicks set focus flags that the arrow keys then use, wheel turns act on whatever
 * lies under the pointer, and OpenFieldPopup remembers the menu and side that OnMenuCommand later
 * applies. Each accepted edit returns a Notification for the window to send; a refused or no-op
 * edit returns an empty one. In standard mode, type choices are limited by the channel's kind and
 * way count from ChannelQuery.
 */
#include "pages/filter_settings_logic.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "model/tables.h"
#include "ui/messages.h"

namespace pages {
namespace {

using model::CrossoverParams;

// Where a field sits on the panel and which popup menu it opens.
struct FieldPlace {
    FilterSettingsLogic::Point button;
    PanelRect text;
    int menu;
    int side;  // which edge a frequency or slope choice sets: 0 low-pass side, 1 high-pass side
};

// By XoField.
constexpr FieldPlace kFields[kXoFieldCount] = {
    {{101, 62}, {22, 65, 99, 80}, kMenuFilterType, 0},
    {{101, 112}, {22, 115, 99, 130}, kMenuFrequency, 0},
    {{101, 162}, {22, 165, 99, 180}, kMenuSlope, 0},
    {{211, 112}, {132, 115, 209, 130}, kMenuFrequency, 1},
    {{211, 162}, {132, 165, 209, 180}, kMenuSlope, 1},
    {{211, 62}, {132, 65, 209, 80}, kMenuFamily, 0},
};

// The type menu's item texts: the field shows these (the choice table's label of Low Pass has
// two blanks; the menu's has one).
constexpr const char* kTypeTexts[] = {"Full Range", "Low Pass", "High Pass", "Band Pass"};

// Eight slope ids, 6 to 48 dB in 6 dB steps, start at kIdSlope6; an id's slope is 6 * (offset +
// 1), so kIdSlope6 + 3 is 24 dB.
constexpr uint32_t kIdSlope48 = model::kIdSlope6 + 7;
// Linkwitz slopes move in 12 dB steps, so their smallest is 12 dB; Butterworth slopes go down to 6
// dB.
constexpr float kLinkwitzMinSlope = 12.0f;
constexpr float kMaxSlope = 48.0f;
constexpr float kMinSlope = 6.0f;

// The slopes of odd order (6 dB per order), which ApplyFamily and the slope menu keep away from
// Linkwitz filters.
bool IsOddSlope(float slope) {
    return slope == 6.0f || slope == 18.0f || slope == 30.0f || slope == 42.0f;
}

uint32_t SlopeId(float slope) { return static_cast<uint32_t>(model::SlopeMenuId(slope)); }

int FieldIndex(XoField f) { return static_cast<int>(f); }

// The menu id that a field's popup checks; 0xFFFFFFFF keeps the popup closed.
uint32_t CurrentId(const CrossoverParams& b, XoField f) {
    switch (f) {
        case XoField::Type: return b.typeMenuId;
        case XoField::LpFreq: return b.lpFreqMenuId;
        case XoField::LfSlope: return b.lfSlopeMenuId;
        case XoField::HpFreq: return b.hpFreqMenuId;
        case XoField::HfSlope: return b.hfSlopeMenuId;
        case XoField::Family: return b.familyMenuId;
    }
    return 0;
}

// The text holds at most 31 characters.
std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The parent's crossover message: wParam 1 when the distance changed, lParam 1 when the link
// switch changed, and 0 and 0 for any other edit.
Notification Crossover(intptr_t distance, intptr_t link) {
    return {ui::MsgCrossoverChanged, distance, link};
}

}  // namespace

// query may be null; the type menu then greys nothing, and in standard mode the type does not
// step.
FilterSettingsLogic::FilterSettingsLogic(ChannelQuery* query) : query_(query) {
    // The block a new panel holds until the page loads a channel.
    block_.FilterType = model::kFullRange;
    block_.typeMenuId = model::kIdFullRange;
    block_.LFSlope = block_.HFSlope = 6.0f;
    block_.lfSlopeMenuId = block_.hfSlopeMenuId = model::kIdSlope6;
    block_.LPFreq = 100.0f;
    block_.HPFreq = 2000.0f;
    model::CrossoverToMenuIds(&block_);
    block_.FilterModel = model::kLinkwitz;
    block_.familyMenuId = model::kIdLinkwitz;
}

void FilterSettingsLogic::SetDefaults() {
    // Value-initialised first, so every member not set below is zero; shown_ is left as it was.
    block_ = CrossoverParams{};
    block_.FilterType = model::kFullRange;
    block_.LFSlope = block_.HFSlope = 12.0f;
    block_.LPFreq = 300.0f;
    block_.HPFreq = 4000.0f;
    block_.FilterModel = model::kLinkwitz;
    model::CrossoverToMenuIds(&block_);
    UpdateBandPassSwitches();
    Changed();
}

void FilterSettingsLogic::SetCrossover(const CrossoverParams& block) {
    block_ = block;
    // The panel's copy never stands for the record's filter sections.
    block_.sectionArray = 0;
    UpdateBandPassSwitches();
    // From here on, fields, readouts and labels are shown.
    shown_ = true;
    Changed();
}

void FilterSettingsLogic::GetCrossover(CrossoverParams* out) const {
    if (out) *out = block_;
}

std::string FilterSettingsLogic::MenuItemText(int menu, uint32_t id) {
    switch (menu) {
        case kMenuFilterType:
            // Type ids run Full Range, Low Pass, High Pass, Band Pass from kIdFullRange, in
            // kTypeTexts' order.
            if (id >= model::kIdFullRange && id <= model::kIdBandPass)
                return kTypeTexts[id - model::kIdFullRange];
            return "";
        case kMenuFamily:
            if (id == model::kIdButterworth) return "Butterworth";
            if (id == model::kIdLinkwitz) return "Linkwitz";
            return "";
        case kMenuSlope:
            if (id >= model::kIdSlope6 && id <= kIdSlope48)
                return std::to_string(6 * (id - model::kIdSlope6 + 1)) + " dB";
            return "";
        case kMenuFrequency: {
            // The id is looked up among the choice table's frequency rows; an id not found there
            // gives an empty text.
            const int index = model::FindFrequencyIndex(-1.0f, static_cast<int32_t>(id));
            if (index < 0) return "";
            return model::CrossoverChoiceTable[model::kFrequencyRow + index].label;
        }
        default: return "";
    }
}

bool FilterSettingsLogic::FieldVisible(XoField field) const {
    // Nothing is visible before SetCrossover.
    if (!shown_) return false;
    // Full range shows only the type; low pass adds the low-pass frequency and slope, high pass
    // the high-pass frequency and slope, and band pass both frequencies with only the low-side
    // slope.
    const int32_t t = block_.FilterType;
    switch (field) {
        case XoField::Type: return true;
        case XoField::Family: return t != model::kFullRange;
        case XoField::LpFreq:
        case XoField::LfSlope: return t == model::kLowPass || t == model::kBandPass;
        case XoField::HpFreq: return t == model::kHighPass || t == model::kBandPass;
        case XoField::HfSlope: return t == model::kHighPass;
    }
    return false;
}

// In a band pass the two frequency fields trade places, so that the lower edge (LPFreq) is
// edited on the right and the upper edge (HPFreq) on the left.
PanelRect FilterSettingsLogic::FieldRect(XoField field) const {
    if (swapped_ && field == XoField::LpFreq) return kFields[FieldIndex(XoField::HpFreq)].text;
    if (swapped_ && field == XoField::HpFreq) return kFields[FieldIndex(XoField::LpFreq)].text;
    return kFields[FieldIndex(field)].text;
}

FilterSettingsLogic::Point FilterSettingsLogic::FieldButton(XoField field) const {
    if (swapped_ && field == XoField::LpFreq) return kFields[FieldIndex(XoField::HpFreq)].button;
    if (swapped_ && field == XoField::HpFreq) return kFields[FieldIndex(XoField::LpFreq)].button;
    return kFields[FieldIndex(field)].button;
}

std::string FilterSettingsLogic::FieldLabel(XoField field) const {
    if (!FieldVisible(field)) return "";
    std::string label = MenuItemText(kFields[FieldIndex(field)].menu, CurrentId(block_, field));
    // Labels are cut to 30 characters.
    if (label.size() > 30) label.resize(30);
    return label;
}

std::string FilterSettingsLogic::DelayText() const {
    if (!shown_) return "";
    // The delay is in samples at 48 kHz: 480 samples read 10.00 ms.
    return Format("%1.2f", block_.delay * 1000.0 / 48000.0);
}

std::string FilterSettingsLogic::CentimetreText() const {
    if (!shown_) return "";
    // The milliseconds are rounded to single precision before they become centimetres.
    const float ms = static_cast<float>(block_.distance * 1000.0 / 48000.0);
    // Sound is taken to travel 34 cm per millisecond: 48 samples are 1 ms, 34.0 cm, and 13.4 in.
    return Format("%1.1f", ms * 34000.0 / 1000.0);
}

std::string FilterSettingsLogic::InchText() const {
    if (!shown_) return "";
    const float ms = static_cast<float>(block_.distance * 1000.0 / 48000.0);
    return Format("%1.1f", ms * 34000.0 / 1000.0 / 2.54);
}

std::string FilterSettingsLogic::TrimText() const {
    if (!shown_) return "";
    const double ms = block_.delayTrim * 1000.0 / 48000.0;
    // Zero and positive trims get an explicit plus sign ("+0.00"); a negative trim carries the
    // minus sign that snprintf gives it.
    return Format(block_.delayTrim < 0 ? "%1.2f" : "+%1.2f", ms);
}

void FilterSettingsLogic::UpdateBandPassSwitches() {
    // Only a band pass swaps the places of the two frequency fields.
    swapped_ = block_.FilterType == model::kBandPass;
}

void FilterSettingsLogic::OnLButtonDown(int x, int y) {
    // Each click sets focus from scratch, so a click outside every field and readout clears all
    // focus.
    focused_.fill(false);
    for (int f = 0; f < kXoFieldCount; ++f) {
        const auto field = static_cast<XoField>(f);
        if (FieldVisible(field) && FieldRect(field).Contains(x, y)) focused_[f] = true;
    }
    // The delay readout focuses the distance too: the delay follows from it.
    if (DistanceEnabled() && (kInchReadout.Contains(x, y) || kCentimetreReadout.Contains(x, y) ||
                              kDelayReadout.Contains(x, y)))
        focused_[kFocusDistance] = true;
    // The trim readout takes focus even while the distance is disabled.
    if (kTrimReadout.Contains(x, y)) focused_[kFocusTrim] = true;
}

Notification FilterSettingsLogic::OnXoverLinkClicked(bool checked) {
    block_.bXoLink = checked ? 1u : 0u;
    return Crossover(0, 1);
}

Notification FilterSettingsLogic::OnPhaseClicked(bool checked) {
    // A click while phase is disabled changes nothing and sends nothing.
    if (!PhaseEnabled()) return {};
    block_.bInvPhase = checked ? 1u : 0u;
    return Crossover(0, 0);
}

Notification FilterSettingsLogic::StepDistance(int delta) {
    if (!DistanceEnabled()) return {};
    // Summed in 64 bits so the step cannot overflow, then held between 0 and kMaxDelaySamples; a
    // step at a limit returns an empty notification.
    const int64_t d = std::clamp<int64_t>(int64_t{block_.distance} + delta, 0, model::kMaxDelaySamples);
    if (d == block_.distance) return {};
    block_.distance = static_cast<int32_t>(d);
    return Crossover(1, 0);
}

// The page limits the trim (and warns at the limit), so every step is reported.
Notification FilterSettingsLogic::StepTrim(int delta, intptr_t button) {
    const int64_t t = int64_t{block_.delayTrim} + delta;
    // Only a result outside int32 is refused; no other range is applied here.
    if (t < INT32_MIN || t > INT32_MAX) return {};
    block_.delayTrim = static_cast<int32_t>(t);
    // The button handle, or 0 from the wheel and the keys, goes on as lParam.
    return {ui::MsgDelayTrimChanged, 0, button};
}

// Each distance button press steps 4 samples.
Notification FilterSettingsLogic::OnDistanceButton(bool up) { return StepDistance(up ? 4 : -4); }

Notification FilterSettingsLogic::OnTrimButton(bool up, intptr_t button) {
    return StepTrim(up ? 1 : -1, button);
}

std::vector<uint32_t> FilterSettingsLogic::RestrictSlopeMenu() const {
    // Only Linkwitz greys slopes: kIdSlope6, +2, +4 and +6, that is 6, 18, 30 and 42 dB.
    if (block_.FilterModel != model::kLinkwitz) return {};
    return {model::kIdSlope6, model::kIdSlope6 + 2, model::kIdSlope6 + 4, model::kIdSlope6 + 6};
}

std::vector<uint32_t> FilterSettingsLogic::RestrictTypeMenu() {
    std::vector<uint32_t> grey;
    // Outside standard mode, without a query, or for a negative kind, nothing is greyed.
    if (workingMode_ != model::kStandardMode || !query_) return grey;
    const int k = query_->QueryKind();
    if (k < 0) return grey;
    const int w = query_->QueryWays();
    const bool sub = k == model::kSubwooferR || k == model::kSubwoofer || k == model::kSubwooferL;
    const bool twoOrThree = w == 2 || w == 3;
    auto add = [&](std::initializer_list<uint32_t> ids) { grey.insert(grey.end(), ids); };
    using model::kIdFullRange, model::kIdLowPass, model::kIdHighPass;
    // Subwoofers lose full range and high pass whatever the way count.
    if (sub) add({kIdFullRange, kIdHighPass});
    if (w == 1 && k == model::kTweeter) add({kIdFullRange, kIdLowPass});
    if (twoOrThree && (k == model::kWoofer || sub)) add({kIdFullRange, kIdHighPass});
    if (twoOrThree && k == model::kTweeter) add({kIdFullRange, kIdLowPass});
    if (w == 2 && k == model::kMidrange) {
        if (query_->QueryWooferAtPosition() == 1) add({kIdFullRange, kIdLowPass});
        else add({kIdFullRange, kIdHighPass});
    }
    // A three-way midrange keeps only band pass.
    if (w == 3 && k == model::kMidrange) add({kIdFullRange, kIdLowPass, kIdHighPass});
    // The rules overlap (a two-way subwoofer adds the same pair twice), so the ids are sorted and
    // duplicates dropped.
    std::sort(grey.begin(), grey.end());
    grey.erase(std::unique(grey.begin(), grey.end()), grey.end());
    return grey;
}

int FilterSettingsLogic::StepFilterType(int index, bool next) {
    const int free = next ? index + 1 : index - 1;
    // Types run 0 Full Range to 3 Band Pass; outside standard mode, or for a type outside 0..3,
    // the step is free and StepType clamps it.
    if (workingMode_ != model::kStandardMode || index < 0 || index > 3) return free;
    const int w = query_ ? query_->QueryWays() : 0;
    const int k = query_ ? query_->QueryKind() : -1;
    if (k == model::kFull) return free;
    // With no known kind the type stays put.
    if (k < 0) return index;

    const bool sub = k == model::kSubwooferR || k == model::kSubwoofer || k == model::kSubwooferL;
    const bool twoOrThree = w == 2 || w == 3;
    int from = -1;  // the type that steps to Band Pass with "next" and back with "previous"
    // Example: a two-way woofer at Low Pass steps next to Band Pass and previous from Band Pass
    // back to Low Pass; every other step leaves it where it is.
    if (sub || (twoOrThree && k == model::kWoofer)) {
        from = model::kLowPass;
    } else if (twoOrThree && k == model::kTweeter) {
        from = model::kHighPass;
    } else if (w == 2 && k == model::kMidrange) {
        // A two-way midrange pairs with High Pass when QueryWooferAtPosition gives 1, otherwise
        // with Low Pass.
        from = query_->QueryWooferAtPosition() == 1 ? model::kHighPass : model::kLowPass;
    } else if (w == 3 && k == model::kMidrange) {
        return model::kBandPass;
    } else {
        // Kinds and way counts not matched above, such as a one-way tweeter, never change type by
        // stepping.
        return index;
    }
    if (next && index == from) return model::kBandPass;
    if (!next && index == model::kBandPass) return from;
    return index;
}

void FilterSettingsLogic::ApplyType(int32_t type) {
    const int32_t old = block_.FilterType;
    // Leaving a band pass for low or high pass swaps the two edges and their menu ids back before
    // the type changes; a change to full range leaves them as they are.
    if (old == model::kBandPass && (type == model::kLowPass || type == model::kHighPass)) {
        std::swap(block_.LPFreq, block_.HPFreq);
        std::swap(block_.lpFreqMenuId, block_.hpFreqMenuId);
    }
    block_.FilterType = type;
    block_.typeMenuId = static_cast<uint32_t>(model::FilterTypeMenuId(type));
    if (type == model::kBandPass) {
        // A band pass needs two different edges, so equal ones are replaced by 300 and 500 Hz
        // together with the menu ids stored beside them.
        if (block_.LPFreq == block_.HPFreq) {
            block_.LPFreq = 300.0f;
            block_.lpFreqMenuId = 40048;
            block_.HPFreq = 500.0f;
            block_.hpFreqMenuId = 40052;
        }
        // The lower edge is kept in LPFreq: LP 2000 and HP 100 become LP 100 and HP 2000.
        if (block_.HPFreq < block_.LPFreq) {
            std::swap(block_.LPFreq, block_.HPFreq);
            std::swap(block_.lpFreqMenuId, block_.hpFreqMenuId);
        }
    }
    UpdateBandPassSwitches();
}

void FilterSettingsLogic::ApplyFamily(uint32_t id) {
    block_.familyMenuId = id;
    // Any id other than Linkwitz selects Butterworth.
    block_.FilterModel = id == model::kIdLinkwitz ? model::kLinkwitz : model::kButterworth;
    if (block_.FilterModel != model::kLinkwitz) return;
    // Linkwitz filters exist only for even orders.
    if (IsOddSlope(block_.HFSlope)) {
        block_.HFSlope = 12.0f;
        block_.hfSlopeMenuId = SlopeId(12.0f);
    }
    if (IsOddSlope(block_.LFSlope)) {
        block_.LFSlope = 12.0f;
        block_.lfSlopeMenuId = SlopeId(12.0f);
    }
}

PopupPlan FilterSettingsLogic::OpenFieldPopup(XoField field) {
    PopupPlan plan;
    if (!FieldVisible(field)) return plan;
    const FieldPlace& place = kFields[FieldIndex(field)];
    const uint32_t current = CurrentId(block_, field);
    const PanelRect rect = FieldRect(field);
    // A field with no current choice (0xFFFFFFFF) or an empty text box leaves the popup closed.
    if (current == 0xFFFFFFFFu || rect.Empty()) return plan;
    plan.open = true;
    plan.menu = place.menu;
    plan.checkedId = current;
    if (place.menu == kMenuFilterType) plan.greyedIds = RestrictTypeMenu();
    if (place.menu == kMenuSlope) plan.greyedIds = RestrictSlopeMenu();
    plan.x = rect.left;
    // The menu opens 3 pixels below the field's text box, in panel coordinates that the window
    // converts to screen ones.
    plan.y = rect.bottom + 3;
    // Remembered for OnMenuCommand, which applies the choice to this menu and side.
    openMenu_ = place.menu;
    openSide_ = place.side;
    return plan;
}

Notification FilterSettingsLogic::OnMenuCommand(uint32_t id) {
    const int menu = openMenu_;
    const int side = openSide_;
    // Cleared before any check, so a popup's choice is applied at most once and a command with no
    // popup open does nothing.
    openMenu_ = -1;
    if (menu < 0 || id < 1) return {};
    switch (menu) {
        case kMenuFilterType:
            if (id < model::kIdFullRange || id > model::kIdBandPass) return {};
            ApplyType(static_cast<int32_t>(id - model::kIdFullRange));
            break;
        case kMenuSlope: {
            if (id < model::kIdSlope6 || id > kIdSlope48) return {};
            const float slope = 6.0f * static_cast<float>(id - model::kIdSlope6 + 1);
            // An odd slope under Linkwitz is refused, even though the menu already greys it.
            if (block_.FilterModel == model::kLinkwitz && IsOddSlope(slope)) return {};
            (side == 1 ? block_.HFSlope : block_.LFSlope) = slope;
            (side == 1 ? block_.hfSlopeMenuId : block_.lfSlopeMenuId) = id;
            break;
        }
        case kMenuFamily:
            if (id != model::kIdLinkwitz && id != model::kIdButterworth) return {};
            ApplyFamily(id);
            break;
        case kMenuFrequency: {
            const int index = model::FindFrequencyIndex(-1.0f, static_cast<int32_t>(id));
            if (index < 0) return {};
            const float f = model::GetFrequencyValue(index);
            const bool bandPass = block_.FilterType == model::kBandPass;
            // The side comes from the field that was clicked, not from where it sits, so the
            // swapped places of a band pass still edit the right edge.
            if (side == 1) {
                // In a band pass each edge must stay strictly on its own side of the other; a
                // choice that meets or crosses it is refused.
                if (bandPass && !(f > block_.LPFreq)) return {};
                block_.HPFreq = f;
                block_.hpFreqMenuId = id;
            } else {
                if (bandPass && !(f < block_.HPFreq)) return {};
                block_.LPFreq = f;
                block_.lpFreqMenuId = id;
            }
            break;
        }
        default: return {};
    }
    return Crossover(0, 0);
}

Notification FilterSettingsLogic::ToggleFamily() {
    // ApplyFamily also resets odd slopes when the toggle lands on Linkwitz.
    ApplyFamily(block_.FilterModel == model::kLinkwitz ? model::kIdButterworth : model::kIdLinkwitz);
    return Crossover(0, 0);
}

Notification FilterSettingsLogic::StepType(bool next) {
    // Clamped to 0..3 because a free step can leave the type range; a step that lands on the same
    // type sends nothing.
    const int stepped = std::clamp(StepFilterType(block_.FilterType, next), 0, 3);
    if (stepped == block_.FilterType) return {};
    ApplyType(stepped);
    return Crossover(0, 0);
}

// Butterworth slopes move one table entry, Linkwitz ones two (their orders are even).
Notification FilterSettingsLogic::StepSlope(XoField field, bool larger) {
    uint32_t& id = field == XoField::HfSlope ? block_.hfSlopeMenuId : block_.lfSlopeMenuId;
    float& slope = field == XoField::HfSlope ? block_.HFSlope : block_.LFSlope;
    if (id < model::kIdSlope6 || id > kIdSlope48) return {};
    const bool linkwitz = block_.FilterModel == model::kLinkwitz;
    const float step = linkwitz ? 12.0f : 6.0f;
    // The slope is read from the menu id, not the stored value: Linkwitz at 24 dB steps larger to
    // 36, while Butterworth at 48 dB stays at 48 and returns an empty notification.
    const float current = 6.0f * static_cast<float>(id - model::kIdSlope6 + 1);
    const float stepped = std::clamp(current + (larger ? step : -step),
                                     linkwitz ? kLinkwitzMinSlope : kMinSlope, kMaxSlope);
    if (stepped == current) return {};
    slope = stepped;
    id = SlopeId(stepped);
    return Crossover(0, 0);
}

Notification FilterSettingsLogic::StepFrequency(XoField field, bool higher) {
    const bool lp = field == XoField::LpFreq;
    uint32_t& id = lp ? block_.lpFreqMenuId : block_.hpFreqMenuId;
    float& value = lp ? block_.LPFreq : block_.HPFreq;
    // Steps move one row in the frequency table; an id not found there, or a step past the first
    // or last row, changes nothing.
    const int index = model::FindFrequencyIndex(-1.0f, static_cast<int32_t>(id));
    if (index < 0) return {};
    const int stepped = std::clamp(index + (higher ? 1 : -1), 0, model::kFrequencyRows - 1);
    if (stepped == index) return {};
    const float f = model::GetFrequencyValue(stepped);
    if (block_.FilterType == model::kBandPass) {
        // The edges of a band pass never meet or cross.
        if (lp && !(f < block_.HPFreq)) return {};
        if (!lp && !(f > block_.LPFreq)) return {};
    }
    value = f;
    // The menu id is taken from the stepped row along with the value.
    id = static_cast<uint32_t>(model::GetFrequencyMenuId(stepped));
    return Crossover(0, 0);
}

Notification FilterSettingsLogic::OnMouseWheel(int x, int y, int delta) {
    if (delta == 0) return {};
    const bool toward = delta < 0;  // a turn toward the user
    // Only a visible field under the pointer acts, and the first match in the order below wins.
    auto acts = [&](XoField f) { return FieldVisible(f) && FieldRect(f).Contains(x, y); };
    if (acts(XoField::Family)) return ToggleFamily();
    // A turn toward the user steps the type forward, makes slopes larger and frequencies lower; a
    // turn away does the opposite.
    if (acts(XoField::Type)) return StepType(toward);
    if (acts(XoField::HfSlope)) return StepSlope(XoField::HfSlope, toward);
    if (acts(XoField::LfSlope)) return StepSlope(XoField::LfSlope, toward);
    if (acts(XoField::LpFreq)) return StepFrequency(XoField::LpFreq, !toward);
    if (acts(XoField::HpFreq)) return StepFrequency(XoField::HpFreq, !toward);
    // Unlike a click, the wheel over the delay readout does nothing; over the distance readouts it
    // steps 4 samples.
    if (DistanceEnabled() && (kInchReadout.Contains(x, y) || kCentimetreReadout.Contains(x, y)))
        return StepDistance(toward ? -4 : 4);
    if (kTrimReadout.Contains(x, y)) return StepTrim(toward ? -1 : 1, 0);
    return {};
}

Notification FilterSettingsLogic::OnKey(bool up) {
    // A field acts only while it is focused and still visible, so a field hidden by a type change
    // ignores the keys.
    auto focused = [&](XoField f) { return focused_[FieldIndex(f)] && FieldVisible(f); };
    if (focused(XoField::Family)) return ToggleFamily();
    // The up arrow acts like a wheel turn away from the user: previous type, smaller slope, higher
    // frequency, +4 samples of distance or +1 of trim.
    if (focused(XoField::Type)) return StepType(!up);
    if (focused(XoField::HfSlope)) return StepSlope(XoField::HfSlope, !up);
    if (focused(XoField::LfSlope)) return StepSlope(XoField::LfSlope, !up);
    if (focused(XoField::LpFreq)) return StepFrequency(XoField::LpFreq, up);
    if (focused(XoField::HpFreq)) return StepFrequency(XoField::HpFreq, up);
    if (focused_[kFocusDistance]) return StepDistance(up ? 4 : -4);
    if (focused_[kFocusTrim]) return StepTrim(up ? 1 : -1, 0);
    return {};
}

}  // namespace pages
