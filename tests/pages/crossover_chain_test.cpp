// A three-way front in Standard mode, edited on the tuning page over the real channel map and car
// view, sent by the real send cycle through the USB link to the simulated unit: whatever outputs
// one crossover edit moves (the neighbouring way, the way beyond it that the joined chain or the
// midrange's copies move, and the same on the mirrored side) are designed, drawn and sent in that
// same step, so that the panel, the chart and the unit agree after every edit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "model/tables.h"
#include "model/tuning_receive.h"
#include "sim_unit_page.h"

namespace {

using model::CrossoverParams;
using model::CrossoverSections;
using pages::XoField;

constexpr int kFullRange = 0, kLowPass = 1, kHighPass = 2, kBandPass = 3;

// The chart's crossover curves as the page gave them: per curve id the block and the sections.
class CurveChart : public pagetest::RecordingChart {
public:
    void ShowCrossoverResponse(uint32_t id, const CrossoverParams& block,
                               const CrossoverSections& sections, bool redraw) override {
        RecordingChart::ShowCrossoverResponse(id, block, sections, redraw);
        curves[id] = {block, sections};
    }
    struct Curve {
        CrossoverParams block;
        CrossoverSections sections;
    };
    std::map<uint32_t, Curve> curves;
};

// The crossover message as the unit received it.
struct XoFrame {
    int n = 0;
    std::vector<float> coefficients;  // five per section: -a2, -a1, b2, b1, b0 over a0
    int type = -1;
    float lp = 0, hp = 0;
    int lfSlope = 0, hfSlope = 0;
};

XoFrame Decode(const devlink::Frame& f) {
    XoFrame x;
    x.n = f[7];
    const size_t end = 8 + 20 * static_cast<size_t>(x.n);
    for (size_t i = 8; i < end; i += 4) x.coefficients.push_back(devlink::GetF32LE(&f[i]));
    x.type = f[end];
    x.lp = devlink::GetF32LE(&f[end + 2]);
    x.hp = devlink::GetF32LE(&f[end + 6]);
    x.lfSlope = f[end + 10];
    x.hfSlope = f[end + 11];
    return x;
}

const double kPi = 3.141592653589793;
std::complex<double> Z1(double f) { return std::polar(1.0, -2.0 * kPi * f / 48000.0); }

// The magnitude in dB at f of the cascade the unit received.
double FrameDb(const XoFrame& x, double f) {
    const std::complex<double> z1 = Z1(f), z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (int k = 0; k < x.n; ++k) {
        const float* c = &x.coefficients[5 * static_cast<size_t>(k)];
        h *= (double(c[4]) + double(c[3]) * z1 + double(c[2]) * z2) / (1.0 - double(c[1]) * z1 - double(c[0]) * z2);
    }
    return 20.0 * std::log10(std::abs(h));
}

// Every Linkwitz filter is 6.02 dB down at its cut-offs (a band pass at both edges), whatever its
// slope: a design left over from another cut-off is not.
void ExpectCutOffs(const XoFrame& x, int type, float lp, float hp) {
    const double kHalf = -6.0206;
    if (type == kLowPass || type == kBandPass) {
        EXPECT_NEAR(FrameDb(x, lp), kHalf, 0.05) << "at " << lp;
    }
    if (type == kHighPass || type == kBandPass) {
        EXPECT_NEAR(FrameDb(x, hp), kHalf, 0.05) << "at " << hp;
    }
}

uint32_t CrossoverCurve(int position, int kind) { return static_cast<uint32_t>(1 + 2 * kind + 24 * position); }

// The tuning page over the simulated unit, with a chart that keeps the curves it was given.
class ChainPage : public pagetest::SimUnitPage<CurveChart> {
public:
    ChainPage() { h.bus.ClearTraces(); }

    // A plain click on one row of the channel map.
    void ClickRow(int row) {
        pagetest::SelectRows(map, {row}, -1);
        int p = -1, k = -1;
        map.GetRowAssignment(row, &p, &k);
        logic->OnAppMessage(ui::MsgChannelMapSelection, p, k);
    }
    // A choice from a field's popup, as the user makes it: only an item the popup offers.
    void Choose(XoField field, uint32_t id) {
        const pages::PopupPlan plan = logic->Filter().OpenFieldPopup(field);
        ASSERT_TRUE(plan.open);
        for (uint32_t greyed : plan.greyedIds) ASSERT_NE(greyed, id) << "the popup greys it";
        logic->Send(logic->Filter().OnMenuCommand(id));
    }

