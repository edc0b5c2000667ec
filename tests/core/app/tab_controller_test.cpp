// The tab algorithms: opening, selecting, closing, close-all, restore and what is stored.
#include <gtest/gtest.h>

#include "core/app/tab_controller.h"
#include "support/time_zone.h"
#include "core/base/clock.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"

using namespace his;

namespace {

// Exercises TabController as a list algorithm without a window. TabHarness gives it in-memory
// stores and effect callbacks that write to a log, so a test can compare the tab order, the
// current index, the stored copy and the navigation asked for. Most list operations run through
// one table of cases, which first builds a list, selects a tab and clears the log; separate tests
// cover restoring, start times and titles. tabOf builds their tabs, with the path minus its
// leading slash as title.
TabModel tabOf(const std::string& path, std::optional<Json> extra = std::nullopt) {
    TabModel t;
    t.title = path.substr(1);
    t.path = path;
    t.extra = std::move(extra);
    return t;
}

// The callbacks capture this, so a harness must stay where it was built and not be copied or
// moved. prefs and log stand before tabs because the controller is handed a pointer to one and
// writes to the other, and members are destroyed in reverse order.
struct TabHarness {
    SharedPref prefs{std::make_unique<MemoryKeyValueStore>(), std::make_shared<MemorySecretStore>()};
    std::vector<std::string> log;  // what the frame was asked to do
    // Path /dashboard belongs to branch 0 and /b to branch 5; -1 means no branch, and such paths
    // are reached through go instead of goBranch.
    TabController tabs{TabEffects{
                           .branchOf = [](const std::string& p) { return p == "/dashboard" ? 0 : p == "/b" ? 5 : -1; },
                           .go = [this](const std::string& p, const std::optional<Json>& e) {
                               log.push_back("go " + p + (e ? " " + e->dump() : ""));
                           },
                           .goBranch = [this](int b, const std::string&, bool initial) {
                               log.push_back("branch " + std::to_string(b) + (initial ? " initial" : " keep"));
                           },
                           .selectedPath = [this](const std::string& p) { log.push_back("select " + p); },
                           .focus = {},
                           .changed = {},
                       },
                       &prefs};

