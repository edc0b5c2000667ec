// The theatre plan calendar: the layout tables of the model, and the holder against the stub
// (what it sends, the paging of a range, the latest reply winning, late theatres, the carried
// surgery).
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/theatre/ot_calendar_model.h"
#include "core/theatre/ot_plan_calendar_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ot_plan_calendar_test {

// Makes n theatres with ids t1, t2 and so on, so the theatre in column c has the id numbered c +
// 1. The column checks below lean on that: column 2 must give t3. A count of 0 gives an empty
// list.
std::vector<OperationTheatre> theatres(int n) {
    std::vector<OperationTheatre> out;
    for (int i = 0; i < n; ++i) {
        OperationTheatre t;
        t.id = "t" + std::to_string(i + 1);
        t.name = "OR " + std::to_string(i + 1);
        out.push_back(t);
    }
    return out;
}

// An empty theatre leaves the theatre id unset rather than set to an empty text, and a missing end
// stays missing, so both gaps can be tested. The status defaults to PLANNED because a QUEUED
// surgery gets no block.
std::shared_ptr<Surgery> surgery(const std::string& id, const std::string& theatre, DateTime start,
                                 std::optional<DateTime> end, std::string status = "PLANNED") {
    auto s = std::make_shared<Surgery>();
    s->id = id;
    s->status = status;
    if (!theatre.empty()) s->operationTheatreId = theatre;
    s->plannedStartDateTime = start;
    s->plannedEndDateTime = end;
    return s;
}

// The time zone member comes first because members are built in the order they are declared: the
// local dates after it must be made while the zone is already in force.
class OtCalendarModelTest : public ::testing::Test {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // Monday 3 March 2025 to Sunday 9 March.
    const DateTime monday = DateTime::local(2025, 3, 3);
    // The end of a range is its last day, counted in: Monday 3 to Sunday 9 gives seven rows, not
    // six.
    const DateTime sunday = DateTime::local(2025, 3, 9);
    // A time in the middle of the day, so the tests show that a day's rows and cells start from
    // midnight and not from 11:20.
    const DateTime day = DateTime::local(2025, 3, 5, 11, 20);
};

// A start and end on the same day select the hourly layout, in which a row is one hour of 60 units
// and one cell fills it. Three theatres by 24 hours make the 72 cells.
TEST_F(OtCalendarModelTest, ASingleDayHasTwentyFourHourRowsOfOneCellPerTheatre) {
    const OtCalendarRows rows = OtCalendarModel::rows(day, day);
    ASSERT_TRUE(rows.singleDay);
    ASSERT_EQ(rows.labels.size(), 24u);
    EXPECT_EQ(rows.labels.front(), "00:00");
    EXPECT_EQ(rows.labels[9], "09:00");
    EXPECT_EQ(rows.labels.back(), "23:00");
    EXPECT_TRUE(rows.days.empty());

    const auto cells = OtCalendarModel::emptyCells(theatres(3), day, rows);
    ASSERT_EQ(cells.size(), 72u);
    for (const OtEmptyCell& cell : cells) {
        EXPECT_EQ(cell.offset, 0);
        EXPECT_EQ(cell.height, 60);
        EXPECT_TRUE(cell.bottomBorder);
    }
    // The arguments are the number of theatres, the rows, then the column, the row and the
    // distance down that row. A distance of 37 into row 14 of column 2 still gives the 14:00 cell
    // of t3.
    const auto at = OtCalendarModel::cellIndexAt(3, rows, 2, 14, 37);
    ASSERT_TRUE(at);
    const OtEmptyCell& third = cells[*at];
    EXPECT_EQ(third.column, 2);
    EXPECT_EQ(third.row, 14);
    EXPECT_EQ(third.theatreId, "t3");
    EXPECT_EQ(third.dateTime, DateTime::local(2025, 3, 5, 14));
    // Columns and rows count from 0, so with three theatres column 3 is one too far, as is row 24
    // of a day. Both give no index, which a caller must check before it looks into the cells.
    EXPECT_FALSE(OtCalendarModel::cellIndexAt(3, rows, 3, 0, 0));
    EXPECT_FALSE(OtCalendarModel::cellIndexAt(3, rows, 0, 24, 0));
}

