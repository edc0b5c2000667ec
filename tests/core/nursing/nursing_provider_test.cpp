// The nursing workspace's holder: what the route's type loads, the patient's task search of the
// chosen days, its paging and header search, an overtaken search, the status change of a listed
// task; the nursing view's chosen visit; and the deadline of a task tile.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/emr/emr_type.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_provider.h"
#include "core/patient/patient.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace nursing_provider_test {

constexpr const char* kTaskSearch = "/main/careplan-task/search";
constexpr const char* kBatchStatus = "/main/careplan/activity/task/batch-status";
// The holder builds this range from the fixture's clock: the whole day of 20 December, from its
// first to its last second, although the clock stands at 9:30.
constexpr const char* kToday = "2026-12-20 00:00:00 - 2026-12-20 23:59:59";
constexpr const char* kAdmission = R"({"id":"adm1","voided":false,"patientId":"p1","visitId":"v1",
    "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}})";
// Two rows arrive but the total says 20, so the test can tell that the count is taken from the
// reply and not from the rows. At 16 tasks a page, 20 tasks make the 2 pages given.
constexpr const char* kTwoTasks = R"({"data":[
    {"id":"t1","status":"PLANNED","patientId":"p1"},
    {"id":"t2","status":"PLANNED","patientId":"p1"}],"totalCount":20,"totalPage":2})";

// The clock is fixed so that the default range of days is known. It is declared before the holder
// and therefore outlives it. Building the holder starts the loading, so each test registers its
// replies first and calls open() afterwards; a task search follows only when the loaded record
// gives a patient.
class NursingProviderTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2026, 12, 20, 9, 30)};
    std::unique_ptr<NursingProvider> holder;

    // A second call builds the new holder before the old one is destroyed, since the assignment
    // happens last.
    void open(std::string id, EMRType type) { holder = std::make_unique<NursingProvider>(std::move(id), type); }
    std::size_t searches() const { return stub->requestsTo("POST", kTaskSearch).size(); }
    // Gives a null value when nothing has been sent, so a comparison fails plainly where back() on
    // an empty list would be undefined.
    Json lastSearch() const {
        const auto sent = stub->requestsTo("POST", kTaskSearch);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // True once at least n searches have reached the stub. It says nothing of their replies, so a
    // test that reads the results has to wait for those separately.
    bool searched(std::size_t n) { return test::waitFor([&] { return searches() >= n; }, 5000); }
};

TEST_F(NursingProviderTest, AnInpatientStayLoadsItsAdmissionThenSearchesThePatientsTasksOfToday) {
    stub->on("GET", "/ipd/admission/adm1", StubReply::json(kAdmission));
    stub->on("POST", kTaskSearch, StubReply::json(kTwoTasks));
    open("adm1", EMRType::ipd);
    // Two tasks in the list prove the whole chain: the admission was read, its patient went into
    // the search and the reply was taken in.
    ASSERT_TRUE(test::waitFor([&] { return holder->activities().size() == 2; }, 5000));
    EXPECT_EQ(holder->patientId(), "p1");
    EXPECT_EQ(holder->recordVisitId(), "v1");
    ASSERT_TRUE(holder->admission());
    EXPECT_TRUE(holder->hasRecord());
    EXPECT_EQ(holder->totalCount(), 20);
    EXPECT_EQ(holder->totalPage(), 2);
    EXPECT_EQ(searches(), 1u);
    EXPECT_EQ(lastSearch(), Json::parse(std::string(R"({"filter":[[
        {"key":"scheduledDate","operation":"BET","value":")") + kToday + R"(","obj":null},
        {"key":"patientId","operation":"EQ","value":"p1","obj":null}]],
        "range":{"count":16,"page":0},"sort":[]})"));
    // The id belongs to an admission, so it must not be tried as an appointment as well.
    EXPECT_TRUE(stub->requestsTo("GET", "/appointment/appointment/adm1").empty());
}

TEST_F(NursingProviderTest, EachTypeLoadsItsOwnRecordOrNone) {
    stub->on("GET", "/appointment/appointment/ap1",
             StubReply::json(R"({"id":"ap1","patientId":"p2","visitId":"v2","status":"BOOKED"})"));
    stub->on("POST", kTaskSearch, StubReply::json(R"({"data":[]})"));
    open("ap1", EMRType::outpatient);
    ASSERT_TRUE(test::waitFor([&] { return holder->stayLoaded(); }, 5000));
    EXPECT_EQ(holder->patientId(), "p2");
    EXPECT_EQ(holder->recordVisitId(), "v2");
    EXPECT_FALSE(holder->admission());
    ASSERT_TRUE(searched(1));
    EXPECT_TRUE(stub->requestsTo("GET", "/ipd/admission/ap1").empty());

    // Another type loads nothing, and without a patient no task is asked for.
    stub->clearRequests();
    open("x1", EMRType::icu);
    waitForReplies();
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(holder->stayLoaded());
    EXPECT_TRUE(holder->activities().empty());
}

