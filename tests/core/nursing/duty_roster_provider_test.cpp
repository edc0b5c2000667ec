// The duty roster's holder: the week it opens on, the departments and the terms of its loads, the
// grid of practitioners by days, an unreadable shift, an overtaken load, the repeat of a shift
// onto the following days, the delete and the chip of a shift.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/nursing/duty_roster_provider.h"
#include "core/nursing/nursing_records.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace duty_roster_provider_test {

// The stubs and the request counts use these same constants, so a test looks for a request at the
// path it answered. A delete appends the shift's id to the create path.
constexpr const char* kDepartments = "/main/organization/search";
constexpr const char* kSearch = "/main/duty-roster/search";
constexpr const char* kCreate = "/main/duty-roster/";
constexpr const char* kEntities = "/main/app/entity-map";

// Every day number is a day of December 2026: 21 is the Monday and 27 the Sunday of the pinned
// clock's week, so at(22, 20) is Tuesday evening.
DateTime at(int day, int hour, int minute = 0) { return DateTime::local(2026, 12, day, hour, minute); }

// A shift as the server sends it, times in local text.
std::string shiftText(const std::string& id, const std::string& practitionerId, const DateTime& start,
                      const DateTime& end, const std::string& extra = {}) {
    // The extra text goes in raw after the end time, so it must start with a comma and hold whole
    // JSON members, such as ,"status":"ASSIGNED".
    return R"({"id":")" + id + R"(","voided":false,"practitionerId":")" + practitionerId +
           R"(","organizationId":"o1","startTime":")" + start.toIsoString() + R"(","endTime":")" +
           end.toIsoString() + R"(")" + extra + "}";
}

std::string page(const std::vector<std::string>& rows) {
    std::string text = R"({"data":[)";
    // The comma goes before each row but the first, so an empty list still gives a valid
    // "data":[].
    for (std::size_t i = 0; i < rows.size(); ++i) text += (i ? "," : "") + rows[i];
    return text + R"(],"totalCount":)" + std::to_string(rows.size()) + R"(,"totalPage":1})";
}

DutyRoster shiftOf(const std::string& text) { return DutyRoster::fromJson(Json::parse(text)); }

// Each test starts with a pinned clock, recorders for popups and toasts, and default stubs; it
// builds the holder itself, so it can change a reply before the first load. The holder is declared
// last and so is destroyed before the clock and the recorders.
class DutyRosterProviderTest : public test::ServerFixture {
protected:
    // A Wednesday.
    ScopedClock clock{DateTime::local(2026, 12, 23, 10, 0)};
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    std::unique_ptr<NurseDutyRosterProvider> holder;

    void SetUp() override {
        ServerFixture::SetUp();
        // The second department has no name on purpose: the opening test checks that it still
        // becomes an option.
        stub->on("POST", kDepartments,
                 StubReply::json(R"({"data":[{"id":"o1","name":"Surgery ward"},{"id":"o2"}],"totalCount":2})"));
        // The shift rows carry only a practitioner id, so the names in the row labels come from
        // this reply.
        stub->on("POST", kEntities, StubReply::json(R"({"practitioners":{
            "pr1":{"id":"pr1","firstName":"Saraa","lastName":"Bold"},
            "pr2":{"id":"pr2","firstName":"Tuya","lastName":"Dorj"}}})"));
        // An empty roster is the default. A test that needs rows registers its own reply for the
        // same path, and does so before open() if the first load is to see it.
        stub->on("POST", kSearch, StubReply::json(page({})));
    }
    // Waits for the opening coroutine and then for replies still on their way, so a test can count
    // requests right afterwards.
    void open() {
        holder = std::make_unique<NurseDutyRosterProvider>();
        QCoro::waitFor(holder->open());
        waitForReplies();
    }
    // Reads the recorded requests afresh at each call, so it can be polled in a wait; its size is
    // the number of roster loads so far, and its index their order.
    std::vector<Json> searches() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kSearch)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    std::vector<Json> creates() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kCreate)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // The keys, operations and values of a search's terms, in order.
    static std::vector<std::string> terms(const Json& search) {
        // Only the first filter group is read. Each term becomes one string such as
        // "organizationId EQ o1", so comparing the whole list checks the order of the terms too.
        std::vector<std::string> out;
        for (const Json& term : search["filter"][0])
            out.push_back(term["key"].get<std::string>() + " " + term["operation"].get<std::string>() + " " +
                          term["value"].get<std::string>());
        return out;
    }
};

