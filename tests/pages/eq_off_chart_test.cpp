// The tuning page's chart as the program computes it. When a channel's equaliser is off: the unit
// plays that channel without its equaliser, so its total and its share of the acoustic sum must be
// those of the same channel with flat gains, while its equaliser curve stays drawn as it is set
// (the flat channel is computed on a second page of its own, through the same designs the unit
// gets). In the multi-speaker view: a linked edit redraws the partner's own curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "model/tables.h"
#include "model/tuning_section.h"
#include "computing_chart.h"
#include "page_doubles.h"

namespace {

using model::kFrontLeft;
using model::kFrontRight;
using model::kWoofer;

using pagetest::ComputingChart;

struct ChartPage {
    ComputingChart chart;
    pages::ChannelMapLogic map;
    pages::CarChannelLogic car;
    std::unique_ptr<pages::DSPSettingLogic> logic;

    ChartPage() {
        pages::DspPageViews v;
        v.chart = &chart;
        v.channelMap = &map;
        v.carView = &car;
        logic = std::make_unique<pages::DSPSettingLogic>(v, false);
    }
    model::DspChannelRecord& R(int o) { return logic->Model().Record(logic->Model().CurrentPreset(), o); }
    // The rows selected as clicks leave them, then the map's notification.
    void Select(std::initializer_list<int> rows) {
        pagetest::SelectRows(map, rows, rows.size() > 1 ? *rows.begin() : -1);
        int p = -1, k = -1;
        map.GetRowAssignment(*rows.begin(), &p, &k);
        logic->OnAppMessage(ui::MsgChannelMapSelection, p, k);
    }
    const dsp::ChartCurve& Curve(uint32_t id) {
        const dsp::ChartCurve* c = chart.chart.Curves().FindCurve(id);
        EXPECT_NE(c, nullptr) << id;
        static const dsp::ChartCurve none;
        return c ? *c : none;
    }
};

// The largest difference in dB between two curves' data points (both must hold the same bins).
float LargestDifference(const dsp::ChartCurve& a, const dsp::ChartCurve& b) {
    EXPECT_EQ(a.count, b.count);
    float worst = 0.0f;
    for (int i = 0; i + 3 < std::min(a.count, b.count); ++i) worst = std::max(worst, std::fabs(a.points[i].y - b.points[i].y));
    return a.count == b.count && a.count > 3 ? worst : 1e9f;
}

// The curve's level in dB at the data point nearest a frequency.
float LevelAt(const dsp::ChartCurve& c, double hz) {
    const float x = static_cast<float>(std::log10(hz));
    int best = -1;
    for (int i = 0; i + 3 < c.count; ++i)
        if (best < 0 || std::fabs(c.points[i].x - x) < std::fabs(c.points[best].x - x)) best = i;
    return best < 0 ? 1e9f : c.points[best].y;
}

float Highest(const dsp::ChartCurve& c) {
    float top = -1e9f;
    for (int i = 0; i + 3 < c.count; ++i) top = std::max(top, c.points[i].y);
    return top;
}

TEST(EqOffChart, TheTotalAndTheSumOfAChannelWithItsEqualiserOffAreThoseOfFlatGains) {
    // Front Left Woofer on output 0 boosted at 1 kHz (band 17) and cut at 63 Hz (band 5), its
    // equaliser switched off on the panel; the same page with every gain at 0 dB beside it.
    ChartPage off, flat;
    off.R(0).EQGain[17] = 6.0f;
    off.R(0).EQGain[5] = -4.0f;
    off.logic->Model().SetEqBandGain(0, -1);
    off.Select({0});
    flat.Select({0});
    const uint32_t eq = pages::EqualiserCurveId(kFrontLeft, kWoofer);
    const uint32_t total = pages::TotalCurveId(kFrontLeft, kWoofer);
    ASSERT_GT(LargestDifference(off.Curve(total), flat.Curve(total)), 5.0f) << "the boost shows while it is on";

    off.logic->OnAppMessage(ui::MsgEqOffChanged, 1, 0);
    ASSERT_EQ(off.R(0).EQOff, 1u);
    EXPECT_LT(LargestDifference(off.Curve(total), flat.Curve(total)), 1e-3f);
    // The equaliser's own curve is still the one set: about +6 dB at its peak.
    EXPECT_NEAR(Highest(off.Curve(eq)), 6.0f, 0.1f);

    // The sum of both front woofers (output 3 follows output 0 through the link), for each way
    // the switches put them in it: the whole chain, and the equaliser alone.
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part == 0 ? "whole chain" : "equaliser only");
        const int switches[2][3] = {{0, 0, 1}, {1, 0, 0}};
        for (ChartPage* p : {&off, &flat}) {
            std::copy(switches[part], switches[part] + 3, p->chart.switches);
            p->Select({0, 3});
        }
        EXPECT_LT(LargestDifference(off.Curve(dsp::kSumId), flat.Curve(dsp::kSumId)), 1e-3f);
    }

    // Switched on again, the channel's total carries the boost once more.
    off.Select({0});
    flat.Select({0});
    off.logic->OnAppMessage(ui::MsgEqOffChanged, 0, 0);
    EXPECT_GT(LargestDifference(off.Curve(total), flat.Curve(total)), 5.0f);
}

}  // namespace

