#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dsp/eq.h"
#include "link/bytes.h"
#include "model/setup_file.h"
#include "model/tuning_section.h"
#include "frame_helpers.h"
#include "test_support.h"
#include "tuned_model.h"

using namespace model;
using namespace filetest;

namespace {

// A count word, then 34 four-byte levels: 4 + 136 = 140 bytes.
constexpr size_t kLevelsBytes = 4 + 34 * 4;
constexpr size_t kDynEqBytes = 4 + 9960;
constexpr size_t kExtBytes = 4 + 24968;
// 162348 tuning bytes + 140 level bytes + 9964 dynamic-equaliser bytes + 24972 external-source
// bytes. Each section after the tuning starts with its own 4-byte word.
constexpr size_t kSetupBytes = 162348 + kLevelsBytes + kDynEqBytes + kExtBytes;  // 197424

// File offset of field `offset` of record `o` of the `b`-th preset block of a tuning section.
size_t RecordAt(size_t sectionStart, int b, int o, size_t offset = 0) {
    // Each preset block starts with a 4-byte index word, hence the + 4 before the records. For
    // example, RecordAt(0, 1, 1, 80) is the section-array word of the second record of preset 1 in
    // a setup file.
    return sectionStart + kTuningHeaderBytes + kPresetBlockBytes * b + 4 + sizeof(DspChannelRecord) * o +
           offset;
}

// A model with the sections of a setup and a preset file around it.
struct Files {
    // Members are built in declaration order: the view before the model that receives its address,
    // and the model before the tuning section built on it.
    RecordingView view;
    TuningModel model{&view};
    TuningSection tuning{model};
    LevelsStandIn levels;
    // The first number is the word the section writes at its start and the second the count of
    // data bytes after it. The round-trip test reads 4976 and 4992 at the two section starts, and
    // the byte counts give kDynEqBytes and kExtBytes.
    FixedStandIn dynamicEq{4976, 9960};
    FixedStandIn externalSources{4992, 24968};

    // A setup file carries all four sections; a preset file only the tuning and the levels.
    SetupSections Setup() { return {&tuning, &levels, &dynamicEq, &externalSources}; }
    PresetSections Preset() { return {&tuning, &levels}; }
};

// Everything of a model that a load may change.
std::vector<uint8_t> Snapshot(TuningModel& m) {
    // Bytes of each preset, its crossover sections, dirty flags and listening point, then the
    // mutes and model scalars. A refused load must reproduce the vector exactly.
    std::vector<uint8_t> s;
    auto add = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        s.insert(s.end(), b, b + n);
    };
    for (int p = 0; p < kPresetCount; ++p) {
        add(&m.Preset(p), sizeof(DspPreset));
        for (int o = 0; o < kChannelCount; ++o) {
            add(&m.Sections(p, o), sizeof(CrossoverSections));
            // Each dirty flag becomes one byte, so a flag cleared by a load changes the snapshot.
            for (int f = 0; f < kDirtyFlagCount; ++f) s.push_back(m.IsDirty(p, o, f));
        }
        const int32_t lp = m.ListeningPoint(p);
        add(&lp, 4);
    }
    for (int o = 0; o < kChannelCount; ++o) s.push_back(static_cast<uint8_t>(m.Mute(o)));
    // Current preset, assigned count, working mode, dirty tracking and the changed state complete
    // the snapshot.
    const int32_t scalars[] = {m.CurrentPreset(), m.AssignedCount(),
                               static_cast<int32_t>(m.WorkingMode()), m.DirtyTracking(),
                               m.IsChanged()};
    add(scalars, sizeof scalars);
    return s;
}

void ExpectSameRecord(const DspChannelRecord& want, const DspChannelRecord& got) {
    // Everything before the equaliser sections and after them is kept exactly as written.
    EXPECT_EQ(std::memcmp(&want, &got, offsetof(DspChannelRecord, eqSections)), 0);
    // The 16 bytes from EQLink are the part of the record after the sections.
    EXPECT_EQ(std::memcmp(&want.EQLink, &got.EQLink, 16), 0);
    // Only three coefficients of each kind are checked per band. The sections are recomputed on
    // load, so 1e-12 absorbs rounding.
    for (int k = 0; k < kBandCount; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.eqSections[k].b[i], want.eqSections[k].b[i], 1e-12) << "band " << k;
            EXPECT_NEAR(got.eqSections[k].a[i], want.eqSections[k].a[i], 1e-12) << "band " << k;
        }
}