TEST_F(DutyRosterProviderTest, ItOpensOnTheCurrentWeekAndLoadsTheFirstDepartmentsShifts) {
    // The holder is built without open() here, because the period has to be set before any
    // department or shift has arrived.
    holder = std::make_unique<NurseDutyRosterProvider>();
    EXPECT_EQ(holder->periodStart(), at(21, 0));
    EXPECT_EQ(holder->periodEnd(), at(27, 0));
    ASSERT_EQ(holder->days().size(), 7u) << "Monday to Sunday without a report from the period chooser";
    EXPECT_EQ(holder->days().back(), at(27, 0));

    QCoro::waitFor(holder->open());
    waitForReplies();
    const auto departments = stub->requestsTo("POST", kDepartments);
    ASSERT_EQ(departments.size(), 1u);
    EXPECT_EQ(Json::parse(departments[0].body)["range"], Json::parse(R"({"count":100,"page":0})"));
    ASSERT_EQ(holder->departmentOptions().size(), 2u);
    EXPECT_EQ(holder->departmentOptions()[0].label, "Surgery ward");
    EXPECT_EQ(holder->departmentOptions()[0].value, "o1");
    EXPECT_EQ(holder->departmentOptions()[1].label, "");
    // The first option is selected without a pick, and its id goes into the first search below.
    EXPECT_EQ(holder->selectedDepartment(), "o1");

    ASSERT_EQ(searches().size(), 1u);
    // The period ends at midnight at the start of Sunday, yet the search runs to 23:59:59, so
    // Sunday's shifts are included.
    EXPECT_EQ(terms(searches()[0]), (std::vector<std::string>{
                                        "startTime BET 2026-12-21 00:00:00 - 2026-12-27 23:59:59", "organizationId EQ o1"}));
    EXPECT_EQ(searches()[0]["range"], Json::parse(R"({"count":100,"page":0})"));
    EXPECT_FALSE(holder->loading());
    // The stub sent no shift, and the seven day headers are there all the same.
    EXPECT_EQ(holder->grid().headers.size(), 7u);
}

TEST_F(DutyRosterProviderTest, ThePractitionerTermComesLastAndOnlyForTheLoadAfterAPick) {
    open();
    // The item's value is JSON text; the id inside it, pr2, is what ends up in the search term.
    holder->searchPractitioner(AutocompleteItem{QStringLiteral("Tuya Dorj"), QStringLiteral(R"({"id":"pr2"})")});
    waitForReplies();
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(terms(searches()[1]),
              (std::vector<std::string>{"startTime BET 2026-12-21 00:00:00 - 2026-12-27 23:59:59",
                                        "organizationId EQ o1", "practitionerId EQ pr2"}));

    // The next week shows every practitioner again.
    holder->onChangeStartEnd(at(28, 0), DateTime::local(2027, 1, 3));
    // December 28 to 31 and January 1 to 3 make seven columns across the turn of the year, and
    // they are there before the new search is answered.
    EXPECT_EQ(holder->days().size(), 7u);
    // The period change gives the test no task to await, so it polls until the third search has
    // reached the stub and only then drains the replies.
    ASSERT_TRUE(test::waitFor([&] { return searches().size() == 3u; }, 2000));
    waitForReplies();
    EXPECT_EQ(terms(searches()[2]), (std::vector<std::string>{
                                        "startTime BET 2026-12-28 00:00:00 - 2027-01-03 23:59:59", "organizationId EQ o1"}));

    holder->onChangeOrganization("o2");
    waitForReplies();
    // The searches count up as the test goes: 0 the opening, 1 the pick, 2 the new week, 3 this
    // department, 4 the cleared practitioner.
    EXPECT_EQ(terms(searches()[3])[1], "organizationId EQ o2");
    holder->clearSearchPractitioner();
    waitForReplies();
    // The two terms left are the period and the department.
    EXPECT_EQ(terms(searches()[4]).size(), 2u);

    // "today" reports one day twice: one column.
    holder->onChangeStartEnd(at(23, 10), at(23, 10));
    EXPECT_EQ(holder->days().size(), 1u);
}

