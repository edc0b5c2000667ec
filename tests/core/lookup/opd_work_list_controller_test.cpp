// The outpatient work list against the loopback stub: the two appointment groups and the queue
// group on the wire, paging, the lookups of a run and their guards, overtaken runs, and the call
// of a patient and its end for both sources.
#include <atomic>
#include <memory>

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/lookup/opd_work_list_controller.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// Drives OpdWorkListController through stubbed replies: a run searches the appointments, then the
// queue, merges both into rows() and looks up claim lines and form texts by visit id. The fixture
// registers a working reply for each search, a logged-in practitioner p1 and two locations, and a
// test replaces the replies it cares about. start() returns a task that can be awaited, while the
// setters begin a run by themselves, so settleRun() has to follow them before results are read.
// Calls to a patient go out as PUT requests and change the listed row in memory.
constexpr const char* kDay = "2025-05-02 00:00:00 - 2025-05-02 23:59:59";
constexpr const char* kNextDay = "2025-05-03 00:00:00 - 2025-05-03 23:59:59";
// a2 has no status and is marked emd. The total of 60 is larger than the two rows sent, which
// gives the paging checks more than one page.
constexpr const char* kAppointments =
    R"({"data":[{"id":"a1","visitId":"v1","status":"BOOKED"},{"id":"a2","visitId":"v2","emd":true}],"totalCount":60})";
// q1 shares visit v1 with a1, and q2 has neither visit nor status; the lookups by visit id are
// checked against both.
constexpr const char* kQueue = R"({"data":[{"id":"q1","visitId":"v1","status":"ARRIVED"},{"id":"q2"}],"totalCount":3})";
constexpr const char* kNone = R"({"data":[],"totalCount":0})";
constexpr const char* kAppointmentSearch = "/appointment/appointment/search";
constexpr const char* kQueueSearch = "/queue/queue-entry/search";
constexpr const char* kClaimSearch = "/emd/emdDiagnosis/search";
constexpr const char* kFormResults = "/encounter/encounter/composition/results-many";

class OpdWorkListTest : public test::ServerFixture {
protected:
    // The order matters: the base sets up the preferences and the stub, then the user and the
    // replies are put in place, and the two objects that use them are built last.
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "p1"}, {"exp", 4102444800}});
        stub->on("GET", "/main/practitioner/p1/full",
                 StubReply::json(R"({"id":"p1","locationPractitioners":[{"locationId":"L0"}]})"));
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"L1"},{"id":"L2"}],"totalCount":2})"));
        stub->on("POST", kAppointmentSearch, StubReply::json(kAppointments));
        stub->on("POST", kQueueSearch, StubReply::json(kQueue));
        stub->on("POST", kClaimSearch, StubReply::json(kNone));
        stub->on("POST", kFormResults, StubReply::json("{}"));
        app = std::make_unique<AppProvider>();
        list = std::make_unique<OpdWorkListController>(*app);
    }
    // The controller was built on a reference to the app, so it goes first, and both go before the
    // fixture's server is taken down.
    void TearDown() override {
        list.reset();
        app.reset();
        ServerFixture::TearDown();
    }
    // Waits for the task and then for outstanding replies, because start() can finish while a
    // lookup is still waiting. A failed ASSERT here leaves this helper only, and the test carries
    // on.
    void startAndSettle(const char* range = kDay) {
        QCoro::waitFor(list->start(range));
        ASSERT_TRUE(waitForReplies());
    }
    // For runs begun by a setter, where there is no task to await. It relies on loading() being
    // true when the setter returns; otherwise the first wait could pass before the run had begun.
    void settleRun() {
        ASSERT_TRUE(his::test::waitFor([&] { return !list->loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // One parsed body per request, in the order sent, so index 0 is the first run and index 1 the
    // next.
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(Json::parse(r.body));
        return out;
    }
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : list->rows()) ids.push_back(row.id);
        return ids;
    }

    // Declared before the controller, so that it is also destroyed after it when TearDown() has
    // not reset them.
    std::unique_ptr<AppProvider> app;
    std::unique_ptr<OpdWorkListController> list;
};

