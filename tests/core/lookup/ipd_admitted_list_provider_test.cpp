// The admitted and discharged lists' holder on the stub: the search per status and ward, the ward
// options, the diagnosis, alert and claim-line reads of a page, a failed search, an overtaken page
// and the details tab of a row.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/ipd_admitted_list_provider.h"
#include "support/clinical_summary_reply.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ipd_admitted_list_provider_test {

// Of these paths only kIcd is read with GET; the stub answers the other four to POST, so a handler
// under the wrong method would never be reached.
constexpr const char* kSearch = "/ipd/admission/search";
constexpr const char* kWards = "/main/location/search";
constexpr const char* kIcd = "/solr/ICDALL/select";
constexpr const char* kResults = "/encounter/encounter/composition/results-by-patient";
constexpr const char* kClaims = "/emd/emdDiagnosis/search";

// Four stays: two share a diagnosis, one has no request.
constexpr const char* kFourStays = R"({"data":[
    {"id":"a1","voided":false,"patientId":"p1","visitId":"v1","status":"ADMITTED",
     "admissionQueue":{"id":"q1","priority":"URGENT","primaryDiagnosisIcd10":"I10"}},
    {"id":"a2","voided":false,"patientId":"p2","visitId":"v2","status":"ADMITTED",
     "admissionQueue":{"id":"q2","priority":"ROUTINE","primaryDiagnosisIcd10":"I10"}},
    {"id":"a3","voided":false,"patientId":"p3","visitId":"v1","status":"ADMITTED"},
    {"id":"a4","voided":false,"patientId":"p4","status":"ADMITTED",
     "admissionQueue":{"id":"q4","primaryDiagnosisIcd10":"J18.9"}}],"totalCount":20,"totalPage":2})";

// The holder starts loading when it is built, so it is made late, by open() or by the test itself,
// after the answer for kSearch is set. SetUp covers only the other reads, which are the same for
// the tests here.
class IPDAdmittedListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base SetUp has to run first, since the answers below are registered on the stub it
        // provides.
        test::ServerFixture::SetUp();
        stub->on("POST", kWards, StubReply::json(R"({"data":[{"id":"w1","name":"Ward 1"},{"id":"w2"}]})"));
        // The index knows I10 alone, so J18.9 is asked for but comes back without a document.
        stub->on("GET", kIcd, StubReply::json(R"({"response":{"numFound":1,"start":0,"docs":[
            {"id":"I10","_CODE":["I10"],"NAMEF":"Hypertension","NAMEL":"Даралт ихсэх"}]}})"));
        // The only claim line belongs to visit v1, which the stays a1 and a3 share; v2 has none.
        stub->on("POST", kClaims, StubReply::json(R"({"data":[{"id":"e1","visitId":"v1","parentServiceNumber":"S-77"}]})"));
        // p1 has red flags and allergies, p2 allergies only, p3 neither, p4's read fails.
        stub->on("POST", kResults, [](const test::RecordedRequest& r) {
            // The answer is picked by the patient in the body, not by the order of the calls, so
            // the four reads may arrive in any sequence.
            const std::string patient = parseJsonOrThrow(r.body)["patientId"].get<std::string>();
            if (patient == "p1") return StubReply::json(test::summaryReply({{"Penicillin", "High"}}, {"Fall risk"}));
            if (patient == "p2") return StubReply::json(test::summaryReply({{"Dust", "Low"}}, {}));
            if (patient == "p3") return StubReply::json(test::summaryReply({}, {}));
            return StubReply::json(R"({"message":"down"})", 500);
        });
    }

    std::unique_ptr<IPDAdmittedListProvider> holder;
    test::RecordingNotifier notes;

    void open(std::string status = "ADMITTED") {
        holder = std::make_unique<IPDAdmittedListProvider>(std::move(status));
        ASSERT_TRUE(loaded());
    }
    // Waiting for the flag alone would miss the replies that follow or trail the search. The
    // result is returned, not asserted, so that a timeout can stop the calling test at its own
    // ASSERT.
    bool loaded() {
        return test::waitFor([this] { return !holder->isLoading(); }, 5000) && ServerFixture::waitForReplies();
    }
    // Before any search is sent this is a JSON null, which makes a comparison fail instead of
    // reading past an empty list.
    Json lastSearch() const {
        const auto sent = stub->requestsTo("POST", kSearch);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // at() throws on a missing row, so a list that came back too short fails the test instead of
    // reading stray memory.
    const Admission& row(std::size_t i) const { return holder->admissions().at(i); }
};

