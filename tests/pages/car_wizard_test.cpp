// The car view's wizard steps: speakers, passive-crossover toggles and their notices, output
// channel labels with their defaults, moves and clashes, amplifier boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pages/car_channel_logic.h"
#include "ui/messages.h"

namespace {

using pages::CarChannelLogic;
using pages::PassiveGroupNotice;
using pages::WizardOutputEntry;
using Speakers = std::vector<std::pair<int, int>>;

// The wizard's 15 possible speakers, then 11 unused entries.
std::vector<WizardOutputEntry> Table(const Speakers& present = {}, const Speakers& passive = {}) {
    // Entry i of the table holds speaker pk[i] as (position, kind), so entry 0 is the front left
    // woofer (0, 1) that the speaker-step test marks passive, and entry 12 is (4, 6).
    const int pk[15][2] = {{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}, {5, 1}, {5, 3},
                           {3, 1}, {3, 3}, {1, 1}, {1, 3}, {4, 6}, {4, 5}, {4, 4}};
    // Every entry starts with position and kind -1 and all flags 0, so entries from 15 on stay
    // unused.
    std::vector<WizardOutputEntry> t(pages::kWizardOutputEntries, {-1, -1, -1, 0, 0, 0});
    for (int i = 0; i < 15; ++i) {
        // Only the position and kind are filled in. The flags start at 0, so a speaker not named
        // in present is still offered but is not present.
        t[i] = {-1, pk[i][0], pk[i][1], 0, 0, 0};
        // Matching is on the exact (position, kind) pair. A pair not in pk marks nothing, and a
        // repeated pair only sets the flag to 1 again.
        for (auto [p, k] : present)
            if (p == pk[i][0] && k == pk[i][1]) t[i].present = 1;
        // The passive flag is set whether or not the speaker is present. The speaker step clears
        // these flags again, as the first test checks.
        for (auto [p, k] : passive)
            if (p == pk[i][0] && k == pk[i][1]) t[i].passive = 1;
    }
    return t;
}

// One notification as the sink received it. The notice is filled only for a car-view edit whose
// lParam is 0.
struct Sent {
    uint32_t id;
    intptr_t w, l;
    PassiveGroupNotice notice{};  // copied while it lived
};

// Holds the logic, the table that each step reads through a pointer, and the log of every
// notification in arrival order. The sink captures this, so each Wizard is used where it was
// built.
struct Wizard {
    CarChannelLogic car{10};
    std::vector<Sent> sent;
    std::vector<WizardOutputEntry> table;
    explicit Wizard(const Speakers& present = {}, const Speakers& passive = {})
        : table(Table(present, passive)) {
        car.SetWizardSink([this](const pages::Notification& n) {
            Sent s{n.id, n.wParam, n.lParam};
            // Only a car-view edit with lParam 0 carries a notice address in wParam. The toggle's
            // closing notification has lParam -2 and an output count in wParam, so it must not be
            // cast.
            if (n.id == ui::MsgCarViewEdit && n.lParam == 0)
                s.notice = *reinterpret_cast<const PassiveGroupNotice*>(n.wParam);
            sent.push_back(s);
        });
    }
    // The logic gets the table's own storage, so edits made to w.table before a step are seen, and
    // changes the step makes (such as clearing passive flags) land in w.table.
    void Step(int step) { car.SetWizardStep(step, table.data()); }
    // Returns the channel of the first label with this position and kind, or -99 when there is
    // none. That keeps a missing label apart from -1, which a label without a free channel holds.
    int Channel(int p, int k) const {
        for (int i = 0; i < car.GetLabelCount(); ++i)
            if (car.GetLabels()[i].position == p && car.GetLabels()[i].kind == k)
                return car.GetLabels()[i].channel;
        return -99;
    }
    // The label's index, or -1. Tests pass it straight to the channel and amplifier handlers.
    int Label(int p, int k) const {
        for (int i = 0; i < car.GetLabelCount(); ++i)
            if (car.GetLabels()[i].position == p && car.GetLabels()[i].kind == k) return i;
        return -1;
    }
    // Presses the top-left corner of the speaker's hit rectangle without Ctrl, as a plain click.
    void Click(int p, int k) {
        const pages::PanelRect r = car.HitRect(p, k);
        car.OnLButtonDown(r.left, r.top, false);
    }
};

// Woofers (kind 1) and tweeters (kind 3) on both front sides, positions 0 and 2; kFrontWMT adds
// the midranges.
const Speakers kFrontWT = {{0, 1}, {0, 3}, {2, 1}, {2, 3}};
const Speakers kFrontWMT = {{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}};
// All 15 speakers the table offers, in the same order as pk.
const Speakers kAll = {{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}, {5, 1}, {5, 3},
                       {3, 1}, {3, 3}, {1, 1}, {1, 3}, {4, 6}, {4, 5}, {4, 4}};

// Entry 0 is marked passive before the step so the test can see that entering step 10 clears it.
TEST(CarWizard, SpeakerStepShowsEverySpeakerAndReportsEachClick) {
    Wizard w;
    w.table[0].passive = 1;
    w.Step(10);
    EXPECT_EQ(w.car.Mode(), 10);
    int speakers = 0;
    // Positions 0..5 and kinds 0..6 cover every pair in the table, so the sum counts every icon
    // shown.
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 7; ++k) speakers += w.car.SpeakerCount(p, k);
    EXPECT_EQ(speakers, 15);
    EXPECT_EQ(w.car.CountSelected(), 0);
    EXPECT_EQ(w.table[0].passive, 0);  // the speaker step starts without passive groups
    // The wizard's picture and its spots moved right.
    EXPECT_EQ(w.car.LastLayout()[0].bitmap, 198);
    EXPECT_EQ(w.car.GetSpeakerGrid()[0].anchorX, 123);
    EXPECT_EQ(w.car.GetSpeakerGrid()[4].anchorX, 223);

