// Every change of the tuning made at once, on the tuning page over the real channel map, car view
// and send cycle, with the simulated unit at the end of the link: what the panels, the chart and
// the car view show afterwards for each way of selecting rows, and what reaches the unit after
// the installer's next edits; the mutes the screen shows after a reset, a new layout or a
// read-back; the unit's presets after a switch to Standard mode; the listening points a bulk
// change moves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/tables.h"
#include "model/tuning_receive.h"
#include "model/tuning_section.h"
#include "sim_unit_page.h"
#include "view_doubles.h"

namespace {

using model::OutputAssignment;

constexpr int kBand = 20;          // the equaliser band the installer moves
constexpr float kBandStep = 1.0f;  // by one dB
constexpr int kDistanceStep = 4;   // one click of the distance button, in samples

// A new tuning's speakers by output: (position, kind).
constexpr int kSpeakers[8][2] = {{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}, {4, 6}, {4, 4}};

// The farthest speaker of preset p is always the right subwoofer (output 7), so that a step of
// another output's distance changes that output's delay alone.
int32_t Farthest(int preset) { return 1000 + preset; }
int32_t Distance(int preset, int output) {
    return output == 7 ? Farthest(preset) : 100 + 40 * output + 8 * preset;
}
// Gains between -4 and +5.5 dB, different on every output of every preset.
float Gain(int preset, int output, int band) {
    return static_cast<float>((band + output + 3 * preset) % 9 - 4) + 0.5f * static_cast<float>(preset);
}

// Every record of every preset made different from every other: gains, cut-offs, distances with
// their delays, trims; no links and no band switches, so that an edit stays on its own channel.
void MakeEveryRecordDiffer(model::TuningModel& m) {
    for (int p = 0; p < model::kPresetCount; ++p) {
        for (int o = 0; o < model::kChannelCount; ++o) {
            model::DspChannelRecord& r = m.Record(p, o);
            r.EQLink = 0;
            r.crossover.bXoLink = 0;
            for (int k = 0; k < model::kBandCount; ++k) {
                r.btmskSel[k] = 0;
                r.EQGain[k] = Gain(p, o, k);
            }
            r.crossover.LPFreq += static_cast<float>(10 * o + 100 * p);
            r.crossover.HPFreq += static_cast<float>(7 * o + 50 * p);
            r.crossover.distance = Distance(p, o);
            r.crossover.delay = Farthest(p) - Distance(p, o);
            r.crossover.delayTrim = o - 3;
        }
    }
    m.DesignAllPresets();
}

int Mid(int row) {
    return pages::ChannelMapLogic::kRowTop + pages::ChannelMapLogic::kRowHeight * row + 14;
}

// A frame the unit received, decoded by the layouts of the messages (not by the program's
// builders): preset, channel and the values the frame carries.
struct Received {
    char command = 0;
    int preset = -1, channel = -1;
    int delay = 0, distance = 0, trim = 0;  // 'u'
    std::array<float, 31> gainDb{};          // 's'
    uint8_t payload = 0;                     // 'y', 0x96
};

Received Decode(const devlink::Frame& f) {
    Received r;
    r.command = static_cast<char>(f[4]);
    if (f.size() > 6) {
        r.preset = f[5];
        r.channel = f[6];
    }
    if (f.size() > 5) r.payload = f[5];
    if (f[4] == 'u' && f.size() == 16) {
        r.delay = static_cast<int16_t>((f[7] << 8) | f[8]);
        r.distance = static_cast<int16_t>((f[9] << 8) | f[10]);
        r.trim = static_cast<int32_t>((uint32_t{f[11]} << 24) | (uint32_t{f[12]} << 16) |
                                      (uint32_t{f[13]} << 8) | f[14]);
    }
    if (f[4] == 's' && f.size() == 138) {
        for (int k = 0; k < 31; ++k) {
            const float linear = devlink::GetF32LE(&f[7 + 4 * k]);
            r.gainDb[k] = 20.0f * std::log10(linear);
        }
    }
    return r;
}

// The tuning page over the simulated unit, with what these tests do to it.
class BulkPage : public pagetest::SimUnitPage<> {
public:
    BulkPage() { M().ClearAllDirty(); }

    // One pass of the idle cycle's tuning sender over the link; what the unit received.
    std::vector<Received> Cycle() {
        h.bus.ClearTraces();
        M().SendPendingChanges(link->Sender(), nullptr);
        std::vector<Received> out;
        for (const sim::TraceEntry& e : h.bus.Trace(0)) {
            if (e.kind != sim::TraceKind::FromPc) continue;
            EXPECT_TRUE(e.checksumOk);
            out.push_back(Decode(e.bytes));
        }
        return out;
    }

