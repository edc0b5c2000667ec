// The health summary's and the order history's appointment pages against the stub.
#include <QTest>

#include <gtest/gtest.h>

#include "core/lookup/patient_appointment_pages.h"
#include "support/filter_line.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {
// Runs the health summary and order history holders against a stub HTTP server and checks both the
// searches they send and the state they end in. Replies are registered before a holder is built,
// because construction alone starts the first search. finish() then waits until the holder is idle
// and the replies are in, and the assertions follow. Sent bodies are read back by arrival order,
// so index 0 is the search from construction and later indexes follow the page changes and header
// searches. Errors that reach the user are read from the recording popup port.
constexpr const char* kSearch = "/appointment/appointment/search";
} // namespace HIS_LOCAL
// The totals differ from the row count (2 rows, 3 pages, 40 in total), so a holder that counted
// rows instead of reading the reply would fail.
constexpr const char* kPage =
    R"({"data":[{"id":"a1","visitId":"v1"},{"id":"a2"}],"totalPage":3,"totalCount":40})";

class PatientAppointmentPagesTest : public test::ServerFixture {
protected:
    // The ASSERT macros return from the enclosing function, which therefore has to be void. A
    // failed wait ends this helper and marks the test failed, but the calling test still runs on.
    static void finish(const PatientAppointmentPages& pages) {
        ASSERT_TRUE(his::test::waitFor([&] { return !pages.isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // at() throws when fewer than i + 1 searches were sent, so a missing request fails the test
    // instead of reading past the end.
    Json sentBody(std::size_t i) const { return Json::parse(stub->requestsTo("POST", HIS_LOCAL::kSearch).at(i).body); }
    test::RecordingPopupPort popups;
};

TEST_F(PatientAppointmentPagesTest, AHealthSummaryPageChangeKeepsTheFilterAndReplacesTheRange) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(kPage));
    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json("{}"));
    EmrHealthSummaryState summary("pa1");
    finish(summary);
    ASSERT_EQ(summary.appointments().size(), 2u);
    EXPECT_EQ(summary.totalPage(), 3);
    EXPECT_EQ(summary.total(), 40);
    EXPECT_EQ(test::filterLine(sentBody(0)), "patientId EQ pa1 #16 sort dateCreated desc");
    EXPECT_EQ(sentBody(0).at("range").at("page"), 0);

    // Pages count from zero: the first search asked for page 0, and 2 is the last of the 3 pages.
    // The filter line must stay identical, with only the range moving.
    QCoro::waitFor(summary.onChangePage(2));
    finish(summary);
    EXPECT_EQ(test::filterLine(sentBody(1)), "patientId EQ pa1 #16 sort dateCreated desc");
    EXPECT_EQ(sentBody(1).at("range").at("page"), 2);
    EXPECT_EQ(summary.page(), 2);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientAppointmentPagesTest, AHeaderSearchJoinsThePatientConditionFromTheFirstPage) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(kPage));
    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json("{}"));
    EmrHealthSummaryState summary("pa1");
    finish(summary);
    // Leaving page 0 first is what gives the later page check its meaning; otherwise 0 would just
    // be the starting value.
    QCoro::waitFor(summary.onChangePage(2));
    finish(summary);
    BaseFilter typed;
    typed.setFilterAnd("name", "li", Json("%Check%"), "service");
    QCoro::waitFor(summary.onHeaderFilter(typed));
    finish(summary);
    // The typed condition comes first and the patient condition is joined to it with AND, so a
    // header search cannot drop the limit to this patient.
    EXPECT_EQ(test::filterLine(sentBody(2)), "name li %Check% @service AND patientId EQ pa1 #16 sort dateCreated desc");
    EXPECT_EQ(sentBody(2).at("range").at("page"), 0);
    EXPECT_EQ(summary.page(), 0);
}

TEST_F(PatientAppointmentPagesTest, AFailedHealthSummarySearchEndsBusyWithAnEmptyTableAndAMessage) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"({"message":"search is down"})", 500));
    EmrHealthSummaryState summary("pa1");
    finish(summary);
    EXPECT_TRUE(summary.appointments().empty());
    EXPECT_FALSE(summary.isLoading());
    // The message gets its own wait, since the end of loading does not promise that the popup has
    // already been shown.
    ASSERT_TRUE(his::test::waitFor([&] { return !popups.shown.empty(); }, 2000));
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "search is down");
    EXPECT_TRUE(stub->requestsTo("POST", "/encounter/encounter/composition/results-many").empty());
}

TEST_F(PatientAppointmentPagesTest, TheOrderHistoryLoadsThePatientAndSelectsAndClears) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(kPage));
    stub->on("GET", "/main/patient/pa1", StubReply::json(R"({"id":"pa1","firstName":"Bold"})"));
    std::vector<std::string> continued;
    OrderHistoryState history("pa1", [&](const Appointment& a) { continued.push_back(*a.id); });
    finish(history);
    ASSERT_TRUE(history.patient().has_value());
    EXPECT_EQ(history.patient()->firstName, "Bold");
    EXPECT_EQ(test::filterLine(sentBody(0)), "patientId EQ pa1 #16 sort dateCreated desc");
    ASSERT_EQ(history.appointments().size(), 2u);

    // With no selection, onContinue() returns false and must not run the callback; the empty list
    // is checked further down, before the first valid continue.
    EXPECT_FALSE(history.onContinue());
    history.onSelectOrder(history.appointments()[0]);
    EXPECT_EQ(history.selected()->id, "a1");
    history.onSelectOrder(history.appointments()[1]);
    EXPECT_EQ(history.selected()->id, "a2");
    // Selecting the row that is already selected clears it: a1, then a2, then a2 again leaves
    // nothing selected.
    history.onSelectOrder(history.appointments()[1]);
    EXPECT_FALSE(history.selected().has_value());
    EXPECT_TRUE(continued.empty());
    history.onSelectOrder(history.appointments()[0]);
    EXPECT_TRUE(history.onContinue());
    EXPECT_EQ(continued, std::vector<std::string>{"a1"});
}

TEST_F(PatientAppointmentPagesTest, AFailedOrderHistoryLeavesItEmptyAndNotBusy) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"({"message":"no"})", 500));
    // A failed search here ends quietly: unlike the health summary, the order history shows no
    // popup for the server's message.
    OrderHistoryState history("pa1", {});
    finish(history);
    EXPECT_TRUE(history.appointments().empty());
    EXPECT_FALSE(history.patient().has_value());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientAppointmentPagesTest, AReplyAfterTheDialogClosedChangesNothing) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"({"message":"no"})", 500));
    // Allocated on the heap so that it can be deleted before its first reply is handled. The 500
    // would normally raise a popup, so an empty popup list after waitForReplies() shows that the
    // late reply was ignored.
    auto* summary = new EmrHealthSummaryState("pa1");
    delete summary;
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
} // namespace his