    // Each click sends two notifications: (kind, position), then (selected count, -1). Click (0,3)
    // gives (3,0),(1,-1); click (4,6) gives (6,4),(2,-1); clicking (0,3) again deselects it,
    // giving (3,0),(1,-1) with the count back to 1.
    w.Click(0, 3);
    w.Click(4, 6);
    w.Click(0, 3);
    const std::vector<std::pair<intptr_t, intptr_t>> expected = {
        {3, 0}, {1, -1}, {6, 4}, {2, -1}, {3, 0}, {1, -1}};
    ASSERT_EQ(w.sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(w.sent[i].id, ui::MsgSpeakerPicked);
        EXPECT_EQ(w.sent[i].w, expected[i].first) << i;
        EXPECT_EQ(w.sent[i].l, expected[i].second) << i;
    }
    EXPECT_TRUE(w.car.IsSpeakerSelected(4, 6));
    EXPECT_FALSE(w.car.IsSpeakerSelected(0, 3));
}

TEST(CarWizard, IconClicksAreIgnoredOnTheLaterSteps) {
    // Each later step is reached through the earlier ones in order, as the wizard moves.
    for (int step : {11, 12, 13}) {
        Wizard w(kFrontWT);
        w.Step(11);
        if (step > 11) w.Step(12);
        if (step > 12) w.Step(13);
        // The selection is taken after the step is entered, so the check is only that the click
        // changes nothing.
        const int selected = w.car.CountSelected();
        w.sent.clear();
        w.Click(0, 1);
        EXPECT_TRUE(w.sent.empty()) << step;
        EXPECT_EQ(w.car.CountSelected(), selected) << step;
    }
}