// Over several days a row is one day, and for each theatre it holds 24 hour cells of 2 units,
// which take 48 of the row's 60 units. Three theatres by seven days by 24 hours make 504 cells.
TEST_F(OtCalendarModelTest, AWeekHasADayRowOfTwentyFourCellsAndAMonthOneRowPerDay) {
    const OtCalendarRows rows = OtCalendarModel::rows(monday, sunday);
    ASSERT_FALSE(rows.singleDay);
    ASSERT_EQ(rows.labels.size(), 7u);
    EXPECT_EQ(rows.labels.front(), "2025-03-03");
    EXPECT_EQ(rows.labels.back(), "2025-03-09");
    ASSERT_EQ(rows.days.size(), 7u);
    EXPECT_EQ(rows.days[2], DateTime::local(2025, 3, 5));

    const auto cells = OtCalendarModel::emptyCells(theatres(3), monday, rows);
    ASSERT_EQ(cells.size(), 504u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells come in unbroken runs of 24 hours, so the remainder is the hour. Hour 14 starts at
        // 28, and only hour 23, at 46, draws the line that closes the day.
        const int k = static_cast<int>(i % 24);
        EXPECT_EQ(cells[i].offset, 2 * k);
        EXPECT_EQ(cells[i].height, 2);
        EXPECT_EQ(cells[i].bottomBorder, k == 23) << i;
    }
    // Cell 14 of Wednesday's row stands for Wednesday 14:00; the last twelve sixtieths hold none.
    const auto wednesday = OtCalendarModel::cellIndexAt(3, rows, 1, 2, 29);
    ASSERT_TRUE(wednesday);
    EXPECT_EQ(cells[*wednesday].dateTime, DateTime::local(2025, 3, 5, 14));
    EXPECT_EQ(cells[*wednesday].theatreId, "t2");
    EXPECT_FALSE(OtCalendarModel::cellIndexAt(3, rows, 1, 2, 48));

    // A month counts both ends too, so 1 to 30 April gives 30 rows.
    EXPECT_EQ(OtCalendarModel::rows(DateTime::local(2025, 4, 1), DateTime::local(2025, 4, 30)).labels.size(), 30u);
    // Without theatres there are no columns, and so no cells, even though the week still has its
    // rows.
    EXPECT_TRUE(OtCalendarModel::emptyCells({}, monday, rows).empty());
}

