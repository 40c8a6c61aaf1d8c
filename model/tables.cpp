/*
 * Looks up values in constant tables. The crossover-choice rows map filter values to popup-menu
 * ids and frequencies, parameter and curve ids are packed and unpacked, and device routing codes
 * are built and translated. The choice table is split into four row groups, each located by the
 * header's start and length constants. Each value or id search scans only its own group, in order,
 * and returns the first row that matches, comparing floats exactly. A result of -1 means no row,
 * and CrossoverToMenuIds relies on that to keep an id it already holds.
 */
#include "model/tables.h"

namespace model {

// The rows must stay in the order the group constants expect: 0–1 family, 2–5 filter type, 6–13
// slope, 14–83 frequency. Lookups return indices relative to the group start, so inserting or
// moving a row changes indices stored elsewhere. Menu ids may be out of sequence because they are
// only searched linearly. A value can repeat across groups (30 is both a slope and a frequency)
// without clashing, since every search stays inside one group.
const CrossoverChoice CrossoverChoiceTable[kChoiceCount] = {
    {1.0f, 40025, "Butterworth"},
    {0.0f, 40026, "Linkwitz"},
    {0.0f, 40013, "Full Range"},
    {1.0f, 40014, "Low  Pass"},
    {2.0f, 40015, "High Pass"},
    {3.0f, 40016, "Band Pass"},
    {6.0f, 40017, "6 dB"},
    {12.0f, 40018, "12 dB"},
    {18.0f, 40019, "18 dB"},
    {24.0f, 40020, "24 dB"},
    {30.0f, 40021, "30 dB"},
    {36.0f, 40022, "36 dB"},
    {42.0f, 40023, "42 dB"},
    {48.0f, 40024, "48 dB"},
    {10.0f, 40027, "10"},
    {15.0f, 40028, "15"},
    {20.0f, 40029, "20"},
    {25.0f, 40030, "25"},
    {30.0f, 40031, "30"},
    {35.0f, 40032, "35"},
    {40.0f, 40033, "40"},
    {45.0f, 40034, "45"},
    {50.0f, 40035, "50"},
    {60.0f, 40036, "60"},
    {70.0f, 40037, "70"},
    {80.0f, 40038, "80"},
    {90.0f, 40039, "90"},
    {100.0f, 40040, "100"},
    {110.0f, 40041, "110"},
    {125.0f, 40042, "125"},
    {150.0f, 40043, "150"},
    {175.0f, 40044, "175"},
    {200.0f, 40045, "200"},
    {225.0f, 40046, "225"},
    {250.0f, 40047, "250"},
    {300.0f, 40048, "300"},
    {350.0f, 40049, "350"},
    {400.0f, 40050, "400"},
    {450.0f, 40051, "450"},
    {500.0f, 40052, "500"},
    {550.0f, 40053, "550"},
    {600.0f, 40054, "600"},
    {650.0f, 40055, "650"},
    {750.0f, 40056, "750"},
    {800.0f, 40057, "800"},
    {900.0f, 40058, "900"},
    {1000.0f, 40059, "1000"},
    {1100.0f, 40060, "1100"},
    {1200.0f, 40061, "1200"},
    {1300.0f, 40062, "1300"},
    {1400.0f, 40063, "1400"},
    {1500.0f, 40064, "1500"},
    {1750.0f, 40065, "1750"},
    {2000.0f, 40066, "2000"},
    {2250.0f, 40067, "2250"},
    {2500.0f, 40068, "2500"},
    {2750.0f, 40272, "2750"},
    {3000.0f, 40069, "3000"},
    {3250.0f, 40273, "3250"},
    {3500.0f, 40070, "3500"},
    {3750.0f, 40275, "3750"},
    {4000.0f, 40071, "4000"},
    {4250.0f, 40276, "4250"},
    {4500.0f, 40072, "4500"},
    {4750.0f, 40277, "4750"},
    {5000.0f, 40073, "5000"},
    {5500.0f, 40074, "5500"},
    {6000.0f, 40075, "6000"},
    {6500.0f, 40076, "6500"},
    {7000.0f, 40077, "7000"},
    {7500.0f, 40078, "7500"},
    {8000.0f, 40079, "8000"},
    {9000.0f, 40080, "9000"},
    {10000.0f, 40081, "10000"},
    {11000.0f, 40082, "11000"},
    {12000.0f, 40083, "12000"},
    {13000.0f, 40084, "13000"},
    {14000.0f, 40085, "14000"},
    {15000.0f, 40086, "15000"},
    {16000.0f, 40087, "16000"},
    {17000.0f, 40088, "17000"},
    {18000.0f, 40089, "18000"},
    {19000.0f, 40090, "19000"},
    {20000.0f, 40091, "20000"},
};

namespace {

// Each row is tried against both enabled tests, so the earliest row matching either one wins. With
// testValue false and menuId -1 nothing can match and the result is -1. Example:
// FindFrequencyIndex(80, -1) starts at row 14 and returns 11, because 80 is the twelfth frequency.
int FindInGroup(int first, int rows, bool testValue, float value, int32_t menuId) {
    for (int i = 0; i < rows; ++i) {
        const CrossoverChoice& c = CrossoverChoiceTable[first + i];
        if (testValue && c.value == value) return i;
        // A menuId of -1 is excluded before the cast, so it never matches an id through unsigned
        // wrap-around.
        if (menuId != -1 && c.id == static_cast<uint32_t>(menuId)) return i;
    }
    return -1;
}

int32_t IdByValue(int first, int rows, float value) {
    for (int i = 0; i < rows; ++i)
        if (CrossoverChoiceTable[first + i].value == value)
            return static_cast<int32_t>(CrossoverChoiceTable[first + i].id);
    return -1;
}

// Leaves the word untouched when the lookup failed, so the id it already held survives.
void SetIfFound(uint32_t& word, int32_t id) {
    if (id != -1) word = static_cast<uint32_t>(id);
}

}  // namespace

int FindFrequencyIndex(float freq, int32_t menuId) {
    // Passing -1.0 for freq turns the value test off, so only the menu id is searched.
    return FindInGroup(kFrequencyRow, kFrequencyRows, freq != -1.0f, freq, menuId);
}

int FindFilterTypeIndex(int32_t type, int32_t menuId) {
    // The type is compared as a float because the type rows store 0..3 as float values.
    return FindInGroup(kTypeRow, kTypeRows, type != -1, static_cast<float>(type), menuId);
}

float GetFrequencyValue(int index) {
    // An index outside the frequency group, including the -1 of a failed search, gives -1.0 rather
    // than reading another group.
    if (index < 0 || index >= kFrequencyRows) return -1.0f;
    return CrossoverChoiceTable[kFrequencyRow + index].value;
}

int32_t GetFrequencyMenuId(int index) {
    if (index < 0 || index >= kFrequencyRows) return -1;
    return static_cast<int32_t>(CrossoverChoiceTable[kFrequencyRow + index].id);
}

int32_t SlopeMenuId(float slope) { return IdByValue(kSlopeRow, kSlopeRows, slope); }

int32_t FilterTypeMenuId(int32_t type) {
    return IdByValue(kTypeRow, kTypeRows, static_cast<float>(type));
}

int32_t FamilyMenuId(int32_t filterModel) {
    return IdByValue(kFamilyRow, kFamilyRows, static_cast<float>(filterModel));
}

// The frequency ids go through a two-step chain. For LPFreq 5000, FindFrequencyIndex finds its row
// and GetFrequencyMenuId returns that row's id. For LPFreq 5100, the index is -1, the id is -1,
// and lpFreqMenuId keeps its old value.
void CrossoverToMenuIds(CrossoverParams* p) {
    if (!p) return;
    SetIfFound(p->familyMenuId, FamilyMenuId(p->FilterModel));
    SetIfFound(p->typeMenuId, FilterTypeMenuId(p->FilterType));
    SetIfFound(p->lpFreqMenuId, GetFrequencyMenuId(FindFrequencyIndex(p->LPFreq, -1)));
    SetIfFound(p->hpFreqMenuId, GetFrequencyMenuId(FindFrequencyIndex(p->HPFreq, -1)));
    SetIfFound(p->lfSlopeMenuId, SlopeMenuId(p->LFSlope));
    SetIfFound(p->hfSlopeMenuId, SlopeMenuId(p->HFSlope));
}

// Eq and crossover ids interleave: kind 0 with a=3, b=2 gives 0+6+48=54, and kind 1 with the same
// a and b gives 55. For a in 0..11, each b owns a block of 24 ids. A channel-total id with a=5,
// b=2 is 288+5+24=317.
int32_t ParamIndex(int kind, int a, int b) {
    switch (kind) {
        case kParamEq:
        case kParamCrossover: return kind + 2 * a + 24 * b;
        case kParamChannelTotal: return 288 + a + 12 * b;
        case kParamAcousticSum: return 432;
        default: return -1;
    }
}

// Negative ids (the -1 of an unknown kind) map to no curve rather than to curve 0.
int32_t ParamIndexChannel(int32_t i) { return i >= 0 && i < 288 ? i / 24 : -1; }

// The expression i - 24*(i/24) is i mod 24, and halving it drops the kind bit. For 55, that is 7/2
// = 3, the a it was built from.
int32_t ParamIndexSlot(int32_t i) { return i >= 0 && i < 288 ? (i - 24 * (i / 24)) / 2 : -1; }

namespace {

// A position not listed gives base 0, so its codes are just the kind offset.
int PositionBase(int32_t position) {
    switch (position) {
        case kFrontLeft: return 40;
        case kFrontRight: return 48;
        case kRearLeft: return 72;
        case kRearRight: return 80;
        case kCenter: return 96;
        case kSubwooferSpot: return 128;
        default: return 0;
    }
}

int KindOffset(int32_t kind) {
    switch (kind) {
        // The offset is added to the position base. Example: a woofer at front right gives
        // 48+4=52.
        case kWoofer: return 4;
        case kMidrange: return 1;
        case kTweeter: return 3;
        case kSubwooferR: return 16;
        case kSubwooferL: return 8;
        default: return 0;  // Full, Subwoofer and anything else
    }
}

// Table from routing index to code. Entries 18–23 repeat codes that also appear earlier in the
// table, and RoutingCodeToIndex's alternate search relies on this.
constexpr uint8_t kRoutingIndexCodes[kRoutingIndexCount] = {
    40, 48, 43, 51, 41, 49, 44, 52, 72, 80, 75, 83, 76, 84, 96, 99, 100, 128, 40, 48, 72, 80, 96,
    128, 136, 144,
};

}  // namespace

// The amplifier argument does not affect the code. For variants other than 3 and 7, the code is
// base plus kind offset: a midrange at front left gives 40+1=41.
uint8_t ComposeRoutingCode(int32_t kind, int32_t position, uint32_t /*amplifier*/, int32_t variant) {
    const int base = PositionBase(position);
    // Variant 3 or 7 ignores the kind. Only the two listed pairings get their special codes; any
    // other position with these variants gets its bare base.
    if (variant == 3 || variant == 7) {
        // A midrange-plus-tweeter pair behind a passive crossover is routed as one speaker.
        if (variant == 3 && position == kFrontLeft) return 42;
        if (variant == 7 && position == kFrontRight) return 50;
        return static_cast<uint8_t>(base);
    }
    return static_cast<uint8_t>(base + KindOffset(kind));
}

uint8_t RoutingIndexToCode(int index) {
    // An out-of-range index yields code 0.
    if (index < 0 || index >= kRoutingIndexCount) return 0;
    return kRoutingIndexCodes[index];
}

// With alternate set, codes present in entries 18–23 resolve there, so 48 gives 19 instead of 1.
// Any other code falls through to the ordinary first-match search.
int RoutingCodeToIndex(int code, int alternate) {
    if (alternate != 0) {
        for (int i = 18; i <= 23; ++i)
            if (kRoutingIndexCodes[i] == code) return i;
    }
    // Code 0 is not in the table and gets the separate result 1024. A code that is neither 0 nor
    // in the table yields 0.
    if (code == 0) return 1024;
    for (int i = 0; i < kRoutingIndexCount; ++i)
        if (kRoutingIndexCodes[i] == code) return i;
    return 0;
}

}  // namespace model
