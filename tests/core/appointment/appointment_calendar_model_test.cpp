// The appointment calendar's holder: the two searches of a reload as they cross the wire (terms in
// order, the whole period, no sort), the tab and filter terms, a reload overtaken by a newer one,
// and the grid made from the two lists as a table of cases.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/calendar/calendar_layout_model.h"
#include "core/appointment/appointment_calendar_model.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his::appointment_calendar_model_test {
namespace {

using test::StubReply;

// The holder's period is given as two midnights, 1 May and 7 May, while the searches carry it out
// to the last second of the closing day. That is why this text ends in 23:59:59 and not in
// 00:00:00.
constexpr const char* kSlots = "/appointment/appointment-slot/search";
constexpr const char* kAppointments = "/appointment/appointment/search";
constexpr const char* kWeek = "2024-05-01 00:00:00 - 2024-05-07 23:59:59";

// Reads a JSON array into records through the type's own fromJson, so the table cases below go
// through the same parsing as a real answer. Text that does not parse throws and fails the test
// instead of passing as an empty list.
template <class R> std::vector<R> listOf(const std::string& json) {
    std::vector<R> out;
    for (const Json& item : parseJsonOrThrow(json)) out.push_back(R::fromJson(item));
    return out;
}

// The order of the members matters: the clock stands before the model, so the time is already
// fixed when the model is built and is released only after the model is gone. The model is also
// built before SetUp() registers the answers, which works because building it sends no search;
// every test starts its own loads.
class AppointmentCalendarModelTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The slot s1 and the appointment that names it in appointmentSlotId belong together, so a
        // plain reload gives one appointment and a grid with one practitioner column. Tests that
        // need other data register a new answer for the same path.
        stub->on("POST", kSlots, StubReply::json(R"({"data":[{"id":"s1","practitionerId":"d1",
            "startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00",
            "practitioner":{"id":"d1","voided":false}}]})"));
        stub->on("POST", kAppointments, StubReply::json(R"({"data":[{"id":"a1","appointmentSlotId":"s1","status":"BOOKED"}]})"));
    }
    // An index past the requests that were sent gives "none", so a search that never went out
    // shows up as a readable mismatch instead of a read past the end of the list.
    std::string line(const char* path, std::size_t index) const {
        const auto sent = stub->requestsTo("POST", path);
        return index < sent.size() ? test::filterLine(Json::parse(sent[index].body)) : "none";
    }
    // Looks at the newest request, for tests in which several steps each add another search to the
    // same path.
    std::string lastLine(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? "none" : test::filterLine(Json::parse(sent.back().body));
    }
    // ASSERT_TRUE may only stand in a function returning void. When it fails it leaves settle()
    // alone, and the calling test goes on to its own expectations.
    void settle() { ASSERT_TRUE(waitForReplies()); }

    ScopedClock clock{DateTime::local(2024, 5, 1, 10, 20)};
    AppointmentCalendarModel model{nullptr, DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0)};
};

// One reload must send exactly two searches, the slots first. Counting them also shows that
// building the model asked for nothing by itself.
TEST_F(AppointmentCalendarModelTest, TheFirstLoadAsksForSlotsThenAppointmentsOfTheWholePeriod) {
    model.reload();
    // Checked before any waiting: reload() has to set the flag before it returns to the caller,
    // not when the first answer arrives.
    EXPECT_TRUE(model.loading());
    settle();
    std::vector<test::RecordedRequest> sent;
    // The requests are kept in the order the stub received them, and other paths are left out, so
    // the indexes 0 and 1 below speak only about the two searches.
    for (const auto& request : stub->requests())
        if (request.path == kSlots || request.path == kAppointments) sent.push_back(request);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, kSlots);
    EXPECT_EQ(sent[1].path, kAppointments);
    EXPECT_EQ(line(kSlots, 0), std::string("startDateTime BET ") + kWeek + " AND practitionerId INN true #100000");
    EXPECT_EQ(line(kAppointments, 0), std::string("dateTime BET ") + kWeek + " AND status NEQ CANCELLED #100000");
    for (const auto& request : sent) {
        const Json body = Json::parse(request.body);
        EXPECT_EQ(body["range"]["page"], 0);
        // Both a missing sort and an empty one count as unsorted; the body is printed when neither
        // holds.
        EXPECT_TRUE(!body.contains("sort") || body["sort"].empty()) << body.dump();
    }
    EXPECT_FALSE(model.loading());
    ASSERT_EQ(model.grid().columns.size(), 1u);
    EXPECT_EQ(model.grid().columns[0].kind, CalendarOwnerKind::practitioner);
    EXPECT_EQ(model.appointments().size(), 1u);
}

