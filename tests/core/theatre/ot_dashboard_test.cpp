// The theatre dashboard, the room board and the staff time table: the records' lenient readings,
// the requests the holders send on the stub and how they take the replies, and the time table's
// geometry.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"
#include "core/theatre/ot_dashboard_provider.h"
#include "core/theatre/ot_room_status_provider.h"
#include "core/theatre/time_table_geometry.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ot_dashboard_test {

// Checks records read from JSON, then the time table's arithmetic, then holders that load through
// the stub. A holder starts loading when it is built, so the replies are set first, and a test
// waits for the data and for outstanding replies before it reads. The dashboard fetches the
// theatres and then searches the surgery of each occupied one to complete its row. The room board
// loads theatres and states, and a status change gives back either nothing or the server's
// message.
constexpr const char* kTheatres = "/ot/operation-theatre/search";
constexpr const char* kSurgeries = "/ot/surgery/search";

// Keeps the order of the list, which the tests use to tell the rows apart. The total equals the
// number of rows, so the page reads as complete.
std::string theatrePage(const std::vector<std::pair<std::string, std::string>>& theatres) {
    Json data = Json::array();
    for (const auto& [id, status] : theatres) data.push_back({{"id", id}, {"name", "OR " + id}, {"status", status}});
    return Json{{"data", data}, {"total", data.size()}}.dump();
}

// Unreadable or absent fields must become unset values, so that one bad entry costs neither its
// row nor the whole list.
TEST(OtDashboardRecords, ReadLenientlyAndKeepWhatTheReplyLacks) {
    const auto periods = OtDashboardPeriodList::fromJson(Json::parse(
        R"({"data":[{"count":3,"periodStart":"2025-03-03T00:00:00"},{"periodStart":"soon"}]})"));
    ASSERT_EQ(periods.data.size(), 2u);
    EXPECT_EQ(periods.data[0].periodStart, DateTime::local(2025, 3, 3));
    // The date "soon" can't be read and the count is absent, yet the entry stays in the list with
    // both unset.
    EXPECT_FALSE(periods.data[1].periodStart);
    EXPECT_FALSE(periods.data[1].count);
    EXPECT_TRUE(OtDashboardPeriodList::fromJson(Json::object()).data.empty());
    EXPECT_TRUE(OtDashboardPractitionerList::fromJson(Json::object()).data.empty());
    // Procedures tell a missing list from an empty one, which the two lists above don't. The
    // dashboard needs this, because a reply without a list must keep the procedures shown.
    EXPECT_FALSE(OtDashboardProcedureList::fromJson(Json::object()).data);
    EXPECT_TRUE(OtDashboardProcedureList::fromJson(Json::parse(R"({"data":[]})")).data);

    OtWithSurgery row;
    row.fullInfo = "x";
    const Json written = row.toJson();
    // Unset parts are written as null, so their keys are still present.
    EXPECT_TRUE(written.at("ot").is_null());
    EXPECT_TRUE(written.at("surgery").is_null());
    EXPECT_EQ(written.at("fullInfo"), "x");
}

