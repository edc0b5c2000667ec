// The meal-calendar holder's first load: the seven days, the calendar items of those days, then
// the categories split into the patient and employee views.
#include <atomic>
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/diet/diet_provider.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

// A load asks the first path and then the second. The tests use the category search as the sign
// that a load has reached its last step.
constexpr const char* kCalendarSearch = "/diet/food_calendar_items/search";
constexpr const char* kCategorySearch = "/diet/food_category/search";
// Both searches send this same body. It has no date or type condition, so the choice of week and
// view is made by the holder from what comes back.
constexpr const char* kFirstHundred = R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})";

// The week runs from 2024-05-01 to 2024-05-07, so of these only "today" and "sixth" belong to it.
// "yesterday" and "seventh" lie one day outside on either end, "undated" has no date, and "timed"
// is on the right day but written with a time, which doesn't match the plain date text.
constexpr const char* kCalendar = R"({"data":[
    {"id":"yesterday","date":"2024-04-30","categoryId":"c1"},
    {"id":"today","date":"2024-05-01","categoryId":"c1"},
    {"id":"timed","date":"2024-05-01T00:00:00","categoryId":"c1"},
    {"id":"sixth","date":"2024-05-07","categoryId":"c2"},
    {"id":"seventh","date":"2024-05-08","categoryId":"c2"},
    {"id":"undated","categoryId":"c2"}],"totalCount":6,"totalPage":1})";
// The type must match exactly: c4 with a lower-case "patient" and c5 without a type fall into
// neither view. c3 has no name but is still a patient category, and its name reads as an empty
// string.
constexpr const char* kCategories = R"({"data":[
    {"id":"c1","name":"Breakfast","type":"PATIENT"},
    {"id":"c2","name":"Staff lunch","type":"EMPLOYEE"},
    {"id":"c3","type":"PATIENT"},
    {"id":"c4","name":"Guests","type":"patient"},
    {"id":"c5","name":"Untyped"}],"totalCount":5,"totalPage":1})";

// An item without an id gives an empty string and is not skipped, so the list keeps its length and
// order.
std::vector<std::string> dietIdsOf(const std::vector<FoodCalendarItem>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.id.value_or(""));
    return ids;
}
std::vector<std::string> dietIdsOf(const std::vector<FoodCategory>& categories) {
    std::vector<std::string> ids;
    for (const auto& category : categories) ids.push_back(category.id.value_or(""));
    return ids;
}

// Members are built in this order, so the zone is set before DateTime::local works out the clock's
// time in it. The holder comes last and is therefore destroyed first, while clock, zone and stub
// server are still there.
class DietProviderTest : public test::ServerFixture {
protected:
    test::ScopedTimeZone zone{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 5, 1, 22, 45)};
    std::unique_ptr<DietProvider> holder;

    // The holder starts its first load in its constructor, so the replies must be registered
    // before this call. Called again, it builds the new holder before the old one is destroyed.
    void open() { holder = std::make_unique<DietProvider>(); }
    // Waits for exactly one category search and for loading to end. The count is needed because
    // loading can be false before a load has begun. Since it must be 1, a test that loads again
    // has to call clearRequests first, or the wait runs into its five seconds.
    bool loaded() {
        return his::test::waitFor([this] { return stub->requestsTo("POST", kCategorySearch).size() == 1 && !holder->loading(); },
                               5000);
    }
};

TEST_F(DietProviderTest, TheFirstLoadShowsTheWeeksItemsThenSplitsTheCategories) {
    stub->on("POST", kCalendarSearch, StubReply::json(kCalendar));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    EXPECT_TRUE(holder->loading());
    // The seven days come from the clock and are there before any reply has arrived.
    EXPECT_EQ(holder->dates(), (std::vector<std::string>{"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04",
                                                         "2024-05-05", "2024-05-06", "2024-05-07"}));
    ASSERT_TRUE(loaded());
    const auto calendar = stub->requestsTo("POST", kCalendarSearch);
    ASSERT_EQ(calendar.size(), 1u);
    EXPECT_EQ(Json::parse(calendar[0].body), Json::parse(kFirstHundred));
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kCategorySearch)[0].body), Json::parse(kFirstHundred));
    // All six items are kept in calendarItems; only weekItems is cut down to the seven days. The
    // same holds for the categories: five are kept, and three of them appear in a view.
    EXPECT_EQ(holder->calendarItems().size(), 6u);
    EXPECT_EQ(dietIdsOf(holder->weekItems()), (std::vector<std::string>{"today", "sixth"}));
    EXPECT_EQ(holder->categories().size(), 5u);
    EXPECT_EQ(dietIdsOf(holder->patientCategories()), (std::vector<std::string>{"c1", "c3"}));
    // The names stay in step with the categories, so the unnamed c3 holds its place with an empty
    // string.
    EXPECT_EQ(holder->patientCategoryNames(), (std::vector<std::string>{"Breakfast", ""}));
    EXPECT_EQ(dietIdsOf(holder->employeeCategories()), (std::vector<std::string>{"c2"}));
    EXPECT_EQ(holder->employeeCategoryNames(), (std::vector<std::string>{"Staff lunch"}));
}

