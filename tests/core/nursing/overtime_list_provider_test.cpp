// The overtime list: the day's body, the second page reachable, the day steps, an overtaken
// search; and the add-overtime values: the department enabling the employee, the refusals and
// the five keys sent.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/overtime_list_provider.h"
#include "support/delayed_replies.h"
#include "support/list_holder_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace overtime_list_provider_test {

// Checks the overtime list holder against a stub server and the add-overtime form values without
// one. The list tests open the holder, step its day or page, let the search settle and then
// compare the last request body or the rows kept. The form tests feed numbered fields into a state
// object and read back its refusal and the body it would send. A fixed clock sets today in both
// halves, since the list's first day and the form's default start and end come from it.
constexpr const char* kSearch = "/nursing/nursing-overtime/search";
// One row comes with a total of 20 over 2 pages, so the totals must be taken from the reply and
// not counted from the rows.
constexpr const char* kEntries = R"({"data":[
    {"id":"ot1","startTime":"2025-03-07T18:00:00","endTime":"2025-03-07T20:30:00","description":"Handover"}],
    "totalCount":20,"totalPage":2})";
// Two rows with other ids, which tells this reply apart from the first by size as well as by
// content.
constexpr const char* kOther = R"({"data":[{"id":"ot9"},{"id":"ot8"}],"totalCount":2,"totalPage":1})";

class OvertimeListProviderTest : public test::ListHolderFixture<NurseOvertimeListProvider> {
protected:
    OvertimeListProviderTest() : ListHolderFixture(kSearch, kEntries) {}

    // A quarter past midnight on the first of the month. In a zone ahead of UTC the same moment is
    // still 28 February in UTC, so a day not taken from local time would show.
    ScopedClock clock{DateTime::local(2025, 3, 1, 0, 15)};
};

TEST_F(OvertimeListProviderTest, TheDaysEntriesAreAskedEarliestFirstAndThePastSixteenAreReachable) {
    open();
    ASSERT_EQ(searches().size(), 1u);
    // The day goes out as one text, its first and last second joined by " - ", under the single
    // operation BET.
    EXPECT_EQ(searches()[0], Json::parse(R"({"filter":[[{"key":"startTime","operation":"BET",
        "value":"2025-03-01 00:00:00 - 2025-03-01 23:59:59","obj":null}]],"range":{"count":16,"page":0},
        "sort":[{"ascending":true,"name":"startTime"}]})"));
    ASSERT_EQ(holder->rows().size(), 1u);
    EXPECT_EQ(holder->totalCount(), 20);
    EXPECT_EQ(holder->totalPage(), 2);

    // Pages count from zero: with 16 to a page, the 20 entries leave four for page 1.
    holder->onChangePage(1);
    settle();
    EXPECT_EQ(searches().back()["range"], Json::parse(R"({"count":16,"page":1})")) << "entries past the sixteenth";

    // Back from the first of March: the last day of February, on the first page again.
    holder->subtractDate();
    settle();
    EXPECT_EQ(searches().back()["filter"][0][0]["value"], "2025-02-28 00:00:00 - 2025-02-28 23:59:59");
    EXPECT_EQ(searches().back()["range"]["page"], 0);
    // Two steps from 28 February pass 1 March and end on 2 March, which has to be so although no
    // search is waited for in between.
    holder->addDate();
    holder->addDate();
    settle();
    EXPECT_EQ(holder->day().toDateString(), "2025-03-02");
    holder->todayDate();
    settle();
    EXPECT_EQ(holder->day().toDateString(), "2025-03-01");
}

TEST_F(OvertimeListProviderTest, AFailedSearchKeepsTheRowsAndAnOvertakenOneChangesNothing) {
    open();
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    // The day moves on, but the 500 leaves the earlier row and the total of 20 in place.
    holder->addDate();
    settle();
    EXPECT_EQ(holder->rows().size(), 1u);
    EXPECT_EQ(holder->totalCount(), 20);

    // The stub's reply handler holds a share of the counter, which is atomic because it is read
    // here while requests are being served.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch, test::slowFirstReply(kEntries, kOther, calls));
    holder->addDate();
    // The first search must have reached the stub before the second step; otherwise the slow reply
    // could go to the wrong search.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 2000));
    holder->addDate();
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 2000));
    settle();
    // Gives the slow first reply time to come in. Without this wait the check could pass before
    // the late rows had a chance to replace the newer ones.
    waitForReplies();
    ASSERT_EQ(holder->rows().size(), 2u) << "the slow first reply came last and was dropped";
    EXPECT_EQ(holder->rows()[0].id, "ot9");
}