TEST(CarWizard, ToggleSpotsFollowTheKindsPresent) {
    struct Case {
        Speakers present;
        std::vector<std::tuple<int, int, int>> shown;  // toggle, x, y
    } cases[] = {
        {kFrontWT, {{0, 49, 170}, {3, 339, 170}}},
        {kFrontWMT, {{0, 53, 155}, {1, 3, 155}, {3, 335, 155}, {4, 385, 155}}},
        {{{1, 1}, {1, 3}, {3, 1}, {3, 3}, {5, 1}, {5, 3}, {4, 6}, {4, 4}},
         {{2, 183, 15}, {5, 335, 295}, {6, 49, 295}}},
        {{{0, 1}, {2, 3}, {4, 5}}, {}},
    };
    // The last case has no side with two kinds of speaker, so no toggle is shown. In the third
    // case the subwoofers show none, while the centre and the rears show theirs.
    for (const Case& c : cases) {
        Wizard w(c.present);
        w.Step(11);
        // Every toggle index is checked. One not listed in shown must be hidden; x and y are
        // compared only for listed toggles.
        for (int t = 0; t < pages::kPassiveToggles; ++t) {
            bool expectShown = false;
            for (auto [toggle, x, y] : c.shown)
                if (toggle == t) {
                    expectShown = true;
                    EXPECT_EQ(w.car.Toggle(t).x, x) << t;
                    EXPECT_EQ(w.car.Toggle(t).y, y) << t;
                }
            EXPECT_EQ(w.car.Toggle(t).shown, expectShown) << t;
        }
    }
}

// The window places its controls when the panel is drawn: on the output and amplifier steps
// every layout must already have the toggles of the passive step hidden, or they stay on screen
// over the labels' buttons.
TEST(CarWizard, LaterStepsAreDrawnWithTheTogglesAlreadyHidden) {
    Wizard w(kFrontWMT);
    std::vector<std::pair<int, int>> shownAtLayout;  // step, toggles shown when it was drawn
    int step = 0;
    // The layout hook reads step by reference, so each record carries the step being drawn only if
    // step is set before each Step call.
    w.car.SetHooks(nullptr,
                   [&] {
                       int shown = 0;
                       for (int t = 0; t < pages::kPassiveToggles; ++t) shown += w.car.Toggle(t).shown;
                       shownAtLayout.emplace_back(step, shown);
                   },
                   nullptr);
    // The steps go 11, 12, 13 in order. The loop leaves step at 14, so the return to 12 assigns it
    // again before drawing.
    for (step = 11; step <= 13; ++step) w.Step(step);
    w.Step(step = 12);  // back from the amplifiers
    ASSERT_FALSE(shownAtLayout.empty());
    // kFrontWMT shows toggles 0, 1, 3 and 4 on step 11, which is why the passive step counts four.
    for (auto [s, shown] : shownAtLayout) {
        if (s == 11)
            EXPECT_EQ(shown, 4) << "the passive step shows both sides' two toggles";
        else
            EXPECT_EQ(shown, 0) << "step " << s << " was drawn with toggles on it";
    }
}