// A block uses the units of the empty cells in the same layout, so it covers the hours it stands
// for. On a single day one minute is one unit and the row is the start hour. Over a week one hour
// is 2 units, the row is the day and the offset runs from midnight.
TEST_F(OtCalendarModelTest, BlocksLieOnTheScaleOfTheirCells) {
    const auto t = theatres(3);
    const auto dayRows = OtCalendarModel::rows(day, day);
    const auto weekRows = OtCalendarModel::rows(monday, sunday);
    struct Case {
        const char* what;
        DateTime start;
        std::optional<DateTime> end;
        int dayRow, dayOffset, dayHeight;
        int weekRow, weekOffset, weekHeight;
    };
    // For 09:30 to 11:00 the day gives row 9, offset 30 and height 90; the week gives row 2,
    // offset 19 from 9.5 hours times 2, and height 3. Parts of a unit are cut, not rounded: 45
    // minutes is 1.5 units and gives 1. The height stays at 1 or more, so 15 minutes, a missing
    // end and an end before the start still show. A block past midnight is not clipped: 23:00 to
    // 01:00 keeps its 120.
    const Case cases[] = {
        {"09:30-11:00", DateTime::local(2025, 3, 5, 9, 30), DateTime::local(2025, 3, 5, 11), 9, 30, 90, 2, 19, 3},
        {"14:00-15:00 on the 14:00 cell", DateTime::local(2025, 3, 5, 14), DateTime::local(2025, 3, 5, 15), 14, 0, 60, 2, 28, 2},
        {"23:00 to 01:00 next day", DateTime::local(2025, 3, 5, 23), DateTime::local(2025, 3, 6, 1), 23, 0, 120, 2, 46, 4},
        {"45 minutes", DateTime::local(2025, 3, 5, 8), DateTime::local(2025, 3, 5, 8, 45), 8, 0, 45, 2, 16, 1},
        {"15 minutes", DateTime::local(2025, 3, 5, 8), DateTime::local(2025, 3, 5, 8, 15), 8, 0, 15, 2, 16, 1},
        {"no planned end", DateTime::local(2025, 3, 5, 10, 10), std::nullopt, 10, 10, 1, 2, 20, 1},
        {"an end before the start", DateTime::local(2025, 3, 5, 10), DateTime::local(2025, 3, 5, 9), 10, 0, 1, 2, 20, 1},
    };
    for (const Case& c : cases) {
        // The same surgery goes through both layouts, so a change to one scale that breaks the
        // other shows up in the same case.
        const std::vector<std::shared_ptr<Surgery>> one{surgery("s", "t2", c.start, c.end)};
        const auto inDay = OtCalendarModel::blocks(t, one, dayRows);
        ASSERT_EQ(inDay.size(), 1u) << c.what;
        EXPECT_EQ(inDay[0].column, 1) << c.what;
        EXPECT_EQ(inDay[0].row, c.dayRow) << c.what;
        EXPECT_EQ(inDay[0].offset, c.dayOffset) << c.what;
        EXPECT_EQ(inDay[0].height, c.dayHeight) << c.what;
        const auto inWeek = OtCalendarModel::blocks(t, one, weekRows);
        ASSERT_EQ(inWeek.size(), 1u) << c.what;
        EXPECT_EQ(inWeek[0].row, c.weekRow) << c.what;
        EXPECT_EQ(inWeek[0].offset, c.weekOffset) << c.what;
        EXPECT_EQ(inWeek[0].height, c.weekHeight) << c.what;
    }
}

// Blocks are sorted by column, then day, then start, whatever order the surgeries come in. A
// surgery with no theatre, with a theatre that is not in the list, or with the status QUEUED gets
// no block. One on a day outside the rows is kept with row -1, so code that places blocks must
// expect that value.
TEST_F(OtCalendarModelTest, BlocksGoByTheatreThenDayThenStartAndLeaveOutWhatHasNoColumn) {
    const auto t = theatres(2);
    const std::vector<std::shared_ptr<Surgery>> surgeries{
        surgery("late", "t1", DateTime::local(2025, 3, 5, 11), DateTime::local(2025, 3, 5, 12, 30)),
        surgery("other", "t2", DateTime::local(2025, 3, 5, 8), DateTime::local(2025, 3, 5, 9)),
        surgery("early", "t1", DateTime::local(2025, 3, 5, 10), DateTime::local(2025, 3, 5, 12)),
        surgery("unlisted", "t9", DateTime::local(2025, 3, 5, 10), DateTime::local(2025, 3, 5, 12)),
        surgery("none", "", DateTime::local(2025, 3, 5, 10), DateTime::local(2025, 3, 5, 12)),
        surgery("queued", "t1", DateTime::local(2025, 3, 5, 13), DateTime::local(2025, 3, 5, 14), "QUEUED"),
        surgery("next week", "t1", DateTime::local(2025, 3, 12, 9), DateTime::local(2025, 3, 12, 10)),
    };
    const auto laid = OtCalendarModel::blocks(t, surgeries, OtCalendarModel::rows(monday, sunday));
    std::vector<std::string> order;
    // Each block becomes one text of id, column and row, so a single comparison checks the order,
    // the places and what was left out.
    for (const auto& b : laid) order.push_back(*b.surgery->id + "@" + std::to_string(b.column) + "/" + std::to_string(b.row));
    // The surgery of 12 March follows those of 5 March because of its day; sorting by its row of
    // -1 would put it first.
    EXPECT_EQ(order, (std::vector<std::string>{"early@0/2", "late@0/2", "next week@0/-1", "other@1/2"}));
    // The first block is the one from 10:00 to 12:00. Its minutes are the real length and not the
    // height, which is 4 on the week's scale.
    EXPECT_EQ(laid[0].minutes, 120);
    EXPECT_TRUE(OtCalendarModel::blocks({}, surgeries, OtCalendarModel::rows(day, day)).empty());
}

