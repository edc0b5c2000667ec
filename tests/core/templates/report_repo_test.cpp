// The report repository against the loopback stub: every endpoint and the bare-list replies.
#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/map_extensions.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"
#include "support/request_table.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::SentCall;
using his::test::StubReply;

namespace {

// Used both as a stub reply and as parser input. The first object fills the six keys a template
// reads, adds "extra", which must not come back out, and has an archetype entry with no key the
// record knows. The second holds only an id, to show what absent keys become.
constexpr const char* kTwoObjects = R"([{"id":"t1","code":"C1","name":"Vitals","mandatory":true,"archetypes":[{"key":"bp"}],
  "documentMap":{"C1":{"doc":"x"}},"extra":"dropped"},{"id":"t2"}])";

class ReportRepoTest : public test::RequestTableTest {
protected:
    ReportRepoImpl& reports = ReportRepoImpl::instance();
};

// A row gives the call's name, the HTTP method and path, the JSON body it must send (none for a
// GET), the canned reply, the id expected from that reply and a lambda making the call.
// templateRender expects no id, as its reply has only a nested renderId.
TEST_F(ReportRepoTest, TemplateManagementEndpoints) {
    CreateBodyArchTypeResult result(DateTime::local(2026, 3, 4, 9, 30));
    result.archetypeId = "a1";
    result.patientId = "p1";
    std::vector<CreateBodyArchTypeResult> results{result};
    // The create endpoint takes a list even for one result. Json::array says so outright, since
    // nlohmann may treat plain braces around a single JSON value as a copy of it.
    Json resultsSent = Json::array({result.toJson()});
    TemplateResultSearch found;
    found.archetypeIds = std::vector<std::string>{"a1"};
    TemplateSearchBody search;
    search.code = "C1";
    search.name = "";
    search.page = 0;
    // The expected body passes through clearEmptyKeys, so that helper decides whether the blank
    // name and page 0 are sent; the search rows check that the repository sends the same cleared
    // form.
    const Json searchSent = MapExtensions::clearEmptyKeys(search.toJson());
    const Json render = Json::parse(R"({"templateId":"C1","dataId":"d1","convertTo":"pdf"})");
    // The lambdas capture the locals by reference, so the rows must be used up before this test
    // returns.
    checkRows({
        {"createArchTypeResult", "POST", "/report/tm/archetype-result/create", resultsSent, kTwoObjects, "t1",
         [&] { return test::listedCall(reports.createArchTypeResult(results)); }},
        {"archeTypeGetMany", "POST", "/report/tm/archetype/get-many", Json::parse(R"(["a1","a2"])"), R"([{"id":"a1"}])", "a1",
         [&] { return test::listedCall(reports.archeTypeGetMany({"a1", "a2"})); }},
        {"searchResult", "POST", "/report/tm/archetype-result/search", MapExtensions::clearEmptyKeys(found.toJson()),
         R"([{"id":"r1"}])", "r1", [&] { return test::listedCall(reports.searchResult(found)); }},
        {"searchArchType", "POST", "/report/tm/archetype/search", searchSent, R"([{"id":"a1"}])", "a1",
         [&] { return test::listedCall(reports.searchArchType(search)); }},
        {"searchTemplate", "POST", "/report/tm/template/search", searchSent, kTwoObjects, "t1",
         [&] { return test::listedCall(reports.searchTemplate(search)); }},
        {"getTemplate", "GET", "/report/tm/template/t 1", std::nullopt, R"({"id":"t1"})", "t1",
         [&] { return test::sentCall(reports.getTemplate("t 1")); }},
        {"templateRender", "POST", "/documentserverapi/render/", render, R"({"data":{"renderId":"rd1"}})", std::nullopt,
         [&] { return test::sentCall(reports.templateRender(render)); }},
        {"getArchType", "GET", "/report/tm/archetype/a1", std::nullopt, R"({"id":"a1"})", "a1",
         [&] { return test::sentCall(reports.getArchType("a1")); }},
        {"getSummary", "GET", "/report/tm/archetype-result/summary/x1", std::nullopt, R"([{"archetypeId":"s1"}])", "s1",
         [&] {
             const auto lines = QCoro::waitFor(reports.getSummary("x1"));
             // Summary lines are matched by archetypeId, so the SentCall is built by hand. The
             // empty check must come first, because front() on an empty vector is undefined.
             return lines.empty() ? SentCall{} : SentCall{true, true, lines.front().archetypeId};
         }},
    });
}