void ExpectSamePreset(TuningModel& want, TuningModel& got, int p) {
    for (int o = 0; o < kChannelCount; ++o) {
        SCOPED_TRACE("preset " + std::to_string(p) + " output " + std::to_string(o));
        ExpectSameRecord(want.Record(p, o), got.Record(p, o));
        // Only as many sections as the source record counts are compared; a count of 0 compares
        // none.
        for (int s = 0; s < want.Record(p, o).crossover.sectionCount; ++s)
            for (int i = 0; i < 3; ++i) {
                // The tolerance grows with the value: a coefficient of 2.0 may differ by 1e-9 * 3
                // = 3e-9.
                const double tol = 1e-9 * (1 + std::fabs(want.Sections(p, o).section[s].b[i]));
                EXPECT_NEAR(got.Sections(p, o).section[s].b[i], want.Sections(p, o).section[s].b[i], tol);
                EXPECT_NEAR(got.Sections(p, o).section[s].a[i], want.Sections(p, o).section[s].a[i],
                            1e-9 * (1 + std::fabs(want.Sections(p, o).section[s].a[i])));
            }
    }
}

void ExpectSameTuning(TuningModel& want, TuningModel& got) {
    for (int p = 0; p < kPresetCount; ++p) {
        ExpectSamePreset(want, got, p);
        EXPECT_EQ(got.ListeningPoint(p), want.ListeningPoint(p)) << p;
    }
}

// Path of a reference file in the folder given to the build as test data.
std::string DataFile(const char* name) { return std::string(DARVIX_FILES_TEST_DATA) + "/" + name; }

}  // namespace

TEST(SetupFile, RoundTripRestoresTheWholeTuning) {
    Files source, target;
    Tune(source.model);
    // The file gets working mode 0, which differs from the 1 the target keeps, so the load can be
    // shown not to apply it.
    source.model.SetWorkingModeValue(0);
    source.levels.level[2][5] = -7.5f;
    source.dynamicEq.data[100] = 0x5A;
    // The run-time word and the reserved words never reach the file.
    source.model.Record(1, 1).crossover.sectionArray = 0xDEADBEEF;
    source.model.Record(1, 1).reserved = 0x12345678;

    TempFile file("setup.bit");
    ASSERT_EQ(SaveSetupFile(file.path(), source.Setup()), "");
    const std::vector<uint8_t> bytes = ReadFileBytes(file.path());
    ASSERT_EQ(bytes.size(), kSetupBytes);
    // The three header words: record size, crossover block size and working mode. Each preset
    // block then begins with its own index.
    EXPECT_EQ(devlink::GetU32LE(&bytes[0]), 5072u);
    EXPECT_EQ(devlink::GetU32LE(&bytes[4]), 76u);
    EXPECT_EQ(devlink::GetU32LE(&bytes[8]), 0u) << "working mode";
    for (int p = 0; p < kPresetCount; ++p)
        EXPECT_EQ(devlink::GetU32LE(&bytes[12 + kPresetBlockBytes * p]), static_cast<uint32_t>(p));
    // Listening points follow the four blocks, one word per preset from 162332, ending at 162348
    // where the level section begins.
    for (int p = 0; p < kPresetCount; ++p)
        EXPECT_EQ(devlink::GetU32LE(&bytes[162332 + 4 * p]),
                  static_cast<uint32_t>(source.model.ListeningPoint(p)));
    EXPECT_EQ(devlink::GetU32LE(&bytes[RecordAt(0, 1, 1, 80)]), 0u);
    EXPECT_EQ(devlink::GetU32LE(&bytes[RecordAt(0, 1, 1, 340)]), 0u);
    EXPECT_EQ(devlink::GetU32LE(&bytes[162348]), 34u) << "the output-level section follows";
    EXPECT_EQ(devlink::GetU32LE(&bytes[162348 + kLevelsBytes]), 4976u);
    EXPECT_EQ(devlink::GetU32LE(&bytes[162348 + kLevelsBytes + kDynEqBytes]), 4992u);
    // Cleared again in the source so the byte comparison in ExpectSameTuning matches the zeros the
    // file carries.
    source.model.Record(1, 1).crossover.sectionArray = 0;
    source.model.Record(1, 1).reserved = 0;

    // The target differs in everything a setup file replaces or clears.
    target.model.SetMuteValue(3, 1);
    target.model.SetCurrentPreset(2);
    target.model.SetDirty(0, 0, kDirtyCrossover);
    target.model.SetConnected(1);
    // Only calls made by the load itself are kept for the checks below.
    target.view.calls.clear();
    ASSERT_EQ(LoadSetupFile(file.path(), target.Setup()), "");

    ExpectSameTuning(source.model, target.model);
    EXPECT_EQ(target.model.Mute(3), 0u) << "mutes are cleared";
    EXPECT_EQ(target.model.WorkingMode(), 1u) << "the file's working mode is not applied";
    // The current preset survives the load, while the assigned count drops to 0.
    EXPECT_EQ(target.model.CurrentPreset(), 2);
    EXPECT_EQ(target.model.AssignedCount(), 0);
    EXPECT_FALSE(target.model.IsDirty(0, 0, kDirtyCrossover));
    EXPECT_TRUE(target.model.IsChanged()) << "loaded while connected";
    EXPECT_TRUE(target.model.DirtyTracking());
    EXPECT_EQ(target.levels.level[2][5], -7.5f);
    EXPECT_EQ(target.dynamicEq.data, source.dynamicEq.data);
    EXPECT_EQ(target.levels.applied, 1);
    EXPECT_EQ(target.externalSources.applied, 1);

    // What the pages were told.
    const auto& calls = target.view.calls;
    ASSERT_GE(calls.size(), 10u);
    // Speakers are cleared before anything else is reported, and the tuning is shown last.
    EXPECT_EQ(calls[0], "clear speakers");
    EXPECT_TRUE(target.view.Saw("loaded 3"));
    EXPECT_TRUE(target.view.Saw("icon -1 0 0 0"));
    EXPECT_TRUE(target.view.Saw("icon 2 0 3 3")) << "the tweeter with its passive variant";
    EXPECT_EQ(calls.back(), "show tuning");
    EXPECT_EQ(target.model.ListeningPoint(2), source.model.ListeningPoint(2));
}