// Positions are measured from the table's start at two pixels a minute, so an hour takes 120
// pixels.
TEST(TimeTableGeometryTest, ColumnsCoverEveryStartedHourAndBoxesLieAtTwoPixelsAMinute) {
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    const DateTime start = DateTime::local(2025, 3, 5);
    // The end lies one second before midnight, and the hour begun at 23:00 still gets its column,
    // which makes 24.
    const auto headers = TimeTableGeometry::hourHeaders(start, DateTime::local(2025, 3, 5, 23, 59, 59));
    ASSERT_EQ(headers.size(), 24u);
    EXPECT_EQ(headers.front(), start);
    EXPECT_EQ(headers.back(), DateTime::local(2025, 3, 5, 23));
    // A span of no length has no started hour, so it gives no column rather than one.
    EXPECT_TRUE(TimeTableGeometry::hourHeaders(start, start).empty());
    // A span from 09:30 to 10:15 starts at 09:00 and needs two columns.
    EXPECT_EQ(TimeTableGeometry::hourHeaders(DateTime::local(2025, 3, 5, 9, 30), DateTime::local(2025, 3, 5, 10, 15)).size(), 2u);

    // 09:30 is 570 minutes after midnight, so left is 1140, and 90 minutes give a width of 180. A
    // length of 59 minutes 54 seconds counts as 59 whole minutes, so 118 and not 120. A time
    // before the table's start is not cut off: 22:00 the day before lies 120 minutes earlier, at
    // -240. 23:15 is minute 1395, at 2790.
    struct Case {
        const char* what;
        DateTime from, to;
        int left, width;
    } cases[] = {
        {"09:30 to 11:00", DateTime::local(2025, 3, 5, 9, 30), DateTime::local(2025, 3, 5, 11), 1140, 180},
        {"59.9 minutes", DateTime::local(2025, 3, 5, 1), DateTime::local(2025, 3, 5, 1, 59, 54), 120, 118},
        {"the day before", DateTime::local(2025, 3, 4, 22), DateTime::local(2025, 3, 4, 23), -240, 120},
        {"after 23:00", DateTime::local(2025, 3, 5, 23, 15), DateTime::local(2025, 3, 5, 23, 45), 2790, 60},
    };
    for (const Case& c : cases) {
        const auto box = TimeTableGeometry::box(c.from, c.to, start, "OR");
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(box->left, c.left) << c.what;
        EXPECT_EQ(box->width, c.width) << c.what;
        EXPECT_EQ(box->top, 15) << c.what;
    }
    // The last booking lies inside the 24 columns.
    EXPECT_LT(2790 + 60, 24 * TimeTableGeometry::kColumnWidth);
    // A box needs a start; without one the result is empty instead of a box at zero.
    EXPECT_FALSE(TimeTableGeometry::box(std::nullopt, start, start, ""));

    OtDashboardPractitioner nobody;
    EXPECT_TRUE(TimeTableGeometry::boxes(nobody, start).empty());
    // The second surgery has no planned end, so it gets no box. The third has no theatre but keeps
    // its box with an empty label: 13:00 is minute 780, so left is 1560, and 30 minutes give 60.
    const auto entry = OtDashboardPractitioner::fromJson(Json::parse(R"({"operationTheatreSchedule":[
        {"theatre":{"id":"t1","name":"OR 1"},"surgery":{"id":"s1","plannedStartDateTime":"2025-03-05T09:30:00","plannedEndDateTime":"2025-03-05T11:00:00"}},
        {"surgery":{"id":"s2","plannedStartDateTime":"2025-03-05T12:00:00"}},
        {"surgery":{"id":"s3","plannedStartDateTime":"2025-03-05T13:00:00","plannedEndDateTime":"2025-03-05T13:30:00"}}]})"));
    EXPECT_EQ(TimeTableGeometry::boxes(entry, start),
              (std::vector<TimeTableBox>{{1140, 180, 15, "OR 1"}, {1560, 60, 15, ""}}));

    // The provider must give the same 24 columns as the geometry does for this day.
    PractitionerTimeTableProvider holder(start, DateTime::local(2025, 3, 5, 23, 59, 59));
    EXPECT_EQ(holder.hourHeaders().size(), 24u);
}