// A toggle sends one notice per side it changes, then a closing notification. In "front left W+T
// on": notices for position 0 then 2, kinds 1 and 3, state 1; toggle 3 is checked as the mirror;
// four speakers become 2 outputs.
TEST(CarWizard, EachToggleSendsItsGroupsAndMirrorsItsPartner) {
    using N = PassiveGroupNotice;
    struct Case {
        const char* what;
        Speakers present;
        std::vector<std::pair<int, bool>> before;  // toggles pressed first (notices not checked)
        int toggle;
        bool state;
        std::vector<N> notices;
        std::vector<int> checked;  // toggles checked afterwards
        // The output count after the toggle, carried in the closing notification's wParam.
        int outputs;
    } cases[] = {
        {"front left W+T on", kFrontWT, {}, 0, true,
         {{2, {0, 0, 0}, {1, 3, 0}, {1, 1, 0}}, {2, {2, 2, 0}, {1, 3, 0}, {1, 1, 0}}}, {0, 3}, 2},
        {"front left W+T off", kFrontWT, {{0, true}}, 0, false,
         {{2, {0, 0, 0}, {1, 3, 0}, {0, 0, 0}}, {2, {2, 2, 0}, {1, 3, 0}, {0, 0, 0}}}, {}, 4},
        {"front right M+T", {{0, 2}, {0, 3}, {2, 2}, {2, 3}}, {}, 3, true,
         {{2, {2, 2, 0}, {2, 3, 0}, {1, 1, 0}}, {2, {0, 0, 0}, {2, 3, 0}, {1, 1, 0}}}, {0, 3}, 2},
        {"front left two-way of three kinds", kFrontWMT, {{1, true}}, 0, true,
         {{2, {0, 0, 0}, {2, 3, 0}, {1, 1, 0}}, {2, {2, 2, 0}, {2, 3, 0}, {1, 1, 0}}}, {0, 3}, 4},
        {"front right two-way of three kinds", kFrontWMT, {{4, true}}, 3, true,
         {{2, {2, 2, 0}, {2, 3, 0}, {1, 1, 0}}, {2, {0, 0, 0}, {2, 3, 0}, {1, 1, 0}}}, {0, 3}, 4},
        {"front left three-way", kFrontWMT, {{0, true}}, 1, true,
         {{3, {0, 0, 0}, {1, 2, 3}, {1, 1, 1}}, {3, {2, 2, 2}, {1, 2, 3}, {1, 1, 1}}}, {1, 4}, 2},
        {"front right three-way", kFrontWMT, {{3, true}}, 4, true,
         {{3, {2, 2, 2}, {1, 2, 3}, {1, 1, 1}}, {3, {0, 0, 0}, {1, 2, 3}, {1, 1, 1}}}, {1, 4}, 2},
        {"center", {{1, 1}, {1, 3}}, {}, 2, true, {{2, {1, 1, 0}, {1, 3, 0}, {1, 1, 0}}}, {2}, 1},
        {"rear right", {{3, 1}, {3, 3}, {5, 1}, {5, 3}}, {}, 5, true,
         {{2, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}, {2, {5, 5, 0}, {1, 3, 0}, {1, 1, 0}}}, {5, 6}, 2},
        {"rear left", {{3, 1}, {3, 3}, {5, 1}, {5, 3}}, {}, 6, true,
         {{2, {5, 5, 0}, {1, 3, 0}, {1, 1, 0}}, {2, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}}, {5, 6}, 2},
    };
    for (const Case& c : cases) {
        Wizard w(c.present);
        w.Step(11);
        // Toggles pressed in before set up the state. Their notifications are cleared next, so
        // only the toggle under test is counted.
        for (auto [t, s] : c.before) w.car.OnToggleClicked(t, s);
        w.sent.clear();
        w.car.OnToggleClicked(c.toggle, c.state);
        // One entry per expected notice, plus the closing notification.
        ASSERT_EQ(w.sent.size(), c.notices.size() + 1) << c.what;
        for (size_t i = 0; i < c.notices.size(); ++i) {
            const N& got = w.sent[i].notice;
            const N& want = c.notices[i];
            EXPECT_EQ(w.sent[i].id, ui::MsgCarViewEdit) << c.what;
            EXPECT_EQ(got.count, want.count) << c.what << " notice " << i;
            for (int m = 0; m < 3; ++m) {
                EXPECT_EQ(got.position[m], want.position[m]) << c.what << " notice " << i;
                EXPECT_EQ(got.kind[m], want.kind[m]) << c.what << " notice " << i;
                EXPECT_EQ(got.state[m], want.state[m]) << c.what << " notice " << i;
            }
        }
        // The closing notification always has lParam -2 and the new output count in wParam.
        EXPECT_EQ(w.sent.back().id, ui::MsgCarViewEdit) << c.what;
        EXPECT_EQ(w.sent.back().w, c.outputs) << c.what;
        EXPECT_EQ(w.sent.back().l, -2) << c.what;
        EXPECT_EQ(w.car.CountOutputChannels(), c.outputs) << c.what;
        for (int t = 0; t < pages::kPassiveToggles; ++t) {
            const bool want = std::find(c.checked.begin(), c.checked.end(), t) != c.checked.end();
            EXPECT_EQ(w.car.Toggle(t).checked, want) << c.what << " toggle " << t;
        }
    }
}