TEST_F(ReportRepoTest, TemplatesReadTheirSixKeysAndWriteAllButTheDocuments) {
    const auto templates = ReportRepoImpl::parseToTemplate(std::string(kTwoObjects));
    ASSERT_EQ(templates.size(), 2u);
    // Comparing dumps makes key order count, and parsing the expected text first drops its line
    // break and padding. documentMap is read but not written, and the archetype entry comes out as
    // four nulls because its only key is unknown.
    EXPECT_EQ(templates[0].toJson().dump(), Json::parse(R"({"id":"t1","code":"C1","name":"Vitals","mandatory":true,
      "archetypes":[{"archetypeId":null,"collectionType":null,"sort":null,"archetype":null}]})").dump());
    ASSERT_TRUE(templates[0].documentMap);
    ASSERT_EQ(templates[0].documentMap->size(), 1u);
    EXPECT_EQ(templates[0].documentMap->at(0).first, "C1");
    // The two absent keys differ: missing archetypes become an empty list, while a missing
    // documentMap stays unset.
    EXPECT_TRUE(templates[1].archetypes.empty());
    EXPECT_FALSE(templates[1].documentMap);
    const auto empty = ArchTypeTemplate::fromJson(Json::object());
    EXPECT_FALSE(empty.id);
    EXPECT_TRUE(empty.archetypes.empty());
}

// One result goes out as the archetype result format, key for key; only a non-empty reply list
// counts as saved.
TEST_F(ReportRepoTest, OneResultGoesOutKeyForKeyAndOnlyANonEmptyReplyIsSaved) {
    const DateTime saved = DateTime::local(2026, 3, 4, 9, 30, 5, 123456);
    CreateBodyArchTypeResult result(saved);
    result.archetypeId = "a1";
    result.patientId = "p1";
    result.visitId = "v1";
    result.serviceId = "s1";
    result.resultType = "EPISODE";
    result.results.emplace_back("e1", CreateBodyArchTypeResultItem(saved, "Headache"));
    result.results.emplace_back("e2", CreateBodyArchTypeResultItem(saved, Json::parse(R"({"value":"o1","label":"One"})")));
    // The key e1 appears a second time. Each pair becomes its own object in the list, so both
    // values survive; a single object keyed by e1 could not hold them both.
    result.results.emplace_back("e1", CreateBodyArchTypeResultItem(saved, Json::array({1, 2.5})));
    // Fields left unset, such as episodeId and sequence, are expected as null and not dropped,
    // unlike in the search bodies.
    const std::string wire =
        R"([{"archetypeId":"a1","patientId":"p1","episodeId":null,"visitId":"v1","practitionerId":null,)"
        R"("serviceId":"s1","serviceRequestId":null,"sequence":null,"resultType":"EPISODE",)"
        R"("resultDate":"2026-03-04T09:30:05.123456","results":[)"
        R"({"e1":{"dateCreated":"2026-03-04T09:30:05.123456","value":"Headache"}},)"
        R"({"e2":{"dateCreated":"2026-03-04T09:30:05.123456","value":{"value":"o1","label":"One"}}},)"
        R"({"e1":{"dateCreated":"2026-03-04T09:30:05.123456","value":[1,2.5]}}]}])";
    constexpr const char* kCreate = "/report/tm/archetype-result/create";
    struct Case {
        const char* reply;
        std::size_t saved;
    };
    for (const Case& c : {Case{"[]", 0}, Case{R"([{"id":"r1","archetypeId":"a1"}])", 1}}) {
        SCOPED_TRACE(c.reply);
        // Forget the previous pass first, or the second pass would find two requests where exactly
        // one is asserted below.
        stub->clearRequests();
        stub->on("POST", kCreate, StubReply::json(c.reply));
        EXPECT_EQ(QCoro::waitFor(reports.createArchTypeResult({result})).size(), c.saved);
        const auto sent = stub->requestsTo("POST", kCreate);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Json::parse(sent.front().body).dump(), Json::parse(wire).dump());
    }
}

