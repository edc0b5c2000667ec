// The general search engine's repository against the loopback stub.
#include <gtest/gtest.h>

#include "core/directory/organization.h"
#include "core/directory/reference_records.h"
#include "core/orders/elastic_repo.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"
#include "support/request_table.h"

using namespace his;

namespace {


class ElasticRepoTest : public test::RequestTableTest {
protected:
    // Bound by reference, so the tests call the object that instance() returns rather than a copy
    // of it.
    ElasticRepoImpl& elastic = ElasticRepoImpl::instance();
};

// Each row ties a search to the method, path and body it should send, and its lambda holds the
// call to make. The lambdas capture by reference, so both filters have to stay alive while the
// rows run.
TEST_F(ElasticRepoTest, SearchEndpoints) {
    BaseFilter ids;
    ids.setFilterAnd("id", "EQ", Json::array({"a1", "a2"}));
    BaseFilter typed;
    typed.setFilterAnd("name", "LI", "Бат");
    typed.setRange(30, 0);
    checkRows({
        {"searchPatient", "POST", "/elastic/patient/search", typed.toJson(), test::kOnePageReply, "r1",
         [&] { return test::sentCall(elastic.searchPatient(typed)); }},
        {"searchElasticGeneral", "POST", "/elastic/general/search", ids.toJson(), test::kOnePageReply, "r1",
         [&] { return test::sentCall(elastic.searchElasticGeneral(ids)); }},
        {"searchGeneral", "POST", "/elastic/general/search-general", typed.toJson(), test::kOnePageReply, "r1",
         [&] { return test::sentCall(elastic.searchGeneral(typed)); }},
        // The organization and speciality searches share a path and differ in their readers.
        {"searchOrganization", "POST", "/elastic/organization/search", typed.toJson(), test::kOnePageReply, "r1",
         [&] { return test::sentCall(elastic.searchOrganization(typed)); }},
        {"searchSpeciality", "POST", "/elastic/organization/search", typed.toJson(), test::kOnePageReply, "r1",
         [&] { return test::sentCall(elastic.searchSpeciality(typed)); }},
    });
}

TEST_F(ElasticRepoTest, AFailedSearchIsReportedInTheAnswer) {
    // The stub answers any request with status 503 and a JSON body. The awaited search must still
    // complete with a value: the failure shows in isSuccess, and the message is the text from the
    // reply body, "index down", not an exception for the caller to catch.
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json(R"({"message":"index down"})", 503); });
    const auto r = QCoro::waitFor(elastic.searchGeneral(BaseFilter()));
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.message, "index down");
}

} // namespace