TEST(SetupFile, SectionsAreDesignedFromTheParametersNotTakenFromTheFile) {
    Files source, target;
    Tune(source.model);
    // Built in memory without a file, so the bytes can be damaged before loading.
    std::vector<uint8_t> bytes = BuildSetupImage(source.Setup());
    // Garbage where the sections and the section count lie in the file.
    for (int b = 0; b < kPresetCount; ++b)
        for (int o = 0; o < kChannelCount; ++o) {
            // Offset 84 holds the section count, and bytes 344 up to 5056 hold the stored section
            // doubles.
            devlink::PutU32LE(&bytes[RecordAt(0, b, o, 84)], 9);
            for (size_t i = 344; i < 5056; ++i) bytes[RecordAt(0, b, o, i)] = 0xFF;  // NaN doubles
        }
    // The load succeeds and equals the source, which requires the count and the sections to be
    // rebuilt from the parameters.
    ASSERT_EQ(LoadSetupImage(bytes, target.Setup()), "");
    ExpectSameTuning(source.model, target.model);

    // A crossover that cannot be designed (crossed band-pass edges) is left with no sections
    // rather than the previous tuning's.
    const size_t lp = RecordAt(0, 1, 1, 16 + 28), hp = RecordAt(0, 1, 1, 16 + 36);
    devlink::PutF32LE(&bytes[lp], 8000.0f);
    devlink::PutF32LE(&bytes[hp], 900.0f);
    // Loaded into the same target again, so sections from the first load are present and must be
    // dropped.
    ASSERT_EQ(LoadSetupImage(bytes, target.Setup()), "");
    EXPECT_EQ(target.model.Record(1, 1).crossover.LPFreq, 8000.0f) << "kept as written";
    EXPECT_EQ(target.model.Record(1, 1).crossover.sectionCount, 0);
    // Section 0 is the identity again: b[0] 1 and b[1] 0.
    EXPECT_EQ(target.model.Sections(1, 1).section[0].b[0], 1.0);
    EXPECT_EQ(target.model.Sections(1, 1).section[0].b[1], 0.0);
}