// Two header fields, each in a group of its own and aimed at a nested object, patient or service.
// Although groups are otherwise alternatives, the controller has to join these with AND.
BaseFilter headerSearch() {
    BaseFilter header;
    header.filter.push_back({BaseFilterMapRequest("nationalityId", "li", Json("%УБ%"), "patient")});
    header.filter.push_back({BaseFilterMapRequest("name", "li", Json("%Heart%"), "service")});
    return header;
}

TEST_F(OpdWorkListTest, BothAppointmentGroupsAndTheQueueGroupCrossTheWire) {
    startAndSettle();
    // L0 from the practitioner's own record is not among them: the ids are those of the location
    // search.
    EXPECT_EQ(list->locationIds(), (std::vector<std::string>{"L1", "L2"}));
    // Setting the body starts a search by itself, which is why a second request is expected below.
    list->setAppointmentSearchBody(headerSearch());
    settleRun();

    const auto appointments = bodies(kAppointmentSearch);
    ASSERT_EQ(appointments.size(), 2u);
    const std::string header = " AND nationalityId li %УБ% @patient AND name li %Heart% @service";
    // Both alternatives repeat the status and day conditions. OR separates whole groups, so a
    // group without them would let in pending appointments and other days.
    const std::string base = std::string("status NEQ PENDING AND dateTime BET ") + kDay;
    EXPECT_EQ(test::filterLine(appointments[0]),
              base + " AND practitionerId EQ p1 OR " + base + " AND locationId EQ [L1, L2] #50 sort dateTime asc");
    EXPECT_EQ(test::filterLine(appointments[1]), base + header + " AND practitionerId EQ p1 OR " + base + header +
                                                     " AND locationId EQ [L1, L2] #50 sort dateTime asc");
    EXPECT_EQ(appointments[1]["range"]["page"], 0);
    // The location condition is the last of its group, and its value travels as a JSON array and
    // not as joined text.
    EXPECT_EQ(appointments[1]["filter"][1].back()["value"], Json::parse(R"(["L1","L2"])"));

    const auto queue = bodies(kQueueSearch);
    ASSERT_EQ(queue.size(), 2u);
    // The queue search puts the header conditions first, filters by check-in time, has no
    // alternative for locations and sorts the newest first.
    EXPECT_EQ(test::filterLine(queue[1]), "nationalityId li %УБ% @patient AND name li %Heart% @service AND checkInAt BET " +
                                              std::string(kDay) + " AND practitionerId EQ p1 #50 sort checkInAt desc");

    // Appointments first, each block in its reply's order; the totals added.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"a1", "a2", "q1", "q2"}));
    EXPECT_EQ(list->rows()[0].itemType, "Appointment");
    EXPECT_EQ(list->rows()[2].itemType, "Queue");
    EXPECT_TRUE(list->rows()[1].emd);
    // 60 appointments and 3 queue entries, although only four rows are on the page.
    EXPECT_EQ(list->total(), 63);
    EXPECT_EQ(list->pageCount(), 2);
    EXPECT_FALSE(list->loading());
    EXPECT_EQ(list->headerFilters().size(), 2u);
}

// One appointment the server sends without its "id" costs only its own row: the others are shown
// and one warning toast tells how many were not read.
TEST_F(OpdWorkListTest, AnAppointmentWithoutAnIdIsLeftOutAndTold) {
    // Has to exist before the run starts, since the toast is raised while the reply is read.
    test::RecordingNotifier toasts;
    stub->on("POST", kAppointmentSearch,
             StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","status":"BOOKED"},{"visitId":"v2","status":"BOOKED"},)"
                             R"({"id":"a3","visitId":"v3"}],"totalCount":3})"));
    startAndSettle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"a1", "a3", "q1", "q2"}));
    // The total stays the server's, 3 + 3, even though one of those rows is not shown.
    EXPECT_EQ(list->total(), 6);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    EXPECT_EQ(toasts.entries[0].description, translatePlural("Rows_not_read", 1));
    // The position counts from 0, so item 1 is the second appointment.
    EXPECT_TRUE(printedError("Page item 1 left out: "));
}