TEST_F(NursingProviderTest, TheRoutesIdReachesThePathAsOneEncodedSegment) {
    // An id with a slash or a question mark has to stay a single path segment; unencoded, "a/b?c"
    // would address another path and carry a query.
    EXPECT_TRUE(IpdRepoImpl::getAdmission.describe("a/b?c").url.toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("/ipd/admission/a%2Fb%3Fc")));
    EXPECT_TRUE(AppointmentRepoImpl::getAppointment.describe("x y/z").url.toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("/appointment/appointment/x%20y%2Fz")));
}

TEST_F(NursingProviderTest, AStayWithoutAVisitKeepsTheRecordPartsAway) {
    // This appointment has a patient but no visitId. The stay therefore counts as loaded while its
    // record does not exist, and stayWithoutVisit() tells this state apart from a stay that is
    // still loading.
    stub->on("GET", "/appointment/appointment/ap1", StubReply::json(R"({"id":"ap1","patientId":"p2"})"));
    stub->on("POST", kTaskSearch, StubReply::json(R"({"data":[]})"));
    open("ap1", EMRType::outpatient);
    ASSERT_TRUE(test::waitFor([&] { return holder->stayLoaded(); }, 5000));
    EXPECT_FALSE(holder->hasRecord());
    EXPECT_TRUE(holder->stayWithoutVisit());
}

TEST_F(NursingProviderTest, AFilterChangeAsksPageZeroAndADateChangeKeepsThePage) {
    stub->on("GET", "/ipd/admission/adm1", StubReply::json(kAdmission));
    stub->on("POST", kTaskSearch, StubReply::json(kTwoTasks));
    open("adm1", EMRType::ipd);
    ASSERT_TRUE(searched(1));
    // Lets the first reply be taken in before the page changes, so that each later search comes
    // from exactly one action.
    waitForReplies();

    holder->onChangeActivityPage(2);
    ASSERT_TRUE(searched(2));
    EXPECT_EQ(lastSearch()["range"], Json::parse(R"({"count":16,"page":2})"));

    // Both ends are given as midnights, and the holder stretches the last day to 23:59:59; without
    // that, the tasks of 23 December would fall out of the range. The page stays at 2.
    holder->onChangeDate(DateTime::local(2026, 12, 21), DateTime::local(2026, 12, 23));
    ASSERT_TRUE(searched(3));
    EXPECT_EQ(lastSearch()["range"], Json::parse(R"({"count":16,"page":2})"));
    EXPECT_EQ(lastSearch()["filter"][0][0]["value"], "2026-12-21 00:00:00 - 2026-12-23 23:59:59");

    // The table's terms join the fixed ones; a term on another patient cannot widen the search.
    BaseFilter typed;
    // The first term is on a key the holder leaves open, the second on one it fixes itself.
    typed.setFilterAnd("status", "EQ", Json("PLANNED"));
    typed.setFilterAnd("patientId", "EQ", Json("someone-else"));
    holder->setActivitiesFilter(typed);
    ASSERT_TRUE(searched(4));
    const Json sent = lastSearch();
    EXPECT_EQ(sent["range"], Json::parse(R"({"count":16,"page":0})"));
    // The typed status comes first and the holder's own date and patient terms follow. The typed
    // patientId is gone altogether, and p1 stands in its place. The page has dropped from 2 to 0,
    // since an old page number has no meaning in a newly filtered list.
    EXPECT_EQ(sent["filter"], Json::parse(R"([[
        {"key":"status","operation":"EQ","value":"PLANNED","obj":null},
        {"key":"scheduledDate","operation":"BET","value":"2026-12-21 00:00:00 - 2026-12-23 23:59:59","obj":null},
        {"key":"patientId","operation":"EQ","value":"p1","obj":null}]])"));
    EXPECT_EQ(holder->page(), 0);
}