TEST_F(AppointmentCalendarModelTest, EachTabAsksForItsOwnSlotsAndDropsSpecialtyAndDoctor) {
    // Choosing a specialty starts a load by itself, with no reload() call. The same goes for
    // chooseTab() below.
    model.chooseSpecialty(Specialty::fromJson(Json::parse(R"({"id":"sp1","name":"Cardiology"})")));
    settle();
    const std::string period = std::string("startDateTime BET ") + kWeek;
    EXPECT_EQ(lastLine(kSlots), period + " AND specialityId EQ sp1 AND practitionerId INN true #100000");
    // The first argument of reload() narrows the load to one practitioner. The specialty chosen
    // earlier stays in force, so both terms are expected, followed by the fixed term of the first
    // tab.
    model.reload(std::string("d1"));
    settle();
    EXPECT_EQ(lastLine(kSlots),
              period + " AND specialityId EQ sp1 AND practitionerId EQ d1 AND practitionerId INN true #100000");
    // The order of the terms differs between the two searches: here specialty and practitioner
    // come before the period, in the slot search they come after it. The comparison is on the
    // whole text, so a changed order fails.
    EXPECT_EQ(lastLine(kAppointments), std::string("specialityId EQ sp1 AND practitionerId EQ d1 AND dateTime BET ") +
                                           kWeek + " AND status NEQ CANCELLED #100000");

    model.chooseTab(1);
    settle();
    // Changing the tab forgets the specialty, and the practitioner d1 was only an argument of the
    // previous reload. Neither may show up in the two searches that follow.
    EXPECT_FALSE(model.specialty());
    EXPECT_EQ(lastLine(kSlots),
              period + " AND practitionerId IN false AND locationId INN true AND equipmentId IN true #100000");
    // The tab's owner terms go into the slot search only. The appointment search is the same text
    // as on a first load without filters.
    EXPECT_EQ(lastLine(kAppointments), std::string("dateTime BET ") + kWeek + " AND status NEQ CANCELLED #100000");
    // The second argument of reload() is the location. Its EQ term is placed between the period
    // and the three fixed terms of this tab.
    model.reload(std::nullopt, std::string("r1"));
    settle();
    EXPECT_EQ(lastLine(kSlots), period +
                                    " AND locationId EQ r1 AND practitionerId IN false AND locationId INN true AND "
                                    "equipmentId IN true #100000");

    model.chooseTab(2);
    settle();
    // The location r1 is not carried over to the next tab either; only the period and this tab's
    // single owner term are left.
    EXPECT_EQ(lastLine(kSlots), period + " AND equipmentId INN true #100000");
    // One slot search for each step: the specialty, the reload with d1, the second tab, the reload
    // with r1 and the third tab make five. A step that loaded twice would be noticed here.
    EXPECT_EQ(stub->requestsTo("POST", kSlots).size(), 5u);
}

TEST_F(AppointmentCalendarModelTest, AReloadOvertakenByANewerOneChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first slot search gets the "old" row late and the next one gets the "new" row. The
    // shared counter tells the test how many searches have reached the stub.
    stub->on("POST", kSlots,
             test::slowFirstReply(R"({"data":[{"id":"old","practitionerId":"d-old","startDateTime":"2024-05-01T09:00:00",
                                  "endDateTime":"2024-05-01T09:30:00"}]})",
                                  R"({"data":[{"id":"new","practitionerId":"d-new","startDateTime":"2024-05-01T11:00:00",
                                  "endDateTime":"2024-05-01T11:30:00"}]})",
                                  calls));
    model.reload();
    // The second reload may start only once the first search has arrived. Without this wait the
    // two could reach the stub in either order, and the newer reload might be handed the slow
    // "old" answer.
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }));
    model.reload();
    settle();
    EXPECT_EQ(*calls, 2);
    // settle() has also waited for the late answer, so these checks run after it came in. The list
    // and the grid must still be those of the second reload.
    ASSERT_EQ(model.slotList().size(), 1u);
    EXPECT_EQ(model.slotList()[0].id, "new");
    ASSERT_EQ(model.grid().columns.size(), 1u);
    EXPECT_EQ(model.grid().columns[0].key, "d-new");
    // The overtaken reload never went on to its appointment search.
    EXPECT_EQ(stub->requestsTo("POST", kAppointments).size(), 1u);
    // The overtaken reload must neither leave the flag set nor be waited for by it.
    EXPECT_FALSE(model.loading());
}