TEST_F(OpdWorkListTest, WithoutLocationsTheSecondGroupIsLeftOut) {
    // An empty list of ids must not be sent as a condition, so the whole OR group goes and the
    // practitioner's own group remains.
    stub->on("POST", "/main/location/search", StubReply::json(kNone));
    startAndSettle();
    const auto appointments = bodies(kAppointmentSearch);
    ASSERT_EQ(appointments.size(), 1u);
    EXPECT_EQ(test::filterLine(appointments[0]),
              std::string("status NEQ PENDING AND dateTime BET ") + kDay + " AND practitionerId EQ p1 #50 sort dateTime asc");
}

TEST_F(OpdWorkListTest, PageTwoAndSizeTwentyAskBothSources) {
    startAndSettle();
    // The page number goes out as given, and to both sources, although three queue entries do not
    // reach that far.
    list->onChangePage(2);
    settleRun();
    ASSERT_EQ(bodies(kAppointmentSearch).size(), 2u);
    EXPECT_EQ(bodies(kAppointmentSearch)[1]["range"], Json::parse(R"({"count":50,"page":2})"));
    EXPECT_EQ(bodies(kQueueSearch)[1]["range"], Json::parse(R"({"count":50,"page":2})"));
    // A new page size keeps the current page: the request still asks for page 2.
    list->onItemCountChange(20);
    settleRun();
    EXPECT_EQ(bodies(kAppointmentSearch)[2]["range"], Json::parse(R"({"count":20,"page":2})"));
    EXPECT_EQ(bodies(kQueueSearch)[2]["range"], Json::parse(R"({"count":20,"page":2})"));
    // 60 appointments and 3 tickets: pages until the longer source has run out.
    EXPECT_EQ(list->total(), 63);
    // 60 appointments at 20 a page make 3 pages; the summed total of 63 would have made 4.
    EXPECT_EQ(list->pageCount(), 3);
}

TEST_F(OpdWorkListTest, AnEmptyDaySendsNoLookups) {
    stub->on("POST", kAppointmentSearch, StubReply::json(kNone));
    stub->on("POST", kQueueSearch, StubReply::json(kNone));
    startAndSettle();
    EXPECT_TRUE(list->rows().empty());
    EXPECT_EQ(list->total(), 0);
    // With no rows there are no visit ids, and a search with an empty list is not sent.
    EXPECT_TRUE(stub->requestsTo("POST", kClaimSearch).empty());
    EXPECT_TRUE(stub->requestsTo("POST", kFormResults).empty());
    // An empty object and not null, so looking up a form text needs no special case.
    EXPECT_EQ(list->openEhrData(), Json::object());
}