// With all 15 speakers: toggle 2 groups the centre (15 to 14); toggle 1 makes both fronts
// three-way (14 to 10); toggle 5 makes both rears two-way (10 to 8), and the overlay goes.
TEST(CarWizard, TooManyOutputsShowTheOverlayUnderTheIconsUntilGroupsBringThemToEight) {
    Wizard w(kAll);
    w.Step(11);
    EXPECT_EQ(w.car.CountOutputChannels(), 15);
    // Entering step 11 with 15 outputs does not show the overlay; it first appears after a toggle
    // click.
    EXPECT_FALSE(w.car.TooManyChannelsShown());
    w.car.OnToggleClicked(2, true);  // 14 outputs
    EXPECT_EQ(w.sent.back().w, 14);
    ASSERT_TRUE(w.car.TooManyChannelsShown());
    const auto& items = w.car.LastLayout();
    ASSERT_GE(items.size(), 3u);
    // The overlay is the second item of the layout, placed before the icons, so it is drawn under
    // them.
    EXPECT_EQ(items[1].bitmap, 270);
    EXPECT_EQ(items[1].rect.left, 4);
    EXPECT_EQ(items[1].rect.top, 5);
    w.car.OnToggleClicked(1, true);  // both fronts three-way: 10
    EXPECT_TRUE(w.car.TooManyChannelsShown());
    w.car.OnToggleClicked(5, true);  // both rears two-way: 2 + 1 + 2 + 3 subwoofers = 8
    EXPECT_EQ(w.sent.back().w, 8);
    EXPECT_FALSE(w.car.TooManyChannelsShown());
    EXPECT_NE(w.car.LastLayout()[1].bitmap, 270);
    // Back on the speaker step every group is gone.
    w.Step(10);
    for (int t = 0; t < pages::kPassiveToggles; ++t) EXPECT_FALSE(w.car.Toggle(t).checked);
    EXPECT_EQ(w.car.CountOutputChannels(), 15);
}

// Default channels: front woofers 0/1, front tweeters 2/3, then the centre tweeter 4 and centre
// woofer 5. The single subwoofer (4, 5) takes 7, leaving 6 free.
TEST(CarWizard, DefaultChannelsPairLeftAndRightFromTheBottom) {
    Wizard w({{0, 1}, {0, 3}, {2, 1}, {2, 3}, {1, 1}, {1, 3}, {4, 5}});
    w.Step(11);
    w.Step(12);
    EXPECT_EQ(w.car.GetLabelCount(), 7);
    const std::tuple<int, int, int> expected[] = {{0, 1, 0}, {2, 1, 1}, {0, 3, 2}, {2, 3, 3},
                                                  {1, 3, 4}, {1, 1, 5}, {4, 5, 7}};
    for (auto [p, k, c] : expected) EXPECT_EQ(w.Channel(p, k), c) << p << "," << k;
    EXPECT_EQ(w.car.HasChannelConflict(), 0);
    // Labels in position order, kinds ascending; the right-hand ones flagged.
    const int order[7][3] = {{0, 1, 0}, {0, 3, 0}, {1, 1, 1}, {1, 3, 0},
                             {2, 1, 1}, {2, 3, 1}, {4, 5, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.car.GetLabels()[i].position, order[i][0]);
        EXPECT_EQ(w.car.GetLabels()[i].kind, order[i][1]);
        EXPECT_EQ(w.car.GetLabels()[i].rightSide, order[i][2]) << i;
    }
}

TEST(CarWizard, PartnersOfEverySpeaker) {
    // Each row is (position, kind, partner position, partner kind). Front 0 pairs with 2 and rear
    // 5 with 3 on the same kind; subwoofers 6 and 4 pair at position 4; the centre woofer and
    // tweeter pair; the centre kind 2 pairs with itself; (1, 0), (4, 5) and position 6 have none.
    const int cases[][4] = {{0, 1, 2, 1}, {2, 3, 0, 3}, {5, 1, 3, 1}, {3, 3, 5, 3},
                            {4, 6, 4, 4}, {4, 4, 4, 6}, {1, 1, 1, 3}, {1, 3, 1, 1},
                            {1, 2, 1, 2}, {1, 0, -1, -1}, {4, 5, -1, -1}, {6, 1, -1, -1}};
    CarChannelLogic car(10);
    for (const auto& c : cases) {
        const pages::SpeakerTriple t = car.GetPartner(c[0], c[1]);
        EXPECT_EQ(t.position, c[2]) << c[0] << "," << c[1];
        EXPECT_EQ(t.kind, c[3]) << c[0] << "," << c[1];
        EXPECT_EQ(t.row, -1);
    }
}

