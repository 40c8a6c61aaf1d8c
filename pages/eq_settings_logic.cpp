/*
 * Holds the equaliser panel's state apart from its window: band gains kept inside the
 * configuration's range, band switches with Select All, the link and off buttons, and the thumb
 * states. The owner's setters change this state and then report what changed to the listener
 * through Changed. The On... handlers do nothing while the panel is disabled; otherwise they
 * change the state and return a Notification for the owner instead. Link and off are written
 * through ApplyLink and ApplyOff, which also update the remembered copies that SetEnabled
 * restores.
 */
#include "pages/eq_settings_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/tables.h"
#include "ui/messages.h"

namespace pages {

namespace {

// The sliders' range is +-limit dB: +-6 in the dynamic-equalisation dialog, +-12 elsewhere.
float Limit(EqConfig config) { return config.flagB ? 6.0f : 12.0f; }

}  // namespace

// The test is written as !(gain >= -limit) because every comparison with a NaN is false, so a NaN
// takes the first branch and shows -limit. With flagB, 7.5 shows 6 and -20 shows -6.
float EqPanelShows(EqConfig config, float gain) {
    const float limit = Limit(config);
    if (!(gain >= -limit)) return -limit;
    return gain > limit ? limit : gain;
}

// min_ and max_ mirror Limit, giving -6..6 with flagB and -12..12 otherwise. The link button needs
// neither flag set, and the off button needs only flagB clear.
EqSettingsLogic::EqSettingsLogic(EqConfig config)
    : config_(config),
      min_(-Limit(config)),
      max_(Limit(config)),
      hasLink_(!config.flagA && !config.flagB),
      hasOff_(!config.flagB) {
    // The tuning page's panel starts with its link checked.
    link_ = hasLink_;
}

// A slider holds only values inside its range (a NaN becomes the minimum).
float EqSettingsLogic::Clamp(float v) const { return EqPanelShows(config_, v); }

// Returns how many band values were copied. All n entries of out are zeroed first, so with n above
// kBands the tail reads 0. link and off are written only when the configuration has that button;
// otherwise the caller's value is left untouched.
int EqSettingsLogic::GetGains(float* out, int n, uint32_t* link, uint32_t* off) const {
    if (!out || n <= 0) return 0;
    std::fill(out, out + n, 0.0f);
    const int count = std::min(n, kBands);
    std::copy(values_.begin(), values_.begin() + count, out);
    if (link && hasLink_) *link = link_ ? 1u : 0u;
    if (off && hasOff_) *off = off_ ? 1u : 0u;
    return count;
}

// Values beyond the range are stored clamped. A null values pointer keeps the bands as they are
// but still applies link and off and notifies. Because ApplyLink and ApplyOff also set the
// remembered states, a later SetEnabled(true) restores this choice.
void EqSettingsLogic::SetGains(const float* values, int n, uint32_t link, uint32_t off) {
    if (values)
        for (int k = 0; k < std::min(n, kBands); ++k) values_[k] = Clamp(values[k]);
    ApplyLink(link != 0);
    ApplyOff(off != 0);
    Changed(kValuesChanged | kButtonsChanged);
}

// Without the button this returns at once, so link_ stays false and IsEqLink reports false.
void EqSettingsLogic::ApplyLink(bool on) {
    if (!hasLink_) return;
    link_ = on;
    rememberedLink_ = on;
}

void EqSettingsLogic::ApplyOff(bool on) {
    if (!hasOff_) return;
    off_ = on;
    rememberedOff_ = on;
}

void EqSettingsLogic::SetEqLink(bool on) {
    ApplyLink(on);
    Changed(kButtonsChanged);
}

void EqSettingsLogic::SetEqOff(bool on) {
    ApplyOff(on);
    Changed(kButtonsChanged);
}

void EqSettingsLogic::SetBandEnables(const uint32_t* flags, int n) {
    if (flags)
        for (int k = 0; k < std::min(n, kBands); ++k) switches_[k] = flags[k] != 0;
    // Select All follows the switches: it is checked only when all kBands bands are on after this
    // call.
    selectAll_ = CountEnabledBands() == kBands;
    Changed(kSwitchesChanged);
}

void EqSettingsLogic::SetBandStates(const int* states, int n) {
    if (!states) return;
    for (int k = 0; k < std::min(n, kBands); ++k) states_[k] = states[k];
    Changed(kStatesChanged);
}

// The bands within an octave of the crossover's pass band are marked, by the bands' nominal
// centres.
void EqSettingsLogic::MarkCrossoverBands(const model::CrossoverParams& block) {
    // With the defaults a band is marked when its centre lies between 0 and 48000 Hz. For a low
    // pass at 1000 Hz, hi is 1000, so the marked bands are those with centres up to 2000 Hz.
    double lo = 0.0, hi = 24000.0;
    switch (block.FilterType) {
        case model::kLowPass: hi = block.LPFreq; break;
        case model::kHighPass: lo = block.HPFreq; break;
        case model::kBandPass:
            lo = block.LPFreq;
            hi = block.HPFreq;
            break;
        default: break;
    }
    int states[kBands];
    for (int k = 0; k < kBands; ++k) {
        const double c = model::kBandCentreHz[k];
        states[k] = (c >= lo / 2.0 && c <= 2.0 * hi) ? 2 : 0;
    }
    SetBandStates(states, kBands);
}

// The current link and off are saved only on the enabled-to-disabled transition, so a second
// disable cannot overwrite them. While disabled, SetEqLink and SetEqOff still write both the live
// and the remembered values, so enabling restores the latest choice.
void EqSettingsLogic::SetEnabled(bool on) {
    if (!on && enabled_) {
        rememberedLink_ = link_;
        rememberedOff_ = off_;
    }
    if (on) {
        if (hasLink_) link_ = rememberedLink_;
        if (hasOff_) off_ = rememberedOff_;
    }
    enabled_ = on;
    Changed(kEnabledChanged);
}

int EqSettingsLogic::CountEnabledBands() const {
    return static_cast<int>(std::count(switches_.begin(), switches_.end(), true));
}

std::string EqSettingsLogic::ReadoutText(int band) const {
    // A band out of range gives an empty string. An enabled band holding 4.56 reads "4.6".
    if (band < 0 || band >= kBands) return "";
    if (!enabled_) return "---";
    char text[32];
    std::snprintf(text, sizeof text, "%1.1f", static_cast<double>(values_[band]));
    return text;
}

// A single change reports the stored value truncated toward zero. The single path is taken when
// the moved band's switch is off or fewer than two bands are switched on.
Notification EqSettingsLogic::OnSliderMoved(int band, float newValue, float change) {
    if (band < 0 || band >= kBands || !enabled_) return {};
    values_[band] = Clamp(newValue);
    if (!switches_[band] || CountEnabledBands() < 2) {
        return {ui::MsgEqBandChanged, band, static_cast<intptr_t>(values_[band])};
    }
    // A group move: the switched-on bands move together by the largest part of the change that
    // keeps all of them inside the range.
    values_[band] = Clamp(newValue - change);
    // Starting lo at max_ and hi at min_ lets the first switched-on band set both.
    float lo = max_, hi = min_;
    for (int k = 0; k < kBands; ++k) {
        if (!switches_[k]) continue;
        lo = std::min(lo, values_[k]);
        hi = std::max(hi, values_[k]);
    }
    float d = change;
    if (hi + d > max_) d = max_ - hi;
    if (lo + d < min_) d = min_ - lo;
    for (int k = 0; k < kBands; ++k)
        if (switches_[k]) values_[k] = Clamp(values_[k] + d);
    return {ui::MsgEqBandChanged, -2, 0};
}

Notification EqSettingsLogic::OnFlat() {
    if (!enabled_) return {};
    values_.fill(0.0f);
    // Band -1 tells the owner that every band changed.
    return {ui::MsgEqBandChanged, -1, 0};
}

Notification EqSettingsLogic::OnLinkClicked(bool checked) {
    if (!hasLink_ || !enabled_) return {};
    link_ = checked;
    return {ui::MsgEqLinkChanged, checked ? 1 : 0, 0};
}

Notification EqSettingsLogic::OnOffClicked(bool checked) {
    if (!hasOff_ || !enabled_) return {};
    off_ = checked;
    return {ui::MsgEqOffChanged, checked ? 1 : 0, 0};
}

Notification EqSettingsLogic::OnSelectAllClicked(bool checked) {
    if (!enabled_) return {};
    selectAll_ = checked;
    switches_.fill(checked);
    // Band -1 stands for all bands, and the third field carries the new switch state.
    return {ui::MsgEqBandSwitch, -1, checked ? 1 : 0};
}

Notification EqSettingsLogic::OnBandSwitchClicked(int band, bool on) {
    if (band < 0 || band >= kBands || !enabled_) return {};
    switches_[band] = on;
    selectAll_ = CountEnabledBands() == kBands;
    return {ui::MsgEqBandSwitch, band, on ? 1 : 0};
}

}  // namespace pages