// A failed or empty search keeps what the holder had; the category load runs all the same and
// the loading flag ends.
TEST_F(DietProviderTest, FailedOrEmptySearchesKeepWhatWasThere) {
    struct Case {
        const char* name;
        StubReply calendar;
        StubReply categories;
    };
    // Three ways to get nothing usable: error statuses, good replies with no entries, and good
    // replies of the wrong form, namely a number as id and a bare array in place of the object
    // with "data".
    const Case cases[] = {
        {"server errors", StubReply::json(R"({"message":"down"})", 500), StubReply::json("{}", 503)},
        {"empty pages", StubReply::json(R"({"data":[],"totalCount":0})"), StubReply::json(R"({"data":[]})")},
        {"wrong shapes", StubReply::json(R"({"data":[{"id":7}]})"), StubReply::json(R"([1,2])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        stub->on("POST", kCalendarSearch, c.calendar);
        stub->on("POST", kCategorySearch, c.categories);
        // Each case gets a new holder that had nothing before, so keeping what was there means
        // staying empty. The part after the loop repeats it with a holder that has data.
        open();
        ASSERT_TRUE(loaded());
        EXPECT_TRUE(holder->calendarItems().empty());
        EXPECT_TRUE(holder->weekItems().empty());
        EXPECT_TRUE(holder->categories().empty());
        EXPECT_TRUE(holder->patientCategories().empty());
    }

    stub->clearRequests();
    stub->on("POST", kCalendarSearch, StubReply::json(kCalendar));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    ASSERT_TRUE(loaded());
    stub->clearRequests();
    stub->on("POST", kCalendarSearch, StubReply::json("{}", 500));
    stub->on("POST", kCategorySearch, StubReply::json(R"({"data":[]})"));
    // The calendar search now answers 500 and the category search an empty page. The wait that
    // follows needs one category search, which shows that the second step runs even after the
    // first has failed.
    QCoro::waitFor(holder->getFoodCalendar());
    ASSERT_TRUE(loaded());
    EXPECT_EQ(dietIdsOf(holder->weekItems()), (std::vector<std::string>{"today", "sixth"}));
    EXPECT_EQ(dietIdsOf(holder->employeeCategories()), (std::vector<std::string>{"c2"}));
}

// Reloading twice in a row leaves each matching item in the week once.
TEST_F(DietProviderTest, ReloadingKeepsEachItemOnce) {
    stub->on("POST", kCalendarSearch, StubReply::json(kCalendar));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    ASSERT_TRUE(loaded());
    // Lists that were appended to and not rebuilt would show "today" and "sixth" three times after
    // the first load and two reloads.
    QCoro::waitFor(holder->getFoodCalendar());
    QCoro::waitFor(holder->getFoodCalendar());
    // Lets the replies still on their way come in before the lists are checked, so a late one
    // can't slip past the test.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(dietIdsOf(holder->weekItems()), (std::vector<std::string>{"today", "sixth"}));
    EXPECT_EQ(holder->patientCategories().size(), 2u);
}

// A load overtaken by a newer one, or answered after the holder closed, changes nothing.
TEST_F(DietProviderTest, LateRepliesChangeNothing) {
    // The counter is shared with the reply function, which uses it to tell the first search from
    // later ones. The first gets "old" after a delay, the next gets "new" at once.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kCalendarSearch,
             test::slowFirstReply(R"({"data":[{"id":"old","date":"2024-05-01"}]})", R"({"data":[{"id":"new","date":"2024-05-02"}]})", calls));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    // The first load's search is the one held back: it reaches the server before the reload.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() >= 1; }, 5000));
    // Started while the first search is still held back, so "new" arrives before "old".
    QCoro::waitFor(holder->getFoodCalendar());
    // The check only means something once the held reply has come in as well; before that, "new"
    // would be there whether or not late replies are dropped.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(dietIdsOf(holder->calendarItems()), (std::vector<std::string>{"new"}));
    EXPECT_FALSE(holder->loading());

    // With the counter back at 0, the next holder's search is again the slow one.
    calls->store(0);
    stub->clearRequests();
    open();
    // Closes the holder before the test waits for anything, so the reply to its calendar search
    // finds it gone.
    holder.reset();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", kCategorySearch).empty()) << "a closed holder starts no category load";
}

// The cells of a fixture week (2024-05-01 to 2024-05-07): every empty cell first, patients' one
// row long and employees' 80 minutes, then one filled cell of 60 minutes per item of a category
// of the view, at (day, category).
constexpr const char* kWeek = R"({"data":[
    {"id":"today","date":"2024-05-01","categoryId":"c1"},
    {"id":"yesterday","date":"2024-04-30","categoryId":"c1"},
    {"id":"timed","date":"2024-05-03T00:00:00","categoryId":"c3"},
    {"id":"third","date":"2024-05-03","categoryId":"c3"},
    {"id":"staff","date":"2024-05-07","categoryId":"c2"},
    {"id":"beyond","date":"2024-05-08","categoryId":"c2"},
    {"id":"guest","date":"2024-05-02","categoryId":"c4"},
    {"id":"orphan","date":"2024-05-02"}],"totalCount":8})";