// ---- the holder against the stub

constexpr const char* kTheatres = "/ot/operation-theatre/search";
constexpr const char* kSearch = "/ot/surgery/search";
constexpr const char* kTheatreList = R"({"data":[{"id":"t1","name":"OR A"},{"id":"t2","name":"OR B"}],"totalCount":2})";

// The values are glued in as they are, with no escaping, so they must hold no quotes or
// backslashes. The times carry no zone and are read as local time: 12:00:00 ends up in row 12.
std::string surgeryJson(const std::string& id, const std::string& theatre, const std::string& start, const std::string& end) {
    return R"({"id":")" + id + R"(","status":"PLANNED","operationTheatreId":")" + theatre +
           R"(","plannedStartDateTime":")" + start + R"(","plannedEndDateTime":")" + end + R"("})";
}

// The total is given apart from the items because a page can hold fewer than the whole range: the
// first page of 100 says 150, and a second page is then asked for.
std::string page(const std::vector<std::string>& items, int total) {
    std::string data;
    for (const auto& item : items) data += (data.empty() ? "" : ",") + item;
    return R"({"data":[)" + data + R"(],"totalCount":)" + std::to_string(total) + "}";
}

// Each test sets its replies before it builds the holder, because construction already starts the
// requests. The zone comes before the clock because the clock's local time is made in it. The
// holder is declared last, so among these members it is destroyed first, while the clock and the
// notifier still exist.
class OTPlanCalendarProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // This override hides the base's SetUp from the test runner, so it has to call it itself,
        // and before it uses the stub. A test can set another reply for the same path afterwards.
        test::ServerFixture::SetUp();
        stub->on("POST", kTheatres, StubReply::json(kTheatreList));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    }
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 5, 10, 15)};
    test::RecordingNotifier notes;
    std::unique_ptr<OTPlanCalendarProvider> holder;

    std::vector<Json> searches() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kSearch)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // A surgery without an id shows as an empty text instead of being skipped, so the list is as
    // long as the list of blocks.
    std::vector<std::string> blockIds() const {
        std::vector<std::string> ids;
        for (const auto& b : holder->blocks()) ids.push_back(b.surgery->id.value_or(""));
        return ids;
    }
};

