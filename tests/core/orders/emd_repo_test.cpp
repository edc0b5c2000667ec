// The health-insurance repository against the loopback stub: every endpoint, the replies it reads
// itself, and the cancel operations with a recording stand-in of their dialog and popups.
#include <gtest/gtest.h>

#include <QObject>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/map_extensions.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_records.h"
#include "core/orders/emd_repo.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "support/recording_emd_popups.h"
#include "support/recording_notifier.h"
#include "support/request_table.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::SentCall;
using his::test::StubReply;

namespace {

// The cancel tests stub these two paths and read the requests back from them.
// ACancelForAClosedScreenShowsNothing also compares against kForcePath to decide which of the two
// cancel calls to make.
constexpr const char* kCancelPath = "/emd/emd/cancelService";
constexpr const char* kForcePath = "/emd/emd/cancelServiceForce";

// Built from JSON so that a test can leave keys out, as HicsCostWithoutCodesSendsNoNullText does
// with the sub-type and DRG code.
DrgDiagnose drgOf(const char* json) { return DrgDiagnose::fromJson(Json::parse(json)); }

// A call whose record carries no id: what it read is the text the given field holds (of the first
// item of a page).
template <class T, class F> SentCall readAs(QCoro::Task<ResponseHelper<T>> task, F field) {
    // waitFor keeps the Qt event loop running until the task ends, so a test body can stay plain
    // sequential code.
    const auto r = QCoro::waitFor(std::move(task));
    // The fields are, in order: did the call succeed, did it give a result, and which text was
    // read. The last stays empty unless a result is there to read from.
    SentCall out{r.isSuccess, r.result.has_value(), std::nullopt};
    // The check is made at compile time, per T. A result with a data list hands its first item to
    // field, so {"data":[{"approvalCode":"Z-1"}]} reads "Z-1"; other results go to field whole.
    // The type of field's parameter must match: the item for a page, else the record.
    if constexpr (requires { r.result->data; }) {
        // An empty page leaves readId unset instead of calling front() on an empty list, so a row
        // that expects an id sees a mismatch and not a crash.
        if (r.result && !r.result->data.empty()) out.readId = field(r.result->data.front());
    } else {
        if (r.result) out.readId = field(*r.result);
    }
    return out;
}

// A drug list of one drug with the given id.
SentCall tabletCall(QCoro::Task<std::vector<EmdDrugTablet>> task, std::int64_t id) {
    // A plain list has no success flag, so the first SentCall field carries the verdict on the
    // content instead. The size is tested first, which keeps drugs[0] from being read on an empty
    // list.
    const auto drugs = QCoro::waitFor(std::move(task));
    return SentCall{drugs.size() == 1 && drugs[0].tbltId == id, false, std::nullopt};
}

// Gives the tests the repository, recorders for popups and toasts, a fixed time and known texts.
// The stub server and the row checks come from the base fixture.
class EmdRepoTest : public test::RequestTableTest {
protected:
    // A reference to the shared instance, not a new repository per test, so a test must not count
    // on it being fresh.
    EmdRepoImpl& emd = EmdRepoImpl::instance();
    // The tests set answer to what the cancel dialog returns (empty means dismissed), then read
    // asked for the screens it was opened on and shown for the popups.
    test::RecordingEmdPopups popups;
    test::RecordingNotifier toasts;
    BaseFilter filter;
    // Pins the current time, which cancelService sends as canceledDate: the test expects
    // 2026-03-04T10:15:00.000. Being a member, it holds for one test and ends with the fixture.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 15)};