TEST_F(AppointmentCalendarModelTest, FailedSearchesLeaveTheirListsEmpty) {
    // A failed slot search does not stop the reload: the appointments are still asked for and
    // kept. The grid takes its columns from the slots, so it stays empty although there is an
    // appointment.
    stub->on("POST", kSlots, StubReply::json(R"({"message":"down"})", 500));
    model.reload();
    settle();
    EXPECT_TRUE(model.slotList().empty());
    EXPECT_EQ(model.appointments().size(), 1u);
    EXPECT_TRUE(model.grid().columns.empty());
    EXPECT_FALSE(model.loading());

    // The second round turns the failure round. The model still holds one appointment from the
    // first round, so the empty list at the end shows that a failed search clears the old rows.
    // The slot has no times and is still kept in the slot list.
    stub->on("POST", kSlots, StubReply::json(R"({"data":[{"id":"s1","practitionerId":"d1"}]})"));
    stub->on("POST", kAppointments, StubReply::json("not json"));
    model.reload();
    settle();
    EXPECT_EQ(model.slotList().size(), 1u);
    EXPECT_TRUE(model.appointments().empty());
}

TEST_F(AppointmentCalendarModelTest, AChangedSlotRebuildsTheGridWithoutARequestAndTheSamePeriodLoadsNothing) {
    model.reload();
    settle();
    // From here on the stub's count covers only what replaceSlot() and setPeriod() send.
    stub->clearRequests();
    const int key = model.calendarKey();
    AppointmentSlot changed = model.slotList()[0];
    changed.status = "DISABLED";
    model.replaceSlot(changed);
    EXPECT_EQ(model.slotList()[0].status, "DISABLED");
    // The key rises by exactly one for a replaced slot, so a view comparing keys can tell that the
    // grid was rebuilt.
    EXPECT_EQ(model.calendarKey(), key + 1);
    // These are the two dates the fixture's model was built with, so setPeriod() sees no change
    // and sends nothing.
    model.setPeriod(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0));
    settle();
    EXPECT_EQ(stub->requestCount(), 0u);
    // A period of one day starts and ends on the same date, and the end is again taken to
    // 23:59:59. Index 0 is right because the requests were cleared above.
    model.setPeriod(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 1, 0, 0));
    settle();
    EXPECT_EQ(line(kSlots, 0), "startDateTime BET 2024-05-01 00:00:00 - 2024-05-01 23:59:59 AND practitionerId INN true #100000");
}

TEST_F(AppointmentCalendarModelTest, AHolderGoneBeforeItsAnswersChangesNothing) {
    // The 200 ms delay keeps the slot search open while the holder is destroyed, so the answer
    // arrives when there is no model left to write to.
    stub->on("POST", kSlots, [](const test::RecordedRequest&) {
        StubReply r = StubReply::json(R"({"data":[]})");
        r.delay = std::chrono::milliseconds(200);
        return r;
    });
    auto gone = std::make_unique<AppointmentCalendarModel>(nullptr, DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 1));
    // The task is kept in a variable and outlives the holder. When the late answer comes, the
    // reload has to stop before its second step, which the missing appointment search proves.
    auto task = gone->reload();
    gone.reset();
    settle();
    EXPECT_TRUE(stub->requestsTo("POST", kAppointments).empty());
}

// ---- the grid

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// "kind column row minute duration width shift", width "-" for the whole column.
std::vector<std::string> cellLines(const AppointmentCalendarGrid& grid) {
    std::vector<std::string> out;
    for (const auto& c : grid.cells) {
        const char* kind = c.kind == CalendarCellKind::booked ? "booked" : c.kind == CalendarCellKind::free ? "free" : "chips";
        std::string line = std::string(kind) + " " + std::to_string(c.column) + " " + std::to_string(c.row) + " " +
                           std::to_string(c.minute) + " " + std::to_string(c.duration) + " " +
                           (c.width ? number(*c.width) : "-") + " " + number(c.shift);
        // Only chip boxes carry a number of slots, so " x2" means two slots of that day in one
        // box.
        if (c.kind == CalendarCellKind::chips) line += " x" + std::to_string(c.daySlots.size());
        out.push_back(line);
    }
    return out;
}