TEST_F(DutyRosterProviderTest, TheGridHasAPractitionerRowPerLoadedPractitionerAndAShiftOnlyOnItsStartDay) {
    stub->on("POST", kSearch,
             StubReply::json(page({shiftText("day", "pr1", at(21, 8), at(21, 20)),
                                   shiftText("night", "pr2", at(22, 20), at(23, 8)),
                                   shiftText("late", "pr1", at(21, 14), at(21, 22)),
                                   shiftText("sunday", "pr2", at(27, 20), at(28, 8))})));
    open();
    // pr1 comes first through the shift "day" and pr2 second through "night"; "late" adds no
    // further row for pr1.
    EXPECT_EQ(holder->rowLabels(), (std::vector<QString>{"Saraa Bold", "Tuya Dorj"})) << "in order of first shift";

    const RosterGrid& grid = holder->grid();
    std::vector<std::string> filled;
    int empty = 0;
    for (const RosterCell& cell : grid.cells) {
        if (!cell.shift) {
            ++empty;
            continue;
        }
        // A filled cell is written as id@column,row: night@1,1 is Tuesday, second practitioner.
        filled.push_back(*cell.shift->id + "@" + std::to_string(cell.column) + "," + std::to_string(cell.row));
    }
    // Seven days times two practitioners give 14 empty cells; the four shifts are cells of their
    // own on top of these, 18 in all.
    EXPECT_EQ(empty, 14) << "one empty cell per day and practitioner";
    // The two shifts of Monday lie in one cell over its empty cell, in load order; the night
    // shift only in Tuesday's column; Sunday evening's in Sunday's.
    EXPECT_EQ(filled, (std::vector<std::string>{"day@0,0", "late@0,0", "night@1,1", "sunday@6,1"}));
    // Three cells share column 0, row 0: the empty one, "day" and "late". The search stops at the
    // first of them, so this checks their order in the list.
    const auto mondayFirst = std::find_if(grid.cells.begin(), grid.cells.end(),
                                          [](const RosterCell& c) { return c.column == 0 && c.row == 0; });
    ASSERT_NE(mondayFirst, grid.cells.end());
    EXPECT_FALSE(mondayFirst->shift) << "the empty cell comes first, the shifts over it";
}

TEST(DutyRosterGrid, AShiftWithoutAStartOrPractitionerHasNoPlaceAndALaterRecordKeepsTheRow) {
    std::vector<DutyRoster> shifts{
        shiftOf(shiftText("a", "pr1", at(21, 8), at(21, 20), R"(,"practitioner":{"id":"pr1","firstName":"Old"})")),
        shiftOf(R"({"id":"b","voided":false,"practitionerId":"pr2"})"),
        shiftOf(R"({"id":"c","voided":false,"startTime":"2026-12-21T08:00:00"})"),
        shiftOf(shiftText("d", "pr1", at(22, 8), at(22, 20), R"(,"practitioner":{"id":"pr1","firstName":"New"})"))};
    // Shift b has no start and c no practitioner, so neither gets a row; a and d share pr1 and
    // fall into one.
    const RosterShifts grouped = groupShifts(shifts);
    ASSERT_EQ(grouped.rows.size(), 1u);
    EXPECT_EQ(grouped.rows[0].practitioner->firstName, "New");
    const RosterGrid grid = buildRosterGrid({at(21, 0), at(22, 0)}, grouped);
    // Two days times one row give two empty cells, and a on the 21st and d on the 22nd add one
    // each.
    EXPECT_EQ(grid.cells.size(), 4u);
    EXPECT_TRUE(buildRosterGrid({}, grouped).cells.empty()) << "no day, no cell";
}