    // Opens the paths in order, then selects the given one.
    void open(std::initializer_list<const char*> paths, int current) {
        for (const char* p : paths) tabs.addTab(tabOf(p));
        tabs.navigate(current);
        // Drops the entries made while building the list, so a test sees only what its own step
        // caused.
        log.clear();
    }
    std::string paths() const {
        std::string out;
        for (const auto& t : tabs.tabs()) out += (out.empty() ? "" : ",") + t.path;
        return out;
    }
    // Uses the same comma form as paths, so the list in memory and the stored one can be compared
    // with a single expected string.
    std::string storedPaths() const {
        std::string out;
        for (const auto& t : prefs.getNavigationTabs()) out += (out.empty() ? "" : ",") + t["path"].get<std::string>();
        return out;
    }
};

struct TabCase {
    const char* name;
    std::vector<const char*> open;
    int current;
    std::function<void(TabController&)> op;
    const char* paths;
    int expectCurrent;
    std::vector<std::string> log;
};

// Opening inserts behind the current tab: with index 1 of /a,/b,/c the new /d lands at index 2.
// Known tabs are matched on the whole path with its query. Closing a tab left of the current one
// lowers the index, 2 to 1, without navigation, but closing index 0 while 1 is current selects and
// shows the tab again. An index out of range is ignored.
TEST(TabController, TableOfCases) {
    const std::vector<TabCase> cases = {
        {"open after the current", {"/a", "/b", "/c"}, 1, [](TabController& t) { t.addTab(tabOf("/d")); },
         "/a,/b,/d,/c", 2, {"go /d"}},
        {"open a known path selects it", {"/a", "/b", "/c"}, 2,
         [](TabController& t) { t.addTab(tabOf("/a", Json{{"k", 1}})); }, "/a,/b,/c", 0, {"go /a {\"k\":1}"}},
        {"open a branch keeps its location", {"/a"}, 0, [](TabController& t) { t.addTab(tabOf("/b")); }, "/a,/b", 1,
         {"branch 5 keep"}},
        {"queries make different tabs", {"/e?v=1"}, 0, [](TabController& t) { t.addTab(tabOf("/e?v=2")); },
         "/e?v=1,/e?v=2", 1, {"go /e?v=2"}},
        {"close the current last selects the one before", {"/a", "/b", "/c"}, 2,
         [](TabController& t) { t.removeTab(2); }, "/a,/b", 1, {"select /b", "branch 5 initial"}},
        {"close left of the current", {"/a", "/b", "/c"}, 2, [](TabController& t) { t.removeTab(0); }, "/b,/c", 1, {}},
        {"close the first while the second is current", {"/a", "/b", "/c"}, 1,
         [](TabController& t) { t.removeTab(0); }, "/b,/c", 0, {"select /b", "branch 5 initial"}},
        {"close the current first shows the next", {"/a", "/b"}, 0, [](TabController& t) { t.removeTab(0); }, "/b", 0,
         {"select /b", "branch 5 initial"}},
        {"close the only tab", {"/a"}, 0, [](TabController& t) { t.removeTab(0); }, "", 0, {"select /a", "go /a"}},
        {"close right of the current", {"/a", "/b", "/c"}, 0, [](TabController& t) { t.removeTab(2); }, "/a,/b", 0,
         {}},
        {"close out of range", {"/a"}, 0, [](TabController& t) { t.removeTab(3); }, "/a", 0, {}},
        {"close all keeps the current", {"/a", "/b", "/c"}, 2, [](TabController& t) { t.clearTabs(); }, "/c", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TabHarness h;
        for (const char* p : c.open) h.tabs.addTab(tabOf(p));
        h.tabs.navigate(c.current);
        // Building the list and selecting the tab also log navigation, which is not part of the
        // expected log.
        h.log.clear();
        c.op(h.tabs);
        EXPECT_EQ(h.paths(), c.paths);
        EXPECT_EQ(h.tabs.currentIndex(), c.expectCurrent);
        EXPECT_EQ(h.log, c.log);
        // The list and the current index are both stored after every change.
        EXPECT_EQ(h.storedPaths(), c.paths);
        // Checked for cases that leave the list untouched or empty too; an empty list goes with
        // index 0.
        EXPECT_EQ(h.prefs.getNavigationCurrentTab(), c.expectCurrent);
    }
}

// Opening a known path again passes the new extra to the navigation but leaves the tab's own title
// and extra as they were.
TEST(TabController, KnownPathKeepsItsOwnTitleAndExtra) {
    TabHarness h;
    h.tabs.addTab(tabOf("/a", Json("first")));
    TabModel again = tabOf("/a", Json("second"));
    again.title = "other";
    h.tabs.addTab(again);
    ASSERT_EQ(h.tabs.tabs().size(), 1u);
    EXPECT_EQ(h.tabs.tabs()[0].title, "a");
    EXPECT_EQ(*h.tabs.tabs()[0].extra, Json("first"));
    EXPECT_EQ(h.log.back(), "go /a \"second\"");
}

TEST(TabController, RestoreBringsBackTheListThenTheIndex) {
    // The start time is built and compared as local time, so the zone is pinned to make the test
    // independent of the machine.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    TabHarness first;
    first.open({"/a", "/b", "/c"}, 1);
    TabModel timed = tabOf("/emr?visitId=1", Json{{"visitId", "1"}});
    // The current tab is /b at index 1, so this one goes to index 2 and pushes /c to 3; hence the
    // restored index 2 below.
    first.tabs.addTab(timed);
    first.tabs.updateStartDate("/emr?visitId=1", DateTime::local(2026, 1, 2, 3, 4, 5), 0xFF00FF00u);
    // The start time was set after addTab had stored the list, so the list is saved again before a
    // second controller reads it.
    first.tabs.saveTab();

    // This controller has no effects at all, so restoring must cope with callbacks that are empty.
    TabController again({}, &first.prefs);
    again.restore(std::nullopt);
    ASSERT_EQ(again.tabs().size(), 4u);
    EXPECT_EQ(again.currentIndex(), 2);
    EXPECT_EQ(again.tabs()[2].path, "/emr?visitId=1");
    EXPECT_EQ(again.tabs()[2].extra, Json({{"visitId", "1"}}));
    ASSERT_TRUE(again.tabs()[2].startTime);
    EXPECT_EQ(*again.tabs()[2].startTime, DateTime::local(2026, 1, 2, 3, 4, 5));
    // The colour was set together with the start time, yet it does not come back from the store.
    EXPECT_FALSE(again.tabs()[2].bgColor);
}

// An index outside the list, 3 or -1 for two tabs, becomes 0. One entry without a title spoils the
// whole list, so /dashboard replaces /a as well. Without a fallback tab an empty list stays empty.
TEST(TabController, RestoreFallbacksAndStoredIndexRules) {
    struct Case {
        const char* stored;
        std::optional<int> index;
        bool menu;
        const char* paths;
        int current;
    } cases[] = {
        {"[]", std::nullopt, false, "", 0},
        {"[]", std::nullopt, true, "/dashboard", 0},
        {"not json", std::nullopt, true, "/dashboard", 0},
        {R"([{"title":"A","path":"/a"},{"title":"B","path":"/b"}])", 3, false, "/a,/b", 0},
        {R"([{"title":"A","path":"/a"},{"title":"B","path":"/b"}])", 1, false, "/a,/b", 1},
        {R"([{"title":"A","path":"/a"},{"title":"B","path":"/b"}])", -1, false, "/a,/b", 0},
        {R"([{"title":"A","path":"/a"},{"path":"/b"}])", std::nullopt, true, "/dashboard", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TabHarness h;
        h.prefs.set(pref::kNavigationTabs, c.stored);
        // Left unset for nullopt, so those cases also cover a store that holds no index.
        if (c.index) h.prefs.setNavigationCurrentTab(*c.index);
        h.tabs.restore(c.menu ? std::optional<TabModel>(tabOf("/dashboard")) : std::nullopt);
        EXPECT_EQ(h.paths(), c.paths);
        EXPECT_EQ(h.tabs.currentIndex(), c.current);
    }
}

// An unknown path marks nothing, a missing start time leaves the tab without one, and a missing
// colour clears the colour set before.
TEST(TabController, StartDateMarksTheMatchingTabOnly) {
    TabHarness h;
    h.open({"/a", "/b"}, 0);
    h.tabs.updateStartDate("/zzz", DateTime::utc(2026, 1, 1), 0xFF112233u);
    h.tabs.updateStartDate("/b", std::nullopt, 0xFF112233u);
    EXPECT_FALSE(h.tabs.tabs()[1].startTime);
    h.tabs.updateStartDate("/b", DateTime::utc(2026, 1, 1), 0xFF112233u);
    EXPECT_TRUE(h.tabs.tabs()[1].startTime);
    EXPECT_EQ(h.tabs.tabs()[1].bgColor, 0xFF112233u);
    h.tabs.updateStartDate("/b", DateTime::utc(2026, 1, 1), std::nullopt);
    EXPECT_FALSE(h.tabs.tabs()[1].bgColor);
}

// The tab holds a plain space while the caller passes %20, so the match must not depend on how the
// path is escaped.
TEST(TabController, StartDateFindsATabWrittenWithOtherEscapes) {
    TabHarness h;
    h.open({"/a", "/emr-home?visitId=v1&speciality=Heart care"}, 0);
    h.tabs.updateStartDate("/emr-home?visitId=v1&speciality=Heart%20care", DateTime::utc(2026, 1, 1), 0xFF112233u);
    EXPECT_TRUE(h.tabs.tabs()[1].startTime);
}

// A tab shows its screen's own title key whatever it was opened or stored with (the first tab of
// a sign-in is stored as "Dashboard" on any desk's start path); a record's tab keeps its title.
TEST(TabController, ATabIsTitledWithItsScreensKey) {
    // The shown key is looked up without the query, as the register-patient case proves, and is
    // computed on demand: the stored title is not rewritten.
    struct Case {
        const char* title;
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"Dashboard", "/outpatient", "Outpatient"},
        {"Dashboard", "/appointment-dashboard", "Appointment_dashboard"},
        {"Dashboard", "/dashboard", "Dashboard"},
        {"Register_patient", "/register-patient?setToAppProvider=true", "Patient_registration"},
        {"EMR (Bat)", "/emr-home?visitId=1", "EMR (Bat)"},
        {"/lab/visit", "/lab/visit", "Test_process"},
    };
    for (const Case& c : cases) {
        TabModel tab;
        tab.title = c.title;
        tab.path = c.path;
        EXPECT_EQ(tab.titleKey(), c.shown) << c.path;
        EXPECT_EQ(tab.title, c.title) << "the stored title stays";
    }
}

// Hours are not wrapped into days: 26 * 3600 + 3 * 60 + 4 seconds read 26:03:04. A negative
// duration is shown as zero, and the short path is the path up to its query.
TEST(TabController, ElapsedTextAndShortPath) {
    EXPECT_EQ(formatElapsed(90), "00:01:30");
    EXPECT_EQ(formatElapsed(26 * 3600 + 3 * 60 + 4), "26:03:04");
    EXPECT_EQ(formatElapsed(-5), "00:00:00");
    EXPECT_EQ(tabOf("/emr-home?visitId=2").shortPath(), "/emr-home");
    EXPECT_EQ(tabOf("/emr-home").shortPath(), "/emr-home");
}

} // namespace