    // The read-back as the main window does it: every tuning frame to the page, then the pages
    // refreshed with dirty tracking off.
    void ReadBack() {
        ASSERT_EQ(link->QueryCommand92(), 1);
        for (const devlink::ReceivedFrame& f : link->ReceivedFrames())
            if (model::ReceiveTuningFrame(M(), f.bytes.data(), f.bytes.size()) == 1) link->RemoveFrame(f.id);
        link->ClearReceived();
        M().SetOnline(0);
        M().ShowReadBackTuning();
        M().SetOnline(1);
    }

    // One idle send cycle; the crossover frames of the current preset that reached the unit, by
    // channel (those of other presets counted in otherPresets).
    std::map<int, XoFrame> Cycle() {
        h.bus.ClearTraces();
        M().SendPendingChanges(link->Sender(), nullptr);
        std::map<int, XoFrame> out;
        otherPresets = 0;
        for (const sim::TraceEntry& e : h.bus.Trace(0)) {
            if (e.kind != sim::TraceKind::FromPc || e.bytes.size() < 23 || e.bytes[4] != 't') continue;
            EXPECT_TRUE(e.checksumOk);
            if (e.bytes[5] != M().CurrentPreset()) {
                ++otherPresets;
                continue;
            }
            EXPECT_EQ(out.count(e.bytes[6]), 0u) << "output " << int(e.bytes[6]) << " sent twice";
            out[e.bytes[6]] = Decode(e.bytes);
        }
        return out;
    }
    int otherPresets = 0;
};

// One output's crossover: its filter type and cut-offs.
struct Way {
    int type;
    float lp, hp;
};

// After an edit: every output of `changed` reached the unit with its expected filter and a design
// of it, and the chart got the same block and sections; no other output was sent or drawn. The
// expected ways are those of the outputs 0..5 (the front left and right woofer, midrange, tweeter).
void ExpectStep(ChainPage& p, const std::map<int, XoFrame>& sent, const std::vector<Way>& ways,
                const std::set<int>& changed) {
    std::set<int> sentOutputs, drawn, expectedDrawn;
    EXPECT_EQ(p.otherPresets, 0) << "an edit of the current preset sent another's crossover";
    for (const auto& [o, x] : sent) sentOutputs.insert(o);
    for (const auto& [id, c] : p.chart.curves) drawn.insert(static_cast<int>(id));
    EXPECT_EQ(sentOutputs, changed);
    for (int o = 0; o < 6; ++o) {
        SCOPED_TRACE("output " + std::to_string(o));
        const Way& w = ways[static_cast<size_t>(o)];
        const model::DspChannelRecord& r = p.R(o);
        EXPECT_EQ(r.crossover.FilterType, w.type);
        if (w.type == kLowPass || w.type == kBandPass) {
            EXPECT_EQ(r.crossover.LPFreq, w.lp);
        }
        if (w.type == kHighPass || w.type == kBandPass) {
            EXPECT_EQ(r.crossover.HPFreq, w.hp);
        }
        if (!changed.count(o)) continue;
        expectedDrawn.insert(static_cast<int>(CrossoverCurve(r.position, r.kind)));
        const auto frame = sent.find(o);
        if (frame == sent.end()) continue;
        const XoFrame& x = frame->second;
        EXPECT_EQ(x.type, w.type);
        if (w.type == kLowPass || w.type == kBandPass) {
            EXPECT_EQ(x.lp, w.lp);
        }
        if (w.type == kHighPass || w.type == kBandPass) {
            EXPECT_EQ(x.hp, w.hp);
        }
        ExpectCutOffs(x, w.type, w.lp, w.hp);
        // The chart draws the sections the unit plays.
        const auto curve = p.chart.curves.find(CrossoverCurve(r.position, r.kind));
        if (curve == p.chart.curves.end()) continue;
        const CurveChart::Curve& c = curve->second;
        EXPECT_EQ(c.block.FilterType, w.type);
        EXPECT_EQ(c.block.LPFreq, r.crossover.LPFreq);
        EXPECT_EQ(c.block.HPFreq, r.crossover.HPFreq);
        ASSERT_EQ(c.block.sectionCount, x.n);
        for (int k = 0; k < x.n; ++k) {
            const model::BiquadSection& s = c.sections.section[static_cast<size_t>(k)];
            const double a0 = s.a[0];
            const double expected[5] = {-s.a[2] / a0, -s.a[1] / a0, s.b[2] / a0, s.b[1] / a0, s.b[0] / a0};
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(x.coefficients[5 * static_cast<size_t>(k) + static_cast<size_t>(i)], expected[i],
                            1e-6 * std::fabs(expected[i]) + 1e-12)
                    << "section " << k << " coefficient " << i;
        }
    }
    EXPECT_EQ(drawn, expectedDrawn);
}

// Both front sides laid out with these ways, as a read-back or a setup file may bring them in
// Standard mode (the rules not applied), all Linkwitz 12 dB; the unit holds the same.
void LayFront(ChainPage& p, const Way& woofer, const Way& midrange, const Way& tweeter) {
    const Way ways[3] = {woofer, midrange, tweeter};
    for (int o = 0; o < 6; ++o) {
        CrossoverParams& x = p.R(o).crossover;
        x.FilterType = ways[o % 3].type;
        x.LPFreq = ways[o % 3].lp;
        x.HPFreq = ways[o % 3].hp;
        model::CrossoverToMenuIds(&x);
        ASSERT_EQ(p.M().DesignRecord(p.M().CurrentPreset(), o), 1);
    }
    p.M().MarkAllDirty();
    p.Cycle();
}

// The front not joined: the woofers Low Pass 400 Hz, the midranges Band Pass 1000..8000 Hz, the
// tweeters High Pass 12000 Hz.
void UnjoinedFront(ChainPage& p) {
    LayFront(p, {kLowPass, 400, 80}, {kBandPass, 1000, 8000}, {kHighPass, 16000, 12000});
}

TEST(CrossoverChain, EveryOutputAnEditMovesIsDesignedDrawnAndSentInTheSameStep) {
    // The expected ways follow from the rules' text by hand: an edit carries its frequency into
    // the neighbouring way (the midrange into both); then, with the woofer a Low Pass or Band Pass
    // and the tweeter a High Pass or Band Pass, the woofer's upper cut-off takes the midrange's
    // lower edge and the tweeter's lower cut-off the midrange's upper edge. The right side takes
    // the edited block through the crossover link and follows the same rules.
    struct Case {
        const char* what;
        int row;
        XoField field;
        uint32_t id;
        Way woofer, midrange, tweeter;
        std::set<int> changed;
    };
    const std::set<int> all = {0, 1, 2, 3, 4, 5};
    const Case cases[] = {
        // The midrange takes 600 as its lower edge; the chain gives the tweeter its upper edge.
        {"woofer cut-off 600", 0, XoField::LpFreq, 40054,
         {kLowPass, 600, 80}, {kBandPass, 600, 8000}, {kHighPass, 16000, 8000}, all},
        // 10000 lies above the midrange's 8000: the woofer stops a step below, at 7500.
        {"woofer cut-off 10000", 0, XoField::LpFreq, 40081,
         {kLowPass, 7500, 80}, {kBandPass, 7500, 8000}, {kHighPass, 16000, 8000}, all},
        // Band Pass from 400/80: the edges trade places (80..400); the midrange starts at 400.
        {"woofer Band Pass", 0, XoField::Type, 40016,
         {kBandPass, 80, 400}, {kBandPass, 400, 8000}, {kHighPass, 16000, 8000}, all},
        // The lower edge goes to the woofer, the unchanged upper edge to the tweeter.
        {"midrange lower edge 750", 1, XoField::LpFreq, 40056,
         {kLowPass, 750, 80}, {kBandPass, 750, 8000}, {kHighPass, 16000, 8000}, all},
        // The upper edge goes to the tweeter, the unchanged lower edge to the woofer.
        {"midrange upper edge 5000", 1, XoField::HpFreq, 40073,
         {kLowPass, 1000, 80}, {kBandPass, 1000, 5000}, {kHighPass, 16000, 5000}, all},
        // Band Pass again changes no frequency: the rules do not run; the midranges alone go out.
        {"midrange Band Pass again", 1, XoField::Type, 40016,
         {kLowPass, 400, 80}, {kBandPass, 1000, 8000}, {kHighPass, 16000, 12000}, {1, 4}},
        // Band Pass from 16000/12000: 12000..16000; the midrange ends at 12000 and the chain
        // gives the woofer the midrange's lower edge.
        {"tweeter Band Pass", 2, XoField::Type, 40016,
         {kLowPass, 1000, 80}, {kBandPass, 1000, 12000}, {kBandPass, 12000, 16000}, all},
        {"tweeter cut-off 3000", 2, XoField::HpFreq, 40069,
         {kLowPass, 1000, 80}, {kBandPass, 1000, 3000}, {kHighPass, 16000, 3000}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChainPage p;
        ASSERT_EQ(p.M().WorkingMode(), 1u);
        UnjoinedFront(p);
        p.ClickRow(c.row);
        ASSERT_TRUE(p.Cycle().empty()) << "the unit already holds the tuning";
        p.chart.curves.clear();

        p.Choose(c.field, c.id);

        const std::vector<Way> ways = {c.woofer, c.midrange, c.tweeter, c.woofer, c.midrange, c.tweeter};
        ExpectStep(p, p.Cycle(), ways, c.changed);
        // The panel shows the edited way as it now is.
        const CrossoverParams& panel = p.logic->Filter().Block();
        EXPECT_EQ(panel.FilterType, ways[static_cast<size_t>(c.row)].type);
        EXPECT_EQ(panel.LPFreq, p.R(c.row).crossover.LPFreq);
        EXPECT_EQ(panel.HPFreq, p.R(c.row).crossover.HPFreq);
        EXPECT_TRUE(p.Cycle().empty()) << "something was left to send";
    }
}

// As a new user meets it: a unit from the factory read back (every front way Full Range, cut-offs
// 50 and 100 Hz), the tweeters made a High Pass at 3000 Hz, 24 dB, then the woofers a Low Pass at
// 2000 Hz. The midranges are no band pass, so nothing joins the ways: each keeps what the
// installer set, on the panel, the chart and the unit. Made a Band Pass, the midranges fill the
// gap between the woofers and the tweeters and move neither; an edit of their upper edge then
// carries it to the tweeters.
TEST(CrossoverChain, AFactoryUnitsTweetersKeepTheHighPassTheInstallerSet) {
    ChainPage p;
    p.ReadBack();
    for (int o = 0; o < 6; ++o) {
        ASSERT_EQ(p.R(o).crossover.FilterType, kFullRange) << o;
        ASSERT_EQ(p.R(o).crossover.LPFreq, 50.0f) << o;
        ASSERT_EQ(p.R(o).crossover.HPFreq, 100.0f) << o;
    }
    ASSERT_TRUE(p.Cycle().empty()) << "the read-back sent something";
    const Way full{kFullRange, 50, 100};

    p.ClickRow(2);
    p.Choose(XoField::Type, 40015);    // High Pass
    p.Choose(XoField::HpFreq, 40069);  // 3000 Hz
    p.chart.curves.clear();
    p.Choose(XoField::HfSlope, 40020);  // 24 dB
    const Way tweeter{kHighPass, 50, 3000};
    {
        SCOPED_TRACE("tweeter High Pass 3000 Hz 24 dB");
        const auto sent = p.Cycle();
        ExpectStep(p, sent, {full, full, tweeter, full, full, tweeter}, {2, 5});
        EXPECT_EQ(sent.at(2).hfSlope, 24);
    }

    p.ClickRow(0);
    p.chart.curves.clear();
    p.Choose(XoField::Type, 40014);  // Low Pass
    {
        SCOPED_TRACE("woofer Low Pass");
        const Way woofer{kLowPass, 50, 100};
        ExpectStep(p, p.Cycle(), {woofer, full, tweeter, woofer, full, tweeter}, {0, 3});
    }
    p.chart.curves.clear();
    p.Choose(XoField::LpFreq, 40066);  // 2000 Hz
    const Way woofer{kLowPass, 2000, 100};
    {
        SCOPED_TRACE("woofer cut-off 2000");
        ExpectStep(p, p.Cycle(), {woofer, full, tweeter, woofer, full, tweeter}, {0, 3});
        EXPECT_EQ(p.logic->Filter().FieldLabel(XoField::LpFreq), "2000");
    }
    // The tweeter's panel and chart agree with what the unit plays: a 24 dB high pass at 3000 Hz,
    // about 39 dB down at 1 kHz (8 dB per octave below the cut-off's 6 dB, 1.58 octaves).
    auto expectTweeterDrawn = [&](float hp) {
        p.ClickRow(2);
        EXPECT_EQ(p.logic->Filter().FieldLabel(XoField::HpFreq), std::to_string(static_cast<int>(hp)));
        const CurveChart::Curve& drawn = p.chart.curves.at(CrossoverCurve(0, 3));
        EXPECT_EQ(drawn.block.HPFreq, hp);
        XoFrame x;
        x.n = drawn.block.sectionCount;
        for (int k = 0; k < x.n; ++k) {
            const model::BiquadSection& s = drawn.sections.section[static_cast<size_t>(k)];
            for (double v : {-s.a[2], -s.a[1], s.b[2], s.b[1], s.b[0]}) x.coefficients.push_back(float(v / s.a[0]));
        }
        ExpectCutOffs(x, kHighPass, 50, hp);
        return x;
    };
    EXPECT_LT(FrameDb(expectTweeterDrawn(3000), 1000), -35.0);

    // The midrange made a Band Pass (its leftover cut-offs 50 and 100 Hz) takes 2000..3000 Hz from
    // its neighbours; only the midranges go to the unit.
    p.ClickRow(1);
    p.chart.curves.clear();
    p.Choose(XoField::Type, 40016);
    const Way band{kBandPass, 2000, 3000};
    {
        SCOPED_TRACE("midrange Band Pass");
        ExpectStep(p, p.Cycle(), {woofer, band, tweeter, woofer, band, tweeter}, {1, 4});
        EXPECT_EQ(p.logic->Filter().FieldLabel(XoField::LpFreq), "2000");
        EXPECT_EQ(p.logic->Filter().FieldLabel(XoField::HpFreq), "3000");
    }
    expectTweeterDrawn(3000);

    // The installer's own edit of the midrange's upper edge is carried to the tweeters.
    p.ClickRow(1);
    p.chart.curves.clear();
    p.Choose(XoField::HpFreq, 40068);  // 2500 Hz
    {
        SCOPED_TRACE("midrange upper edge 2500");
        const Way lower{kBandPass, 2000, 2500}, followed{kHighPass, 50, 2500};
        ExpectStep(p, p.Cycle(), {woofer, lower, followed, woofer, lower, followed}, {1, 2, 4, 5});
    }
    expectTweeterDrawn(2500);
}

// The three-way rules over the midrange's four types and the outer ways' types, for an edit of
// each way and for the midrange made a Band Pass, on the frames the unit gets. Only a band-pass
// midrange joins the chain: beside a midrange of any other type an edit moves its own way alone.
// A midrange made a Band Pass takes the woofer's upper and the tweeter's lower cut-off as its
// edges (keeping its own beside a way that does not join) and moves neither. A tweeter's high
// pass never moves below what was set, but by an edit of the midrange's upper edge.
TEST(CrossoverChain, OnlyABandPassMidrangeJoinsTheThreeWays) {
    struct Edit {
        XoField field;
        uint32_t id;
    };
    // One layout of the outer ways with the edits of each and what they become. The midrange
    // starts at 50 and 100 Hz (a factory unit's leftovers) as a Full Range, Low Pass or High
    // Pass, at 2000..3000 Hz as a Band Pass.
    struct Row {
        const char* what;
        Way woofer;
        Edit wooferEdit;
        Way wooferAfter;
        Way tweeter;
        Edit tweeterEdit;
        Way tweeterAfter;             // beside a midrange that is no band pass
        Way tweeterAfterBesideBand;   // beside the band-pass midrange
        Way midrangeMadeBand;         // the midrange made a Band Pass from another type
    };
    const Way wFull{kFullRange, 50, 100}, wLow{kLowPass, 2000, 100}, wBand{kBandPass, 80, 2000};
    const Way tFull{kFullRange, 50, 100}, tHigh{kHighPass, 50, 3000}, tBand{kBandPass, 3000, 16000};
    // The woofer's edit: a Low Pass or Band Pass moves its upper cut-off to 1000 Hz; a Full Range
    // one is made a Low Pass (keeping its 50 Hz). The tweeter's: its lower cut-off to 4000 Hz; a
    // Full Range one made a High Pass (keeping its 100 Hz, which beside the band-pass midrange
    // becomes a step above the midrange's 2000 Hz, 2250 Hz).
    const Edit wCutOff{XoField::LpFreq, 40059}, wUpperEdge{XoField::HpFreq, 40059}, wMadeLow{XoField::Type, 40014};
    const Edit tCutOff{XoField::HpFreq, 40071}, tLowerEdge{XoField::LpFreq, 40071}, tMadeHigh{XoField::Type, 40015};
    const Way wLowAfter{kLowPass, 1000, 100}, wBandAfter{kBandPass, 80, 1000}, wMadeLowAfter{kLowPass, 50, 100};
    const Way tHighAfter{kHighPass, 50, 4000}, tBandAfter{kBandPass, 4000, 16000};
    const Way tMadeHigh100{kHighPass, 50, 100}, tMadeHigh2250{kHighPass, 50, 2250};
    const Row rows[] = {
        {"woofer Full Range, tweeter Full Range", wFull, wMadeLow, wMadeLowAfter, tFull, tMadeHigh, tMadeHigh100,
         tMadeHigh2250, {kBandPass, 50, 100}},
        {"woofer Full Range, tweeter High Pass", wFull, wMadeLow, wMadeLowAfter, tHigh, tCutOff, tHighAfter, tHighAfter,
         {kBandPass, 50, 3000}},
        {"woofer Full Range, tweeter Band Pass", wFull, wMadeLow, wMadeLowAfter, tBand, tLowerEdge, tBandAfter,
         tBandAfter, {kBandPass, 50, 3000}},
        // The woofer's 2000 Hz; the midrange's own 100 Hz lies below it and yields to the step
        // above, 2250 Hz.
        {"woofer Low Pass, tweeter Full Range", wLow, wCutOff, wLowAfter, tFull, tMadeHigh, tMadeHigh100,
         tMadeHigh2250, {kBandPass, 2000, 2250}},
        {"woofer Low Pass, tweeter High Pass", wLow, wCutOff, wLowAfter, tHigh, tCutOff, tHighAfter, tHighAfter,
         {kBandPass, 2000, 3000}},
        {"woofer Low Pass, tweeter Band Pass", wLow, wCutOff, wLowAfter, tBand, tLowerEdge, tBandAfter, tBandAfter,
         {kBandPass, 2000, 3000}},
        {"woofer Band Pass, tweeter Full Range", wBand, wUpperEdge, wBandAfter, tFull, tMadeHigh, tMadeHigh100,
         tMadeHigh2250, {kBandPass, 2000, 2250}},
        {"woofer Band Pass, tweeter High Pass", wBand, wUpperEdge, wBandAfter, tHigh, tCutOff, tHighAfter, tHighAfter,
         {kBandPass, 2000, 3000}},
        {"woofer Band Pass, tweeter Band Pass", wBand, wUpperEdge, wBandAfter, tBand, tLowerEdge, tBandAfter,
         tBandAfter, {kBandPass, 2000, 3000}},
    };
    // The outer ways' cut-offs that face the midrange.
    auto upper = [](const Way& w) { return w.type == kBandPass ? w.hp : w.lp; };
    auto lower = [](const Way& w) { return w.type == kBandPass ? w.lp : w.hp; };
    auto joins = [](const Way& w, int a, int b) { return w.type == a || w.type == b; };
    auto with = [](Way w, float lp, float hp) {
        if (w.type == kBandPass || w.type == kLowPass || w.type == kFullRange) w.lp = lp;
        if (w.type == kBandPass || w.type == kHighPass || w.type == kFullRange) w.hp = hp;
        return w;
    };

    enum Which { kWooferEdit, kTweeterEdit, kMidrangeEdit, kMidrangeMadeBand };
    for (const Row& row : rows) {
        for (int midType : {kFullRange, kLowPass, kHighPass, kBandPass}) {
            const Way midrange = midType == kBandPass ? Way{kBandPass, 2000, 3000} : Way{midType, 50, 100};
            const bool band = midType == kBandPass;
            const bool tweeterJoins = joins(row.tweeter, kHighPass, kBandPass);
            for (Which which : {kWooferEdit, kTweeterEdit, kMidrangeEdit, kMidrangeMadeBand}) {
                int editedRow = 0;
                Edit edit{};
                Way w = row.woofer, m = midrange, t = row.tweeter;
                std::set<int> changed;
                std::string what;
                switch (which) {
                    case kWooferEdit:
                        what = "woofer edit";
                        editedRow = 0;
                        edit = row.wooferEdit;
                        w = row.wooferAfter;
                        changed = {0, 3};
                        if (band) {
                            m = with(m, upper(w), m.hp);
                            changed = {0, 1, 3, 4};
                        }
                        break;
                    case kTweeterEdit:
                        what = "tweeter edit";
                        editedRow = 2;
                        edit = row.tweeterEdit;
                        t = band ? row.tweeterAfterBesideBand : row.tweeterAfter;
                        changed = {2, 5};
                        if (band) {
                            m = with(m, m.lp, lower(t));
                            changed = {1, 2, 4, 5};
                        }
                        break;
                    case kMidrangeEdit:
                        // A Full Range midrange has no cut-off to edit.
                        if (midType == kFullRange) continue;
                        what = "midrange edit";
                        editedRow = 1;
                        changed = {1, 4};
                        if (midType == kLowPass) {
                            edit = {XoField::LpFreq, 40059};
                            m = with(m, 1000, m.hp);
                        } else if (midType == kHighPass) {
                            edit = {XoField::HpFreq, 40071};
                            m = with(m, m.lp, 4000);
                        } else {
                            // Its upper edge to 2500 Hz: a High Pass or Band Pass tweeter follows,
                            // whatever it was set to. An edit that reached either neighbour names
                            // the tweeters as the way it reached (its lower edge is unchanged), so
                            // they go out again also as a Full Range, unchanged.
                            edit = {XoField::HpFreq, 40068};
                            m = with(m, m.lp, 2500);
                            if (tweeterJoins)
                                t = row.tweeter.type == kBandPass ? with(t, 2500, t.hp) : with(t, t.lp, 2500);
                            if (tweeterJoins || joins(row.woofer, kLowPass, kBandPass)) changed = {1, 2, 4, 5};
                        }
                        break;
                    case kMidrangeMadeBand:
                        if (band) continue;
                        what = "midrange made Band Pass";
                        editedRow = 1;
                        edit = {XoField::Type, 40016};
                        m = row.midrangeMadeBand;
                        changed = {1, 4};
                        break;
                }
                SCOPED_TRACE(std::string(row.what) + ", midrange type " + std::to_string(midType) + ": " + what);
                ChainPage p;
                ASSERT_EQ(p.M().WorkingMode(), 1u);
                LayFront(p, row.woofer, midrange, row.tweeter);
                p.ClickRow(editedRow);
                ASSERT_TRUE(p.Cycle().empty()) << "the unit already holds the tuning";
                p.chart.curves.clear();

                p.Choose(edit.field, edit.id);

                const auto sent = p.Cycle();
                ExpectStep(p, sent, {w, m, t, w, m, t}, changed);
                // The panel shows the edited way as it now is.
                const CrossoverParams& panel = p.logic->Filter().Block();
                EXPECT_EQ(panel.FilterType, p.R(editedRow).crossover.FilterType);
                EXPECT_EQ(panel.LPFreq, p.R(editedRow).crossover.LPFreq);
                EXPECT_EQ(panel.HPFreq, p.R(editedRow).crossover.HPFreq);
                // What the unit plays through each tweeter starts no lower than it was set to.
                if (tweeterJoins && !(band && which == kMidrangeEdit))
                    for (int o : {2, 5})
                        if (sent.count(o)) {
                            const XoFrame& x = sent.at(o);
                            EXPECT_GE(x.type == kBandPass ? x.lp : x.hp, lower(row.tweeter)) << "output " << o;
                        }
                EXPECT_TRUE(p.Cycle().empty()) << "something was left to send";
            }
        }
    }
}

}  // namespace