// Column is the day's place in the week and row the category's place in its view, both from 0. The
// defaulted comparison lets whole vectors be checked with one EXPECT_EQ.
struct CellLine {
    int column, row, duration;
    bool filled;
    std::string categoryId;
    bool operator==(const CellLine&) const = default;
};
// Keeps the filled cells in their order and copies the cell's hour into row: in this calendar the
// hour stands for a category, not for a time of day.
std::vector<CellLine> filledOf(const std::vector<DietCalendarCell>& cells) {
    std::vector<CellLine> out;
    for (const auto& c : cells)
        if (c.filled) out.push_back({c.position.day, c.position.hour, c.duration, true, c.categoryId});
    return out;
}

TEST_F(DietProviderTest, EachViewHoldsItsEmptyCellsThenOneFilledCellPerItemOfItsCategories) {
    stub->on("POST", kCalendarSearch, StubReply::json(kWeek));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(holder->headers(), holder->dates());
    for (const bool patients : {true, false}) {
        SCOPED_TRACE(patients ? "patients" : "employees");
        const auto& cells = patients ? holder->patientSlots() : holder->employeeSlots();
        const std::size_t rows = patients ? 2 : 1;
        // Patients have two categories: 7 * 2 empty cells and two filled ones, 16 in all.
        // Employees have one: 7 empty cells and one filled, 8 in all.
        ASSERT_EQ(cells.size(), 7 * rows + (patients ? 2 : 1));
        for (std::size_t i = 0; i < 7 * rows; ++i) {
            EXPECT_FALSE(cells[i].filled);
            // The empty cells run day by day, with the rows of one day next to each other. With
            // two rows, i = 5 gives day 5 / 2 = 2 and row 5 % 2 = 1.
            EXPECT_EQ(cells[i].position, (CalendarDateTimeModel{int(i / rows), int(i % rows), 0}));
            EXPECT_EQ(cells[i].duration, patients ? 60 : 80);
        }
    }
    // "today" is day 0 in row 0 for c1, and "third" on 2024-05-03 is day 2 in row 1 for c3.
    // "guest" and "orphan" are in the week but have no category in a view, so they get no cell.
    EXPECT_EQ(filledOf(holder->patientSlots()),
              (std::vector<CellLine>{{0, 0, 60, true, "c1"}, {2, 1, 60, true, "c3"}}));
    EXPECT_EQ(filledOf(holder->employeeSlots()), (std::vector<CellLine>{{6, 0, 60, true, "c2"}}));
    EXPECT_EQ(holder->patientSlots().back().date, "2024-05-03");

    // A filled cell's reload runs the calendar search again; reloading twice keeps each item once.
    stub->clearRequests();
    holder->patientSlots().back().onSaved();
    ASSERT_TRUE(his::test::waitFor([this] { return stub->requestsTo("POST", kCategorySearch).size() == 1 && !holder->loading(); }, 5000));
    QCoro::waitFor(holder->getFoodCalendar());
    // The requests were not cleared after the first reload, so this waits for a count of 2.
    // loaded() can't be used here, as it wants exactly 1.
    ASSERT_TRUE(his::test::waitFor([this] { return stub->requestsTo("POST", kCategorySearch).size() == 2 && !holder->loading(); }, 5000));
    EXPECT_EQ(stub->requestsTo("POST", kCalendarSearch).size(), 2u);
    // The week is chosen by date alone, so "guest" and "orphan" are in it although neither view
    // shows them.
    EXPECT_EQ(dietIdsOf(holder->weekItems()), (std::vector<std::string>{"today", "third", "staff", "guest", "orphan"}));
    EXPECT_EQ(holder->patientSlots().size(), 16u);
}