TEST(SetupFile, DamagedFilesAreRefusedAndChangeNothing) {
    Files source;
    Tune(source.model);
    // Every case starts from a copy of this valid image.
    const std::vector<uint8_t> good = BuildSetupImage(source.Setup());
    ASSERT_EQ(good.size(), kSetupBytes);

    // Writers of one little-endian word at a file offset, used by the cases to overwrite single
    // fields.
    auto putI32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
        devlink::PutU32LE(&b[at], static_cast<uint32_t>(v));
    };
    auto putF32 = [](std::vector<uint8_t>& b, size_t at, float v) { devlink::PutF32LE(&b[at], v); };
    // Non-finite values for gains, frequencies and slopes, which the loader refuses.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Cuts at 11 bytes (one short of the three 12-byte header words), 162340 (inside the listening
    // points) and 162348 (exactly the tuning section) each fail where the data stops. Messages
    // name blocks by letter and bands from 1: block 1 is preset B, and gain index 30 is band 31.
    // Slope 49 and -6 are refused, while 48 and 0 load in the next test.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "ends early"},
        {"cut in the header words", [](auto& b) { b.resize(11); }, "ends early"},
        {"cut in a record", [](auto& b) { b.resize(60000); }, "ends early"},
        {"cut before the listening points", [](auto& b) { b.resize(162340); }, "ends early"},
        {"only the tuning section", [](auto& b) { b.resize(162348); }, "output-level section"},
        {"cut in the last section", [](auto& b) { b.resize(b.size() - 1); },
         "external-source section"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, "1 unexpected bytes"},
        {"record size", [&](auto& b) { putI32(b, 0, 5000); }, "record size is 5000"},
        {"crossover block size", [&](auto& b) { putI32(b, 4, 77); }, "block size is 77"},
        {"output 8", [&](auto& b) { putI32(b, RecordAt(0, 1, 2, 4), 8); }, "preset B, record 2"},
        {"output -2", [&](auto& b) { putI32(b, RecordAt(0, 0, 0, 4), -2); }, "output number is -2"},
        {"position 12", [&](auto& b) { putI32(b, RecordAt(0, 3, 7, 8), 12); }, "speaker position is 12"},
        {"kind -5", [&](auto& b) { putI32(b, RecordAt(0, 2, 3, 12), -5); }, "speaker kind is -5"},
        {"NaN gain", [&](auto& b) { putF32(b, RecordAt(0, 2, 4, 92 + 4 * 30), nan); },
         "band 31 is not a number"},
        {"infinite gain", [&](auto& b) { putF32(b, RecordAt(0, 0, 1, 92), inf); }, "band 1"},
        {"NaN low pass", [&](auto& b) { putF32(b, RecordAt(0, 1, 0, 16 + 28), nan); },
         "low-pass frequency"},
        {"infinite high pass", [&](auto& b) { putF32(b, RecordAt(0, 1, 0, 16 + 36), inf); },
         "high-pass frequency"},
        {"slope 49", [&](auto& b) { putF32(b, RecordAt(0, 3, 5, 16 + 32), 49.0f); }, "slope"},
        {"negative slope", [&](auto& b) { putF32(b, RecordAt(0, 3, 5, 16 + 40), -6.0f); }, "slope"},
        {"NaN slope", [&](auto& b) { putF32(b, RecordAt(0, 0, 5, 16 + 40), nan); }, "slope"},
        {"listening point 4", [&](auto& b) { putI32(b, 162332 + 8, 4); }, "preset C is 4"},
        {"listening point -1", [&](auto& b) { putI32(b, 162332, -1); }, "preset A is -1"},
        {"level count", [&](auto& b) { putI32(b, 162348, 35); }, "output-level section"},
        {"dynamic equalisation size", [&](auto& b) { putI32(b, 162348 + kLevelsBytes, 4977); },
         "dynamic equalisation section"},
    };

    // A refused load that reset the mute, the dirty flag or the changed state would alter the
    // snapshot taken here.
    Files target;
    target.model.SetMuteValue(2, 1);
    target.model.SetDirty(3, 3, kDirtyEqOff);
    target.model.SetConnected(1);
    const std::vector<uint8_t> before = Snapshot(target.model);
    TempFile file("damaged.bit");
    // Every case overwrites the same temporary path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(WriteFileBytes(file.path(), bytes));
        target.view.calls.clear();
        const std::string error = LoadSetupFile(file.path(), target.Setup());
        // rfind from position 0 checks the prefix: each message begins with the quoted path.
        EXPECT_EQ(error.rfind("Cannot load \"" + file.path() + "\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(Snapshot(target.model), before);
        // No view call and no section application may happen before the refusal.
        EXPECT_TRUE(target.view.calls.empty());
        EXPECT_EQ(target.levels.applied + target.dynamicEq.applied + target.externalSources.applied, 0);
    }
    // A path that does not exist is refused with an open error and likewise leaves the model as it
    // was.
    EXPECT_NE(LoadSetupFile(file.path() + ".missing", target.Setup()).find("cannot open"),
              std::string::npos);
    EXPECT_EQ(Snapshot(target.model), before);
}

TEST(SetupFile, OddButSafeValuesAreKeptAsWritten) {
    Files source, target;
    DspChannelRecord& r = source.model.Record(1, 3);
    r.position = 11;       // beyond the car view's spots, as the wizard may assign
    r.kind = 11;
    r.passiveVariant = 99;
    r.inUse = 7;
    r.crossover.LFSlope = 0.0f;
    r.crossover.HFSlope = 48.0f;
    r.crossover.distance = -300;
    source.model.Record(1, 2).crossover.LPFreq = -5.0f;  // unused by a high pass: anything finite
    source.model.Record(2, 6).output = -1;  // position and kind kept, not assigned
    // Designs the source's sections from these parameters so they can be compared with the ones
    // the load designs.
    source.model.DesignAllPresets();
    ASSERT_EQ(LoadSetupImage(BuildSetupImage(source.Setup()), target.Setup()), "");
    // Presets 1 and 2 hold every record changed above.
    for (int p : {1, 2}) ExpectSamePreset(source.model, target.model, p);
}