    void ClickRow(int row, bool ctrl) { Send(map.OnLButtonDown(100, Mid(row), ctrl)); }
    void ClickMute(int row) { Send(map.OnLButtonDown(20, Mid(row), false)); }
    void StepDistance() { Send(logic->Filter().OnDistanceButton(true)); }
    void StepBand() {
        pages::EqSettingsLogic& eq = logic->Eq();
        Send(eq.OnSliderMoved(kBand, eq.Value(kBand) + kBandStep, kBandStep));
    }

    // The last mutes the main window was given for the output-level page.
    std::vector<uint32_t> LevelPageMutes() const {
        for (auto it = messages.sent.rbegin(); it != messages.sent.rend(); ++it)
            if (it->id == ui::MsgMuteFlagsChanged && it->wParam == 0) return it->mutes;
        return {};
    }
};

uint32_t EqId(int row) { return model::ParamIndex(0, kSpeakers[row][1], kSpeakers[row][0]); }
uint32_t XoId(int row) { return model::ParamIndex(1, kSpeakers[row][1], kSpeakers[row][0]); }

// A preset file of one preset (B), loaded into the current preset.
void LoadPresetBIntoCurrent(BulkPage& p) {
    model::SectionContext file;
    file.presetFile = true;
    file.included = {0, 1, 0, 0};
    std::vector<uint8_t> image;
    model::TuningSection section(p.M());
    model::SectionWriter out(image);
    section.Write(out, file);
    file.slot = p.M().CurrentPreset();
    model::SectionReader in(image);
    ASSERT_EQ(section.Read(in, file), "");
    ASSERT_TRUE(section.Compatible(file));
    section.Apply(file);
}

struct BulkPath {
    const char* name;
    bool standard;  // the path ends in Standard mode (and starts in Expert)
    int sourcePreset;  // the preset whose distances the current one holds afterwards
    std::function<void(BulkPage&)> run;
};

struct Selection {
    const char* name;
    std::function<void(BulkPage&)> make;
    std::vector<int> rows;
    int edited;  // -1: no edited channel
};

// Each bulk change that keeps the selection, after each way the installer may have selected
// rows: the panels show the edited channel (or nothing), the chart the rows' curves and their
// sum, the car view the rows' speakers; one distance step and one band step then reach the unit
// with the edited channel's own values, on its own output (and, in Standard mode, on the other
// ways of its speaker, which share its equaliser), and nothing else.
TEST(BulkRefresh, EditsAfterEveryBulkChangeGoToTheEditedChannelWithItsOwnValues) {
    const BulkPath paths[] = {
        {"Copy Preset from B", false, 1, [](BulkPage& p) { p.M().CopyPreset(1, 0); }},
        {"Preset Default", false, 0, [](BulkPage& p) { p.M().CopyPreset(-1, 0); }},
        {"default crossovers", false, 0, [](BulkPage& p) { p.M().SetDefaultCrossovers(0); }},
        {"one-preset file", false, 1, [](BulkPage& p) { LoadPresetBIntoCurrent(p); }},
        {"switch to Standard", true, 0, [](BulkPage& p) { p.logic->SetConfigMode(1); }},
    };
    const Selection selections[] = {
        {"one row by a plain click", [](BulkPage& p) { p.ClickRow(2, false); }, {2}, 2},
        {"front left woofer, then Ctrl-click on Subwoofer L",
         [](BulkPage& p) {
             p.ClickRow(0, false);
             p.ClickRow(6, true);
         },
         {0, 6}, 6},
        {"three rows, none current",
         [](BulkPage& p) {
             pagetest::SelectRows(p.map, {0, 2, 6}, -1);
             p.logic->OnAppMessage(ui::MsgChannelMapSelection, 0, 1);
         },
         {0, 2, 6}, -1},
    };
    for (const BulkPath& path : paths) {
        for (const Selection& sel : selections) {
            SCOPED_TRACE(std::string(path.name) + ", " + sel.name);
            BulkPage p;
            p.logic->StoreWorkingMode(0);
            MakeEveryRecordDiffer(p.M());
            sel.make(p);
            ASSERT_EQ(p.logic->EditedChannel(), sel.edited);
            p.M().ClearAllDirty();
            p.chart.calls.clear();

            path.run(p);

            ASSERT_EQ(p.M().WorkingMode(), path.standard ? 1u : 0u);
            // What the page shows.
            ASSERT_EQ(p.map.CountSelected(), static_cast<int>(sel.rows.size()));
            EXPECT_EQ(p.logic->EditedChannel(), sel.edited);
            EXPECT_EQ(p.car.CountSelected(), static_cast<int>(sel.rows.size()));
            std::set<uint32_t> curves;
            std::vector<int32_t> triples;
            for (int r : sel.rows) {
                EXPECT_TRUE(p.car.IsSpeakerSelected(kSpeakers[r][0], kSpeakers[r][1])) << r;
                curves.insert({EqId(r), XoId(r)});
                triples.insert(triples.end(), {kSpeakers[r][0], kSpeakers[r][1], r});
            }
            EXPECT_EQ(p.chart.Shown(), curves);
            // Drawn once, at the end, with all of it: the chart's hold is let go once, and nothing
            // is painted past it.
            int releases = 0;
            for (const pagetest::ChartCall& call : p.chart.calls) {
                EXPECT_NE(call.op, "Paint") << "a paint outside the hold";
                if (call.op == "Hold" && !call.flag) ++releases;
            }
            EXPECT_EQ(releases, 1);
            EXPECT_EQ(p.chart.calls.back().op, "Hold");
            const auto sums = p.chart.Of("ShowSumResponse");
            ASSERT_FALSE(sums.empty());
            if (sel.rows.size() >= 2) {
                EXPECT_TRUE(sums.back().flag);
                EXPECT_EQ(p.chart.lastSum, triples);
            } else {
                EXPECT_FALSE(sums.back().flag) << "one speaker: no sum";
            }
            const int c = sel.edited;
            if (c >= 0) {
                const model::DspChannelRecord& rec = p.R(c);
                EXPECT_TRUE(p.logic->Filter().Shown());
                EXPECT_TRUE(p.logic->Eq().Enabled());
                EXPECT_EQ(p.logic->Filter().Block().distance, rec.crossover.distance);
                EXPECT_EQ(p.logic->Filter().Block().LPFreq, rec.crossover.LPFreq);
                EXPECT_EQ(p.logic->Filter().Block().FilterType, rec.crossover.FilterType);
                EXPECT_EQ(p.logic->Eq().Value(kBand), rec.EQGain[kBand]);
                EXPECT_EQ(p.chart.Of("SetHighlight").back().id, EqId(c));
            } else {
                EXPECT_FALSE(p.logic->Filter().Shown());
                EXPECT_FALSE(p.logic->Eq().Enabled());
                EXPECT_EQ(p.logic->Eq().ReadoutText(kBand), "---");
            }

            // What the bulk change itself marked goes first (the switch's changed records).
            p.Cycle();
            const model::DspChannelRecord before = c >= 0 ? p.R(c) : model::DspChannelRecord{};

            p.StepDistance();
            const std::vector<Received> afterDistance = p.Cycle();
            p.StepBand();
            const std::vector<Received> afterBand = p.Cycle();

            if (c < 0) {
                EXPECT_TRUE(afterDistance.empty()) << "no edited channel: nothing is sent";
                EXPECT_TRUE(afterBand.empty());
                continue;
            }
            // The distance step: the edited output's 'u' alone, from its own distance.
            const int32_t distance = Distance(path.sourcePreset, c) + kDistanceStep;
            ASSERT_EQ(before.crossover.distance + kDistanceStep, distance);
            ASSERT_EQ(afterDistance.size(), 1u);
            EXPECT_EQ(afterDistance[0].command, 'u');
            EXPECT_EQ(afterDistance[0].preset, 0);
            EXPECT_EQ(afterDistance[0].channel, c);
            EXPECT_EQ(afterDistance[0].distance, distance);
            EXPECT_EQ(afterDistance[0].delay, Farthest(path.sourcePreset) - distance);
            EXPECT_EQ(afterDistance[0].trim, c - 3);

            // The band step: an 's' with the edited output's gains, band 20 one dB up, on its own
            // output and, in Standard mode, on every other way of its speaker.
            std::set<int> outputs;
            for (int o = 0; o < 8; ++o)
                if (o == c || (path.standard && kSpeakers[o][0] == kSpeakers[c][0])) outputs.insert(o);
            std::set<int> got;
            for (const Received& f : afterBand) {
                SCOPED_TRACE(f.channel);
                EXPECT_EQ(f.command, 's');
                EXPECT_EQ(f.preset, 0);
                got.insert(f.channel);
                for (int k = 0; k < 31; ++k) {
                    const float expected = before.EQGain[k] + (k == kBand ? kBandStep : 0.0f);
                    EXPECT_NEAR(f.gainDb[k], expected, 1e-3f) << k;
                }
            }
            EXPECT_EQ(got, outputs);
        }
    }
}

// The copy's source values are what the edited channel shows after it: the record of the
// current preset is preset B's, not another row's.
TEST(BulkRefresh, CopyPresetLeavesTheEditedChannelWithTheSourcesRecord) {
    BulkPage p;
    p.logic->StoreWorkingMode(0);
    MakeEveryRecordDiffer(p.M());
    p.ClickRow(0, false);
    p.ClickRow(6, true);
    p.M().CopyPreset(1, 0);
    p.StepDistance();
    p.StepBand();
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        const model::DspChannelRecord& a = p.M().Record(0, o);
        const model::DspChannelRecord& b = p.M().Record(1, o);
        EXPECT_EQ(a.crossover.FilterType, b.crossover.FilterType);
        EXPECT_EQ(a.crossover.LPFreq, b.crossover.LPFreq);
        EXPECT_EQ(a.crossover.HPFreq, b.crossover.HPFreq);
        EXPECT_EQ(a.crossover.distance, b.crossover.distance + (o == 6 ? kDistanceStep : 0));
        for (int k = 0; k < 31; ++k)
            EXPECT_EQ(a.EQGain[k], b.EQGain[k] + (o == 6 && k == kBand ? kBandStep : 0.0f)) << k;
    }
}