    void SetUp() override {
        RequestTableTest::SetUp();
        filter.setFilterAnd("visitId", "EQ", "v1");
        // The fallback texts the tests expect are looked up here. "Service cancelled" differs from
        // its key, so seeing it in a popup shows that the translation was used and not the bare
        // key.
        Translator::instance().install("en", {{"Error", "Error"},
                                              {"Emd_service_canceled", "Service cancelled"},
                                              {"Internal_server_error", "Internal server error"}});
        Translator::instance().setLanguage("en");
    }
    // The translator is shared by the whole process, so its texts are removed here to keep them
    // out of later tests.
    void TearDown() override {
        Translator::instance().clear();
        RequestTableTest::TearDown();
    }
    std::vector<RecordedRequest> sentTo(const char* path) const { return stub->requestsTo("POST", path); }
};

// Each row gives a name, the method and path, the expected body (nullopt for the GET calls), the
// stubbed reply, the id or text to be read from it, and the call itself. A new endpoint needs one
// more row.
TEST_F(EmdRepoTest, InsuranceEndpoints) {
    const Json f = filter.toJson();
    // The row lambdas capture these bodies by reference, and the expected JSON is made from the
    // same objects. They must therefore stay alive and unchanged until checkRows returns.
    CreateBodyEmdList list({.icdCode = "J06", .visitId = "v1"});
    CreateBodyEmdSendEpisode episode;
    episode.episodeId = "e1";
    episode.invoiceId = "inv1";
    CreateBodyDiagnosis diagnosis;
    diagnosis.icdCode = "J06";
    CreateBodyEmdInsuranceComplete complete(DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 4), diagnosis);
    complete.episodeId = "e1";
    Patient patient;
    patient.id = "p1";
    patient.nationalityId = "УБ99010203";
    CreateBodyEmdService service(patient);
    service.doctorRegNo = "ДР1";
    CreateBodyEmdZaalt approval;
    approval.patientRegno = "УБ99010203";
    approval.visitId = "v1";
    CreateBodyEmdDiagnose claim(patient, drgOf(R"({"hssubtypecode":"101","drgcode":"D1","icd10code":"J06"})"), 1);
    claim.visitId = "v1";
    CreateBodyEmdSendService sent(patient, 77);
    sent.id = "c1";
    // Shared by saveService and sendService. The reply holds no id, so savedNumber picks
    // serviceNumber and both rows expect "SN-1".
    const char* kSavedReply = R"({"serviceNumber":"SN-1","hicsServiceId":101,"createdDate":"2026-03-04 10:15"})";
    const auto savedNumber = [](const EmdSaveServiceResponse& r) { return r.serviceNumber; };
    checkRows({
        {"getEmdPatientDetails", "GET", "/emd/emd/getPatientData/УБ99010203", std::nullopt,
         R"({"code":200,"result":{"patientRegno":"УБ99010203","details":[{"serviceNumber":"SN-1","serviceId":101}]}})", "SN-1",
         [&] {
             // The stubbed reply wraps the record in code and result, yet the lambda receives the
             // record itself: the wrapper is gone by then. Reading details->front() relies on the
             // reply holding at least one detail.
             return readAs(emd.getEmdPatientDetails("УБ99010203"),
                           [](const EmdPatientDetails& d) { return d.details->front().serviceNumber; });
         }},
        {"searchInsurance", "POST", "/emd/insurance/search", f, test::kOnePageReply, "r1", [&] { return test::sentCall(emd.searchInsurance(filter)); }},
        {"searchEmdDiagnosis", "POST", "/emd/emdDiagnosis/search", f, test::kOnePageReply, "r1", [&] { return test::sentCall(emd.searchEmdDiagnosis(filter)); }},
        {"createEmdList", "POST", "/emd/list/", test::cleanedBody(list), test::kOneRecordReply, "r1", [&] { return test::sentCall(emd.createEmdList(list)); }},
        {"searchEmdList", "POST", "/emd/list/search", f, test::kOnePageReply, "r1", [&] { return test::sentCall(emd.searchEmdList(filter)); }},
        {"getEmdApprovalList", "GET", "/emd/emd/getApprovalList/УБ1", std::nullopt, R"({"data":[{"approvalCode":"Z-1","fromServiceId":101}]})", "Z-1",
         [&] { return readAs(emd.getEmdApprovalList("УБ1"), [](const EmdApproval& a) { return a.approvalCode; }); }},
        {"getEmdDiagnosis", "GET", "/emd/emdDiagnosis/c1", std::nullopt, test::kOneRecordReply, "r1", [&] { return test::sentCall(emd.getEmdDiagnosis("c1")); }},
        {"updateEmdList", "PUT", "/emd/list/l1", test::cleanedBody(list), test::kOneRecordReply, "r1", [&] { return test::sentCall(emd.updateEmdList("l1", list)); }},
        {"sendEpisode", "POST", "/emd/insurance/send-episode", test::cleanedBody(episode), "{}", std::nullopt,
         [&] { return test::sentCall(emd.sendEpisode(episode)); }},
        {"saveComplete", "POST", "/emd/insurance/", test::cleanedBody(complete), test::kOneRecordReply, "r1", [&] { return test::sentCall(emd.saveComplete(complete)); }},
        {"addVisit", "POST", "/emd/insurance/add-visit", test::cleanedBody(complete), "{}", std::nullopt, [&] { return test::sentCall(emd.addVisit(complete)); }},
        {"saveService", "POST", "/emd/emd/saveService", test::cleanedBody(service), kSavedReply, "SN-1", [&] { return readAs(emd.saveService(service), savedNumber); }},
        {"setApproval", "POST", "/emd/emd/setApproval", test::cleanedBody(approval), R"({"approvalCode":"Z-2","approvalDate":"2026-03-04T10:00:00"})", "Z-2",
         [&] { return readAs(emd.setApproval(approval), [](const EmdApproval& a) { return a.approvalCode; }); }},
        {"createEmdDiagnosis", "POST", "/emd/emdDiagnosis/", test::cleanedBody(claim), test::kOneRecordReply, "r1", [&] { return test::sentCall(emd.createEmdDiagnosis(claim)); }},
        {"getHicsExam", "GET", "/emd/emd/getHicsExam", std::nullopt, R"({"data":[{"examCode":"E12","amountHi":12000,"serviceId":101}]})", "E12",
         [&] { return readAs(emd.getHicsExam(), [](const EmdHicsExam& x) { return x.examCode; }); }},
        {"sendEmdListDisability", "POST", "/emd/emdList/sendDisablitityInfo", Json::parse(R"({"visitId":"v1"})"), "{}", std::nullopt,
         [&] { return test::sentCall(emd.sendEmdListDisability("v1")); }},
        {"sendService", "POST", "/emd/emd/sendService", test::cleanedBody(sent), kSavedReply, "SN-1", [&] { return readAs(emd.sendService(sent), savedNumber); }},
        {"getHicsCost", "POST", "/emd/emd/getHicsCostList", Json::parse(R"({"serviceId":"101","drgCode":"D1","icdCode":"J06"})"),
         R"({"data":[{"id":"r1","serviceId":101,"drgCode":"D1","amountHi":9000,"amountCit":1000,"amountTotal":10000}]})", "D1",
         [&] {
             // The expected body shows the renaming: hssubtypecode "101" goes out as serviceId,
             // drgcode "D1" as drgCode and icd10code "J06" as icdCode. The text read back is the
             // drgCode of the first cost, not its id "r1".
             return readAs(emd.getHicsCost(drgOf(R"({"hssubtypecode":"101","drgcode":"D1","icd10code":"J06"})")),
                           [](const EmdHicsCost& c) { return c.drgCode; });
         }},
    });
}