// A band that the unit reported silenced (a linear gain of 0) is minus infinity dB in a file
// written by a program that stores 20 log10 0 as it comes. Such files load: the band holds the
// floor level, -360 dB (20 log10 1e-18), its filter is designed from that level, and the next
// full write sends it as 1e-18.
TEST(SetupFile, ABandAtMinusInfinityLoadsAtTheFloorLevel) {
    const float inf = std::numeric_limits<float>::infinity();
    constexpr size_t kPresetFileTuningStart = 28;  // after the preset file's header
    struct Case {
        const char* what;
        int preset, output, band;
        // Each case builds an image from a tuned source, writes minus infinity into one gain and
        // loads it into a fresh target. It returns an empty string on success.
        std::function<std::string(Files& source, Files& target, int preset, int output, int band)> load;
    } cases[] = {
        {"setup file", 1, 2, 9,
         [&](Files& source, Files& target, int preset, int output, int band) {
             std::vector<uint8_t> bytes = BuildSetupImage(source.Setup());
             // 92 + 4 * 9 is the gain of band 9 in preset 1, output 2.
             devlink::PutF32LE(&bytes[RecordAt(0, preset, output, 92 + 4 * band)], -inf);
             return LoadSetupImage(bytes, target.Setup());
         }},
        {"preset file of the current preset", 0, 5, 0,
         [&](Files& source, Files& target, int preset, int output, int band) {
             std::vector<uint8_t> bytes;
             // A single-preset file has one block, so the record is found at block 0 past the
             // preset header.
             if (!BuildPresetImage(preset, source.Preset(), &bytes)) return std::string("not built");
             devlink::PutF32LE(&bytes[RecordAt(kPresetFileTuningStart, 0, output, 92 + 4 * band)], -inf);
             std::string error;
             // Preset 0 is the fresh target's current preset, so this file is applied rather than
             // ignored.
             const PresetFileStatus status = LoadPresetImage(bytes, preset, target.Preset(), &error);
             return status == PresetFileStatus::kOk ? std::string() : "refused: " + error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files source, target;
        Tune(source.model);
        ASSERT_EQ(c.load(source, target, c.preset, c.output, c.band), "");
        const DspChannelRecord& r = target.model.Record(c.preset, c.output);
        EXPECT_EQ(r.EQGain[c.band], -360.0f);
        // The other bands as written.
        EXPECT_EQ(r.EQGain[c.band + 1], source.model.Record(c.preset, c.output).EQGain[c.band + 1]);
        BiquadSection silenced = IdentitySection();
        // The expected section is designed directly from the linear floor 1e-18 for the same band.
        dsp::ComputeEqBand(&silenced, 1e-18, c.band);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(r.eqSections[c.band].b[i], silenced.b[i]) << i;
            EXPECT_DOUBLE_EQ(r.eqSections[c.band].a[i], silenced.a[i]) << i;
        }

        msgtest::RecordingLink link;
        // Marking everything dirty makes the send cover every record; the frames are then searched
        // for this record's.
        target.model.MarkAllDirty();
        target.model.SendPendingChanges(link.sender, nullptr);
        int found = 0;
        for (const devlink::Frame& f : link.frames) {
            // Byte 4 of a frame holds 's', bytes 5 and 6 hold the preset and output, and the gains
            // start at byte 7, four bytes each.
            if (f[4] != 's' || f[5] != c.preset || f[6] != c.output) continue;
            ++found;
            EXPECT_FLOAT_EQ(msgtest::F32At(f, 7 + 4 * c.band), 1e-18f);
        }
        // Exactly one such frame is sent for the record.
        EXPECT_EQ(found, 1);
    }
}

TEST(SetupFile, AFailedSaveKeepsTheOldFile) {
    Files first, second;
    Tune(second.model);
    TempFile file("keep.bit");
    // The first save, of an untuned model, is what every failed save must leave in place.
    ASSERT_EQ(SaveSetupFile(file.path(), first.Setup()), "");
    const std::vector<uint8_t> old = ReadFileBytes(file.path());

    // Two injected faults are tried in turn. After each one, the old file is unchanged and no
    // temporary file is left beside it.
    for (const os::SaveFaults& faults : {os::SaveFaults{100000, false}, os::SaveFaults{-1, true}}) {
        const std::string error = SaveSetupFile(file.path(), second.Setup(), &faults);
        EXPECT_EQ(error.rfind("Cannot save \"" + file.path() + "\": ", 0), 0u) << error;
        EXPECT_EQ(ReadFileBytes(file.path()), old);
        EXPECT_FALSE(FileExists(os::TemporaryPathFor(file.path())));
    }
    Files check;
    Tune(check.model);
    // Loaded into a tuned model, the kept file still restores the untuned tuning, so it was not
    // partly overwritten.
    ASSERT_EQ(LoadSetupFile(file.path(), check.Setup()), "");
    ExpectSameTuning(first.model, check.model);

    // A setup with one section pointer missing is refused, and the file stays as it was.
    SetupSections missing = first.Setup();
    missing.dynamicEq = nullptr;
    EXPECT_NE(SaveSetupFile(file.path(), missing), "");
    EXPECT_EQ(ReadFileBytes(file.path()), old);
}

TEST(PresetFile, AllPresetsRoundTrip) {
    Files source, target;
    Tune(source.model);
    TempFile file("all.prs");
    ASSERT_EQ(SavePresetFile(file.path(), -1, source.Preset()), "");
    const std::vector<uint8_t> bytes = ReadFileBytes(file.path());
    // A 28-byte header + 162348 tuning bytes + 4 + 32 * 4 level bytes = 162508.
    ASSERT_EQ(bytes.size(), 162508u);
    // The magic and its two zero bytes, version 1, then four included-preset flags, all 1 in a
    // file of every preset.
    const uint8_t header[28] = {'p', 'r', 'e', 's', 'e', 't', 0, 0, 1, 0, 0, 0, 1, 0,
                                0,   0,   1,   0,   0,   0,   1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 28), 0);
    EXPECT_EQ(devlink::GetU32LE(&bytes[28 + 162348]), 32u) << "32 levels";

    // A record assigned on one side only keeps the model's.
    target.model.Record(2, 7).output = kUnassigned;
    // For that record only its first 92 bytes, everything before the gains at offset 92, are
    // compared.
    const DspChannelRecord keep = target.model.Record(2, 7);
    // This mute must survive, unlike after a setup load.
    target.model.SetMuteValue(1, 1);
    std::string error;
    ASSERT_EQ(LoadPresetFile(file.path(), -1, target.Preset(), &error), PresetFileStatus::kOk) << error;
    for (int p = 0; p < kPresetCount; ++p) {
        for (int o = 0; o < kChannelCount; ++o) {
            SCOPED_TRACE(std::to_string(p) + " " + std::to_string(o));
            if (p == 2 && o == 7)
                EXPECT_EQ(std::memcmp(&target.model.Record(p, o), &keep, 92), 0);
            else
                ExpectSameRecord(source.model.Record(p, o), target.model.Record(p, o));
        }
        EXPECT_EQ(target.model.ListeningPoint(p), source.model.ListeningPoint(p));
    }
    EXPECT_EQ(target.model.Mute(1), 1u) << "a preset file leaves the mutes alone";
    EXPECT_EQ(target.levels.level[3][7], source.levels.level[3][7]);
}