namespace {

// A click on a row of the channel map, plain or with Ctrl, as the map's window passes it on.
void ClickRow(ChartPage& page, int row, bool ctrl) {
    const pages::Notification n = page.map.OnLButtonDown(
        100, pages::ChannelMapLogic::kRowTop + pages::ChannelMapLogic::kRowHeight * row + 14, ctrl);
    if (n) page.logic->Send(n);
}

// A linked pair is never selected together (the Ctrl-click rule keeps each side apart), but the
// partner of an edited speaker is drawn as soon as it is selected with another speaker: the
// multi-speaker view shows the curves the chart holds beside a sum it computes from the sections.
// So an edit that reaches the partner through the links must leave the partner's own curves with
// its new response. Here: Subwoofer L edited with the front-left woofer selected, Subwoofer R
// following; then the front-right woofer and Subwoofer R selected.
TEST(LinkedPartnerChart, AnEqualiserAndACrossoverStepRedrawThePartnersCurves) {
    constexpr int kSubL = 6, kSubR = 7, kLeftWoofer = 0, kRightWoofer = 3;
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode == 1 ? "Standard" : "Expert");
        ChartPage page;
        page.logic->StoreWorkingMode(mode);
        ClickRow(page, kLeftWoofer, false);
        ClickRow(page, kSubL, true);
        ASSERT_EQ(page.map.CountSelected(), 2);
        ASSERT_EQ(page.logic->EditedChannel(), kSubL);
        ASSERT_EQ(page.R(kSubL).EQLink, 1u);
        ASSERT_EQ(page.R(kSubL).crossover.bXoLink, 1u);
        const uint32_t leftEq = pages::EqualiserCurveId(model::kSubwooferSpot, model::kSubwooferL);
        const uint32_t rightEq = pages::EqualiserCurveId(model::kSubwooferSpot, model::kSubwooferR);
        const uint32_t leftXo = pages::CrossoverCurveId(model::kSubwooferSpot, model::kSubwooferL);
        const uint32_t rightXo = pages::CrossoverCurveId(model::kSubwooferSpot, model::kSubwooferR);

        // One band step: 1 kHz (band 17) up 6 dB on the panel.
        pages::EqSettingsLogic& eq = page.logic->Eq();
        page.logic->Send(eq.OnSliderMoved(17, eq.Value(17) + 6.0f, 6.0f));
        ASSERT_EQ(page.R(kSubR).EQGain[17], 6.0f);