TEST_F(DutyRosterProviderTest, AShiftWithAnUnreadableStartIsLeftOutAndTheLoadSaysSo) {
    stub->on("POST", kSearch,
             StubReply::json(page({shiftText("good", "pr1", at(21, 8), at(21, 20)),
                                   R"({"id":"bad","voided":false,"practitionerId":"pr2","startTime":"tomorrow"})"})));
    open();
    // One unreadable row costs only itself: the readable one from the same reply is kept. The
    // assertion also guards the index on the next line.
    ASSERT_EQ(holder->shifts().size(), 1u);
    EXPECT_EQ(holder->shifts()[0].id, "good");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "warning");
    // The number in the warning is the count of rows left out, here one.
    EXPECT_EQ(toasts.entries.back().description, translatePlural("Rows_not_read", 1));

    // From here the same search fails, so the reload below runs against a holder that already has
    // a good shift.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"Roster is down"})", 500));
    QCoro::waitFor(holder->dutyRoster());
    waitForReplies();
    EXPECT_TRUE(holder->loadFailed());
    EXPECT_EQ(holder->loadError(), "Roster is down");
    EXPECT_FALSE(holder->loading());
    EXPECT_EQ(holder->shifts().size(), 1u) << "the last good load stays";
}

TEST_F(DutyRosterProviderTest, AnOvertakenLoadChangesNothing) {
    open();
    // The stub's handler raises the counter while the test polls it, hence the atomic, and both
    // share its ownership.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch,
             test::slowFirstReply(page({shiftText("old", "pr1", at(21, 8), at(21, 20))}),
                                  page({shiftText("new", "pr2", at(22, 8), at(22, 20))}), calls));
    // The task is kept and not awaited yet, so a second load can start while the first is still
    // waiting for its slow reply.
    auto first = holder->dutyRoster();
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000)) << "the first search is out before the second";
    auto second = holder->dutyRoster();
    QCoro::waitFor(std::move(second));
    // The old load is awaited last. Its rows come in after the newer ones and must neither replace
    // them nor leave the loading flag set.
    QCoro::waitFor(std::move(first));
    waitForReplies();
    ASSERT_EQ(holder->shifts().size(), 1u);
    EXPECT_EQ(holder->shifts()[0].id, "new");
    EXPECT_FALSE(holder->loading());
}

TEST_F(DutyRosterProviderTest, RepeatForTheWeekSendsSevenCopiesOneAfterAnotherAndReportsTheFailedOne) {
    open();
    std::atomic<int> created{0};
    stub->on("POST", kCreate, [&](const test::RecordedRequest&) {
        // Only the third create is refused. The four after it must still be sent, which shows that
        // a failure does not end the run.
        return ++created == 3 ? StubReply::json(R"({"message":"Overlaps"})", 400)
                              : StubReply::json(R"({"id":"copy","voided":false})");
    });
    const DutyRoster shift = shiftOf(shiftText("s1", "pr1", at(21, 8), at(21, 20),
                                               R"(,"dutyTypeId":"dt1","status":"ASSIGNED",)"
                                               R"("breakTime":"2026-12-21T13:00:00","acceptOverTime":true)"));
    const int before = static_cast<int>(searches().size());
    // The result counts the copies that succeeded: seven sent, one refused, six made.
    EXPECT_EQ(QCoro::waitFor(holder->repeatDuty(7, shift)), 6);
    waitForReplies();

    const std::vector<Json> sent = creates();
    ASSERT_EQ(sent.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const Json& body = sent[static_cast<std::size_t>(i)];
        // Copy i starts i + 1 days after the original, from the 22nd to the 28th, so the last
        // falls outside the week on show. The original's own day is not sent again.
        EXPECT_EQ(body["startTime"], at(22 + i, 8).toIsoString()) << i;
        EXPECT_EQ(body["endTime"], at(22 + i, 20).toIsoString()) << i;
        // The break moves by the same number of days as the start and end, so it stays inside its
        // shift.
        EXPECT_EQ(body["breakTime"], at(22 + i, 13).toIsoString()) << i;
        EXPECT_EQ(body["practitionerId"], "pr1");
        EXPECT_EQ(body["organizationId"], "o1");
        EXPECT_EQ(body["dutyTypeId"], "dt1");
        EXPECT_EQ(body["status"], "ASSIGNED");
        EXPECT_EQ(body["acceptOverTime"], true);
    }
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    // One popup covers the whole run and names the day of the refused copy: the third one, 21 + 3,
    // is the 24th.
    EXPECT_EQ(popups.shown[0].text, translate("Shifts_not_copied") + ": 2026-12-24");
    // Only a lower bound is checked, so the test does not fix how many reloads a run of copies
    // makes.
    EXPECT_GE(static_cast<int>(searches().size()), before + 1) << "a copy reloads the roster";
}