// These methods return bare lists or an optional value instead of a ResponseHelper. Each lambda
// therefore checks the content itself and reports it in the first SentCall field, with the other
// two fixed.
TEST_F(EmdRepoTest, CallsThatReadTheReplyThemselves) {
    checkRows({
        {"getOrgList", "POST", "/emd/emdList/getOrgList", Json::parse(R"({"regNum":"УБ1"})"),
         R"({"resultData":[{"orgId":"o1","orgName":"Mine","province":"UB","provinceId":"1","regnum":"R1","siId":"s"}]})", std::nullopt,
         [&] {
             const auto orgs = QCoro::waitFor(emd.getOrgList("УБ1"));
             return SentCall{orgs.size() == 1 && orgs[0].orgName == "Mine", false, std::nullopt};
         }},
        {"getPayment", "GET", "/emd/emd/getEmdPayment/c1", std::nullopt, "12500.50", std::nullopt,
         [&] {
             // The whole reply is a bare number, not an object. paid is tested before it is
             // dereferenced, so a missing payment fails the row instead of crashing.
             const auto paid = QCoro::waitFor(emd.getPayment("c1"));
             return SentCall{paid && *paid == Money::parse("12500.50"), false, std::nullopt};
         }},
        {"getTabletByDiagnosis", "POST", "/emd/receiptEmd/getTabletByDiagnosis",
         Json::parse(R"({"diagCode":"J06","regNo":"УБ1","receiptType":"1"})"), R"({"listTabletModel":[{"tbltId":5}]})", std::nullopt,
         [&] { return tabletCall(emd.getTabletByDiagnosis("J06", "УБ1"), 5); }},
        {"tabletCategories", "GET", "/emd/receiptEmd/tabletCategories", std::nullopt,
         R"({"code":200,"result":[{"categoryId":"3","categoryName":"Heart"}]})", std::nullopt,
         [&] {
             // The code is the number 200 here and the text "200" in the tabletsByCategory row, so
             // both forms have to count as success.
             const auto categories = QCoro::waitFor(emd.tabletCategories());
             return SentCall{categories.size() == 1 && categories[0].categoryId == "3", false, std::nullopt};
         }},
        // "search" goes out as an empty text.
        {"tabletsByCategory", "POST", "/emd/receiptEmd/tabletsByCategory", Json::parse(R"({"category":"3","search":""})"),
         R"({"code":"200","result":{"content":[{"tbltId":6}]}})", std::nullopt,
         [&] { return tabletCall(emd.tabletsByCategory("3"), 6); }},
    });
    // Lookups that succeed stay silent; DrugLookupsReportAnswersWithoutTheirContent covers those
    // that speak up.
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(EmdRepoTest, DrgLookupAsksForTheFirstDocumentWhoseIdBeginsWithTheCode) {
    // Two documents come back although one is asked for, so the test also fixes that the first
    // one, with drgcode "D1", is taken.
    stub->on("GET", "/solr/drg1/select", StubReply::json(
        R"({"response":{"numFound":2,"start":0,"numFoundExact":true,"docs":[{"id":"A01.1","drgcode":"D1"},{"id":"A01.2"}]}})"));
    const auto found = QCoro::waitFor(emd.getDrgDiagnose("A01 x"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->drgcode, "D1");
    const auto seen = stub->requestsTo("GET", "/solr/drg1/select");
    ASSERT_EQ(seen.size(), 1u);
    std::multimap<std::string, std::string> expected{{"indent", "true"}, {"q.op", "OR"}, {"q", "id:A01\\ x*"},
                                                     {"start", "0"}, {"rows", "1"}, {"useParams", ""}};
    EXPECT_EQ(seen.front().params, expected);

    // No matching document and a failed call look the same to the caller: both give an empty
    // result.
    stub->on("GET", "/solr/drg1/select", StubReply::json(R"({"response":{"numFound":0,"start":0,"docs":[]}})"));
    EXPECT_FALSE(QCoro::waitFor(emd.getDrgDiagnose("Z9")));
    stub->on("GET", "/solr/drg1/select", StubReply::json("{}", 500));
    EXPECT_FALSE(QCoro::waitFor(emd.getDrgDiagnose("Z9")));
}

// An entry without a sub-type or DRG code sends no value for them, never the text "null".
TEST_F(EmdRepoTest, HicsCostWithoutCodesSendsNoNullText) {
    stub->on("POST", "/emd/emd/getHicsCostList", StubReply::json(R"({"data":[]})"));
    const auto r = QCoro::waitFor(emd.getHicsCost(drgOf(R"({"icd10code":"J06"})")));
    EXPECT_TRUE(r.isSuccess);
    const auto seen = sentTo("/emd/emd/getHicsCostList");
    ASSERT_EQ(seen.size(), 1u);
    // Searches for null inside quotes, so a plain JSON null in the body is still allowed.
    EXPECT_EQ(seen.front().body.find("\"null\""), std::string::npos) << seen.front().body;
    const Json body = Json::parse(seen.front().body);
    // The default is itself a JSON null, so this holds both when the key is absent and when it is
    // sent as null. Any text or number fails.
    EXPECT_EQ(body.value("serviceId", Json()), Json());
    EXPECT_EQ(body.value("drgCode", Json()), Json());
    EXPECT_EQ(body["icdCode"], "J06");
}

TEST_F(EmdRepoTest, PaymentOfAFailedCallOrAnotherTextIsNone) {
    struct Case {
        const char* reply;
        int status;
    };
    // "12500" is a valid amount, but status 500 still makes it none. The other three replies
    // arrive with 200 and fail because an empty text, a word and an object are not amounts.
    for (const Case c : {Case{"12500", 500}, Case{"", 200}, Case{"twelve", 200}, Case{R"({"amount":1})", 200}}) {
        stub->on("GET", "/emd/emd/getEmdPayment/c1", StubReply::json(c.reply, c.status));
        EXPECT_FALSE(QCoro::waitFor(emd.getPayment("c1"))) << c.reply;
    }
}

// The drug lookups: a failed call is an empty list without a message; an answer without its
// content shows its description, else the response message, else "Error".
TEST_F(EmdRepoTest, DrugLookupsReportAnswersWithoutTheirContent) {
    struct Case {
        const char* name;
        const char* reply;
        int status;
        const char* shown;  // nullptr: nothing shown
    };
    // The status decides first: 500 is silent even though its reply has a description. With a 2xx
    // status the code in the body can still refuse, and the text is then chosen in order:
    // description, message, "Error".
    const Case cases[] = {
        {"failed", R"({"description":"down"})", 500, nullptr},
        {"description", R"({"code":"500","description":"Service down"})", 200, "Service down"},
        {"message", R"({"code":500,"message":"Relay said no"})", 200, "Relay said no"},
        // Without a message of its own a refusal shows "Error", never the status text ("OK").
        {"neither", R"({"code":"500"})", 200, "Error"},
        {"not JSON", "oops", 200, "Error"},
        {"neither, with a status without a text", R"({"code":"500"})", 299, "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One handler answers all three lookups of a case alike. Capturing c by reference is fine,
        // as the calls finish before the loop moves on.
        stub->onAny([&c](const RecordedRequest&) { return StubReply::json(c.reply, c.status); });
        // The recorders keep adding up over the calls, and the counts below are per case, so both
        // are emptied first.
        toasts.entries.clear();
        popups.shown.clear();
        EXPECT_TRUE(QCoro::waitFor(emd.getTabletByDiagnosis("J06", "УБ1")).empty());
        EXPECT_TRUE(QCoro::waitFor(emd.tabletCategories()).empty());
        EXPECT_TRUE(QCoro::waitFor(emd.tabletsByCategory("3")).empty());
        if (!c.shown) {
            EXPECT_TRUE(toasts.entries.empty());
            EXPECT_TRUE(popups.shown.empty());
            continue;
        }
        // Three lookups give one toast and two popups, so they do not all report the same way. The
        // text is the same in both kinds.
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "error");
        EXPECT_EQ(toasts.entries[0].description, c.shown);
        ASSERT_EQ(popups.shown.size(), 2u);
        for (const auto& shown : popups.shown) {
            EXPECT_EQ(shown.kind, "error");
            EXPECT_EQ(shown.screen, nullptr);  // the current screen
            EXPECT_EQ(shown.message, c.shown);
        }
    }
}

TEST_F(EmdRepoTest, CancelWithTheDialogDismissedSendsNothing) {
    QObject screen;
    // An empty answer stands for a dialog closed without a reason.
    popups.answer.reset();
    // Any request would be answered with success, so a false result and a count of zero can't come
    // from an unanswered call.
    stub->onAny([](const RecordedRequest&) { return StubReply::json(R"({"code":200})"); });
    EXPECT_FALSE(QCoro::waitFor(emd.cancelService(&screen, "УБ1", "SN1", "v1")));
    EXPECT_FALSE(QCoro::waitFor(emd.cancelForce(DateTime::local(2026, 3, 1), &screen, "УБ1", "SN1")));
    EXPECT_EQ(stub->requestCount(), 0u);
    // The dialog was opened once per cancel, on the screen that was passed in; the dismissal came
    // after the question, not instead of it.
    EXPECT_EQ(popups.asked, (std::vector<QObject*>{&screen, &screen}));
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(EmdRepoTest, CancelServiceTellsItsOutcome) {
    struct Case {
        const char* name;
        const char* reply;
        int status;
        bool done;
        const char* kind;
        const char* shown;
    };
    // Success needs both a good status and a code containing 200: "200 OK" passes, while code 200
    // with status 599 does not. A description is shown if there is one, then a message; otherwise
    // success shows the translated text and failure shows "Error".
    const Case cases[] = {
        {"code 200 with a description", R"({"code":200,"description":"Цуцлагдлаа"})", 200, true, "info", "Цуцлагдлаа"},
        {"code text holding 200", R"({"code":"200 OK"})", 200, true, "info", "Service cancelled"},
        {"refused with a description", R"({"code":"400","description":"Already sent"})", 200, false, "error", "Already sent"},
        {"failed with a message", R"({"message":"Server down"})", 500, false, "error", "Server down"},
        {"failed saying nothing, not the status text", "", 500, false, "error", "Error"},
        {"code 200 on a failed call", R"({"code":200})", 599, false, "error", "Error"},
    };
    QObject screen;
    // The second field is the budget flag: true is sent as isBudgetExceed 1, and false as 2 in the
    // forced cancel test.
    popups.answer = EmdCancelReason{"Wrong patient", true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and popups of the case before would break the checks for exactly one of each.
        stub->clearRequests();
        popups.shown.clear();
        stub->on("POST", kCancelPath, StubReply::json(c.reply, c.status));
        EXPECT_EQ(QCoro::waitFor(emd.cancelService(&screen, "УБ1", "SN1", "v1")), c.done);
        const auto seen = sentTo(kCancelPath);
        ASSERT_EQ(seen.size(), 1u);
        // Comparing parsed JSON ignores the order of keys but still fails on a missing or an extra
        // one. canceledDate is the fixture's fixed time, since cancelService takes no date.
        EXPECT_EQ(Json::parse(seen.front().body),
                  Json::parse(R"({"serviceNumber":"SN1","reason":"Wrong patient","canceledDate":"2026-03-04T10:15:00.000",
                                  "regNo":"УБ1","visitId":"v1","isBudgetExceed":1})"));
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, c.kind);
        EXPECT_EQ(popups.shown[0].screen, &screen);
        EXPECT_EQ(popups.shown[0].message, c.shown);
    }
    // Also proves that log lines were captured, so the search below can't pass merely because
    // there was nothing to search.
    EXPECT_TRUE(printed("CANCEL RESPONSE: status "));
    // Neither the reason sent nor the insurer's answer ("Цуцлагдлаа", "Already sent") reaches the log.
    for (const auto& line : out)
        for (const char* said : {"Wrong patient", "Цуцлагдлаа", "Already sent"})
            EXPECT_EQ(line.find(said), std::string::npos) << line;
}

TEST_F(EmdRepoTest, ForcedCancelUsesTheGivenDateAndNoVisit) {
    QObject screen;
    popups.answer = EmdCancelReason{"Duplicate", false};
    // The reply has no code, only a message. With a good status the forced cancel still counts as
    // done and shows that message.
    stub->on("POST", kForcePath, StubReply::json(R"({"message":"Forced"})"));
    EXPECT_TRUE(QCoro::waitFor(emd.cancelForce(DateTime::local(2026, 2, 27, 8, 0), &screen, "УБ1", "SN2")));
    const auto seen = sentTo(kForcePath);
    ASSERT_EQ(seen.size(), 1u);
    // The date is the argument, 27 February at 08:00, and not the fixture's clock. As the whole
    // body is compared, this also proves that no visitId is sent.
    EXPECT_EQ(Json::parse(seen.front().body),
              Json::parse(R"({"serviceNumber":"SN2","reason":"Duplicate","canceledDate":"2026-02-27T08:00:00.000",
                              "regNo":"УБ1","isBudgetExceed":2})"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].message, "Forced");
    EXPECT_FALSE(printed("CANCEL"));

    popups.shown.clear();
    // An empty object with a failing status leaves no text to show, so the popup falls back to
    // "Error".
    stub->on("POST", kForcePath, StubReply::json("{}", 599));
    EXPECT_FALSE(QCoro::waitFor(emd.cancelForce(DateTime::local(2026, 2, 27), &screen, "УБ1", "SN2")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].message, "Error");
}

// A screen closed while the cancel was on its way is left alone; the forced cancel then answers
// false.
TEST_F(EmdRepoTest, ACancelForAClosedScreenShowsNothing) {
    popups.answer = EmdCancelReason{"Wrong patient", false};
    for (const char* path : {kCancelPath, kForcePath}) {
        // Not owned by the test: the stub's handler has it deleted during the call. From then on
        // the pointer dangles, so nothing below may use it.
        auto* screen = new QObject;
        stub->on("POST", path, [screen](const RecordedRequest&) {
            // Going through qApp runs the delete on the application's thread, where the screen was
            // created and where a QObject has to be destroyed.
            QMetaObject::invokeMethod(qApp, [screen] { delete screen; });
            StubReply r = StubReply::json(R"({"code":200})");
            // The delay leaves time for the screen to be deleted before the reply arrives, which
            // is the order this test is about.
            r.delay = std::chrono::milliseconds(100);
            return r;
        });
        const bool forced = std::string(path) == kForcePath;
        const bool done = forced ? QCoro::waitFor(emd.cancelForce(DateTime::local(2026, 3, 1), screen, "УБ1", "SN1"))
                                 : QCoro::waitFor(emd.cancelService(screen, "УБ1", "SN1", "v1"));
        // The stub accepted both cancels. cancelService still answers true, as the service was
        // cancelled, while cancelForce answers false once its screen is gone.
        EXPECT_EQ(done, !forced) << path;
    }
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(EmdRepoTest, NotificationSendsNothing) {
    // The call answers false without contacting the server, so callers can't take its result as a
    // sign of delivery.
    EXPECT_FALSE(QCoro::waitFor(emd.sendNotification(Json::parse(R"({"regNo":"УБ1","text":"viewed"})"))));
    EXPECT_EQ(stub->requestCount(), 0u);
}

// The e-prescription carries fingerprints: never in a log line, never kept for a resend.
TEST_F(EmdRepoTest, PrescriptionWithFingerprintsIsNeverLoggedOrQueued) {
    CreateBodyEmdPrescription prescription;
    prescription.patient = CreateBodyEmdPrescriptionDoctor{};
    prescription.patient->regNo = "УБ1";
    prescription.patient->fingerImage = "FINGERPRINT-BYTES-123";
    stub->on("POST", "/emd/receiptEmd/savePrescription", StubReply::json("{}"));
    EXPECT_TRUE(QCoro::waitFor(emd.savePrescription(prescription)).isSuccess);
    // Shows that the marker really went out in the body. Without this, its absence from the log
    // could just mean that it was never set.
    EXPECT_NE(sentTo("/emd/receiptEmd/savePrescription").front().body.find("FINGERPRINT-BYTES-123"), std::string::npos);
    // With the server stopped and the network off the second save must fail, which is the
    // situation where a request could be kept for a resend. The stored list of failed requests has
    // to stay empty.
    stopServer();
    setNetwork(false);
    EXPECT_FALSE(QCoro::waitFor(emd.savePrescription(prescription)).isSuccess);
    EXPECT_TRUE(HiveQorImpl::getListData(HiveQorImpl::kFailedRequests).empty());
    // Both output streams are searched, after a successful and a failed save. Only the start of
    // the marker is looked for, so a value cut short in a log line is found too.
    for (const auto* lines : {&out, &err})
        for (const auto& line : *lines) EXPECT_EQ(line.find("FINGERPRINT"), std::string::npos) << line;
}

} // namespace