struct MuteCase {
    const char* name;
    std::function<void(BulkPage&)> run;
};

// A layout of two full-range speakers on outputs 0 and 1: the subwoofers' outputs are left
// without a speaker, their rows hidden.
std::vector<OutputAssignment> TwoSpeakers() {
    std::vector<OutputAssignment> table = {{0, model::kFrontLeft, model::kFull, 0, 0},
                                           {1, model::kFrontRight, model::kFull, 0, 0}};
    table.resize(model::kConfigurationEntries, OutputAssignment{-1, -1, -1, 0});
    return table;
}

// A mute set before a reset, a new layout or a read-back with a layout (which leave every output
// unmuted in the model) is gone from the screen too, hidden rows included, and comes back
// neither on the output-level page nor in the next 'y': the next mute click sends what the
// screen shows. Taking the mutes sends nothing by itself.
TEST(BulkRefresh, TheNextMuteClickSendsWhatTheScreenShows) {
    const MuteCase cases[] = {
        {"Reset Settings offline",
         [](BulkPage& p) {
             p.M().SetOnline(0);
             p.logic->ReloadAllPages();
             p.M().SetOnline(1);
         }},
        {"the wizard's Finish", [](BulkPage& p) { p.M().ApplyConfiguration(TwoSpeakers()); }},
        {"a read-back with a layout",
         [](BulkPage& p) {
             p.M().SetOnline(0);
             p.M().ApplyDeviceConfiguration(TwoSpeakers());
             p.M().SetOnline(1);
         }},
    };
    for (const MuteCase& c : cases) {
        SCOPED_TRACE(c.name);
        BulkPage p;
        // Subwoofer L (output 6) muted, and the unit told.
        p.ClickMute(6);
        ASSERT_TRUE(p.map.IsMuted(6));
        const std::vector<Received> muted = p.Cycle();
        ASSERT_EQ(muted.size(), 1u);
        EXPECT_EQ(muted[0].command, 'y');
        EXPECT_EQ(muted[0].payload, 0x40);
        p.messages.sent.clear();

        c.run(p);

        EXPECT_EQ(p.map.GetRowName(6), "Not Connected");
        for (int o = 0; o < 8; ++o) {
            EXPECT_EQ(p.M().Mute(o), 0u) << o;
            EXPECT_FALSE(p.map.IsMuted(o)) << o;
        }
        EXPECT_EQ(p.LevelPageMutes(), std::vector<uint32_t>(8, 0)) << "the output-level page";
        for (const Received& f : p.Cycle()) EXPECT_NE(f.command, 'y') << "taking the mutes sends none";
        {
            auto g = p.h.bus.Lock();
            EXPECT_EQ(p.store.MuteMask(), 0x40) << "the unit keeps its mutes until the next click";
        }

        p.ClickMute(0);
        const std::vector<Received> sent = p.Cycle();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, 'y');
        EXPECT_EQ(sent[0].payload, 0x01) << "front left's mute only";
        EXPECT_EQ(p.LevelPageMutes(), (std::vector<uint32_t>{1, 0, 0, 0, 0, 0, 0, 0}));
        auto g = p.h.bus.Lock();
        EXPECT_EQ(p.store.MuteMask(), 0x01);
    }
}