TEST(PresetFile, EachSinglePresetRoundTripsIntoTheCurrentPreset) {
    for (int slot = 0; slot < kPresetCount; ++slot) {
        SCOPED_TRACE(slot);
        Files source, target;
        Tune(source.model);
        source.levels.level[slot][2] = -11.0f;
        TempFile file("one.pro");
        ASSERT_EQ(SavePresetFile(file.path(), slot, source.Preset()), "");
        const std::vector<uint8_t> bytes = ReadFileBytes(file.path());
        ASSERT_EQ(bytes.size(), 40672u);
        // Only the saved slot's included flag is 1.
        for (int p = 0; p < kPresetCount; ++p)
            EXPECT_EQ(devlink::GetU32LE(&bytes[12 + 4 * p]), p == slot ? 1u : 0u);
        // The block's index word sits 12 bytes into the tuning section that follows the 28-byte
        // header.
        EXPECT_EQ(devlink::GetU32LE(&bytes[28 + 12]), static_cast<uint32_t>(slot)) << "block index";

        // The slot is made current so the load applies instead of being ignored.
        target.model.SetCurrentPreset(slot);
        // Raw copies of every preset; all but the slot must come through untouched.
        std::vector<uint8_t> others[kPresetCount];
        for (int p = 0; p < kPresetCount; ++p) {
            others[p].resize(sizeof(DspPreset));
            std::memcpy(others[p].data(), &target.model.Preset(p), sizeof(DspPreset));
        }
        std::string error;
        ASSERT_EQ(LoadPresetFile(file.path(), slot, target.Preset(), &error), PresetFileStatus::kOk)
            << error;
        for (int o = 0; o < kChannelCount; ++o) {
            DspChannelRecord want = source.model.Record(slot, o);
            // The subwoofer spot's channels have no partner to be linked with.
            if (want.position == kSubwooferSpot) want.EQLink = want.crossover.bXoLink = 0;
            ExpectSameRecord(want, target.model.Record(slot, o));
        }
        for (int p = 0; p < kPresetCount; ++p) {
            if (p == slot) continue;
            EXPECT_EQ(std::memcmp(others[p].data(), &target.model.Preset(p), sizeof(DspPreset)), 0) << p;
            // The other presets' listening points stay at the fresh model's 0.
            EXPECT_EQ(target.model.ListeningPoint(p), 0) << p;
        }
        EXPECT_EQ(target.model.ListeningPoint(slot), source.model.ListeningPoint(slot));
        EXPECT_EQ(target.levels.level[slot][2], -11.0f);
    }
}

