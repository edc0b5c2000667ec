// The nurse's patient lists: the period's whole-day text, and the outpatient tab's search with
// its paging and filter, the visits' clinical values, the arrival, an overtaken search and the
// side panel's width.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/nurse_patients_provider.h"
#include "support/delayed_replies.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace nurse_patients_provider_test {

constexpr const char* kSearch = "/appointment/appointment/search";
constexpr const char* kToday = "2026-12-20 00:00:00 - 2026-12-20 23:59:59";
// The reply says 30 in total but carries two rows, so a holder that counted its rows would fail
// the test. The second row has no visitId, which exercises the path without clinical values.
constexpr const char* kTwoRows = R"({"data":[
    {"id":"ap1","status":"BOOKED","visitId":"v1","patientId":"p1"},
    {"id":"ap2","status":"ARRIVED","patientId":"p2"}],"totalCount":30,"totalPage":2})";

// The holder gets its clinical values through a callback instead of the stub. The fixture records
// the ids of each call in lookups and answers with lookupAnswer, keyed by visit id. Both are
// declared before the holder, so they outlive it and the callback that reaches them through this.
class NurseOpdAppointmentsProviderTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2026, 12, 20, 9, 30)};
    test::RecordingPopupPort popups;
    std::vector<std::vector<std::string>> lookups;
    Json lookupAnswer = Json::parse(R"({"v1":{"note":"Dizzy","primaryDiagnosis":"I10 - Hypertension","pulse":"80"}})");
    std::unique_ptr<NurseOpdAppointmentsProvider> holder;

    // Only builds the holder; the first request leaves with search() or with a change of page,
    // period or filter. The default period is the day of the fixed clock.
    void open(std::string period = kToday) {
        holder = std::make_unique<NurseOpdAppointmentsProvider>(
            std::move(period), [this](std::vector<std::string> ids) -> QCoro::Task<Json> {
                lookups.push_back(ids);
                co_return lookupAnswer;
            });
    }
    std::size_t searches() const { return stub->requestsTo("POST", kSearch).size(); }
    // Gives a null value when nothing was sent, so a comparison fails plainly and back() is not
    // called on an empty list.
    Json lastSearch() const {
        const auto sent = stub->requestsTo("POST", kSearch);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // The first wait runs the search coroutine to its end, the second lets replies still on their
    // way be handled.
    void search() {
        QCoro::waitFor(holder->searchAppointments());
        waitForReplies();
    }
};

// The clock stands at 09:30, yet the text runs from midnight to the last second of the day.
// Choosing 14 to 20 December stretches it over the seven days with a single change signal.
TEST(NursePatientsProvider, ThePeriodStartsTodayAndFollowsTheChosenDays) {
    ScopedClock clock(DateTime::local(2026, 12, 20, 9, 30));
    NursePatientsProvider holder;
    EXPECT_EQ(holder.periodText(), kToday);
    int changes = 0;
    QObject::connect(&holder, &NursePatientsProvider::changed, [&] { ++changes; });
    holder.onChangeDate(DateTime::local(2026, 12, 14), DateTime::local(2026, 12, 20));
    EXPECT_EQ(holder.periodText(), "2026-12-14 00:00:00 - 2026-12-20 23:59:59");
    EXPECT_EQ(changes, 1);
}

TEST_F(NurseOpdAppointmentsProviderTest, TheFirstSearchAsksTodaysSixteenNewestThenTheVisitsValues) {
    stub->on("POST", kSearch, StubReply::json(kTwoRows));
    open();
    search();
    ASSERT_EQ(searches(), 1u);
    // The std::string around the first piece is needed: two plain character pointers cannot be
    // joined with +.
    EXPECT_EQ(lastSearch(), Json::parse(std::string(R"({"filter":[[
        {"key":"dateTime","operation":"BET","value":")") + kToday + R"(","obj":null}]],
        "range":{"count":16,"page":0},"sort":[{"ascending":false,"name":"dateTime"}]})"));
    ASSERT_EQ(holder->appointments().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 30);
    EXPECT_EQ(holder->totalPage(), 2);
    // The lookup follows the search and may end after it, so the test waits for the recorded call
    // before reading it.
    ASSERT_TRUE(test::waitFor([&] { return !lookups.empty(); }, 2000));
    // Each row gives one id in row order, and the row without a visit gives an empty one, so
    // ["v1", ""] stands for ap1 and ap2.
    EXPECT_EQ(lookups[0], (std::vector<std::string>{"v1", ""}));
    EXPECT_EQ(holder->openEhrValue(holder->appointments()[0], "note"), "Dizzy");
    EXPECT_EQ(holder->openEhrValue(holder->appointments()[0], "primaryDiagnosis"), "I10 - Hypertension");
    EXPECT_TRUE(holder->vitalSignsOf(holder->appointments()[0]));
    EXPECT_FALSE(holder->vitalSignsOf(holder->appointments()[1])) << "no visit, no values";
    EXPECT_EQ(holder->openEhrValue(holder->appointments()[1], "note"), "");
}

