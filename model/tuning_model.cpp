/*
 * Keeps four presets of eight channel records, together with each record's designed crossover
 * sections, and derives the default speaker layout and filters. AssignChannel reports a speaker to
 * the observer and can write its default crossover. SetDefaultChannelCrossover first writes the
 * speaker into every preset, then picks a filter from its kind and the other speakers at its
 * position in the current preset. DesignRecord rebuilds a record's crossover sections and
 * equaliser bands, each under its own lock. BulkChange nests; when the outermost one ends, the
 * observer shows the tuning once, with dirty tracking suspended. Dirty flags per preset, output
 * and flag are set only while tracking is on, either directly or by comparing against an earlier
 * snapshot.
 */
#include "model/tuning_model.h"

#include <cstring>

#include "dsp/crossover.h"
#include "dsp/eq.h"
#include "model/tables.h"

namespace model {
namespace {

// One speaker slot in the default layout: the position and kind given to an output.
struct DefaultOutput {
    int position;
    int kind;
};

// The speakers of a new tuning, by output.
constexpr DefaultOutput kDefaultOutputs[kChannelCount] = {
    {kFrontLeft, kWoofer},  {kFrontLeft, kMidrange},  {kFrontLeft, kTweeter},
    {kFrontRight, kWoofer}, {kFrontRight, kMidrange}, {kFrontRight, kTweeter},
    {kSubwooferSpot, kSubwooferL}, {kSubwooferSpot, kSubwooferR},
};

// Only positions and kinds 0..11 can be assigned, and AssignChannel rejects anything outside that
// range.
constexpr int kMaxAssignableIndex = 11;

// Center and rear positions use their own woofer and tweeter defaults: low pass 5000/80 and high
// pass 80/5000, whatever the number of ways.
bool IsSide(int position) {
    return position == kCenter || position == kRearRight || position == kRearLeft;
}

bool IsSubwooferKind(int kind) {
    return kind == kSubwooferR || kind == kSubwoofer || kind == kSubwooferL;
}

// A filter type with its low-pass and high-pass frequencies, applied together by ApplyChoice.
struct Choice {
    int32_t type;
    float lp;
    float hp;
};

// Unlike CrossoverToMenuIds, this overwrites the ids even when a lookup fails, storing -1 cast to
// unsigned. Every frequency used by the default tables has a row, so the defaults always get real
// ids.
void ApplyChoice(CrossoverParams& x, const Choice& c) {
    x.FilterType = c.type;
    x.typeMenuId = static_cast<uint32_t>(FilterTypeMenuId(c.type));
    x.LPFreq = c.lp;
    x.lpFreqMenuId = static_cast<uint32_t>(GetFrequencyMenuId(FindFrequencyIndex(c.lp, -1)));
    x.HPFreq = c.hp;
    x.hpFreqMenuId = static_cast<uint32_t>(GetFrequencyMenuId(FindFrequencyIndex(c.hp, -1)));
}

// Linkwitz, 12 dB per octave on both sides, flat equaliser.
void ApplyDefaultShape(DspChannelRecord& r) {
    // Touches only the gains, the family and the slopes. Filter type and frequencies come from
    // ApplyChoice, so a record whose kind has no choice keeps its old ones.
    for (float& g : r.EQGain) g = 0.0f;
    r.crossover.FilterModel = kLinkwitz;
    r.crossover.familyMenuId = kIdLinkwitz;
    r.crossover.LFSlope = 12.0f;
    r.crossover.HFSlope = 12.0f;
    r.crossover.lfSlopeMenuId = static_cast<uint32_t>(SlopeMenuId(12.0f));
    r.crossover.hfSlopeMenuId = r.crossover.lfSlopeMenuId;
}

}  // namespace

namespace {

// Clears the records only. The designed sections are left in place, and callers either refill them
// or redesign.
void ClearRecords(std::array<DspPreset, kPresetCount>& presets) {
    for (auto& preset : presets) {
        preset = DspPreset{};
        for (auto& r : preset.channel) {
            r.output = kUnassigned;
            r.position = kUnassigned;
            r.kind = kUnassigned;
            r.crossover.bXoLink = 1;
            r.EQLink = 1;
        }
    }
}

}  // namespace

// Runs inside a bulk change, so the observer redraws once at the end. The listening-point snapshot
// is taken before the points are zeroed below, so a preset that had a non-zero point gets its
// listening points marked for sending.
void TuningModel::ResetToDefaults() {
    BulkChange bulk(*this);
    changed_ = 0;
    muteDirty_ = 0;
    mute_.fill(0);
    for (auto& preset : dirty_)
        for (auto& channel : preset)
            for (auto& flag : channel) flag = 0;
    listeningPointDirty_ = 0;
    listeningPoint_.fill(0);
    currentPreset_ = 0;
    assignedCount_ = 0;
    workingMode_ = kStandardMode;
    ClearRecords(presets_);
    // Four full-range speakers go to outputs 0..3. AssignChannel refuses them while the views are
    // not ready, and the records then stay unassigned.
    const DefaultOutput fullRange[] = {
        {kFrontLeft, kFull}, {kFrontRight, kFull}, {kRearLeft, kFull}, {kRearRight, kFull}};
    int output = 0;
    for (const DefaultOutput& d : fullRange) AssignChannel(d.position, d.kind, output++, 0, 0, 1);
    DesignAllPresets();
}

// A null observer is replaced with the built-in noObserver_, so the observer_ calls below need no
// null checks.
TuningModel::TuningModel(TuningObserver* observer) : observer_(observer ? observer : &noObserver_) {
    ClearRecords(presets_);
    for (auto& preset : sections_)
        for (auto& channel : preset) channel.section.fill(IdentitySection());

    // Output -1 takes the next free slot (assignedCount_). Each default is chosen while later
    // outputs are still missing: the front-left woofer sees one way and no midrange, and first
    // gets high pass 5000/100.
    for (int output = 0; output < kChannelCount; ++output)
        AssignChannel(kDefaultOutputs[output].position, kDefaultOutputs[output].kind, -1, 0, 0, 1);

    // The ways of a position grew while the outputs were assigned: give every output its default
    // again now that all of them exist.
    const uint32_t tracking = dirtyTracking_;
    if (connected_) dirtyTracking_ = 0;
    // This second pass sees the complete layout: the front-left woofer now has three ways and a
    // midrange, and becomes low pass 500/80. The pass writes every record whether or not
    // AssignChannel accepted it.
    for (int output = 0; output < kChannelCount; ++output)
        SetDefaultChannelCrossover(output, kDefaultOutputs[output].position,
                                   kDefaultOutputs[output].kind);
    dirtyTracking_ = tracking;
    // Every preset, not only the current one: the senders and the chart use all four.
    DesignAllPresets();
}

// Returns only the crossover design result; the equaliser recomputation is not reflected in the
// return value. The two locks are taken one after the other, never together. Unlike
// UpdateCrossoverCoefficients, this sets no dirty flag.
int TuningModel::DesignRecord(int preset, int output) {
    if (preset < 0 || preset >= kPresetCount || output < 0 || output >= kChannelCount) return 0;
    DspChannelRecord& r = presets_[preset].channel[output];
    int result;
    {
        std::lock_guard<std::mutex> g(locks_[kLockCrossover]);
        result = dsp::DesignCrossover(r.crossover, sections_[preset][output]);
    }
    {
        std::lock_guard<std::mutex> g(locks_[kLockEqGains]);
        dsp::ComputeEqBands(&r);
    }
    return result;
}

void TuningModel::DesignPreset(int preset) {
    for (int output = 0; output < kChannelCount; ++output) DesignRecord(preset, output);
}

void TuningModel::DesignAllPresets() {
    for (int preset = 0; preset < kPresetCount; ++preset) DesignPreset(preset);
}

// Counts only assigned records in the current preset; other presets are not consulted.
int TuningModel::Ways(int position) const {
    int ways = 0;
    for (const auto& r : presets_[currentPreset_].channel)
        if (IsAssigned(r) && r.position == position) ++ways;
    return ways;
}

bool TuningModel::KindAtPosition(int position, int kind) const {
    for (const auto& r : presets_[currentPreset_].channel)
        if (IsAssigned(r) && r.position == position && r.kind == kind) return true;
    return false;
}

// The checks run in order: views ready, free slot count, then the position and kind range. Each
// success increments assignedCount_, even when the output was given explicitly, so at most eight
// calls succeed until something resets the count.
int TuningModel::AssignChannel(int position, int kind, int output, int variant, uint32_t amplifier,
                               int withDefaults) {
    if (!observer_->ViewsReady()) return 0;
    if (assignedCount_ >= kChannelCount) return 0;
    if (position < 0 || position > kMaxAssignableIndex || kind < 0 || kind > kMaxAssignableIndex)
        return 0;
    if (output == -1) output = assignedCount_;
    // An explicit output beyond the eight would index past the records.
    if (output < 0 || output >= kChannelCount) return 0;

    // The observer is told about the speaker before its default crossover is written.
    observer_->SpeakerAssigned(output, position, kind, variant, amplifier);
    if (withDefaults != 0) SetDefaultChannelCrossover(output, position, kind);
    ++assignedCount_;
    return 1;
}

// The speaker is written into all presets, but ways and neighbours come from the current preset
// only. The midrange case also reads each preset's own passiveVariant, so presets can end up with
// different filters.
void TuningModel::SetDefaultChannelCrossover(int output, int position, int kind) {
    if (output < 0 || output >= kChannelCount) return;

    // The speaker is written into every preset first, so that it counts among the ways of its
    // position when its own default is chosen.
    for (auto& preset : presets_) {
        DspChannelRecord& r = preset.channel[output];
        r.output = output;
        r.position = position;
        r.kind = kind;
        r.inUse = 1;
        ApplyDefaultShape(r);
    }

    const int ways = Ways(position);
    const bool side = IsSide(position);
    const bool hasWoofer = KindAtPosition(position, kWoofer);
    const bool hasMidrange = KindAtPosition(position, kMidrange);

    for (auto& preset : presets_) {
        DspChannelRecord& r = preset.channel[output];
        Choice c{};
        // Example for front left with woofer, midrange and tweeter: ways is 3, so the midrange
        // gets band pass 500/5000 and the tweeter high pass 16000/5000. With only a woofer and a
        // midrange, the midrange gets band pass 500/16000, or high pass 14000/500 for passive
        // variant 3 or 7.
        switch (kind) {
            case kFull: c = {kFullRange, 50, 100}; break;
            case kWoofer:
                if (side) c = {kLowPass, 5000, 80};
                else if (ways == 1 && !hasMidrange) c = {kHighPass, 5000, 100};
                else if ((ways == 2 || ways == 0) && !hasMidrange) c = {kLowPass, 5000, 80};
                else c = {kLowPass, 500, 80};
                break;
            case kMidrange:
                if (ways == 2 && hasWoofer && (r.passiveVariant == 3 || r.passiveVariant == 7))
                    c = {kHighPass, 14000, 500};
                else if (ways == 2 && hasWoofer) c = {kBandPass, 500, 16000};
                else if (ways == 2) c = {kBandPass, 100, 5000};
                else if (ways == 1) c = {kHighPass, 5000, 100};
                else c = {kBandPass, 500, 5000};
                break;
            case kTweeter:
                if (side) c = {kHighPass, 80, 5000};
                else if (ways == 1) c = {kHighPass, 16000, 100};
                else c = {kHighPass, 16000, 5000};
                break;
            case kSubwooferR:
            case kSubwoofer:
            case kSubwooferL: c = {kLowPass, 150, 6000}; break;
            default: continue;  // no default filter for a kind the table does not know
        }
        ApplyChoice(r.crossover, c);
    }
}

// An out-of-range preset means the current one. These defaults depend only on the kind, not on the
// ways. Records are not redesigned here, so callers must run DesignPreset afterwards.
void TuningModel::SetDefaultCrossovers(int preset) {
    if (preset < 0 || preset >= kPresetCount) preset = currentPreset_;
    BulkChange bulk(*this);

    bool changed = false;
    for (auto& r : presets_[preset].channel) {
        if (!IsAssigned(r)) continue;
        Choice c{};
        switch (r.kind) {
            case kFull: c = {kFullRange, 300, 6000}; break;
            case kWoofer: c = {kLowPass, 300, 6000}; break;
            case kMidrange: c = {kBandPass, 300, 4000}; break;
            case kTweeter: c = {kHighPass, 300, 4000}; break;
            default:
                if (!IsSubwooferKind(r.kind)) continue;
                c = {kLowPass, 150, 6000};
                break;
        }
        // The observer's panels and chart are reset once, just before the first record is changed.
        // A preset with no assigned speakers leaves the views untouched.
        if (!changed) {
            observer_->ResetCrossoverPanel();
            observer_->ResetDisplaySwitches();
            observer_->ClearChartCurves();
            changed = true;
        }
        ApplyDefaultShape(r);
        ApplyChoice(r.crossover, c);
    }

    // The preset's listening point is zeroed even when no record changed. The bulk change compares
    // it at the end.
    listeningPoint_[preset] = 0;
}

TuningModel::BulkChange::BulkChange(TuningModel& model) : model_(model) {
    // Only the outermost BulkChange takes the listening-point snapshot, so nested changes are
    // measured from the start of the whole operation.
    if (model_.bulkDepth_++ == 0) model_.bulkListeningPoint_ = model_.listeningPoint_;
}

TuningModel::BulkChange::~BulkChange() {
    if (--model_.bulkDepth_ == 0) model_.EndBulkChange();
}

void TuningModel::EndBulkChange() {
    // A full write carries no listening points, so a bulk change that moved one sends them here.
    if (listeningPoint_ != bulkListeningPoint_) SetListeningPointDirty();
    // Showing the tuning marks nothing: what a bulk change sends is its own decision (the records
    // it changed, a full write, or nothing when they came from the unit).
    const uint32_t tracking = dirtyTracking_;
    dirtyTracking_ = 0;
    observer_->ShowTuning();
    dirtyTracking_ = tracking;
}

// Each field is compared by its bytes. For floats, 0.0 and -0.0 therefore count as different,
// while two identical NaN bit patterns count as equal. Menu ids and delay fields are not compared.
bool SameCrossoverFilter(const CrossoverParams& a, const CrossoverParams& b) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.FilterType, b.FilterType) && same(a.FilterModel, b.FilterModel) && same(a.LPFreq, b.LPFreq) &&
           same(a.HPFreq, b.HPFreq) && same(a.LFSlope, b.LFSlope) && same(a.HFSlope, b.HFSlope) &&
           same(a.bInvPhase, b.bInvPhase) && same(a.bXoLink, b.bXoLink);
}