// The owner and extra parts are raw JSON pasted between the fields, so each must begin with its
// own comma. An empty string leaves the field out, which is how a slot without owner is made.
std::string slot(const std::string& id, const std::string& owner, const std::string& from, const std::string& to,
                 const std::string& extra = "") {
    return R"({"id":")" + id + "\"" + owner + R"(,"startDateTime":")" + from + R"(","endDateTime":")" + to + "\"" + extra + "}";
}

TEST(AppointmentCalendarGridTest, TheGridOfTheTwoListsOverThePeriod) {
    const DateTime day = DateTime::local(2024, 5, 1, 0, 0);
    const DateTime weekEnd = DateTime::local(2024, 5, 7, 23, 59);
    const std::string doctor = R"(,"practitionerId":"d1","practitioner":{"id":"d1","voided":false})";
    struct Case {
        const char* name;
        std::string slotJson, appointmentJson;
        // An end on the start day gives a grid with one row an hour; weekEnd gives one row a day
        // and gathers the slots into chip boxes.
        DateTime end;
        // Rows count from 1 at the earliest slot hour: with slots at 09:00 and 11:00 they are 1
        // and 3. In the week they count days, so 2 May is 2 and 5 May is 5. Shared columns split a
        // width of 170: two bookings and one open place get 56.67 each, with the free cell at
        // 114.33, one more than two widths; two bookings alone get 85.00.
        std::vector<std::string> cells;
        // A slot without owner has an empty key, hence ":unknown". In the device case s2 has an
        // equipmentId but no equipment record and still falls into the column of e1.
        std::vector<std::string> columns;  // key:kind
    } cases[] = {
        {"an empty slot is one free cell over the whole column",
         "[" + slot("s1", doctor, "2024-05-01T09:00:00", "2024-05-01T09:30:00") + "]", "[]", day,
         {"free 0 1 0 30 - 0.00"}, {"d1:practitioner"}},
        {"two bookings and one open place share the column in thirds",
         "[" + slot("s1", doctor, "2024-05-01T10:00:00", "2024-05-01T10:15:00", R"(,"activeSlotCount":1)") + "]",
         R"([{"id":"a1","appointmentSlotId":"s1"},{"id":"a2","appointmentSlotId":"s1"}])", day,
         {"booked 0 1 0 15 56.67 0.00", "booked 0 1 0 15 56.67 56.67", "free 0 1 0 15 56.67 114.33"}, {"d1:practitioner"}},
        {"a full slot gets no free cell past the column's edge",
         "[" + slot("s1", doctor, "2024-05-01T10:00:00", "2024-05-01T10:15:00", R"(,"activeSlotCount":0)") + "]",
         R"([{"id":"a1","appointmentSlotId":"s1"},{"id":"a2","appointmentSlotId":"s1"}])", day,
         {"booked 0 1 0 15 85.00 0.00", "booked 0 1 0 15 85.00 85.00"}, {"d1:practitioner"}},
        {"cancelled bookings never show",
         "[" + slot("s1", doctor, "2024-05-01T09:00:00", "2024-05-01T09:30:00", R"(,"activeSlotCount":1)") + "]",
         R"([{"id":"a1","appointmentSlotId":"s1","status":"CANCELLED"}])", day, {"free 0 1 0 30 - 0.00"},
         {"d1:practitioner"}},
        {"a slot without owner falls into the unknown column",
         "[" + slot("s1", "", "2024-05-01T09:00:00", "2024-05-01T09:30:00") + "," +
             slot("s2", R"(,"equipmentId":"e1","equipment":{"id":"e1","voided":false,"name":"CT"})",
                  "2024-05-01T11:00:00", "2024-05-01T11:20:00") +
             "]",
         "[]", day, {"free 0 1 0 30 - 0.00", "free 1 3 0 20 - 0.00"}, {":unknown", "e1:equipment"}},
        {"a device's two days in a week are one column with a chip box a day",
         "[" + slot("s1", R"(,"equipmentId":"e1","equipment":{"id":"e1","voided":false})", "2024-05-02T09:00:00", "2024-05-02T09:20:00") + "," +
             slot("s2", R"(,"equipmentId":"e1")", "2024-05-02T10:00:00", "2024-05-02T10:20:00") + "," +
             slot("s3", R"(,"equipmentId":"e1","equipment":{"id":"e1","voided":false})", "2024-05-05T09:00:00", "2024-05-05T09:20:00") + "]",
         R"([{"id":"a1","appointmentSlotId":"s1"}])", weekEnd, {"chips 0 2 0 60 - 0.00 x2", "chips 0 5 0 60 - 0.00 x1"},
         {"e1:equipment"}},
    };
    for (const Case& c : cases) {
        // The current time is handed in as an argument, so these tests need no fixed clock.
        const auto grid = AppointmentCalendar::build(listOf<AppointmentSlot>(c.slotJson), listOf<Appointment>(c.appointmentJson),
                                                     day, c.end, DateTime::local(2024, 5, 1, 10, 20));
        EXPECT_EQ(cellLines(grid), c.cells) << c.name;
        std::vector<std::string> columns;
        // Indexed by the enum's value, so the names must stand in the order in which
        // CalendarOwnerKind declares its kinds.
        const char* kinds[] = {"practitioner", "equipment", "location", "unknown"};
        for (const auto& column : grid.columns) columns.push_back(column.key + ":" + kinds[int(column.kind)]);
        EXPECT_EQ(columns, c.columns) << c.name;
        // The time 10:20 is cut down to its hour, in the week's grid as well.
        EXPECT_EQ(grid.activeLabel, "10:00") << c.name;
    }
}