// The test is one chain: page 1 is opened first so that the return to page 0 can be seen, and the
// ward chosen next must still be in the filter when the header search arrives.
TEST_F(IPDAdmittedListProviderTest, SearchesItsStatusNewestFirstAndTheChosenWardKeepsThroughAHeaderSearch) {
    stub->on("POST", kSearch, StubReply::json(kFourStays));
    open("DISCHARGED");
    // A page holds 16 rows and counts from 0. The status given to the constructor goes into the
    // filter as it is, next to the fixed base type, and the latest admission date comes first.
    EXPECT_EQ(lastSearch(), Json::parse(R"({
        "filter":[[{"key":"baseType","operation":"EQ","value":"IPD","obj":null},
                   {"key":"status","operation":"EQ","value":"DISCHARGED","obj":null}]],
        "range":{"count":16,"page":0},
        "sort":[{"ascending":false,"name":"admissionDate"}]})"));
    // Both numbers are taken from the reply, not from the rows: four stays came back, yet the
    // total is 20.
    EXPECT_EQ(holder->totalCount(), 20);
    EXPECT_EQ(holder->totalPage(), 2);
    const auto wardSearch = stub->requestsTo("POST", kWards);
    ASSERT_EQ(wardSearch.size(), 1u);
    EXPECT_EQ(Json::parse(wardSearch[0].body)["filter"], Json::parse(R"([[
        {"key":"baseType","operation":"EQ","value":"IPD","obj":null},
        {"key":"type","operation":"EQ","value":"WARD","obj":null}]])"));
    ASSERT_EQ(holder->wardOptions().size(), 2u);
    EXPECT_EQ(holder->wardOptions()[0].label, QStringLiteral("Ward 1"));
    EXPECT_EQ(holder->wardOptions()[1].label, QString()) << "a ward without a name";

    holder->onChangePage(1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(lastSearch()["range"]["page"], 1);
    holder->onChangeWard(holder->wardOptions()[0].value);
    ASSERT_TRUE(loaded());
    // A new ward changes the result set, so the page goes back to 0; staying on page 1 could ask
    // for rows the ward does not have.
    EXPECT_EQ(holder->page(), 0);
    EXPECT_EQ(lastSearch()["range"]["page"], 0);
    EXPECT_EQ(lastSearch()["filter"][0][2], Json::parse(R"({"key":"wardId","operation":"EQ","value":"w1","obj":null})"));

    const std::size_t searches = stub->requestsTo("POST", kSearch).size();
    // Neither an empty choice nor a text that matches no option may start a search or drop the
    // ward already set, which the header search below still carries.
    holder->onChangeWard(std::nullopt);
    holder->onChangeWard(QStringLiteral("not a ward"));
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), searches) << "nothing chosen, nothing sent";

    BaseFilter typed;
    typed.setFilterAnd("emrNo", "li", Json("%77%"));
    holder->setSearchBody(typed);
    ASSERT_TRUE(loaded());
    // The typed condition comes first, then the holder's own base type, status and ward. The
    // holder adds its conditions to the body it is given, so a header search cannot leave the
    // list's status.
    EXPECT_EQ(lastSearch()["filter"], Json::parse(R"([[
        {"key":"emrNo","operation":"li","value":"%77%","obj":null},
        {"key":"baseType","operation":"EQ","value":"IPD","obj":null},
        {"key":"status","operation":"EQ","value":"DISCHARGED","obj":null},
        {"key":"wardId","operation":"EQ","value":"w1","obj":null}]])"));
}

