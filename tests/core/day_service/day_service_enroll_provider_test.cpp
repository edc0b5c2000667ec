// The day-service enrolment against the loopback stub: the episode body, what blocks a request,
// and the popups of the reply.
#include <map>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/day_service/day_service_enroll_provider.h"
#include "core/patient/patient.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using his::test::StubReply;

namespace {
namespace enroll_test {

// Each test builds a provider for one patient, feeds it form values by field number (3 the start
// date, 4 the comment, 5 the day count), awaits enroll(), and then looks at the stub's recorded
// requests and the recorded popups. The enrollWith() helper joins those steps for the tests that
// await the whole call. The last test works on the service rows alone and needs no server.
his::Patient patient() { return his::Patient(std::string("p1")); }

class DayServiceEnrollTest : public his::test::ServerFixture {
protected:
    // Fixed so that today is 2026-03-09 in every expected body. The time is 14:25 and not
    // midnight, so a start that kept the time of day would show up in the comparison.
    his::ScopedClock clock{his::DateTime::local(2026, 3, 9, 14, 25)};
    his::test::RecordingPopupPort popups;

    // Enrols with the values and answers the sent body (null when nothing was sent).
    his::Json enrollWith(his::DayServiceEnrollPatientProvider& holder, const std::map<int, QString>& values,
                         bool* created = nullptr) {
        // Earlier requests are dropped first, so that back() below can only be the body of this
        // call.
        stub->clearRequests();
        holder.onChangeValues(values);
        // Blocks until the coroutine ends, so the request is already recorded when it is looked
        // up.
        const bool ok = QCoro::waitFor(holder.enroll());
        if (created) *created = ok;
        const auto sent = stub->requestsTo("POST", "/main/episode/");
        if (sent.empty()) return his::Json();
        return his::Json::parse(sent.back().body);
    }
};

TEST_F(DayServiceEnrollTest, StartsWithTodayAsTheStartDate) {
    his::DayServiceEnrollPatientProvider holder(patient());
    EXPECT_EQ(holder.values(), (std::map<int, QString>{{3, QStringLiteral("2026-03-09")}}));
}

TEST_F(DayServiceEnrollTest, TheBodyRunsFromMidnightOfTheStartForTheDayCount) {
    stub->on("POST", "/main/episode/", StubReply::json(R"({"id":"ep9","voided":false})"));
    struct Case {
        std::map<int, QString> values;
        std::string start, end;
    };
    // The end is the start's midnight plus field 5: 28 April plus 5 days is 3 May, because April
    // has 30. Zero days is allowed and gives equal dates. The first two cases leave out field 3,
    // so the start stays at the preset today.
    const std::vector<Case> cases = {
        {{{5, "5"}, {4, "Chemo"}}, "2026-03-09T00:00:00.000", "2026-03-14T00:00:00.000"},
        {{{5, "0"}, {4, "Chemo"}}, "2026-03-09T00:00:00.000", "2026-03-09T00:00:00.000"},
        // the form's date field reports the picked date with its time
        {{{3, "2026-04-28 00:00:00.000"}, {5, "5"}, {4, "Chemo"}}, "2026-04-28T00:00:00.000",
         "2026-05-03T00:00:00.000"},
        {{{3, "2026-04-28 16:40:00.000"}, {5, "3"}, {4, "Chemo"}}, "2026-04-28T00:00:00.000",
         "2026-05-01T00:00:00.000"},
    };
    for (const auto& c : cases) {
        his::DayServiceEnrollPatientProvider holder(patient());
        bool created = false;
        const his::Json sent = enrollWith(holder, c.values, &created);
        ASSERT_TRUE(sent.is_object()) << c.start;
        EXPECT_TRUE(created);
        EXPECT_EQ(sent["plannedStartDate"], c.start);
        EXPECT_EQ(sent["plannedEndDate"], c.end);
        EXPECT_EQ(sent["comment"], "Chemo");
        EXPECT_EQ(sent["patientId"], "p1");
        // A key that is absent and a key that is null both pass; only a real value fails.
        for (const char* key : {"outcome", "title", "locationId", "practitionerId", "specialityId", "visitIds"})
            EXPECT_FALSE(sent.contains(key) && !sent[key].is_null()) << key;
    }
    // The popups are not cleared between cases, so one for each successful create adds up to the
    // number of cases.
    ASSERT_EQ(popups.shown.size(), cases.size());
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Patient_enrolled_successfully");
}

TEST_F(DayServiceEnrollTest, NoStartDateOrABadDayCountSendsNothing) {
    stub->on("POST", "/main/episode/", StubReply::json(R"({"id":"ep9","voided":false})"));
    // The start fails when empty or unreadable. The day count fails on trailing letters, a minus
    // sign, a fraction, or a number beyond the range of a 32-bit int.
    const std::vector<std::map<int, QString>> cases = {
        {{3, ""}, {5, "5"}}, {{3, "someday"}, {5, "5"}}, {{5, "5x"}}, {{5, "-2"}}, {{5, "1.5"}},
        {{5, "99999999999"}},
    };
    for (const auto& values : cases) {
        his::DayServiceEnrollPatientProvider holder(patient());
        // Starts as true so that the false below must have come from enroll().
        bool created = true;
        EXPECT_TRUE(enrollWith(holder, values, &created).is_null()) << values.rbegin()->second.toStdString();
        EXPECT_FALSE(created);
    }
    // A blocked request is silent: neither an error nor a success popup appears.
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(DayServiceEnrollTest, AFailedCreateShowsTheServersMessageAndKeepsTheValues) {
    stub->on("POST", "/main/episode/", StubReply::json(R"({"message":"Patient already enrolled"})", 400));
    his::DayServiceEnrollPatientProvider holder(patient());
    bool created = true;
    enrollWith(holder, {{5, "2"}, {4, "Dialysis"}}, &created);
    EXPECT_FALSE(created);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    // The text is the message of the reply itself, not a translation key as on success.
    EXPECT_EQ(popups.shown[0].text, "Patient already enrolled");
    EXPECT_EQ(holder.values().at(5), "2");
    EXPECT_EQ(holder.values().at(4), "Dialysis");
    // Loading has to end on failure too, since enroll() refuses to run while it is set.
    EXPECT_FALSE(holder.isLoading());
}

TEST_F(DayServiceEnrollTest, AReplyAfterTheHolderWentShowsNothing) {
    stub->on("POST", "/main/episode/", StubReply::json(R"({"id":"ep9","voided":false})"));
    auto* holder = new his::DayServiceEnrollPatientProvider(patient());
    holder->onChangeValues({{5, "1"}, {4, "x"}});
    // The task runs at once up to its first wait, so the loading flag is already set on the next
    // line.
    auto task = holder->enroll();
    EXPECT_TRUE(holder->isLoading());
    EXPECT_FALSE(QCoro::waitFor(holder->enroll()));  // a second press while the first runs
    // Deleted before the reply is awaited, so the coroutine resumes without its holder. It must
    // notice that before it touches a member or shows a popup, and it answers false although the
    // server accepted.
    delete holder;
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_EQ(stub->requestsTo("POST", "/main/episode/").size(), 1u);
}

TEST(DayServiceEnrollRows, RowsAreAddedUpdatedAndRemovedByPosition) {
    his::DayServiceEnrollPatientListTileProvider rows;
    rows.onAddMoreService();
    rows.onAddMoreService();
    ASSERT_EQ(rows.rows().size(), 2u);
    EXPECT_TRUE(rows.rows()[0].values.empty());
    // Updated while it is still at position 1; the removal below then moves it to position 0.
    rows.onUpdateService(1, {{3, "4"}});
    rows.removeService(0);
    ASSERT_EQ(rows.rows().size(), 1u);
    // The key stays with the row when its position changes, so the row that was added second still
    // has key 1.
    EXPECT_EQ(rows.rows()[0].key, 1);
    EXPECT_EQ(rows.rows()[0].values, (std::map<int, QString>{{3, "4"}}));
    // Positions outside the list, above or below, are ignored.
    rows.removeService(5);
    rows.onUpdateService(-1, {});
    EXPECT_EQ(rows.rows().size(), 1u);
}

} // namespace enroll_test
} // namespace
