// The operating-theatre repository against the loopback stub: every endpoint, the index queries
// and the start and completion with their room status.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/orders/solr_response.h"
#include "core/templates/template_bodies.h"
#include "core/theatre/operation_bodies.h"
#include "core/theatre/ot_repo.h"
#include "support/request_table.h"
#include "support/time_zone.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::sentCall;
using his::test::StubReply;

namespace {

// One document is enough, since only the id of the first is read back; it shows that the reply was
// decoded and not just received.
constexpr const char* kSolr = R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"id":"A01"}]}})";

// Waits for an index search and boils it down to what a table row compares: the success flag,
// whether there was a result, and the id of the first document. A reply without documents leaves
// the id unset, while a document without an id gives an empty text, so the two can be told apart.
template <class Doc> test::SentCall solrSent(QCoro::Task<ResponseHelper<SolrResponse<Doc>>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    std::optional<std::string> first;
    if (r.result && !r.result->docs.empty()) first = r.result->docs.front().toJson().value("id", "");
    return {r.isSuccess, r.result.has_value(), first};
}

// One reply every dashboard record reads: a count, a name and a practitioner.
constexpr const char* kDashboardReply = R"({"total":3,"data":[{"name":"r1","count":3,"practitioner":{"id":"r1"}}]})";

// A dashboard call, read through what the record took from kDashboardReply.
template <class T, class Read> test::SentCall dashboardSent(QCoro::Task<ResponseHelper<T>> task, Read read) {
    const auto r = QCoro::waitFor(std::move(task));
    std::optional<std::string> seen;
    // A call may end without a result, so the reader runs only when there is one; otherwise the
    // value stays unset.
    if (r.result) seen = read(*r.result);
    return {r.isSuccess, r.result.has_value(), seen};
}

// Gives nothing for an empty list or a first entry without a practitioner, so a reply decoded
// wrongly fails the comparison with r1 instead of reading past the list.
std::optional<std::string> practitionerOf(const OtDashboardPractitionerList& list) {
    if (list.data.empty() || !list.data[0].practitioner) return std::nullopt;
    return list.data[0].practitioner->id;
}

// The repository is the instance handed out by instance(), not one made for the test, while the
// filter and the zone are new each time. The zone is fixed because the start and completion rows
// expect local times as text.
class OtRepoTest : public test::RequestTableTest {
protected:
    OtRepoImpl& ot = OtRepoImpl::instance();
    BaseFilter filter;
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};

    // Joins the parameters of the first recorded request as key=value with & between them, in the
    // recorded order and without encoding them again. It needs at least one request, so a caller
    // has to check the count first.
    std::string queryOfFirst() const {
        // Kept in a local because the loop walks the first entry of this list and needs it alive.
        const auto seen = stub->requests();
        std::string query;
        for (const auto& [k, v] : seen.front().params) query += (query.empty() ? "" : "&") + k + "=" + v;
        return query;
    }
};