TEST(PresetFile, ASinglePresetForAnotherPresetChangesNothing) {
    Files source, target;
    Tune(source.model);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildPresetImage(1, source.Preset(), &bytes));
    const std::vector<uint8_t> before = Snapshot(target.model);
    std::string what;
    // The load reports kOk although nothing is applied: a file for preset 1 does not touch a model
    // whose current preset is another one.
    EXPECT_EQ(LoadPresetImage(bytes, 1, target.Preset(), &what), PresetFileStatus::kOk);
    EXPECT_EQ(Snapshot(target.model), before) << "preset A is current";
}

TEST(PresetFile, AnotherSpeakerLayoutIsIncompatible) {
    Files source, target;
    Tune(source.model);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildPresetImage(0, source.Preset(), &bytes));
    std::string what;
    // A fresh model's layout accepts the tuned image, so each case below is refused only for its
    // one changed field.
    EXPECT_EQ(CheckPresetImage(bytes, 0, target.Preset(), &what), PresetFileStatus::kOk);

    struct Case {
        const char* what;
        int output;
        int field;  // 4 output, 8 position, 12 kind
        int32_t value;
    } cases[] = {{"kind", 3, 12, kFull}, {"position", 6, 8, kCenter}, {"output", 7, 4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files t;
        // Overwrites one 32-bit field of record (0, output) by its byte offset.
        int32_t* field = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(&t.model.Record(0, c.output)) + c.field);
        *field = c.value;
        const std::vector<uint8_t> before = Snapshot(t.model);
        TempFile file("other.pro");
        ASSERT_TRUE(WriteFileBytes(file.path(), bytes));
        std::string error;
        // Checking and loading give the same verdict and the same fixed message.
        EXPECT_EQ(CheckPresetFile(file.path(), 0, t.Preset(), &error), PresetFileStatus::kIncompatible);
        EXPECT_EQ(LoadPresetFile(file.path(), 0, t.Preset(), &error), PresetFileStatus::kIncompatible);
        EXPECT_EQ(error, "Unable to load preset in your current DSP setup.");
        EXPECT_EQ(Snapshot(t.model), before);
        EXPECT_EQ(t.levels.applied, 0);
    }
}