        // One crossover step: the low pass from its menu, 50 Hz; a Linkwitz-Riley low pass is 6 dB
        // down at its cut-off.
        ASSERT_EQ(page.R(kSubL).crossover.FilterType, model::kLowPass);
        ASSERT_EQ(page.R(kSubL).crossover.FilterModel, model::kLinkwitz);
        ASSERT_NE(page.R(kSubR).crossover.LPFreq, 50.0f);
        ASSERT_TRUE(page.logic->Filter().OpenFieldPopup(pages::XoField::LpFreq).open);
        page.logic->Send(page.logic->Filter().OnMenuCommand(
            static_cast<uint32_t>(model::GetFrequencyMenuId(model::FindFrequencyIndex(50.0f, -1)))));
        ASSERT_EQ(page.R(kSubL).crossover.LPFreq, 50.0f);
        ASSERT_EQ(page.R(kSubR).crossover.LPFreq, 50.0f);

        // The other side: its woofer, then Ctrl-click on Subwoofer R.
        ClickRow(page, kRightWoofer, false);
        ClickRow(page, kSubR, true);
        ASSERT_EQ(page.map.CountSelected(), 2);
        ASSERT_EQ(page.logic->EditedChannel(), kSubR);
        EXPECT_TRUE(page.chart.chart.Curves().IsCurveShown(rightEq));
        EXPECT_TRUE(page.chart.chart.Curves().IsCurveShown(rightXo));
        EXPECT_TRUE(page.chart.chart.Curves().IsCurveShown(dsp::kSumId));
        EXPECT_NEAR(Highest(page.Curve(rightEq)), 6.0f, 0.1f);
        EXPECT_NEAR(LevelAt(page.Curve(rightEq), 1000.0), 6.0f, 0.1f);
        EXPECT_LT(LargestDifference(page.Curve(rightEq), page.Curve(leftEq)), 1e-3f);
        EXPECT_NEAR(LevelAt(page.Curve(rightXo), 50.0), -6.0f, 0.3f);
        EXPECT_LT(LargestDifference(page.Curve(rightXo), page.Curve(leftXo)), 1e-3f);
    }
}

}  // namespace

namespace {

// A setup file written after the unit reported a band silenced holds minus infinity for it. It
// loads, and the page shows the band at the floor level, -360 dB: the panel's slider at its bottom,
// the chart's curve of that channel far below anything the sliders make, every point a number.
TEST(SilencedBandChart, ASetupFileWithMinusInfinityShowsTheFloorLevel) {
    ChartPage page;
    std::array<std::vector<model::DspChannelRecord>, 4> presets;
    for (int p = 0; p < 4; ++p) {
        for (int o = 0; o < 8; ++o) presets[p].push_back(page.logic->Model().Record(p, o));
        presets[p][0].EQGain[17] = -std::numeric_limits<float>::infinity();  // 1 kHz
    }
    const std::vector<uint8_t> bytes = pagetest::SetupSection(presets);
    model::TuningSection section(page.logic->Model());
    model::SectionReader in(bytes);
    const model::SectionContext setup;
    ASSERT_EQ(section.Read(in, setup), "");
    section.Apply(setup);

    page.Select({0});
    EXPECT_EQ(page.R(0).EQGain[17], -360.0f);
    EXPECT_EQ(page.logic->Eq().Value(17), -12.0f);
    EXPECT_EQ(page.logic->Eq().ReadoutText(17), "-12.0");
    const dsp::ChartCurve& eq = page.Curve(pages::EqualiserCurveId(kFrontLeft, kWoofer));
    ASSERT_GT(eq.count, 3);
    for (int i = 0; i < eq.count; ++i) ASSERT_TRUE(std::isfinite(eq.points[i].y)) << i;
    EXPECT_LT(LevelAt(eq, 1000.0), -60.0f);
    // A peaking section that deep is far down across the whole band, not only at its centre: its
    // skirts are the reciprocal of a +360 dB boost's.
    for (double hz : {20.0, 100.0, 1000.0, 10000.0, 20000.0}) EXPECT_LT(LevelAt(eq, hz), -100.0f) << hz;
}

}  // namespace