// Each row gives a name, the method and path expected, the body, the stub's reply, the value to
// read back from it, and the call itself. The GET rows have no body, and the rows answered with {}
// have no value to read back.
TEST_F(OtRepoTest, TheatreRepositoryEndpoints) {
    // The body expected from the two plain searches: the filter must go out as it is, with nothing
    // added.
    const Json f = filter.toJson();
    CreateSurgeryRequestModel request;
    request.patientId = "p1";
    // Empty rather than unset, to check that it is left out just like the fields that were never
    // set.
    request.notes = "";
    // Null and empty texts are dropped; the team lists go as they are.
    const Json requestBody = Json::parse(R"({"patientId":"p1","surgeons":[],"assistantSurgeons":[],
        "anesthesiologists":[],"surgeryNurses":[],"anesthesiaNurses":[],"otherPractitioners":[]})");
    OtStatusBody status;
    status.status = "OCCUPIED";
    const StartEndDateBody day("2024-05-01", "2024-05-01");
    const OtDashboardPeriodBody period(DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 31), "Week");
    // The filter that searchSurgeryByOtId has to build by itself from the theatre id alone, made
    // here by hand so that its row can compare the two.
    BaseFilter byTheatre;
    byTheatre.setFilterAnd("operationTheatreId", "EQ", "t 1");
    byTheatre.setFilterAnd("status", "EQ", Json("IN_PROGRESS"));
    byTheatre.setSort(false, "actualStartDateTime");
    byTheatre.setRange(1, 0);
    // Some ids hold a space, as in "s 1" and "t 1", and the path must show it whole; an id cut or
    // changed on the way fails its row. Where the id travels in the body, it joins the other
    // fields: a cancel sends both the reason and the id.
    checkRows({
        {"searchICD9", "GET", "/solr/ICD9/select", std::nullopt, kSolr, "A01", [&] { return solrSent(ot.searchICD9("5")); }},
        {"searchICD10", "GET", "/solr/ICDALL/select", std::nullopt, kSolr, "A01", [&] { return solrSent(ot.searchICD10("A0")); }},
        {"searchOt", "POST", "/ot/operation-theatre/search", f, test::kOnePageReply, "r1", [&] { return sentCall(ot.searchOt(filter)); }},
        {"updateSurgery", "PUT", "/ot/surgery/s 1", requestBody, test::kOneRecordReply, "r1",
         [&] { return sentCall(ot.updateSurgery("s 1", request)); }},
        {"createSurgeryRequest", "POST", "/ot/surgery/", requestBody, test::kOneRecordReply, "r1",
         [&] { return sentCall(ot.createSurgeryRequest(request)); }},
        {"searchSurgeries", "POST", "/ot/surgery/search", f, test::kOnePageReply, "r1", [&] { return sentCall(ot.searchSurgeries(filter)); }},
        {"surgeryCancel", "PUT", "/ot/surgery/cancel", Json::parse(R"({"reason":"fever","id":"s1"})"), "{}", std::nullopt,
         [&] { return sentCall(ot.surgeryCancel("s1", DeleteBody("fever"))); }},
        {"surgeryConfirm", "POST", "/ot/surgery/confirm", Json::parse(R"({"surgeryIds":["s1","s2"]})"), "{}",
         std::nullopt, [&] { return sentCall(ot.surgeryConfirm({"s1", "s2"})); }},
        {"updateOtRoomStatus", "PUT", "/ot/operation-theatre/t 1/status", Json::parse(R"({"status":"OCCUPIED"})"), test::kOneRecordReply,
         "r1", [&] { return sentCall(ot.updateOtRoomStatus("t 1", status)); }},
        {"searchDashboardNurseSchedule", "POST", "/ot/dashboard/schedule/nurses", day.toJson(), kDashboardReply, "r1",
         [&] { return dashboardSent(ot.searchDashboardNurseSchedule(day), practitionerOf); }},
        {"searchDashboardDoctorSchedule", "POST", "/ot/dashboard/schedule/doctors", day.toJson(), kDashboardReply, "r1",
         [&] { return dashboardSent(ot.searchDashboardDoctorSchedule(day), practitionerOf); }},
        // The theatre's surgery under way, the latest started first, a range of one from page 0.
        {"searchSurgeryByOtId", "POST", "/ot/surgery/search", byTheatre.toJson(), test::kOnePageReply, "r1",
         [&] { return sentCall(ot.searchSurgeryByOtId("t 1")); }},
        {"searchDashboardPeriod", "POST", "/ot/dashboard/periods", period.toJson(), kDashboardReply, "3",
         [&] { return dashboardSent(ot.searchDashboardPeriod(period), [](const OtDashboardPeriodList& list) {
             // The access throws on an empty list, so a list that was not decoded cannot pass; a
             // missing count reads as 0, which is not the 3 expected.
             return std::to_string(list.data.at(0).count.value_or(0));
         }); }},
        {"searchDashboardProcedure", "POST", "/ot/dashboard/procedures", day.toJson(), kDashboardReply, "r1",
         [&] { return dashboardSent(ot.searchDashboardProcedure(day), [](const OtDashboardProcedureList& list) {
             // This list can be missing altogether. One blank record then takes its place, so the
             // comparison with r1 fails instead of the access throwing.
             return list.data.value_or(std::vector<OtDashboardProcedure>{{}}).at(0).name;
         }); }},
        {"searchDashboardTotal", "POST", "/ot/dashboard/totals", day.toJson(), kDashboardReply, "3",
         [&] { return dashboardSent(ot.searchDashboardTotal(day), [](const OtDashboardTotal& totals) {
             return std::to_string(totals.total.value_or(0));
         }); }},
        {"getSurgery", "GET", "/ot/surgery/s 1", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(ot.getSurgery("s 1")); }},
        {"surgeryComplete", "PUT", "/ot/surgery/complete",
         Json::parse(R"({"actualEndDateTime":"2024-05-01T11:00:00.000","id":"s1"})"), "{}", std::nullopt,
         [&] { return sentCall(ot.surgeryComplete("s1", DateTime::local(2024, 5, 1, 11))); }},
        {"surgeryStart", "PUT", "/ot/surgery/start",
         Json::parse(R"({"actualStartDateTime":"2024-05-01T09:00:00.000","id":"s1"})"), "{}", std::nullopt,
         [&] { return sentCall(ot.surgeryStart("s1", DateTime::local(2024, 5, 1, 9))); }},
    });
}