TEST_F(OpdWorkListTest, ClaimLinesAskDistinctIdsAndKeepTheLaterLine) {
    // v1 has two lines, d1 at 01:00 and d2 at 02:00, with the line of v2 between them. The search
    // sorts by creation time ascending, so a later line replaces the earlier one of the same
    // visit.
    stub->on("POST", kClaimSearch, StubReply::json(R"({"data":[)"
                                                   R"({"id":"d1","visitId":"v1","dateCreated":"2025-05-02T01:00:00Z"},)"
                                                   R"({"id":"d3","visitId":"v2","dateCreated":"2025-05-02T01:10:00Z"},)"
                                                   R"({"id":"d2","visitId":"v1","dateCreated":"2025-05-02T02:00:00Z"}],"totalCount":3})"));
    startAndSettle();
    const auto claims = bodies(kClaimSearch);
    ASSERT_EQ(claims.size(), 1u);
    // The rows carry v1, v2, v1 and no visit. Repeats are dropped in order of first appearance,
    // and the missing visit is sent as an empty text.
    EXPECT_EQ(test::filterLine(claims[0]), "visitId eq [v1, v2, ] #100 sort dateCreated asc");
    EXPECT_EQ(claims[0]["filter"][0][0]["value"], Json::parse(R"(["v1","v2",""])"));
    EXPECT_EQ(claims[0]["range"]["page"], 0);
    ASSERT_EQ(list->emdDiagnoses().size(), 2u);
    EXPECT_EQ(list->emdDiagnoses().at("v1").id, "d2");
    EXPECT_EQ(list->emdDiagnoses().at("v2").id, "d3");
    // The form texts of the whole page in one request, repeated ids kept.
    ASSERT_EQ(stub->requestsTo("POST", kFormResults).size(), 1u);
    // One entry for each row, a1, a2, q1 and q2, so v1 appears twice, unlike in the claim search.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kFormResults)[0].body)["encounterIds"],
              Json::parse(R"(["v1","v2","v1",""])"));

    // A failed claim search keeps the lines it had.
    stub->on("POST", kClaimSearch, StubReply::json("{}", 500));
    // Asking for the page already shown still runs the searches again.
    list->onChangePage(0);
    settleRun();
    EXPECT_EQ(list->emdDiagnoses().at("v1").id, "d2");
}

TEST_F(OpdWorkListTest, FailedSearchesShowWhatTheOtherSourceGave) {
    stub->on("POST", kAppointmentSearch, StubReply::json("{}", 500));
    startAndSettle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"q1", "q2"}));
    // A failed source adds nothing to the total, so the 3 of the queue remain.
    EXPECT_EQ(list->total(), 3);
    EXPECT_FALSE(list->loading());

    stub->on("POST", kAppointmentSearch, StubReply::json(kAppointments));
    stub->on("POST", kQueueSearch, StubReply::json(R"({"message":"down"})", 500));
    list->onChangePage(0);
    settleRun();
    // The queue rows of the run before are gone: a failed search shows nothing for its source,
    // whereas a failed claim search keeps its lines.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(list->total(), 60);
    EXPECT_FALSE(list->loading());
}

TEST_F(OpdWorkListTest, ARangeChangedDuringARunShowsOnlyTheNewRange) {
    // The old range's appointments answer last.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first request gets the slow reply with the old row, and the next one the row of the new
    // range.
    stub->on("POST", kAppointmentSearch,
             test::slowFirstReply(R"({"data":[{"id":"old","visitId":"v9"}],"totalCount":1})",
                                  R"({"data":[{"id":"new","visitId":"v1"}],"totalCount":1})", calls));
    auto run = list->start(kDay);
    // The first search has to reach the stub before the range changes; otherwise the new run could
    // be the one to receive the slow old reply.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 1; }, 5000));
    list->setDateRange(kNextDay);
    // The overtaken task is awaited too, so the checks come after its late answer.
    QCoro::waitFor(std::move(run));
    settleRun();
    EXPECT_EQ(list->dateRange(), kNextDay);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"new", "q1", "q2"}));
    // One new appointment and the queue's total of 3; the old reply's total is not added.
    EXPECT_EQ(list->total(), 4);
    // The old run sent no queue search and no lookups.
    EXPECT_EQ(bodies(kQueueSearch).size(), 1u);
    EXPECT_EQ(bodies(kClaimSearch).size(), 1u);
    // new and q1 share v1, and q2 has no visit; v9 of the old row is not asked for.
    EXPECT_EQ(test::filterLine(bodies(kClaimSearch)[0]), "visitId eq [v1, ] #100 sort dateCreated asc");
}