TEST_F(DutyRosterProviderTest, ACopyOfAShiftWithoutStatusIsAssignedAndKeepsMissingTimesMissing) {
    // The second argument is the number of days to move: 1 takes the start from the 21st at 20:00
    // to the 22nd at 20:00. The shift has no end, break or status.
    const CreateBodyDutyRoster copy = NurseDutyRosterProvider::copyOf(
        shiftOf(R"({"id":"s1","voided":false,"practitionerId":"pr1","startTime":"2026-12-21T20:00:00"})"), 1);
    EXPECT_EQ(copy.startTime, at(22, 20));
    EXPECT_FALSE(copy.endTime);
    EXPECT_FALSE(copy.breakTime);
    EXPECT_EQ(copy.status, "ASSIGNED");
}

TEST_F(DutyRosterProviderTest, ADeleteSendsTheReasonAsItsBodyAndReloads) {
    open();
    stub->on("DELETE", "/main/duty-roster/s1", StubReply::json("{}"));
    const auto before = searches().size();
    EXPECT_TRUE(QCoro::waitFor(holder->deleteShift("s1", "Entered twice")).isSuccess);
    waitForReplies();
    const auto deletes = stub->requestsTo("DELETE", "/main/duty-roster/s1");
    ASSERT_EQ(deletes.size(), 1u);
    // Both sides are parsed, so spacing and key order in the body do not matter.
    EXPECT_EQ(Json::parse(deletes[0].body), Json::parse(R"({"reason":"Entered twice"})"));
    // A successful delete makes exactly one new search.
    EXPECT_EQ(searches().size(), before + 1);

    stub->on("DELETE", "/main/duty-roster/s2", StubReply::json(R"({"message":"Locked"})", 409));
    const auto failed = QCoro::waitFor(holder->deleteShift("s2", "Wrong day"));
    EXPECT_FALSE(failed.isSuccess);
    EXPECT_EQ(searches().size(), before + 1) << "a failed delete loads nothing";
}

TEST(DutyRosterChip, TheChipShowsTheHoursWithTheirMarkAndTheTotalIsWholeHours) {
    struct Case {
        DateTime start, end;
        const char* chip;
        std::int64_t hours;
    };
    // The chip keeps the 24-hour number beside its mark and drops the minutes. 08:00 to 16:30 is
    // eight and a half hours and counts as 8; the night shift counts 12 because the dates take
    // part, not just the hours.
    for (const Case& c : {Case{at(21, 8), at(21, 20), "08 AM - 20 PM", 12}, Case{at(21, 8), at(21, 16, 30), "08 AM - 16 PM", 8},
                          Case{at(21, 20), at(22, 8), "20 PM - 08 AM", 12}}) {
        EXPECT_EQ(shiftChipText(c.start, c.end), c.chip);
        EXPECT_EQ(shiftHours(c.start, c.end), c.hours) << c.chip;
    }
    // Without an end the chip has no dash, and the total below is missing, not zero.
    EXPECT_EQ(shiftChipText(at(21, 8), std::nullopt), "08 AM");
    EXPECT_FALSE(shiftHours(at(21, 8), std::nullopt));
    EXPECT_EQ(dutyRosterAuditPath("s1"), "appointment/duty-roster/entity/audit/s1");
}

} // namespace duty_roster_provider_test