// The unit's copy of the whole tuning, read back the way the program reads it.
std::unique_ptr<model::TuningModel> UnitTuning(BulkPage& p) {
    auto unit = std::make_unique<model::TuningModel>();
    std::vector<devlink::Frame> frames;
    {
        auto g = p.h.bus.Lock();
        frames = p.store.ReadAllFrames();
    }
    for (const devlink::Frame& f : frames) model::ParseTuningMessage(*unit, f.data(), f.size());
    return unit;
}

// What the unit holds of a record, against the PC's record; empty when they agree.
std::string Difference(const model::DspChannelRecord& pc, const model::DspChannelRecord& unit) {
    const model::CrossoverParams& a = pc.crossover;
    const model::CrossoverParams& b = unit.crossover;
    if (a.FilterType != b.FilterType) return "filter type";
    if (a.FilterModel != b.FilterModel) return "filter family";
    if (a.LPFreq != b.LPFreq) return "low-pass frequency";
    if (a.HPFreq != b.HPFreq) return "high-pass frequency";
    if (a.LFSlope != b.LFSlope || a.HFSlope != b.HFSlope) return "slopes";
    if (a.bXoLink != b.bXoLink) return "crossover link";
    if (a.distance != b.distance || a.delay != b.delay || a.delayTrim != b.delayTrim)
        return "distance";
    if (pc.EQOff != unit.EQOff) return "equaliser off";
    if (pc.EQLink != unit.EQLink) return "equaliser link";
    for (int k = 0; k < model::kBandCount; ++k)
        if (std::fabs(pc.EQGain[k] - unit.EQGain[k]) > 1e-3f) return "gain of band " + std::to_string(k);
    return "";
}