TEST(PresetFile, DamagedHeadersAndSectionsAreRefused) {
    Files source;
    Tune(source.model);
    std::vector<uint8_t> one, all;
    ASSERT_TRUE(BuildPresetImage(2, source.Preset(), &one));
    ASSERT_TRUE(BuildPresetImage(-1, source.Preset(), &all));

    // Slot -1 asks for all presets. Message letters come from the block's preset: a bad record in
    // preset 2's one-block file reports preset C.
    struct Case {
        const char* what;
        bool allPresets;
        int slot;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"header cut", false, 0, [](auto& b) { b.resize(27); }, "too short"},
        {"magic", false, 0, [](auto& b) { b[0] = 'P'; }, "not a preset file"},
        {"magic without its end", false, 0, [](auto& b) { b[6] = 'X'; }, "not a preset file"},
        {"the byte after the magic's end is not read", false, 0, [](auto& b) { b[7] = 'X'; }, nullptr},
        {"version 2", false, 0, [](auto& b) { b[8] = 2; }, "version is 2"},
        {"version 0", false, 0, [](auto& b) { b[8] = 0; }, "version is 0"},
        {"included flag 2", false, 0, [](auto& b) { b[12 + 8] = 2; }, "header is damaged"},
        {"no preset included", false, 0, [](auto& b) { b[12 + 8] = 0; }, "holds no preset"},
        {"flags for more presets than the file holds", false, 0, [](auto& b) { b[12] = 1; },
         "ends early"},
        {"one preset loaded as all", false, -1, [](auto&) {}, "needs all four"},
        {"no such slot", false, 4, [](auto&) {}, "no preset 4"},
        {"bad record in the one block", false, 0,
         [](auto& b) { devlink::PutU32LE(&b[RecordAt(28, 0, 4, 12)], 40); }, "preset C, record 4"},
        {"bad record in the last of four", true, -1,
         [](auto& b) { devlink::PutU32LE(&b[RecordAt(28, 3, 1, 4)], 9); }, "preset D, record 1"},
        {"listening point", true, -1, [](auto& b) { devlink::PutU32LE(&b[28 + 162332 + 12], 9); },
         "preset D is 9"},
        {"levels cut", true, -1, [](auto& b) { b.resize(b.size() - 3); }, "output-level section"},
        {"trailing bytes", false, 0, [](auto& b) { b.insert(b.end(), 4, 0); }, "4 unexpected bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files target;
        // The one-block image holds preset 2; the other holds all four blocks.
        std::vector<uint8_t> bytes = c.allPresets ? all : one;
        c.damage(bytes);
        const std::vector<uint8_t> before = Snapshot(target.model);
        TempFile file("damaged.prs");
        ASSERT_TRUE(WriteFileBytes(file.path(), bytes));
        std::string error;
        const PresetFileStatus status = LoadPresetFile(file.path(), c.slot, target.Preset(), &error);
        // A null message marks damage the loader tolerates, such as the unread byte after the
        // magic.
        if (!c.message) {
            EXPECT_EQ(status, PresetFileStatus::kOk) << error;
            continue;
        }
        EXPECT_EQ(status, PresetFileStatus::kInvalid);
        EXPECT_EQ(error.rfind("Cannot load \"" + file.path() + "\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(Snapshot(target.model), before);
        EXPECT_EQ(target.levels.applied, 0);
    }
}

// The reference files were written once by the native build (set DARVIX_WRITE_REFERENCE_FILES
// to a folder to write them again); every build must read them into the model they were made
// from, and write the same bytes apart from the computed equaliser sections.
TEST(ReferenceFiles, LoadToTheSameModelInEveryBuild) {
    Files source;
    Tune(source.model);
    source.levels.level[1][6] = -12.5f;
    // Writing happens before the reads below, so a run with the variable set checks the files it
    // has just written.
    if (const char* dir = std::getenv("DARVIX_WRITE_REFERENCE_FILES")) {
        ASSERT_EQ(SaveSetupFile(std::string(dir) + "/reference.bit", source.Setup()), "");
        ASSERT_EQ(SavePresetFile(std::string(dir) + "/reference.pro", 3, source.Preset()), "");
    }

    Files fromSetup;
    ASSERT_EQ(LoadSetupFile(DataFile("reference.bit"), fromSetup.Setup()), "");
    ExpectSameTuning(source.model, fromSetup.model);
    EXPECT_EQ(fromSetup.levels.level[1][6], -12.5f);

    Files fromPreset;
    // The reference preset file holds preset 3, made current so the load applies.
    fromPreset.model.SetCurrentPreset(3);
    std::string error;
    ASSERT_EQ(LoadPresetFile(DataFile("reference.pro"), 3, fromPreset.Preset(), &error),
              PresetFileStatus::kOk)
        << error;
    for (int o = 0; o < kChannelCount; ++o) {
        DspChannelRecord want = source.model.Record(3, o);
        // As with any single-preset load, subwoofer-spot channels come back unlinked.
        if (want.position == kSubwooferSpot) want.EQLink = want.crossover.bXoLink = 0;
        ExpectSameRecord(want, fromPreset.model.Record(3, o));
    }

    // The bytes this build writes, but for the equaliser sections' doubles.
    std::vector<uint8_t> reference = ReadFileBytes(DataFile("reference.bit"));
    std::vector<uint8_t> mine = BuildSetupImage(source.Setup());
    ASSERT_EQ(mine.size(), reference.size());
    // The computed section doubles, bytes 344 up to 5056 of each record, are zeroed on both sides,
    // so only the stored parameters must match byte for byte.
    for (int b = 0; b < kPresetCount; ++b)
        for (int o = 0; o < kChannelCount; ++o)
            for (size_t i = 344; i < 5056; ++i) {
                const size_t at = RecordAt(0, b, o, i);
                mine[at] = reference[at] = 0;
            }
    EXPECT_TRUE(mine == reference);
}