class OtDashboardProviderTest : public test::ServerFixture {
protected:
    // Declared before the clock, so the zone is set when the clock's local time is made.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 5, 10, 15)};

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", "/ot/dashboard/totals", StubReply::json(R"({"total":9,"queued":3,"scheduled":2,"inProgress":1,"completed":3})"));
        stub->on("POST", "/ot/dashboard/procedures", StubReply::json(R"({"data":[{"name":"Appendectomy","id":1,"count":4,"icd9Code":"47.09"}]})"));
        stub->on("POST", "/ot/dashboard/periods", StubReply::json(R"({"data":[{"count":2,"periodStart":"2025-03-03T00:00:00"},{"periodStart":"2025-03-04T00:00:00"}]})"));
        stub->on("POST", "/ot/dashboard/schedule/doctors", StubReply::json(R"({"data":[{"practitioner":{"id":"p1","firstName":"Bat"},"operationTheatreSchedule":[]}]})"));
        stub->on("POST", "/ot/dashboard/schedule/nurses", StubReply::json(R"({"data":[]})"));
        stub->on("POST", kTheatres, StubReply::json(theatrePage({{"t1", "READY_AVAILABLE"}, {"t2", "OCCUPIED"}, {"t3", "OCCUPIED"}})));
        // Answers by theatre: t3 has no surgery under way, any other theatre gets s1. It reads the
        // theatre from the first condition of the first filter group, so it depends on the holder
        // writing that condition first.
        stub->on("POST", kSurgeries, [](const test::RecordedRequest& r) {
            const Json body = Json::parse(r.body);
            if (body["filter"][0][0]["value"] == "t3") return StubReply::json(R"({"data":[],"total":0})");
            return StubReply::json(R"({"data":[{"id":"s1","status":"IN_PROGRESS","mainPractitioner":{"id":"p1","firstName":"Bat","lastName":"Dorj"},"service":{"id":"v","name":"Appendectomy"}}],"total":1})");
        });
    }

    // Gives the last body sent to the path, even if there were several. With no request it gives a
    // null value, so a comparison fails instead of reading past an empty list.
    Json only(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(OtDashboardProviderTest, OpeningSendsTheRangeTodayAndBuildsTheTheatreRowsInOrder) {
    OtDashboardProvider holder;
    // The nurse schedule is not part of the condition, since its reply is empty and would never
    // show; waiting for the replies below covers it.
    ASSERT_TRUE(test::waitFor([&] { return holder.theatreRows().size() == 3 && holder.totals() && !holder.chartPoints().empty()
                                           && !holder.procedures().empty() && !holder.doctorSchedule().empty(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    // At opening both ends of the range are the clock's present moment, not the start and end of
    // the day. Totals and procedures send it with the time, the chart and the schedules only the
    // date.
    const Json range = Json::parse(R"({"startDate":"2025-03-05T10:15:00.000","endDate":"2025-03-05T10:15:00.000"})");
    EXPECT_EQ(only("/ot/dashboard/totals"), range);
    EXPECT_EQ(only("/ot/dashboard/procedures"), range);
    // The chart starts with weekly periods until another is chosen.
    EXPECT_EQ(only("/ot/dashboard/periods"), Json::parse(R"({"startDate":"2025-03-05","endDate":"2025-03-05","period":"WEEKLY"})"));
    const Json today = Json::parse(R"({"startDate":"2025-03-05","endDate":"2025-03-05"})");
    EXPECT_EQ(only("/ot/dashboard/schedule/doctors"), today);
    EXPECT_EQ(only("/ot/dashboard/schedule/nurses"), today);
    EXPECT_EQ(only(kTheatres), Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})"));

    // Only the occupied theatres are searched, one after the other, for their surgery under way.
    const auto searches = stub->requestsTo("POST", kSurgeries);
    // Of the three theatres only t2 and t3 are occupied, so t1 causes no search.
    ASSERT_EQ(searches.size(), 2u);
    // Sorting by actual start, latest first, with a count of one picks the surgery that began last
    // if several are under way.
    EXPECT_EQ(Json::parse(searches[0].body), Json::parse(R"({"filter":[[
        {"key":"operationTheatreId","operation":"EQ","value":"t2","obj":null},
        {"key":"status","operation":"EQ","value":"IN_PROGRESS","obj":null}]],
        "range":{"count":1,"page":0},"sort":[{"ascending":false,"name":"actualStartDateTime"}]})"));
    // Rows keep the order of the theatre reply, although the surgeries arrive through later
    // searches.
    const auto& rows = holder.theatreRows();
    EXPECT_EQ(rows[0].ot->id, "t1");
    EXPECT_FALSE(rows[0].surgery);
    EXPECT_EQ(rows[0].fullInfo, "");
    ASSERT_TRUE(rows[1].surgery);
    // The labels go through translate here too, so the check holds in whatever language is set.
    EXPECT_EQ(rows[1].fullInfo, translate("Surgeon").toStdString() + ": " + rows[1].surgery->mainPractitioner->fullName() +
                                    " " + translate("Procedure").toStdString() + ": Appendectomy");
    // An occupied theatre whose search finds nothing keeps its row, with no surgery and an empty
    // text.
    EXPECT_FALSE(rows[2].surgery);
    EXPECT_EQ(rows[2].fullInfo, "");

    ASSERT_EQ(holder.chartPoints().size(), 2u);
    EXPECT_EQ(holder.chartPoints()[0].y, 2);
    // The second period came without a count; it is drawn as zero and keeps its date.
    EXPECT_EQ(holder.chartPoints()[1].y, 0);
    EXPECT_EQ(holder.chartPoints()[1].dateValue, DateTime::local(2025, 3, 4));
    EXPECT_EQ(holder.totals()->inProgress, 1);
    EXPECT_TRUE(holder.nurseSchedule().empty());
}

// Follows the shown data through replies that bring less than before. Only the chart is replaced,
// because its reply has a new point.
TEST_F(OtDashboardProviderTest, AChosenPeriodChangesOnlyTheChartAndEmptyRepliesKeepWhatWasShown) {
    OtDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return holder.theatreRows().size() == 3 && !holder.doctorSchedule().empty()
                                           && !holder.procedures().empty() && !holder.chartPoints().empty(); }, 5000));
    // The opening requests must be finished before the record is cleared, or a late one would be
    // counted below.
    ASSERT_TRUE(waitForReplies());
    stub->clearRequests();
    stub->on("POST", "/ot/dashboard/periods", StubReply::json(R"({"data":[{"count":7,"periodStart":"2025-03-01T00:00:00"}]})"));
    stub->on("POST", "/ot/dashboard/procedures", StubReply::json(R"({})"));
    stub->on("POST", "/ot/dashboard/schedule/doctors", StubReply::json(R"({"data":[]})"));
    // The holder keeps the chosen word "Month" and sends it to the server as MONTHLY.
    QCoro::waitFor(holder.searchDashboardPeriod(QStringLiteral("Month")));
    EXPECT_EQ(holder.period(), "Month");
    // Exactly one request shows that totals, procedures and schedules are left alone.
    ASSERT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(only("/ot/dashboard/periods")["period"], "MONTHLY");
    ASSERT_EQ(holder.chartPoints().size(), 1u);
    EXPECT_EQ(holder.chartPoints()[0].y, 7);

    // A range change keeps the chosen period; procedures without a list and an empty schedule
    // keep the rows shown.
    holder.onChangeDateRange(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 31, 23, 59, 59));
    // One request came from the period search above, so the range change adds three.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() == 4; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(only("/ot/dashboard/periods"), Json::parse(R"({"startDate":"2025-03-01","endDate":"2025-03-31","period":"MONTHLY"})"));
    EXPECT_EQ(holder.procedures().size(), 1u);
    // The schedule is searched directly here. Its reply is an empty list, and the doctor loaded at
    // opening must remain.
    QCoro::waitFor(holder.searchDashboardDoctorSchedule(StartEndDateBody("2025-03-05", "2025-03-05")));
    EXPECT_EQ(holder.doctorSchedule().size(), 1u);
}