TEST_F(OTPlanCalendarProviderTest, TodayIsLaidOutFromTheTheatresAndTheRangeReadWhole) {
    // 150 surgeries: the second page is read too.
    std::vector<std::string> first, second;
    for (int i = 0; i < 100; ++i) first.push_back(surgeryJson("a" + std::to_string(i), "t1", "2025-03-05T09:00:00", "2025-03-05T10:00:00"));
    for (int i = 0; i < 50; ++i) second.push_back(surgeryJson("b" + std::to_string(i), "t2", "2025-03-05T12:00:00", "2025-03-05T13:30:00"));
    const std::string one = page(first, 150), two = page(second, 150);
    // The strings are copied into the handler, which the stub keeps after this statement. It
    // answers by the page number in the request: page 0 gets the first 100, another page the last
    // 50.
    stub->on("POST", kSearch, [one, two](const test::RecordedRequest& r) {
        return StubReply::json(Json::parse(r.body)["range"]["page"] == 0 ? one : two);
    });
    holder = std::make_unique<OTPlanCalendarProvider>(std::nullopt);
    // Theatres and surgeries come by separate requests and either may be last, so both are waited
    // for.
    ASSERT_TRUE(test::waitFor([this] { return holder->surgeries().size() == 150 && holder->theatres().size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());

    EXPECT_TRUE(holder->isListView());
    EXPECT_EQ(holder->headers(), (std::vector<std::string>{"OR A", "OR B"}));
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kTheatres).at(0).body), Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})"));
    const auto bodies = searches();
    ASSERT_EQ(bodies.size(), 2u);
    // The clock stands at 10:15, yet the search spans the whole day, with both ends in one text.
    // Queued surgeries are left out by the request as well as by the layout.
    EXPECT_EQ(bodies[0], Json::parse(R"({
        "filter":[[{"key":"plannedStartDateTime","operation":"BET","value":"2025-03-05 00:00:00 - 2025-03-05 23:59:59","obj":null},
                   {"key":"status","operation":"NEQ","value":"QUEUED","obj":null}]],
        "range":{"count":100,"page":0},"sort":[]})"));
    EXPECT_EQ(bodies[1]["range"]["page"], 1);
    EXPECT_EQ(holder->rowLabels().size(), 24u);
    EXPECT_EQ(holder->emptyCells().size(), 48u);
    ASSERT_EQ(holder->blocks().size(), 150u);
    // Blocks go by theatre first, so the last one comes from the second page: t2 from 12:00 to
    // 13:30, which is row 12 and 90 units.
    EXPECT_EQ(holder->blocks().back().column, 1);
    EXPECT_EQ(holder->blocks().back().row, 12);
    EXPECT_EQ(holder->blocks().back().height, 90);

    const OtEmptyCell* cell = holder->emptyCellAt(1, 10, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->dateTime, DateTime::local(2025, 3, 5, 10));
    // Nothing to plan: the cell carries no surgery.
    EXPECT_FALSE(holder->placePlanSurgery(*cell));

    // Switching the view lays nothing out again, so the version must stay the same.
    const int version = holder->layoutVersion();
    holder->changeIsListView();
    EXPECT_FALSE(holder->isListView());
    EXPECT_EQ(holder->layoutVersion(), version);
}

// The first search is answered late and the second at once, so the replies arrive in the wrong
// order. The holder must keep the result of the latest request and drop the older one, or a single
// day's surgeries would replace those of the chosen week.
TEST_F(OTPlanCalendarProviderTest, ASlowReplyOvertakenByANewerRangeChangesNothing) {
    // Shared because the handler, which stays with the stub, and the waits below both use the
    // counter.
    auto calls = std::make_shared<std::atomic<int>>(0);
    const std::string old = page({surgeryJson("old", "t1", "2025-03-05T09:00:00", "2025-03-05T10:00:00")}, 1);
    const std::string week = page({surgeryJson("new", "t2", "2025-03-06T14:00:00", "2025-03-06T15:00:00")}, 1);
    stub->on("POST", kSearch, [calls, old, week](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(++*calls == 1 ? old : week);
        if (*calls == 1) reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    holder = std::make_unique<OTPlanCalendarProvider>(std::nullopt);
    // Changing the range earlier could let the second search take the slow reply meant for the
    // first.
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }, 5000));
    holder->onChangeDate(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 9));
    ASSERT_TRUE(test::waitFor([&] { return *calls == 2 && !holder->surgeries().empty(); }, 5000));
    // The late reply has to come in before the checks, or they would pass without having tested
    // it.
    ASSERT_TRUE(waitForReplies());
    QCoreApplication::processEvents();
    ASSERT_EQ(holder->surgeries().size(), 1u);
    EXPECT_EQ(holder->surgeries()[0]->id, "new");
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"new"}));
    // Thursday 6 March is the fourth day from Monday 3, so row 3; 14 hours at 2 units give the
    // offset 28.
    EXPECT_EQ(holder->blocks()[0].row, 3);
    EXPECT_EQ(holder->blocks()[0].offset, 28);
    EXPECT_EQ(holder->rowLabels().size(), 7u);
}