// A switch to Standard mode while online changes records of all four presets (filter types by
// kind, the ways of a position joined, one equaliser per position): once the idle cycle has run,
// the unit holds in every preset what the PC holds.
TEST(BulkRefresh, AnOnlineSwitchToStandardReachesTheUnitInAllFourPresets) {
    BulkPage p;
    p.logic->StoreWorkingMode(0);
    MakeEveryRecordDiffer(p.M());
    for (int preset = 0; preset < model::kPresetCount; ++preset) {
        // Types that Standard mode does not allow: a high-pass woofer, a low-pass tweeter.
        p.M().Record(preset, 0).crossover.FilterType = model::kHighPass;
        p.M().Record(preset, 5).crossover.FilterType = model::kLowPass;
        p.M().Record(preset, 4).EQOff = 1;
    }
    p.M().DesignAllPresets();
    // The unit holds the Expert tuning.
    p.M().MarkAllDirty();
    p.Cycle();
    const auto expert = UnitTuning(p);
    for (int preset = 0; preset < model::kPresetCount; ++preset)
        for (int o = 0; o < 8; ++o)
            ASSERT_EQ(Difference(p.M().Record(preset, o), expert->Record(preset, o)), "")
                << preset << " " << o;

    p.logic->SetConfigMode(1);
    p.Cycle();

    const auto unit = UnitTuning(p);
    for (int preset = 0; preset < model::kPresetCount; ++preset) {
        int changed = 0;
        for (int o = 0; o < 8; ++o) {
            EXPECT_EQ(Difference(p.M().Record(preset, o), unit->Record(preset, o)), "")
                << "preset " << preset << ", output " << o;
            if (!Difference(p.M().Record(preset, o), expert->Record(preset, o)).empty()) ++changed;
        }
        EXPECT_GT(changed, 0) << "preset " << preset << " was changed by the switch";
        EXPECT_EQ(p.M().Record(preset, 0).crossover.FilterType, model::kLowPass);
    }
    // A second cycle has nothing left to send.
    EXPECT_TRUE(p.Cycle().empty());
}

struct ListeningCase {
    const char* name;
    std::function<void(BulkPage&)> run;
    std::array<int32_t, 4> expected;  // the listening points afterwards
    bool sent;                         // one 0x96 goes out
};