TEST(AddOverTimeValues, TheDepartmentEnablesTheEmployeeAndBothTravelAsTheirIds) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 9, 0));
    AddOverTimeState state;
    EXPECT_EQ(state.values().at(AddOverTimeState::start), "2025-03-07");
    EXPECT_EQ(state.values().at(AddOverTimeState::end), "2025-03-07");
    EXPECT_FALSE(state.employeeEnabled());
    EXPECT_EQ(state.departmentId(), "");

    // Values are keyed by field number: 1 department, 2 employee, 3 start, 4 end, 5 description.
    // Records arrive as JSON text and only their id is kept. Each call adds to the earlier ones,
    // so the department set here is still present after the next call.
    state.onChangePatientValues({{1, QStringLiteral(R"({"id":"o1","name":"Surgery"})")}});
    EXPECT_TRUE(state.employeeEnabled());
    EXPECT_EQ(state.departmentId(), "o1");
    state.onChangePatientValues({{2, QStringLiteral(R"({"id":"pr-2","firstName":"Saraa"})")},
                                 {5, QStringLiteral("Handover")}});
    EXPECT_EQ(state.values().at(AddOverTimeState::employee), "pr-2");
    EXPECT_EQ(state.refusal(), nullptr);

    // Left at their defaults, start and end are today; the five keys go in their order.
    const Json body = state.body().toJson();
    EXPECT_EQ(body, Json::parse(R"({"practitionerId":"pr-2","organizationId":"o1","description":"Handover",
        "startTime":"2025-03-07T00:00:00.000","endTime":"2025-03-07T00:00:00.000"})"));
    // Sorted keys would put description first, so this shows that the order of insertion is kept.
    EXPECT_EQ(body.begin().key(), "practitionerId");

    // A value that is no record leaves its field unset.
    state.onChangePatientValues({{2, QStringLiteral("Saraa")}});
    // The earlier pr-2 is removed, not kept, when the new text cannot be read as a record.
    EXPECT_EQ(state.values().count(AddOverTimeState::employee), 0u);
}

TEST(AddOverTimeValues, MissingFieldsAndAnEndBeforeTheStartAreRefused) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 9, 0));
    const QString department = QStringLiteral(R"({"id":"o1"})"), employee = QStringLiteral(R"({"id":"pr-2"})");
    struct Case {
        std::map<int, QString> values;
        const char* refusal;
    };
    // An empty or unreadable date clears the default and then counts as missing. A start of
    // 2025-03-08 alone is refused because the end still defaults to 2025-03-07. A nullptr means
    // the values are accepted.
    const Case cases[] = {
        {{}, "Please_fill_all_fields"},
        {{{1, department}}, "Please_fill_all_fields"},
        {{{2, employee}}, "Please_fill_all_fields"},
        {{{1, department}, {2, employee}, {3, QString()}}, "Please_fill_all_fields"},
        {{{1, department}, {2, employee}, {4, QStringLiteral("soon")}}, "Please_fill_all_fields"},
        {{{1, department}, {2, employee}, {3, QStringLiteral("2025-03-08")}}, "End_before_start"},
        {{{1, department}, {2, employee}, {3, QStringLiteral("2025-03-07 18:00:00.000")},
          {4, QStringLiteral("2025-03-07 17:00:00.000")}}, "End_before_start"},
        {{{1, department}, {2, employee}, {3, QStringLiteral("2025-03-07 18:00:00.000")},
          {4, QStringLiteral("2025-03-07 21:00:00.000")}}, nullptr},
        {{{1, department}, {2, employee}}, nullptr},  // the description may be empty
    };
    for (const Case& c : cases) {
        // A new state for each row, since values from an earlier row would otherwise remain.
        AddOverTimeState state;
        state.onChangePatientValues(c.values);
        const char* refusal = state.refusal();
        EXPECT_STREQ(refusal ? refusal : "none", c.refusal ? c.refusal : "none") << c.values.size();
    }
    AddOverTimeState timed;
    timed.onChangePatientValues({{1, department}, {2, employee}, {3, QStringLiteral("2025-03-07 18:00:00.000")},
                                 {4, QStringLiteral("2025-03-07 21:00:00.000")}});
    const Json body = timed.body().toJson();
    EXPECT_EQ(body["startTime"], "2025-03-07T18:00:00.000");
    EXPECT_EQ(body["endTime"], "2025-03-07T21:00:00.000");
    // Either form is accepted for a description that was not entered: the key absent or its value
    // null.
    EXPECT_TRUE(!body.contains("description") || body.at("description").is_null()) << "never typed";
}

} // namespace overtime_list_provider_test