TEST_F(OpdWorkListTest, AnOvertakenRunsLookupChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Both replies name visit v1, so the two runs compete for the same entry.
    stub->on("POST", kClaimSearch,
             test::slowFirstReply(R"({"data":[{"id":"old","visitId":"v1"}]})", R"({"data":[{"id":"new","visitId":"v1"}]})", calls));
    auto run = list->start(kDay);
    QCoro::waitFor(std::move(run));
    // The task has ended, but its claim search may not have reached the stub yet; only then can
    // the next run overtake it.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 1; }, 5000));
    list->setDateRange(kNextDay);
    settleRun();
    // Both lookups were sent, so the result shows that the old answer was dropped and not that it
    // was never asked for.
    ASSERT_EQ(calls->load(), 2);
    EXPECT_EQ(list->emdDiagnoses().at("v1").id, "new");

    // A holder closed while its run waits: the reply changes nothing.
    const std::size_t sent = stub->requestsTo("POST", kAppointmentSearch).size();
    auto closing = list->search();
    // The request has to be out before the controller is destroyed, so that the task is caught
    // waiting for its reply.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kAppointmentSearch).size() > sent; }, 5000));
    list.reset();
    // The task outlives its controller and still has to finish instead of waiting for good.
    QCoro::waitFor(std::move(closing));
    EXPECT_TRUE(waitForReplies());
}

TEST_F(OpdWorkListTest, ACallPutsWithoutABodyAndMarksTheFirstRowOfThatId) {
    test::RecordingNotifier toasts;
    stub->on("PUT", "/appointment/appointment/a1/status/calling", StubReply::json(R"({"id":"a1","status":"CALLING"})"));
    stub->on("PUT", "/queue/queue-entry/q1/status/calling", StubReply::json(R"({"id":"q1","status":"CALLING"})"));
    startAndSettle();
    const int revision = list->tableRevision();

    QCoro::waitFor(list->callNextPatient(list->rows()[0]));
    QCoro::waitFor(list->callNextPatient(list->rows()[2]));
    for (const char* path : {"/appointment/appointment/a1/status/calling", "/queue/queue-entry/q1/status/calling"}) {
        SCOPED_TRACE(path);
        const auto sent = stub->requestsTo("PUT", path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].body.empty());
    }
    EXPECT_EQ(list->rows()[0].status, "CALLING");
    // The status is kept twice, on the row and on the record it wraps, and both have to change
    // together.
    EXPECT_EQ(list->rows()[0].appointment->status, "CALLING");
    EXPECT_EQ(list->rows()[2].status, "CALLING");
    EXPECT_EQ(list->rows()[2].queueEntry->status, "CALLING");
    // The neighbouring row had no status and must not gain one.
    EXPECT_EQ(list->rows()[1].status, std::nullopt);
    // Each call that changes a row raises the revision by one.
    EXPECT_EQ(list->tableRevision(), revision + 2);
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, "Called");
    // Searched no more: the rows come from memory.
    EXPECT_EQ(bodies(kAppointmentSearch).size(), 1u);
}

TEST_F(OpdWorkListTest, EndingACallSendsOnlyTheBookedStatus) {
    test::RecordingNotifier toasts;
    stub->on("POST", kAppointmentSearch, StubReply::json(R"({"data":[{"id":"a1","status":"CALLING"}],"totalCount":1})"));
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"q1","status":"CALLING","priority":2}],"totalCount":1})"));
    // Ending a call puts to the record's own address, without the status suffix that starting a
    // call uses.
    stub->on("PUT", "/appointment/appointment/a1", StubReply::json(R"({"id":"a1","status":"BOOKED"})"));
    stub->on("PUT", "/queue/queue-entry/q1", StubReply::json(R"({"id":"q1","status":"BOOKED"})"));
    startAndSettle();
    EXPECT_EQ(opdCallButton(list->rows()[0]), OpdCallButton::endCall);

    QCoro::waitFor(list->endCall(list->rows()[0]));
    QCoro::waitFor(list->endCall(list->rows()[1]));
    for (const char* path : {"/appointment/appointment/a1", "/queue/queue-entry/q1"}) {
        SCOPED_TRACE(path);
        const auto sent = stub->requestsTo("PUT", path);
        ASSERT_EQ(sent.size(), 1u);
        // The whole body is compared, so sending the id or the queue entry's priority of 2 along
        // would fail.
        EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"status":"BOOKED"})"));
    }
    EXPECT_EQ(list->rows()[0].status, "BOOKED");
    EXPECT_EQ(list->rows()[1].status, "BOOKED");
    // A row whose call was ended can be called again.
    EXPECT_EQ(opdCallButton(list->rows()[0]), OpdCallButton::call);
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[1].description, "Call ended");
}