// With no category of a view, and when the first category search fails, the views have their
// seven headers and no cells.
TEST_F(DietProviderTest, AViewWithoutCategoriesHasHeadersAndNoCells) {
    stub->on("POST", kCalendarSearch, StubReply::json(kWeek));
    stub->on("POST", kCategorySearch, StubReply::json(R"({"data":[{"id":"c2","name":"Staff","type":"EMPLOYEE"}]})"));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(holder->headers().size(), 7u);
    EXPECT_TRUE(holder->patientSlots().empty());
    // Seven empty cells for the single employee category and one filled cell for "staff".
    EXPECT_EQ(holder->employeeSlots().size(), 8u);

    stub->clearRequests();
    stub->on("POST", kCategorySearch, StubReply::json("{}", 500));
    // A new holder has no earlier categories to fall back on. The calendar items still load, but
    // without categories there are no rows to put them in.
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(holder->headers().size(), 7u);
    EXPECT_TRUE(holder->patientSlots().empty());
    EXPECT_TRUE(holder->employeeSlots().empty());
}

// A holder made yesterday and shown today starts its week today and reloads; shown again the
// same day, nothing changes.
TEST_F(DietProviderTest, AHolderShownOnALaterDayStartsItsWeekToday) {
    // The clock reads this shared value at each call, so the test can move time by assigning to
    // it. From 23:50 to 00:05 the local date changes, while in UTC both times fall on 30 April; a
    // week started from the UTC date would not move.
    auto now = std::make_shared<DateTime>(DateTime::local(2024, 4, 30, 23, 50));
    ScopedClock moving([now] { return *now; });
    stub->on("POST", kCalendarSearch, StubReply::json(kWeek));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(holder->dates().front(), "2024-04-30");
    // With the week starting on 30 April, "today" is day 1 and "yesterday" day 0. Filled cells
    // follow the order of the reply and not the days, so day 1 comes first. "staff" on 7 May is
    // still outside.
    EXPECT_EQ(filledOf(holder->patientSlots()), (std::vector<CellLine>{{1, 0, 60, true, "c1"}, {0, 0, 60, true, "c1"},
                                                                      {3, 1, 60, true, "c3"}}));
    EXPECT_FALSE(holder->followToday());

    *now = DateTime::local(2024, 5, 1, 0, 5);
    stub->clearRequests();
    EXPECT_TRUE(holder->followToday());
    // Dates and headers move at once, before the reload has been answered.
    EXPECT_EQ(holder->dates().front(), "2024-05-01");
    EXPECT_EQ(holder->headers().front(), "2024-05-01");
    EXPECT_EQ(holder->dates().back(), "2024-05-07");
    ASSERT_TRUE(loaded());
    EXPECT_EQ(stub->requestsTo("POST", kCalendarSearch).size(), 1u);
    EXPECT_EQ(filledOf(holder->patientSlots()), (std::vector<CellLine>{{0, 0, 60, true, "c1"}, {2, 1, 60, true, "c3"}}));
    // The week now ends on 7 May, so "staff" has come in as day 6, while "yesterday" has dropped
    // out of the patients' view.
    EXPECT_EQ(filledOf(holder->employeeSlots()), (std::vector<CellLine>{{6, 0, 60, true, "c2"}}));
}

// The day stepper moves only the shown day, by whole days; "today" takes it back.
TEST_F(DietProviderTest, TheDayStepperChangesOnlyTheShownDay) {
    stub->on("POST", kCalendarSearch, StubReply::json(kWeek));
    stub->on("POST", kCategorySearch, StubReply::json(kCategories));
    open();
    ASSERT_TRUE(loaded());
    const auto dates = holder->dates();
    // The generation is compared at the end: if it is unchanged, stepping through the days has not
    // rebuilt the cells.
    const int generation = holder->cellsGeneration();
    stub->clearRequests();
    EXPECT_EQ(holder->selectedDate(), DateTime::local(2024, 5, 1, 22, 45));
    holder->addDateDashboard();
    holder->addDateDashboard();
    // Two steps on from 1 May give 3 May, and one back gives 2 May. The time of day, 22:45, is
    // kept throughout.
    EXPECT_EQ(holder->selectedDate(), DateTime::local(2024, 5, 3, 22, 45));
    holder->subtractDateDashboard();
    EXPECT_EQ(holder->selectedDate(), DateTime::local(2024, 5, 2, 22, 45));
    holder->todayDate();
    EXPECT_EQ(holder->selectedDate(), DateTime::local(2024, 5, 1, 22, 45));
    // Gives a request sent by mistake the time to show up before the count is checked against
    // zero.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(holder->dates(), dates);
    EXPECT_EQ(holder->cellsGeneration(), generation);
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
