// The episode list on the stub: its first search and page size (ten unless stored settings say
// otherwise), the cells the episode gives (its planned dates, its next visit), a chosen day that leaves the search alone, and a
// double tap that opens the episode's tab once.
#include <memory>

#include <QTableView>

#include <gtest/gtest.h>

#include "core/app/tab_controller.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/store/shared_pref.h"
#include "support/filter_line.h"
#include "support/picture_language.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/reception/episode_list_screen.h"

namespace his {
namespace {

using test::StubReply;

// Opens the episode list against a stub server with two episodes and checks its search, its cells,
// and the tabs it opens. The fixture fixes the clock and makes its own tab controller active
// before a test builds the screen, so the next visit and the opened tabs can be predicted. Helpers
// address cells by episode id and column key and shorten each recorded search to one line. Tests
// call open() themselves, which lets one of them store settings and build the screen a second
// time.
constexpr const char* kEpisodes = "/main/episode/search";

class EpisodeListScreenTest : public test::ServerFixture {
protected:
    // The visits of e1 are deliberately out of date order in the reply, and e2 has no patient, no
    // planned dates and one past visit, which gives the empty cases.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kEpisodes, StubReply::json(R"({"data":[
            {"id":"e1","voided":false,"title":"Diabetes care","status":"IN_PROGRESS",
             "plannedStartDate":"2026-03-01T09:00:00","plannedEndDate":"2026-06-01T09:00:00",
             "patient":{"id":"p1","firstName":"Bat","lastName":"Dorj"},"practitioner":{"id":"d1","firstName":"Saran","lastName":"Bold"},
             "visits":[{"id":"v1","visitDate":"2026-03-01T09:00:00"},{"id":"v2","visitDate":"2026-03-20T09:00:00"},
                       {"id":"v3","visitDate":"2026-03-04T14:00:00"}]},
            {"id":"e2","voided":false,"title":"Follow-up","status":"PLANNED","visits":[{"id":"v4","visitDate":"2026-02-01T09:00:00"}]}
          ],"totalCount":12,"totalPage":2})"));
        tabs.makeActive();
    }
    // The screen goes first, then its deferred events and open replies are let through, and only
    // then does the server fixture close.
    void TearDown() override {
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void open() {
        screen = std::make_unique<EpisodeListScreen>();
        screen->resize(1400, 800);
        screen->show();
        settleLoad();
    }
    // The end of loading, the last reply and the pending events are awaited in turn, so a late
    // extra search would be in the log before a test reads it.
    void settleLoad() {
        ASSERT_TRUE(test::waitFor([&] { return !screen->table()->holder().isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    AppTable* table() { return screen->table(); }
    // Looks the column up by key, so the tests do not depend on column order; -1 when there is
    // none.
    int sectionOf(const std::string& key) {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).key == key) return s;
        return -1;
    }
    // The kind is tested first, so rowAt is read only for entries that are data rows.
    int rowOf(const std::string& id) {
        for (int r = 0; r < table()->model().rowCount(); ++r)
            if (table()->model().entryKind(r) == AppTableModel::EntryKind::row && table()->model().rowAt(r).idText() == id)
                return r;
        return -1;
    }
    QString text(const std::string& id, const std::string& key) {
        return table()->model().index(rowOf(id), sectionOf(key)).data(Qt::DisplayRole).toString();
    }
    // One line per search: the filter text, then the page after @. A search without a term for ten
    // rows of page 0 reads " #10 sort dateCreated desc @0", with nothing before the first space.
    std::vector<std::string> searches() const {
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", kEpisodes)) {
            const Json body = parseJsonOrThrow(r.body);
            out.push_back(test::filterLine(body) + " @" + std::to_string(body.at("range").at("page").get<int>()));
        }
        return out;
    }
    // Sends the view's own signal instead of mouse events, so the row need not be scrolled into
    // view.
    void doubleTap(const std::string& id) {
        emit table()->view()->doubleClicked(table()->model().index(rowOf(id), 1));
        test::settle();
    }

    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    // Declared before the screen, so it is destroyed after it.
    TabController tabs;
    std::unique_ptr<EpisodeListScreen> screen;
};

TEST_F(EpisodeListScreenTest, TheFirstPageIsTheTenNewestEpisodes) {
    const BaseFilter first = EpisodeListScreen::getFilter();
    // The screen's base filter asks for 100, yet the search below goes out with 10: the table's
    // page size takes the place of this count.
    EXPECT_EQ(first.range.count, 100);
    EXPECT_EQ(first.range.page, 0);
    EXPECT_TRUE(first.filter.empty() || first.filter.front().empty());
    open();
    EXPECT_EQ(searches(), std::vector<std::string>{" #10 sort dateCreated desc @0"});
    EXPECT_EQ(table()->holder().meta().tableKey, "emr_tab_view_episodes_table");
    EXPECT_EQ(text("e1", "title"), "Diabetes care");
    EXPECT_EQ(text("e1", "plannedStartDate"), "2026-03-01 09:00");
    EXPECT_EQ(text("e1", "practitioner/fullName"), "Saran Bold");
    // The planned end as the episode holds it; the next encounter is its soonest visit still to
    // come (none when every visit is past).
    EXPECT_EQ(text("e1", "plannedEndDate"), "2026-06-01 09:00");
    EXPECT_EQ(text("e2", "plannedEndDate"), "");
    // At 10:30 on 4 March the visit of 1 March is past. The one at 14:00 the same day comes before
    // that of 20 March, although it is listed last.
    EXPECT_EQ(text("e1", "nextEncounterDate"), "2026-03-04 14:00");
    EXPECT_EQ(text("e2", "nextEncounterDate"), "");

    // Another day is kept and shown; the grid asks nothing new.
    screen->calendar()->stepForward();
    test::settle();
    // Compared by day, since stepping from 4 to 5 March says nothing here about the time of day.
    EXPECT_TRUE(DateTimeFormatting::isSameDay(screen->chosenDay(), DateTime::local(2026, 3, 5, 0, 0)));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(searches().size(), 1u);
}

TEST_F(EpisodeListScreenTest, StoredSettingsChooseThePageSize) {
    open();
    // Starts from the table's real settings and changes only the page size, so the stored entry
    // has the complete form the table writes.
    Json stored = table()->holder().meta().toJson();
    stored["itemCount"] = 20;
    ASSERT_TRUE(prefs().saveTableConfig("emr_tab_view_episodes_table", stored));
    screen.reset();
    test::settle();
    // Drops the first screen's search, so that the list below holds only what the reopened screen
    // sent.
    stub->clearRequests();
    open();
    EXPECT_EQ(searches(), std::vector<std::string>{" #20 sort dateCreated desc @0"});
}

TEST_F(EpisodeListScreenTest, ADoubleTapOpensTheEpisodeTabOnce) {
    open();
    doubleTap("e1");
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.tabs().front().title, "Bat");
    EXPECT_EQ(tabs.tabs().front().path, "/preventive-episode-details?id=e1");
    TabModel other;
    other.title = "Dashboard";
    other.path = "/dashboard";
    tabs.addTab(other);
    // The added tab is now the current one, so a later return to index 0 can only come from the
    // second double tap.
    ASSERT_EQ(tabs.currentIndex(), 1);
    // The same episode again selects its open tab.
    doubleTap("e1");
    EXPECT_EQ(tabs.tabs().size(), 2u);
    EXPECT_EQ(tabs.currentIndex(), 0);
    // Without a patient the title is empty.
    doubleTap("e2");
    ASSERT_EQ(tabs.tabs().size(), 3u);
    ASSERT_NE(tabs.currentTab(), nullptr);
    EXPECT_EQ(tabs.currentTab()->title, "");
    EXPECT_EQ(tabs.currentTab()->path, "/preventive-episode-details?id=e2");
}

TEST_F(EpisodeListScreenTest, APictureOfTheEpisodeList) {
    // Set before the screen is built, so its labels are created with these texts.
    test::usePictureTexts();
    open();
    test::settleLayout(screen.get());
    const QImage picture = screen->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/episode-list.png")));
    }
}

} // namespace
} // namespace his