TEST_F(OpdWorkListTest, AFailedCallKeepsTheRowAndShowsTheReplysMessage) {
    test::RecordingNotifier toasts;
    stub->on("PUT", "/appointment/appointment/a1/status/calling", StubReply::json(R"({"message":"Line busy"})", 409));
    // An empty message counts as no message, which leads to the fallback text expected at the end.
    stub->on("PUT", "/queue/queue-entry/q1", StubReply::json(R"({"message":""})", 500));
    startAndSettle();
    const int revision = list->tableRevision();
    QCoro::waitFor(list->callNextPatient(list->rows()[0]));
    QCoro::waitFor(list->endCall(list->rows()[2]));
    EXPECT_EQ(list->rows()[0].status, "BOOKED");
    EXPECT_EQ(list->rows()[2].status, "ARRIVED");
    // An unchanged revision means that a failed call gives the table nothing to redraw.
    EXPECT_EQ(list->tableRevision(), revision);
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Line busy");
    // No message: the translated "Error".
    EXPECT_EQ(toasts.entries[1].description, "Error");
}

TEST_F(OpdWorkListTest, ACallForARowNoLongerListedChangesNoRow) {
    test::RecordingNotifier toasts;
    stub->on("PUT", "/queue/queue-entry/gone/status/calling", StubReply::json(R"({"id":"gone"})"));
    startAndSettle();
    // A copy of q1 under another id, so the PUT succeeds while no listed row matches. The toast
    // reports the call all the same, and the revision stays as it was.
    LcAppointmentQueue gone = list->rows()[2];
    gone.id = "gone";
    const int revision = list->tableRevision();
    QCoro::waitFor(list->callNextPatient(gone));
    EXPECT_EQ(list->tableRevision(), revision);
    EXPECT_EQ(list->rows()[2].status, "ARRIVED");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Called");
}

// Needs no server or fixture: the button follows from the status and id of the row alone.
TEST(OpdCallButtonTest, TheCallCellFollowsTheStatus) {
    struct Case {
        std::optional<std::string> status;
        std::string id;
        OpdCallButton button;
    };
    // A row can be called when it is booked, has arrived or has no status; a call under way can be
    // ended, and the other statuses listed offer nothing. An empty id overrules the status, as the
    // last two cases show.
    const std::vector<Case> cases{
        {"BOOKED", "a1", OpdCallButton::call},
        {"ARRIVED", "a1", OpdCallButton::call},
        {std::nullopt, "a1", OpdCallButton::call},
        {"CALLING", "a1", OpdCallButton::endCall},
        {"BOOKING", "a1", OpdCallButton::none},
        {"IN_SERVICE", "a1", OpdCallButton::none},
        {"FULFILLED", "a1", OpdCallButton::none},
        {"CANCELLED", "a1", OpdCallButton::none},
        {"POSTPONED", "a1", OpdCallButton::none},
        {"ENTERED_IN_ERROR", "a1", OpdCallButton::none},
        {"COMPLETED", "a1", OpdCallButton::none},
        // Nothing to address the call to.
        {"BOOKED", "", OpdCallButton::none},
        {"CALLING", "", OpdCallButton::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or("(none)") + " id " + c.id);
        LcAppointmentQueue row;
        row.status = c.status;
        row.id = c.id;
        EXPECT_EQ(opdCallButton(row), c.button);
    }
}

} // namespace
} // namespace his