TEST(AppointmentCalendarGridTest, ADayFromTheEarliestHourPlacesAHalfPastSlotHalfWayDownItsRow) {
    const DateTime day = DateTime::local(2024, 5, 1, 0, 0);
    const std::string doctor = R"(,"practitionerId":"d1")";
    const auto grid = AppointmentCalendar::build(
        listOf<AppointmentSlot>("[" + slot("s1", doctor, "2024-05-01T09:00:00", "2024-05-01T09:30:00") + "," +
                                slot("s2", doctor, "2024-05-01T14:30:00", "2024-05-01T15:00:00") + "]"),
        {}, day, DateTime::local(2024, 5, 1, 23, 59), DateTime::local(2024, 5, 1, 14, 5));
    // The labels run from the earliest slot's hour to the last hour of the day: 09:00 to 23:00 is
    // 15 rows.
    ASSERT_EQ(grid.rowLabels.size(), 15u);
    EXPECT_EQ(grid.rowLabels.front(), "09:00");
    EXPECT_EQ(grid.rowLabels.back(), "23:00");
    EXPECT_EQ(grid.activeLabel, "14:00");
    EXPECT_TRUE(grid.oneDay);
    ASSERT_EQ(grid.cells.size(), 2u);
    const AppointmentCalendarCell& late = grid.cells[1];
    // 14:30 lies five hours below the 09:00 row, and rows start at 1, so the row is 6; the half
    // hour is kept apart in minute.
    EXPECT_EQ(late.row, 6);
    EXPECT_EQ(late.minute, 30);
    CalendarConfig config;
    config.cellHeight = 250;
    config.cellWidth = 170;
    // The geometry has to start at 1 like the grid's rows. The top is then (6 - 1) * 250 = 1250
    // for the full rows plus 30/60 * 250 = 125, and the 30 minutes of length give a height of 125.
    config.startHour = 1;
    EXPECT_DOUBLE_EQ(CalendarGeometry::top(config, {late.column, late.row, late.minute}), 5 * 250 + 125);
    EXPECT_DOUBLE_EQ(CalendarGeometry::height(config, late.duration), 125);
    EXPECT_EQ(late.start, DateTime::local(2024, 5, 1, 14, 30));
}

TEST(AppointmentCalendarGridTest, ALongerPeriodHasADayLabelForEveryDay) {
    EXPECT_EQ(AppointmentCalendar::dayLabels(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 23, 59)),
              (std::vector<std::string>{"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04", "2024-05-05",
                                        "2024-05-06", "2024-05-07"}));
    const DateTime now = DateTime::local(2024, 5, 1, 9, 30);
    // 2592000 seconds are 30 days, so the period runs from 1 May 09:30 to 31 May 09:30. Both end
    // days get a label, which makes 31.
    const auto month = AppointmentCalendar::dayLabels(now, now.addSeconds(2592000));
    ASSERT_EQ(month.size(), 31u);
    EXPECT_EQ(month.back(), "2024-05-31");
    // From 8 to 23, both included, there are 16 hours.
    EXPECT_EQ(AppointmentCalendar::hourLabels(8).size(), 16u);
}

} // namespace
} // namespace his::appointment_calendar_model_test