TEST_F(ReportRepoTest, AResultSearchByVisitSendsOnlyTheVisitAndReadsTheSavedResults) {
    constexpr const char* kSearch = "/report/tm/archetype-result/search";
    stub->on("POST", kSearch, StubReply::json(R"([
        {"id":"r1","archetypeId":"a1","visitId":"v1","dateCreated":"2026-03-04T09:30:05.000Z",
         "results":[{"e1":{"dateCreated":"2026-03-04T09:30:05.123456","value":"Headache"}},{"e1":null}]},
        {"id":"r2","archetypeId":"a2","visitId":"v1","resultDate":"not a date","results":[]}])"));
    TemplateResultSearch search;
    search.visitIds = std::vector<std::string>{"v1"};
    const auto found = QCoro::waitFor(reports.searchResult(search));
    const auto sent = stub->requestsTo("POST", kSearch);
    ASSERT_EQ(sent.size(), 1u);
    // The unset search fields must be missing from the body, not sent as null.
    EXPECT_EQ(Json::parse(sent.front().body), Json::parse(R"({"visitIds":["v1"]})"));
    ASSERT_EQ(found.size(), 2u);
    // The trailing Z makes this a UTC time; the item's date checked below has no zone and is read
    // as local time.
    EXPECT_EQ(found[0].dateCreated, DateTime::utc(2026, 3, 4, 9, 30, 5));
    ASSERT_EQ(found[0].results.size(), 2u);
    // The first index picks the list element and the second the key inside it, so [0][0] is e1 of
    // the first object.
    EXPECT_EQ(found[0].results[0][0].second.value, Json("Headache"));
    EXPECT_EQ(found[0].results[0][0].second.dateCreated, DateTime::local(2026, 3, 4, 9, 30, 5, 123456));
    // A null item keeps its place in the list but has no value.
    EXPECT_FALSE(found[0].results[1][0].second.value);
    // An unreadable date leaves just that field unset; record r2 is still returned.
    EXPECT_FALSE(found[1].resultDate);
    EXPECT_TRUE(found[1].results.empty());
}

// Every list call gives an empty list for a failed call and for a reply that is not a JSON list
// of objects; an empty list reply is "nothing saved".
TEST_F(ReportRepoTest, ListCallsGiveEmptyListsForUnusableReplies) {
    struct Case {
        const char* name;
        const char* reply;
        int status;
    };
    // The failed call carries a well-formed list, so only its status 500 can empty the result. In
    // the mixed list the stray 3 discards the good t1 too: a list is taken whole or not at all.
    const Case cases[] = {
        {"an empty list", "[]", 200},       {"a failed call", R"([{"id":"t1"}])", 500},
        {"a map", R"({"data":[{"id":"t1"}]})", 200}, {"not JSON", "saved", 200},
        {"a list of texts", R"(["t1"])", 200}, {"an element that is not a map", R"([{"id":"t1"},3])", 200},
        {"a wrong key type", R"([{"id":"t1","mandatory":"yes"}])", 200}, {"nothing", "", 200},
    };
    const TemplateSearchBody search;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One handler answers whichever endpoint is called. It holds the current case by
        // reference, so it must not run after the cases array is gone.
        stub->onAny([&c](const RecordedRequest&) { return StubReply::json(c.reply, c.status); });
        EXPECT_TRUE(QCoro::waitFor(reports.createArchTypeResult({})).empty());
        EXPECT_TRUE(QCoro::waitFor(reports.searchTemplate(search)).empty());
        // Wrapped in std::string because == on two char pointers would compare addresses, not
        // text.
        if (std::string(c.name) != "a wrong key type") {  // the kept-whole records check no keys
            EXPECT_TRUE(QCoro::waitFor(reports.getSummary("x1")).empty());
            EXPECT_TRUE(QCoro::waitFor(reports.archeTypeGetMany({"a1"})).empty());
            EXPECT_TRUE(QCoro::waitFor(reports.searchArchType(search)).empty());
            EXPECT_TRUE(QCoro::waitFor(reports.searchResult(TemplateResultSearch())).empty());
        }
    }
}

} // namespace