// A setup or preset file (all presets, or one into the current one) whose listening points are
// 3, 0, 1, 2.
void LoadFileWithPoints(BulkPage& p, bool presetFile, int slot) {
    model::SectionContext file;
    file.presetFile = presetFile;
    file.slot = slot;
    file.included = slot >= 0 ? std::array<uint32_t, 4>{1, 0, 0, 0} : std::array<uint32_t, 4>{1, 1, 1, 1};
    std::array<int32_t, 4> kept;
    for (int q = 0; q < 4; ++q) kept[q] = p.M().ListeningPoint(q);
    const int32_t points[4] = {3, 0, 1, 2};
    for (int q = 0; q < 4; ++q) p.M().SetListeningPointValue(q, points[q]);
    std::vector<uint8_t> image;
    model::TuningSection section(p.M());
    model::SectionWriter out(image);
    section.Write(out, file);
    for (int q = 0; q < 4; ++q) p.M().SetListeningPointValue(q, kept[q]);
    model::SectionReader in(image);
    ASSERT_EQ(section.Read(in, file), "");
    section.Apply(file);
}

// Every bulk change that moves a listening point while online sends the points once (0x96, two
// bits per preset, preset A lowest); one that moves none, or runs offline, or shows what the unit
// sent, sends none.
TEST(BulkRefresh, ABulkChangeOfAListeningPointSendsOne0x96) {
    const ListeningCase cases[] = {
        {"Copy Preset from B", [](BulkPage& p) { p.M().CopyPreset(1, 0); }, {2, 2, 3, 0}, true},
        {"Preset Default", [](BulkPage& p) { p.M().CopyPreset(-1, 0); }, {0, 2, 3, 0}, true},
        {"default crossovers of C", [](BulkPage& p) { p.M().SetDefaultCrossovers(2); }, {1, 2, 0, 0}, true},
        {"the wizard's Finish", [](BulkPage& p) { p.M().ApplyConfiguration(TwoSpeakers()); },
         {0, 0, 0, 0}, true},
        {"a setup file", [](BulkPage& p) { LoadFileWithPoints(p, false, -1); }, {3, 0, 1, 2}, true},
        {"a preset file of all presets", [](BulkPage& p) { LoadFileWithPoints(p, true, -1); },
         {3, 0, 1, 2}, true},
        {"a preset file of one preset", [](BulkPage& p) { LoadFileWithPoints(p, true, 0); },
         {3, 2, 3, 0}, true},
        {"Copy Preset from D (the same point)", [](BulkPage& p) {
             p.M().SetListeningPointValue(3, 1);
             p.M().CopyPreset(3, 0);
         }, {1, 2, 3, 1}, false},
        {"a preset switch", [](BulkPage& p) { p.M().SelectPreset(1); }, {1, 2, 3, 0}, false},
        {"Copy Preset offline",
         [](BulkPage& p) {
             p.M().SetOnline(0);
             p.M().CopyPreset(1, 0);
             p.M().SetOnline(1);
         },
         {2, 2, 3, 0}, false},
        {"a read-back",
         [](BulkPage& p) {
             p.M().SetOnline(0);
             for (int q = 0; q < 4; ++q) p.M().SetListeningPointValue(q, 3 - q);
             p.M().ShowReadBackTuning();
             p.M().SetOnline(1);
         },
         {3, 2, 1, 0}, false},
    };
    for (const ListeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        BulkPage p;
        const int32_t points[4] = {1, 2, 3, 0};
        for (int q = 0; q < 4; ++q) p.M().SetListeningPointValue(q, points[q]);
        p.ClickRow(1, false);
        p.M().ClearAllDirty();

        c.run(p);

        for (int q = 0; q < 4; ++q) EXPECT_EQ(p.M().ListeningPoint(q), c.expected[q]) << q;
        EXPECT_TRUE(p.car.IsSeatChecked(c.expected[p.M().CurrentPreset()]));
        std::vector<Received> points96;
        for (const Received& f : p.Cycle())
            if (static_cast<uint8_t>(f.command) == 0x96) points96.push_back(f);
        const uint8_t packed = static_cast<uint8_t>(c.expected[0] | c.expected[1] << 2 |
                                                    c.expected[2] << 4 | c.expected[3] << 6);
        if (!c.sent) {
            EXPECT_TRUE(points96.empty());
            continue;
        }
        ASSERT_EQ(points96.size(), 1u);
        EXPECT_EQ(points96[0].payload, packed);
        auto g = p.h.bus.Lock();
        EXPECT_EQ(p.store.ListeningPoints(), packed);
    }
}

}  // namespace