// Compares against a snapshot taken before a bulk edit. Any gain, EQOff or EQLink difference
// raises the single kDirtyBand0 flag rather than one flag per band. All marks go through SetDirty,
// so nothing is recorded while tracking is off.
void TuningModel::MarkChangedRecords(const std::array<DspPreset, kPresetCount>& before) {
    for (int p = 0; p < kPresetCount; ++p) {
        for (int o = 0; o < kChannelCount; ++o) {
            const DspChannelRecord& a = before[p].channel[o];
            const DspChannelRecord& b = presets_[p].channel[o];
            const CrossoverParams& x = a.crossover;
            const CrossoverParams& y = b.crossover;
            // The fields each frame carries ('t', 'u', 's' with its link and off words, 'v', 'w',
            // 'x'); menu ids and sections are the PC's own.
            if (!SameCrossoverFilter(x, y)) SetDirty(p, o, kDirtyCrossover);
            if (x.distance != y.distance || x.delay != y.delay || x.delayTrim != y.delayTrim)
                SetDirty(p, o, kDirtyDelay);
            bool eq = a.EQOff != b.EQOff || a.EQLink != b.EQLink;
            bool mask = false;
            for (int k = 0; k < kBandCount; ++k) {
                // The != test is always true for a NaN gain, so such a record is marked even when
                // neither side changed.
                eq = eq || a.EQGain[k] != b.EQGain[k];
                mask = mask || a.btmskSel[k] != b.btmskSel[k];
            }
            if (eq) SetDirty(p, o, kDirtyBand0);
            if (mask) SetDirty(p, o, kDirtyBandMask);
            if (a.EQOff != b.EQOff) SetDirty(p, o, kDirtyEqOff);
            if (a.EQLink != b.EQLink) SetDirty(p, o, kDirtyEqLink);
        }
    }
}

void TuningModel::SetDirty(int preset, int output, int flag) {
    // Dropped while tracking is off. SetDirtyAlways bypasses this check.
    if (!dirtyTracking_) return;
    SetDirtyAlways(preset, output, flag);
}

void TuningModel::SetDirtyAlways(int preset, int output, int flag) {
    // Out-of-range indices or flags are silently ignored.
    if (preset < 0 || preset >= kPresetCount || output < 0 || output >= kChannelCount || flag < 0 ||
        flag >= kDirtyFlagCount)
        return;
    dirty_[preset][output][flag] = 1;
}

}  // namespace model
