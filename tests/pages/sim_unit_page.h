// The tuning page online with every collaborator (the real channel map and car view), a chart of
// the test's choosing, and one simulated unit that keeps what it is sent, behind an open USB link
// that the page's send cycle writes through.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "page_doubles.h"
#include "sim/tuning_store.h"
#include "tests/link/link_harness.h"

namespace pagetest {

template <class Chart = RecordingChart>
class SimUnitPage {
public:
    SimUnitPage() : unit(h.AddUnit()), map(&messages) {
        {
            auto g = h.bus.Lock();
            sim::InstallTuningStore(unit, store);
        }
        link = h.MakeLink();
        EXPECT_EQ(link->Open(1), 1);
        settings.CreateKeys();
        pages::DspPageViews v;
        v.chart = &chart;
        v.channelMap = &map;
        v.carView = &car;
        v.prompter = &prompter;
        v.settings = &settings;
        v.messages = &messages;
        logic = std::make_unique<pages::DSPSettingLogic>(v, true);
    }
    ~SimUnitPage() {
        if (link) link->Close();
    }
    SimUnitPage(const SimUnitPage&) = delete;
    SimUnitPage& operator=(const SimUnitPage&) = delete;

    model::TuningModel& M() { return logic->Model(); }
    model::DspChannelRecord& R(int output) { return M().Record(M().CurrentPreset(), output); }
    intptr_t Send(const pages::Notification& n) { return logic->Send(n); }

    // Declared first: the unit's handlers use it until the bus is gone.
    sim::TuningStore store;
    linktest::SimHarness h;
    sim::SimUnit& unit;
    std::unique_ptr<devlink::UsbLink> link;

    Chart chart;
    viewtest::RecordingMessages messages;
    pages::ChannelMapLogic map;
    pages::CarChannelLogic car;
    ScriptedPrompter prompter;
    os::MemorySettings settings;
    std::unique_ptr<pages::DSPSettingLogic> logic;
};

}  // namespace pagetest
