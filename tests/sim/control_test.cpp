// The orders a test process gives the simulated units through the control file: a line that hangs
// from now on, a unit pulled out now, and what each unit holds written out for comparison.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "sim/bus.h"
#include "sim/control.h"
#include "sim/level_store.h"
#include "sim/tuning_store.h"

using namespace sim;
using namespace devlink;

namespace {

std::map<std::string, std::string> g_files;

bool Keep(const std::string& path, const std::string& text) {
    if (path == "unwritable") return false;
    g_files[path] = text;
    return true;
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_files.clear();
        UnitConfig c;
        c.hello = HelloMode::Never;
        bus.AddUnit(c);
        c.description = "Darvix B";
        c.serial = "DX000002";
        bus.AddUnit(c);
        ASSERT_EQ(bus.OpenEx(const_cast<char*>("Darvix"), FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    }
    std::vector<std::string> Apply(const std::string& text) { return ApplyControl(bus, text, stores, Keep); }

    os::ManualClock clock{100};
    Bus bus{clock};
    FT_HANDLE h = nullptr;
    std::vector<UnitStores> stores;
};

const uint8_t kIdentify[] = {0x46, 0x5A, 0x00, 0x06, 0xCC, 0x72};

TEST_F(ControlTest, StallTakesNothingFromTheNextWriteOn) {
    FT_DWORD written = 0;
    ASSERT_EQ(bus.Write(h, kIdentify, sizeof kIdentify, &written), FT_OK);
    EXPECT_EQ(written, sizeof kIdentify);
    EXPECT_TRUE(Apply("stall 1\n").empty());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(bus.Write(h, kIdentify, sizeof kIdentify, &written), FT_OK);
        EXPECT_EQ(written, 0u) << "write " << i << " after the order";
    }
    // The other unit's line is untouched.
    FT_HANDLE other = nullptr;
    ASSERT_EQ(bus.OpenEx(const_cast<char*>("Darvix B"), FT_OPEN_BY_DESCRIPTION, &other), FT_OK);
    ASSERT_EQ(bus.Write(other, kIdentify, sizeof kIdentify, &written), FT_OK);
    EXPECT_EQ(written, sizeof kIdentify);
}

TEST_F(ControlTest, UnplugTakesTheUnitOffTheBus) {
    EXPECT_TRUE(Apply("unplug 2").empty());
    FT_DWORD count = 0;
    ASSERT_EQ(bus.CreateDeviceInfoList(&count), FT_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(Apply("unplug 1").empty());
    FT_DWORD written = 0;
    EXPECT_NE(bus.Write(h, kIdentify, sizeof kIdentify, &written), FT_OK) << "a write to a unit pulled out";
}

TEST_F(ControlTest, DumpWritesEachUnitsStores) {
    TuningStore tuning;
    LevelStore levels;
    // Preset C (2), channel 6 (5) at 3.5 dB of attenuation (byte 7); checksum by hand: 0x46 + 0x5A
    // + 0x09 + 0x7E + 0x02 + 0x05 + 0x07 = 0x135.
    const uint8_t level[] = {0x46, 0x5A, 0x00, 0x09, 0x7E, 0x02, 0x05, 0x07, 0x35};
    ASSERT_TRUE(levels.Apply(level, sizeof level));
    stores = {{&tuning, &levels, nullptr, nullptr}};
    EXPECT_TRUE(Apply("dump out.txt").empty());
    ASSERT_EQ(g_files.count("out.txt"), 1u);
    std::istringstream in(g_files["out.txt"]);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "unit 1");
    EXPECT_EQ(lines[1], "preset 0");
    EXPECT_EQ(lines[2], "mode 1");  // Standard, as a unit from the factory
    EXPECT_EQ(lines[3], "mutes 0");
    // The level report: 41 bytes, master -45 dB (0x1E), subwoofer 0 dB (0x18), then the 32
    // channel bytes preset by preset, the edited one at 5 + 2 + 8 * 2 + 5.
    int reports = 0;
    for (const std::string& l : lines) {
        if (l.rfind("frame ", 0) != 0 || (l.size() - 6 + 1) / 3 != 41) continue;
        ++reports;
        std::istringstream bytes(l.substr(6));
        std::vector<int> b;
        int v;
        while (bytes >> std::hex >> v) b.push_back(v);
        ASSERT_EQ(b.size(), 41u);
        EXPECT_EQ(b[5], 0x1E);
        EXPECT_EQ(b[6], 0x18);
        EXPECT_EQ(b[7 + 8 * 2 + 5], 7);
        EXPECT_EQ(b[7 + 8 * 2 + 4], 6) << "a channel not edited keeps the factory's -3 dB";
    }
    EXPECT_EQ(reports, 1);
    // The second unit has no stores given: its own state only.
    const std::string& all = g_files["out.txt"];
    const size_t second = all.find("unit 2\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(all.substr(second), "unit 2\npreset 0\nmode 1\n");
}

TEST_F(ControlTest, BadOrdersAreNamedAndTheRestCarriedOut) {
    const std::vector<std::string> errors = Apply("jump 1\nstall 3\nstall\ndump\ndump unwritable\n\nunplug 2\n");
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "line 1: unknown order 'jump' (stall, unplug or dump)");
    EXPECT_EQ(errors[1], "line 2: no unit '3'");
    EXPECT_EQ(errors[2], "line 3: no unit ''");
    EXPECT_EQ(errors[3], "line 4: dump needs a file");
    EXPECT_EQ(errors[4], "line 5: cannot write 'unwritable'");
    FT_DWORD count = 0;
    ASSERT_EQ(bus.CreateDeviceInfoList(&count), FT_OK);
    EXPECT_EQ(count, 1u) << "the last order was carried out";
}

}  // namespace