TEST_F(NursingProviderTest, AnOvertakenTaskSearchChangesNothing) {
    stub->on("GET", "/ipd/admission/adm1", StubReply::json(kAdmission));
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kTaskSearch,
             test::slowFirstReply(R"({"data":[{"id":"old","patientId":"p1"}],"totalCount":1})",
                                  R"({"data":[{"id":"new","patientId":"p1"}],"totalCount":7})", calls));
    open("adm1", EMRType::ipd);
    // The page may change only after the first search has reached the stub, so that the slow reply
    // belongs to that one.
    ASSERT_TRUE(searched(1));
    holder->onChangeActivityPage(1);
    waitForReplies();
    // Both searches must have been served, or the test would pass without any reply having been
    // overtaken.
    ASSERT_EQ(*calls, 2);
    ASSERT_EQ(holder->activities().size(), 1u);
    EXPECT_EQ(holder->activities()[0].id, "new");
    // The total has to come from the same reply as the rows: 7 goes with "new" and 1 with "old".
    EXPECT_EQ(holder->totalCount(), 7);
}

TEST_F(NursingProviderTest, AStatusChangeSendsTheBatchBodyAndChangesOnlyAListedTask) {
    stub->on("GET", "/ipd/admission/adm1", StubReply::json(kAdmission));
    stub->on("POST", kTaskSearch, StubReply::json(kTwoTasks));
    stub->on("POST", kBatchStatus, StubReply::json("{}"));
    open("adm1", EMRType::ipd);
    ASSERT_TRUE(test::waitFor([&] { return holder->activities().size() == 2; }, 5000));

    // The second task is changed and not the first, so a holder that always altered the top row
    // would be caught.
    const auto taken = QCoro::waitFor(holder->changeActivityStatus("t2", "COMPLETED"));
    EXPECT_TRUE(taken.isSuccess);
    const auto sent = stub->requestsTo("POST", kBatchStatus);
    ASSERT_EQ(sent.size(), 1u);
    // The body maps each task id to its change, which is how a batch endpoint takes a single task;
    // the note is sent as an empty string.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"t2":{"status":"COMPLETED","note":""}})"));
    EXPECT_EQ(holder->activities()[1].status, "COMPLETED");
    EXPECT_EQ(holder->activities()[0].status, "PLANNED");

    // A task this patient's list does not hold is refused unsent.
    const auto refused = QCoro::waitFor(holder->changeActivityStatus("t9", "COMPLETED"));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(stub->requestsTo("POST", kBatchStatus).size(), 1u);

    // A failure leaves the status and hands the reply back.
    stub->on("POST", kBatchStatus, StubReply::json(R"({"message":"Locked"})", 409));
    // The status may be written into the list only after a successful reply. Here t1 must still
    // read PLANNED, and the caller gets the server's message to show.
    const auto failed = QCoro::waitFor(holder->changeActivityStatus("t1", "CANCELLED"));
    EXPECT_FALSE(failed.isSuccess);
    EXPECT_EQ(failed.message, "Locked");
    EXPECT_EQ(holder->activities()[0].status, "PLANNED");
}

TEST(NursingEmrProvider, AnAppointmentGivesItsVisitAndANewPatientClearsIt) {
    NursingEmrProvider holder;
    int changes = 0;
    QObject::connect(&holder, &NursingEmrProvider::changed, [&] { ++changes; });
    holder.setPatient(Patient(std::string("p1")));
    Appointment appointment;
    appointment.visitId = "v1";
    holder.setAppointment(appointment);
    EXPECT_EQ(holder.visitId(), "v1");
    holder.setPatient(Patient(std::string("p2")));
    EXPECT_EQ(holder.visitId(), "");
    holder.setAppointment(Appointment());
    EXPECT_EQ(holder.visitId(), "");
    // Each of the four setter calls announces itself once. The last one counts too, although the
    // visit was already empty before it.
    EXPECT_EQ(changes, 4);
}

TEST(NursingDeadline, DaysLeftRoundTowardZeroAndThreeOrMoreAreOnTime) {
    const DateTime now = DateTime::local(2026, 12, 20, 12, 0);
    struct Case {
        std::optional<DateTime> scheduled;
        int days;
        bool onTime;
    };
    // Hours are divided by 24 and the fraction is cut off: 60 hours are 2.5 days and give 2, 84
    // hours are 3.5 and give 3. The past shows the direction, as -36 hours are -1.5 days and give
    // -1, where rounding down would give -2. The cases at 2 and 3 sit on both sides of the on-time
    // limit, and a task without a date counts as 0 days and so not on time.
    const Case cases[] = {
        {now.addSeconds(60 * 60 * 60), 2, false},   // two and a half days ahead
        {now.addSeconds(84 * 60 * 60), 3, true},    // three and a half days ahead
        {now.addSeconds(-36 * 60 * 60), -1, false}, // a day and a half ago
        {std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        const int days = nursingDaysLeft(c.scheduled, now);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(nursingDeadlineOnTime(days), c.onTime) << days;
    }
}

} // namespace nursing_provider_test