TEST_F(NurseOpdAppointmentsProviderTest, AnEmptyPageAsksNoValuesAndAFailedSearchKeepsTheRows) {
    stub->on("POST", kSearch, StubReply::json(R"({"data":[]})"));
    open();
    search();
    // With no rows there are no visits to ask about, so the callback is not called and the values
    // stay an empty object.
    EXPECT_TRUE(lookups.empty());
    EXPECT_EQ(holder->openEhrData(), Json::object());

    stub->on("POST", kSearch, StubReply::json(kTwoRows));
    search();
    // Registering the same method and path again replaces the earlier reply, so the third search
    // fails after the second one filled the list.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    search();
    EXPECT_EQ(holder->appointments().size(), 2u);
    EXPECT_FALSE(holder->loading());
    // A failed search is silent, unlike a failed arrival, which shows the server's message.
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(NurseOpdAppointmentsProviderTest, PagingFilteringAndANewPeriodKeepTheirPage) {
    stub->on("POST", kSearch, StubReply::json(kTwoRows));
    open();
    search();
    // The page change sends the search itself. Pages count from zero, so with totalPage 2 the last
    // one is 1; page 3 is still asked as given, without being cut to the total.
    holder->onChangePage(3);
    waitForReplies();
    EXPECT_EQ(lastSearch()["range"], Json::parse(R"({"count":16,"page":3})"));

    // A new period asks the same page of it; the same period again asks nothing.
    holder->setPeriodText("2026-12-01 00:00:00 - 2026-12-07 23:59:59");
    waitForReplies();
    EXPECT_EQ(lastSearch()["range"], Json::parse(R"({"count":16,"page":3})"));
    EXPECT_EQ(lastSearch()["filter"][0][0]["value"], "2026-12-01 00:00:00 - 2026-12-07 23:59:59");
    // The count is taken before the repeated period, so an extra request would show as a
    // difference.
    const std::size_t before = searches();
    holder->setPeriodText("2026-12-01 00:00:00 - 2026-12-07 23:59:59");
    waitForReplies();
    EXPECT_EQ(searches(), before);

    // The table's filter replaces the holder's, the page kept; the period term is put back.
    BaseFilter typed;
    // The typed filter knows nothing of the period. The holder must add its dateTime term behind
    // the typed one in the same inner list, or the search would run over all days.
    typed.setFilterAnd("fullName", "li", Json("%Bold%"), "patient");
    holder->onChangeFilter(typed);
    waitForReplies();
    EXPECT_EQ(lastSearch()["range"], Json::parse(R"({"count":16,"page":3})"));
    EXPECT_EQ(lastSearch()["filter"], Json::parse(R"([[
        {"key":"fullName","operation":"li","value":"%Bold%","obj":"patient"},
        {"key":"dateTime","operation":"BET","value":"2026-12-01 00:00:00 - 2026-12-07 23:59:59","obj":null}]])"));
}

TEST_F(NurseOpdAppointmentsProviderTest, AnOvertakenSearchChangesNothing) {
    // The counter is shared with the reply handler and atomic, so the test can read it while the
    // stub is answering.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch,
             test::slowFirstReply(R"({"data":[{"id":"old"}],"totalCount":1})",
                                  R"({"data":[{"id":"new1"},{"id":"new2"}],"totalCount":2})", calls));
    open();
    (void)holder->searchAppointments();
    // The first search must have reached the stub before the page changes. Otherwise the second
    // request could arrive first and take the slow reply meant for the old one.
    ASSERT_TRUE(test::waitFor([&] { return *calls >= 1; }, 2000));
    holder->onChangePage(1);
    waitForReplies();
    // Both requests were made, so the rows below come from choosing between two replies and not
    // from a search that was never sent.
    ASSERT_EQ(*calls, 2);
    ASSERT_EQ(holder->appointments().size(), 2u);
    EXPECT_EQ(holder->appointments()[0].id, "new1");
    // The dropped reply must not leave the holder loading either.
    EXPECT_FALSE(holder->loading());
}

TEST_F(NurseOpdAppointmentsProviderTest, ArrivalPutsTheStatusThenSearchesAgainAndAFailureShowsTheMessage) {
    stub->on("POST", kSearch, StubReply::json(kTwoRows));
    stub->on("PUT", "/appointment/appointment/ap1", StubReply::json(R"({"id":"ap1","status":"ARRIVED"})"));
    open();
    search();
    // The row is passed by the caller, and its id forms the path of the PUT. The row was BOOKED,
    // so the ARRIVED in the body is the new status and not an echo of the row.
    EXPECT_TRUE(QCoro::waitFor(holder->confirmArrived(holder->appointments()[0])));
    const auto sent = stub->requestsTo("PUT", "/appointment/appointment/ap1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body)["status"], "ARRIVED");
    // One search from opening plus one after the successful arrival. The failed attempt below must
    // leave the count at two.
    EXPECT_EQ(searches(), 2u);

    stub->on("PUT", "/appointment/appointment/ap1", StubReply::json(R"({"message":"Not booked"})", 409));
    EXPECT_FALSE(QCoro::waitFor(holder->confirmArrived(holder->appointments()[0])));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Not booked");
    EXPECT_EQ(searches(), 2u);
}

TEST_F(NurseOpdAppointmentsProviderTest, ThePanelTakesOnlyWidthsInsideItsBounds) {
    open();
    EXPECT_EQ(holder->panelWidth(), 400);
    struct Case {
        double drag;
        bool taken;
        double width;
    };
    // Screen 1000 wide: widths above 300 and below 850 are taken.
    const Case cases[] = {{-100, false, 400}, {-99, true, 301}, {548, true, 849}, {1, false, 849},
                          {-449, true, 400}};
    // The cases build on each other, as each starts from the width the one before left. 400 - 100
    // = 300 is refused, 400 - 99 = 301 is taken, 301 + 548 = 849 is taken, 849 + 1 = 850 is
    // refused, and 849 - 449 = 400 ends at the start width. Reordering them changes the expected
    // results.
    for (const Case& c : cases) {
        EXPECT_EQ(holder->onUpdateListWidth(c.drag, 1000), c.taken) << c.drag;
        EXPECT_EQ(holder->panelWidth(), c.width) << c.drag;
    }
    Appointment row;
    row.id = "ap1";
    holder->select(row);
    ASSERT_TRUE(holder->selected());
    holder->clearSelection();
    EXPECT_FALSE(holder->selected());
}

} // namespace nurse_patients_provider_test