// The surgeries arrive while there are no columns, so cells and blocks are empty though the
// surgery is held. When the theatres come, the holder must lay out again by itself, giving 2 by 24
// cells and the block in column 1.
TEST_F(OTPlanCalendarProviderTest, TheatresArrivingAfterTheRangeLayItOutAgain) {
    StubReply slow = StubReply::json(kTheatreList);
    slow.delay = std::chrono::milliseconds(300);
    // Replaces the quick reply from SetUp, and must do so before the holder is built.
    stub->on("POST", kTheatres, slow);
    stub->on("POST", kSearch, StubReply::json(page({surgeryJson("s1", "t2", "2025-03-05T10:00:00", "2025-03-05T11:00:00")}, 1)));
    holder = std::make_unique<OTPlanCalendarProvider>(std::nullopt);
    ASSERT_TRUE(test::waitFor([this] { return holder->surgeries().size() == 1; }, 5000));
    EXPECT_TRUE(holder->emptyCells().empty());
    EXPECT_TRUE(holder->blocks().empty());
    ASSERT_TRUE(test::waitFor([this] { return holder->theatres().size() == 2; }, 5000));
    EXPECT_EQ(holder->emptyCells().size(), 48u);
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(holder->blocks()[0].column, 1);
    ASSERT_TRUE(waitForReplies());
}

// A holder built with a surgery id searches the day of that surgery's planned start, 7 March, and
// not the clock's 5 March. Its very first search already names that day, so it has to know the
// surgery before it searches.
TEST_F(OTPlanCalendarProviderTest, TheCarriedSurgeryOpensItsDayAndTakesTheChosenCell) {
    stub->on("GET", "/ot/surgery/q1", StubReply::json(R"({"id":"q1","status":"QUEUED","plannedStartDateTime":"2025-03-07T08:00:00"})"));
    stub->on("POST", kSearch, StubReply::json(page({surgeryJson("s1", "t1", "2025-03-07T09:00:00", "2025-03-07T10:00:00")}, 1)));
    holder = std::make_unique<OTPlanCalendarProvider>(std::string("q1"));
    EXPECT_FALSE(holder->isListView());
    // Read before the test waits for replies. In this view the labels start at 08:00, while the
    // model's own labels for a single day start at 00:00.
    EXPECT_EQ(holder->rowLabels().front(), "08:00");
    ASSERT_TRUE(test::waitFor([this] { return holder->planSurgery() && holder->blocks().size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // The range start keeps the surgery's 08:00, but the search still covers the day from 00:00:00
    // to 23:59:59.
    EXPECT_EQ(holder->rangeStart(), DateTime::local(2025, 3, 7, 8));
    EXPECT_EQ(searches().at(0)["filter"][0][0]["value"], "2025-03-07 00:00:00 - 2025-03-07 23:59:59");

    // Rows still count from midnight although the labels start at 08:00, so row 10 of column 1 is
    // 10:00 in t2.
    const OtEmptyCell* cell = holder->emptyCellAt(1, 10, 0);
    ASSERT_NE(cell, nullptr);
    // Placing writes the cell into the carried surgery: the theatre id, the theatre record and the
    // planned start, which moves from 08:00 to 10:00.
    ASSERT_TRUE(holder->placePlanSurgery(*cell));
    const auto& carried = *holder->planSurgery();
    EXPECT_EQ(carried.operationTheatreId, "t2");
    ASSERT_TRUE(carried.operationTheatre);
    EXPECT_EQ(carried.operationTheatre->name, "OR B");
    EXPECT_EQ(carried.plannedStartDateTime, DateTime::local(2025, 3, 7, 10));
}

// A failed reload must not empty the calendar: the surgery and its block from the last good answer
// stay, and an error note carries the server's message.
TEST_F(OTPlanCalendarProviderTest, AFailedSearchKeepsTheBlocksAndSaysSo) {
    stub->on("POST", kSearch, StubReply::json(page({surgeryJson("s1", "t1", "2025-03-05T09:00:00", "2025-03-05T10:00:00")}, 1)));
    holder = std::make_unique<OTPlanCalendarProvider>(std::nullopt);
    ASSERT_TRUE(test::waitFor([this] { return holder->blocks().size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // Set only after the first load is over, so that the calendar has something to keep when the
    // next search fails.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"Server is down"})", 500));
    // Runs the event loop until the search has finished, so its outcome can be checked straight
    // away.
    QCoro::waitFor(holder->searchSurgeries());
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(holder->surgeries().size(), 1u);
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, "Server is down");
}

} // namespace ot_plan_calendar_test