// A passive group shows one icon: kind 0 for W+T and three-way, the lower kind for W+M and M+T.
// Each right-hand variant is the left one plus 4, position 5 takes the left variants, and the
// centre takes 9.
TEST(CarWizard, PassiveGroupsShowOneRepresentativeWithItsVariant) {
    struct Case {
        const char* what;
        Speakers present, passive;
        std::vector<std::tuple<int, int, int>> shown;  // position, kind, variant
    } cases[] = {
        {"front W+T", kFrontWT, kFrontWT, {{0, 0, 2}, {2, 0, 6}}},
        {"front W+M", {{0, 1}, {0, 2}, {2, 1}, {2, 2}}, {{0, 1}, {0, 2}, {2, 1}, {2, 2}},
         {{0, 1, 1}, {2, 1, 5}}},
        {"front M+T", {{0, 2}, {0, 3}, {2, 2}, {2, 3}}, {{0, 2}, {0, 3}, {2, 2}, {2, 3}},
         {{0, 2, 3}, {2, 2, 7}}},
        {"front three-way", kFrontWMT, kFrontWMT, {{0, 0, 4}, {2, 0, 8}}},
        {"rears W+T", {{5, 1}, {5, 3}, {3, 1}, {3, 3}}, {{5, 1}, {5, 3}, {3, 1}, {3, 3}},
         {{5, 0, 2}, {3, 0, 6}}},
        {"center W+T", {{1, 1}, {1, 3}}, {{1, 1}, {1, 3}}, {{1, 0, 9}}},
    };
    for (const Case& c : cases) {
        Wizard w(c.present, c.passive);
        // Step 12 is entered directly: the groups come from the table's passive flags, not from
        // toggle clicks.
        w.Step(12);
        int speakers = 0;
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 7; ++k) speakers += w.car.SpeakerCount(p, k);
        EXPECT_EQ(speakers, static_cast<int>(c.shown.size())) << c.what;
        EXPECT_EQ(w.car.GetLabelCount(), static_cast<int>(c.shown.size())) << c.what;
        for (auto [p, k, v] : c.shown) {
            EXPECT_EQ(w.car.SpeakerCount(p, k), 1) << c.what;
            EXPECT_EQ(w.car.PassiveVariant(p, k), v) << c.what;
            EXPECT_TRUE(w.car.IsSpeakerSelected(p, k)) << c.what;
        }
    }
}

TEST(CarWizard, ChannelButtonsMovePairsAndSinglesAndReportClashes) {
    Wizard w({{0, 1}, {0, 3}, {2, 1}, {2, 3}, {1, 1}, {1, 3}, {4, 5}});
    w.Step(12);
    w.sent.clear();
    // Front Left Woofer up: the pair 0/1 moves to 2/3, onto the tweeters.
    w.car.OnChannelButton(w.Label(0, 1), true);
    EXPECT_EQ(w.Channel(0, 1), 2);
    EXPECT_EQ(w.Channel(2, 1), 3);
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.sent[0].id, ui::MsgCarViewNextState);
    EXPECT_EQ(w.sent[0].w, 1);
    EXPECT_EQ(w.sent[0].l, 0);
    EXPECT_TRUE(w.car.ConflictShown());
    // The clashing numbers are red, the others black; the overlay lies under the icons.
    int red = 0, black = 0;
    // Only text items (no bitmap, a colour set) are counted. Numbers are drawn as channel + 1, so
    // channels 2 and 3, each held twice, show as red "3" and "4".
    for (const auto& item : w.car.LastLayout()) {
        if (item.bitmap != 0 || item.textColor < 0) continue;
        (item.textColor == CarChannelLogic::kRedText ? red : black) += 1;
        if (item.textColor == CarChannelLogic::kRedText) {
            EXPECT_TRUE(item.text == "3" || item.text == "4") << item.text;
        }
    }
    EXPECT_EQ(red, 4);
    EXPECT_EQ(black, 3);
    EXPECT_EQ(w.car.LastLayout()[1].bitmap, 289);
    // Down again: no clash.
    w.car.OnChannelButton(w.Label(2, 1), false);
    EXPECT_EQ(w.Channel(0, 1), 0);
    EXPECT_EQ(w.Channel(2, 1), 1);
    EXPECT_EQ(w.sent.back().w, 0);
    EXPECT_FALSE(w.car.ConflictShown());

    // The edges: a pair at 6/7 cannot go up, a single at 0 cannot go down.
    struct Edge {
        int p, k;
        bool up;
        int start;
    } edges[] = {{0, 3, true, 6}, {4, 5, false, 0}, {4, 5, true, 7}, {1, 3, false, 0}};
    for (const Edge& e : edges) {
        Wizard v({{0, 3}, {2, 3}, {1, 1}, {1, 3}, {4, 5}});
        v.Step(12);
        // Place the label (and its partner) by hand from the defaults.
        while (v.Channel(e.p, e.k) != e.start) {
            const int before = v.Channel(e.p, e.k);
            v.car.OnChannelButton(v.Label(e.p, e.k), before < e.start);
            if (v.Channel(e.p, e.k) == before) break;
        }
        ASSERT_EQ(v.Channel(e.p, e.k), e.start) << e.p << "," << e.k;
        // All channels are snapshotted, so the blocked press must change no label at all, partners
        // included.
        std::vector<int> before;
        for (int i = 0; i < v.car.GetLabelCount(); ++i) before.push_back(v.car.GetLabels()[i].channel);
        v.car.OnChannelButton(v.Label(e.p, e.k), e.up);
        for (int i = 0; i < v.car.GetLabelCount(); ++i)
            EXPECT_EQ(v.car.GetLabels()[i].channel, before[i]) << e.p << "," << e.k;
    }
}