TEST_F(OtRepoTest, OptionListsAreAskedWithoutABody) {
    stub->on("GET", "/ot/enums/all", StubReply::json(R"({"cancellationReason":["NO_ROOM"],"datePeriod":["WEEKLY"]})"));
    const auto enums = QCoro::waitFor(ot.getOtEnums());
    // Stops the test when there is no result, because the lines below reach into it.
    ASSERT_TRUE(enums.isSuccess && enums.result);
    EXPECT_EQ(enums.result->cancellationReason, std::vector<std::string>{"NO_ROOM"});
    EXPECT_EQ(enums.result->datePeriod, std::vector<std::string>{"WEEKLY"});
    const auto seen = stub->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].body, "");
}

// Typed text is escaped for the index and stays one term.
TEST_F(OtRepoTest, IndexQueries) {
    struct Case {
        std::string text;
        bool icd10;
        std::string query;
    };
    // An ICD10 text is matched at the start of the code or anywhere in the name: A0 gives
    // _CODE:A0* and NAMEL:*A0*. An ICD9 text is matched only at the start. An empty text leaves
    // just the stars. In "J1 (x)" the space and both brackets get a backslash; in "5&rows=9" the &
    // does, and the whole text stays inside q, so rows is still 40.
    const Case cases[] = {
        {"", true, "indent=true&q=(_CODE:* OR NAMEL:**)&q.op=OR&rows=40&useParams="},
        {"A0", true, "indent=true&q=(_CODE:A0* OR NAMEL:*A0*)&q.op=OR&rows=40&useParams="},
        {"J1 (x)", true, R"(indent=true&q=(_CODE:J1\ \(x\)* OR NAMEL:*J1\ \(x\)*)&q.op=OR&rows=40&useParams=)"},
        {"", false, "q=ICD9PARENT:*&rows=40&start=0"},
        {"57", false, "q=ICD9PARENT:57*&rows=40&start=0"},
        {"5&rows=9", false, R"(q=ICD9PARENT:5\&rows=9*&rows=40&start=0)"},
    };
    stub->onAny([](const RecordedRequest&) { return StubReply::json(kSolr); });
    for (const auto& c : cases) {
        // queryOfFirst reads the oldest request, so the one from the case before has to be
        // cleared.
        stub->clearRequests();
        const auto sent = c.icd10 ? solrSent(ot.searchICD10(c.text)) : solrSent(ot.searchICD9(c.text));
        EXPECT_TRUE(sent.success) << c.text;
        // Must hold before queryOfFirst, which takes the first request without looking whether
        // there is one.
        ASSERT_EQ(stub->requestCount(), 1u);
        EXPECT_EQ(queryOfFirst(), c.query) << c.text;
    }
}

// Each of the two calls makes two requests in a row: the surgery step, then the room status. The
// second goes out only if the first succeeded, so a refused start leaves the theatre's status
// alone. A start sets OCCUPIED and a completion TURNOVER_CLEANING.
TEST_F(OtRepoTest, StartAndCompletionSetTheRoomOnlyAfterTheSurgeryStep) {
    struct Case {
        bool start;
        int surgeryStatus;
        const char* room;  // nothing: no room status sent
    };
    // Both calls are tried with a good answer and with a failing one, 400 for the start and 500
    // for the completion, so client and server errors are both covered.
    for (const auto& c : {Case{true, 200, "OCCUPIED"}, Case{false, 200, "TURNOVER_CLEANING"}, Case{true, 400, nullptr},
                          Case{false, 500, nullptr}}) {
        stub->clearRequests();
        const char* step = c.start ? "/ot/surgery/start" : "/ot/surgery/complete";
        stub->on("PUT", step, StubReply::json("{}", c.surgeryStatus));
        // The room reply is ready in the failing cases too, so a missing second request can only
        // mean that the repository did not send it.
        stub->on("PUT", "/ot/operation-theatre/t1/status", StubReply::json(test::kOneRecordReply));
        const DateTime at = DateTime::local(2024, 5, 1, 9);
        const auto answer = QCoro::waitFor(c.start ? ot.startSurgery("s1", "t1", at) : ot.completeSurgery("s1", "t1", at));
        const auto seen = stub->requests();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().path, step);
        // After a failed step there is one request, no room in the answer, and no success for the
        // answer as a whole.
        if (!c.room) {
            EXPECT_EQ(seen.size(), 1u);
            EXPECT_FALSE(answer.room);
            EXPECT_FALSE(answer.isSuccess());
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        // Compared as text, so the body must hold the status and no other key.
        EXPECT_EQ(Json::parse(seen[1].body).dump(), std::string(R"({"status":")") + c.room + "\"}");
        EXPECT_TRUE(answer.isSuccess());
    }
}

} // namespace