// Adds nothing to the base, because each test needs its own replies set before the holder is
// built.
class OtRoomStatusProviderTest : public test::ServerFixture {};

TEST_F(OtRoomStatusProviderTest, LoadsTheatresNewestFirstAndTheServersStatesAndWaitsForAChange) {
    stub->on("POST", kTheatres, StubReply::json(theatrePage({{"t1", "OCCUPIED"}, {"t2", "READY_AVAILABLE"}})));
    stub->on("GET", "/ot/enums/all", StubReply::json(R"({"operationTheatreStatus":["READY_AVAILABLE","STERILE_FIELD"]})"));
    stub->on("PUT", "/ot/operation-theatre/t1/status", StubReply::json(R"({"id":"t1","status":"STERILE_FIELD"})"));
    stub->on("PUT", "/ot/operation-theatre/t2/status", StubReply::json(R"({"message":"Room is locked"})", 400));
    OtRoomStatusProvider holder;
    // Theatres and states come from separate requests, so both lists are waited for.
    ASSERT_TRUE(test::waitFor([&] { return holder.theatres().size() == 2 && holder.statusOptions().size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kTheatres).at(0).body),
              Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
    EXPECT_EQ(holder.statusOptions()[1].value, QStringLiteral("STERILE_FIELD"));
    // A state for which no description is known is still offered, with an empty one.
    EXPECT_EQ(holder.statusOptions()[1].description, QString());

    // An empty result means the server accepted the change; otherwise it holds the server's
    // message, as for t2 below.
    EXPECT_EQ(QCoro::waitFor(holder.onChangeRoomStatus("t1", "STERILE_FIELD")), std::nullopt);
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/ot/operation-theatre/t1/status").at(0).body),
              Json::parse(R"({"status":"STERILE_FIELD"})"));
    EXPECT_EQ(holder.theatres()[0].status, "STERILE_FIELD");
    EXPECT_EQ(QCoro::waitFor(holder.onChangeRoomStatus("t2", "STERILE_FIELD")), QStringLiteral("Room is locked"));
    // A refused change must leave the room's former status on the board.
    EXPECT_EQ(holder.theatres()[1].status, "READY_AVAILABLE");
}

// The theatre search succeeds with no rows, while the states answer with a server error. Both must
// leave an empty list and a usable holder.
TEST_F(OtRoomStatusProviderTest, FailedLoadsLeaveTheBoardEmpty) {
    stub->on("POST", kTheatres, StubReply::json(R"({"data":[],"total":0})"));
    stub->on("GET", "/ot/enums/all", StubReply::json("{}", 500));
    OtRoomStatusProvider holder;
    // Nothing in the holder changes here that could be waited for, so the test counts the two
    // requests and then waits for their replies.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(holder.theatres().empty());
    EXPECT_TRUE(holder.statusOptions().empty());
}

} // namespace ot_dashboard_test