// The numbers drawn on step 12: label texts with a colour, as (text, red).
std::vector<std::pair<std::string, bool>> Numbers(const CarChannelLogic& car) {
    // Keeps only the number items, each with whether it is drawn in the red text colour.
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& item : car.LastLayout())
        if (item.bitmap == 0 && item.textColor >= 0)
            out.emplace_back(item.text, item.textColor == CarChannelLogic::kRedText);
    return out;
}

TEST(CarWizard, ASingleWithNoFreeChannelShowsZeroAndClashesWithNone) {
    // Nine labels for eight outputs: the ninth, a single, finds nothing.
    Wizard w({{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}, {1, 1}, {1, 3}, {4, 5}});
    w.Step(12);
    // With only one label left at -1 there is nothing to clash with; it shows "0" (channel + 1) in
    // black.
    EXPECT_EQ(w.Channel(4, 5), -1);
    EXPECT_EQ(w.car.HasChannelConflict(), 0);  // only one label without a channel
    const auto numbers = Numbers(w.car);
    EXPECT_EQ(numbers.size(), 9u);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), std::pair<std::string, bool>{"0", false}), 1);
    for (const auto& [text, red] : numbers) EXPECT_FALSE(red) << text;
}

TEST(CarWizard, TwoLabelsLeftWithoutAChannelClashAndBothShowRed) {
    // Ten labels for eight outputs: the front pairs take 0..5 and the center pair 6 and 7, so the
    // subwoofer pair finds no free even/odd pair and both keep -1: an equal channel like any other.
    Wizard w({{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}, {1, 1}, {1, 3}, {4, 6}, {4, 4}});
    w.Step(11);
    w.Step(12);
    EXPECT_EQ(w.Channel(4, 6), -1);
    EXPECT_EQ(w.Channel(4, 4), -1);
    // Two labels both at -1 hold an equal channel, so this counts as a clash.
    EXPECT_EQ(w.car.HasChannelConflict(), 1);
    // Both show "0" in red; the eight numbers with a channel of their own stay black.
    const auto numbers = Numbers(w.car);
    ASSERT_EQ(numbers.size(), 10u);
    int red = 0;
    for (const auto& [text, isRed] : numbers) {
        if (!isRed) continue;
        ++red;
        EXPECT_EQ(text, "0");
    }
    EXPECT_EQ(red, 2);
}