TEST_F(IPDAdmittedListProviderTest, APageGetsItsDiagnosesAlertsAndClaimLines) {
    stub->on("POST", kSearch, StubReply::json(kFourStays));
    open();
    ASSERT_EQ(holder->admissions().size(), 4u);
    // One lookup of the distinct codes, escaped into the query.
    const auto icd = stub->requestsTo("GET", kIcd);
    // The page names I10 twice and J18.9 once. Both codes go out in a single request, with I10
    // listed only once.
    ASSERT_EQ(icd.size(), 1u);
    EXPECT_EQ(QUrlQuery(QString::fromStdString(icd[0].query)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("id:(I10 J18.9)"));
    // Diagnoses come with a separate reply after the rows, so the test waits for one to appear.
    // The second row is watched because a fill that stops at the first match would leave it empty.
    ASSERT_TRUE(test::waitFor([&] { return row(1).admissionQueue->primaryDiagnosis.has_value(); }, 5000));
    EXPECT_EQ(row(0).admissionQueue->primaryDiagnosis->id, "I10") << "both rows of the code";
    EXPECT_EQ(row(1).admissionQueue->primaryDiagnosis->id, "I10");
    EXPECT_FALSE(row(2).admissionQueue) << "no request: no diagnosis, no priority";
    EXPECT_FALSE(row(3).admissionQueue->primaryDiagnosis) << "a code the index does not know";

    // One clinical read per row with a patient, with the three templates.
    const auto reads = stub->requestsTo("POST", kResults);
    // Unlike the diagnoses, these reads are not merged: four rows with a patient make four
    // requests, even though a1 and a3 share a visit.
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(Json::parse(reads[0].body)["templateIds"],
              Json::array({allergyTemplateId(), kRedFlagTemplateId, "01J0WKFAGM4R0RS4F1S0T2RVRR"}));
    // The levels are ranked, not added up. The patient of the first row has both a red flag and an
    // allergy and shows as RedFlag; the second has allergies only.
    const PatientAlertLevel levels[] = {PatientAlertLevel::RedFlag, PatientAlertLevel::Allergy, PatientAlertLevel::None,
                                        PatientAlertLevel::None};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(IPDAdmittedListProvider::alertLevel(row(i)), levels[i]) << i;
    ASSERT_TRUE(row(0).redFlags);
    EXPECT_EQ(*row(0).redFlags, std::vector<std::string>{"Fall risk"});
    // After a failed read the list is present but empty, the same as for a patient without
    // entries, so the row does not look as if its read were still pending.
    ASSERT_TRUE(row(3).allergies);
    EXPECT_TRUE(row(3).allergies->empty()) << "a failed read leaves the row uncoloured";

    // One claim-line search for the page's visits.
    const auto claims = stub->requestsTo("POST", kClaims);
    ASSERT_EQ(claims.size(), 1u);
    // The visits are sent once each: a1 and a3 both have v1, and a4 has no visit to send, which
    // leaves v1 and v2 out of four rows.
    EXPECT_EQ(Json::parse(claims[0].body)["filter"][0][0], Json::parse(R"({"key":"visitId","operation":"IN","value":["v1","v2"],"obj":null})"));
    // The match is made by visit alone, so the third row gets the same claim line as the first
    // although the patient differs.
    ASSERT_TRUE(test::waitFor([&] { return holder->emdDiagnosisOf(row(2)) != nullptr; }, 5000));
    EXPECT_EQ(holder->emdDiagnosisOf(row(0))->parentServiceNumber, "S-77");
    EXPECT_EQ(holder->emdDiagnosisOf(row(1)), nullptr);
    EXPECT_EQ(holder->emdDiagnosisOf(row(3)), nullptr) << "no visit";
}

// The rows of page 0 stay in place when the call for page 1 fails, and the text the user sees is
// taken from the message of the error reply.
TEST_F(IPDAdmittedListProviderTest, AFailedSearchKeepsTheRowsAndShowsTheMessage) {
    stub->on("POST", kSearch, StubReply::json(kFourStays));
    open();
    stub->on("POST", kSearch, StubReply::json(R"({"message":"Search is down"})", 500));
    holder->onChangePage(1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(holder->admissions().size(), 4u);
    EXPECT_EQ(holder->totalCount(), 20);
    // An ASSERT is needed here because back() on an empty list is undefined behaviour.
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Search is down"));
}

TEST_F(IPDAdmittedListProviderTest, OnlyTheNewestPageLoadFillsTheRows) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch, test::slowFirstReply(kFourStays, R"({"data":[{"id":"b1","voided":false}],"totalCount":1})", calls));
    // The holder is built directly because open() would wait until the first load had ended, and
    // then there would be nothing left to overtake.
    holder = std::make_unique<IPDAdmittedListProvider>("ADMITTED");
    // The page may change only once the first search is at the stub, so that the slow reply
    // belongs to the older load.
    ASSERT_TRUE(test::waitFor([&] { return *calls >= 1; }, 5000));
    holder->onChangePage(1);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(test::waitFor([&] { return *calls >= 2; }, 5000));
    // The slow reply with four stays has to arrive before the rows are checked; without this wait
    // the test could pass merely because it had not come yet.
    EXPECT_TRUE(ServerFixture::waitForReplies());
    ASSERT_EQ(holder->admissions().size(), 1u);
    EXPECT_EQ(row(0).id, "b1");
    EXPECT_FALSE(holder->isLoading());
}

// Opening a row needs no holder and no search. The port is not passed to openDetails; having it in
// scope is enough for the tab to be recorded.
TEST_F(IPDAdmittedListProviderTest, ARowOpensItsDetailsInATab) {
    test::RecordingTabPort tabs;
    const Admission stay = Admission::fromJson(Json::parse(
        R"({"id":"a 1&b","voided":false,"patient":{"id":"p1","firstName":"Бат","lastName":"Дорж"}})"));
    IPDAdmittedListProvider::openDetails(stay);
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, "IPD (" + stay.patient->fullName() + ")");
    // The id is percent-encoded in the path, the space as %20 and the ampersand as %26; a raw
    // ampersand would end the id parameter after "a 1". The extra value carries the id unencoded.
    EXPECT_EQ(tabs.opened[0].path, "/idp-details?id=a%201%26b");
    EXPECT_EQ(tabs.opened[0].extra, Json("a 1&b"));
    IPDAdmittedListProvider::openDetails(Admission());
    EXPECT_EQ(tabs.opened.size(), 1u) << "a row without id opens nothing";
}

} // namespace ipd_admitted_list_provider_test