TEST(CarWizard, LabelsStandBesideTheirIconsWithTheirControls) {
    Wizard w({{0, 1}, {2, 1}, {1, 1}});
    w.Step(12);
    // Front Left Woofer: icon (104, 171)-(142, 209), the label left of it.
    const pages::CarChannelLabel& fl = w.car.GetLabels()[w.Label(0, 1)];
    EXPECT_EQ(fl.rightSide, 0);
    EXPECT_EQ(fl.upX, 61);
    EXPECT_EQ(fl.upY, 181);
    EXPECT_EQ(fl.downY, 190);
    EXPECT_EQ(fl.checkX, 45);
    EXPECT_EQ(fl.checkY, 184);
    EXPECT_EQ(fl.arrowsShown, 1);
    // Front Right Woofer: icon (298, 171)-(336, 209), the label right of its centre.
    const pages::CarChannelLabel& fr = w.car.GetLabels()[w.Label(2, 1)];
    EXPECT_EQ(fr.upX, 363);
    EXPECT_EQ(fr.checkX, 346);
    EXPECT_EQ(fr.checkY, 184);
    // Center Woofer, side by side: icon (204, 38)-(242, 76), the label right of the icon.
    const pages::CarChannelLabel& cw = w.car.GetLabels()[w.Label(1, 1)];
    EXPECT_EQ(cw.checkX, 252);
    EXPECT_EQ(cw.checkY, 51);
    bool leftLabel = false, rightNumber = false;
    for (const auto& item : w.car.LastLayout()) {
        // Looks for the left label's box and the right woofer's number "2", its default channel 1
        // plus one.
        if (item.bitmap == 215 && item.rect.left == 15 && item.rect.top == 180 &&
            item.rect.right == 94 && item.rect.bottom == 200)
            leftLabel = true;
        if (item.bitmap == 0 && item.rect.left == 351 && item.rect.top == 182 &&
            item.rect.right == 361 && item.text == "2")
            rightNumber = true;
    }
    EXPECT_TRUE(leftLabel);
    EXPECT_TRUE(rightNumber);
}

TEST(CarWizard, AmplifierStepMirrorsBoxesAndLeavingItKeepsTheChannels) {
    Wizard w({{0, 1}, {2, 1}, {4, 6}, {4, 4}, {4, 5}});
    w.Step(11);
    w.Step(12);
    // Moves the front woofer pair to 2/3, so the test can see that a moved channel survives the
    // trip to step 13 and back.
    w.car.OnChannelButton(w.Label(0, 1), true);  // 2/3
    const int fl = w.Channel(0, 1), fr = w.Channel(2, 1), sl = w.Channel(4, 6);
    w.Step(13);
    // On the amplifier step every label shows its check box and hides its arrows.
    for (int i = 0; i < w.car.GetLabelCount(); ++i) {
        EXPECT_EQ(w.car.GetLabels()[i].checkShown, 1);
        EXPECT_EQ(w.car.GetLabels()[i].arrowsShown, 0);
    }
    for (const auto& item : w.car.LastLayout()) EXPECT_NE(item.bitmap, 215);  // no labels
    w.sent.clear();
    // Amplifier clicks send no notification. A click sets the partner too: the front right woofer
    // and the left subwoofer follow; the single (4, 5) is turned on, then off.
    w.car.OnAmplifierClicked(w.Label(0, 1), true);
    w.car.OnAmplifierClicked(w.Label(4, 6), true);
    w.car.OnAmplifierClicked(w.Label(4, 5), true);
    w.car.OnAmplifierClicked(w.Label(4, 5), false);
    EXPECT_TRUE(w.sent.empty());
    const auto amp = [&w](int p, int k) { return w.car.GetLabels()[w.Label(p, k)].amplifier; };
    EXPECT_EQ(amp(0, 1), 1);
    EXPECT_EQ(amp(2, 1), 1);
    EXPECT_EQ(amp(4, 6), 1);
    EXPECT_EQ(amp(4, 4), 1);
    EXPECT_EQ(amp(4, 5), 0);
    // 13 -> 12 keeps channels and amplifiers; 12 -> 11 drops both.
    w.Step(12);
    EXPECT_EQ(w.Channel(0, 1), fl);
    EXPECT_EQ(w.Channel(2, 1), fr);
    EXPECT_EQ(w.Channel(4, 6), sl);
    EXPECT_EQ(amp(0, 1), 1);
    w.Step(11);
    w.Step(12);
    EXPECT_EQ(w.Channel(0, 1), 0);
    EXPECT_EQ(amp(0, 1), 0);
}

}  // namespace
