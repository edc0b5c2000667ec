// Request descriptions and the ERP calls of the base repository, against the loopback stub.
#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/net/base_repo.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"

using namespace his;
using his::test::StubReply;

namespace {

// Checks how BaseRepo turns templates into addresses, which bodies it sends, and how it reads ERP
// replies. The address tests load their own Env text and reset it, while the others use the
// fixture's stub server. An address that does not resolve ends as a failed response without a
// request. ERP calls share one relay path, and their failures come back as values, with an error
// toast recorded by the notifier.
class BaseRepoTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;
    // Gives the latest body sent to the path, since one test may post there several times, or a
    // null Json if nothing was sent.
    Json lastBody(const std::string& path) {
        const auto seen = stub->requestsTo("POST", path);
        return seen.empty() ? Json() : Json::parse(seen.back().body);
    }
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        // Joins kind and text, as in "error:Error", so one comparison checks both.
        for (const auto& e : toasts.entries) out.push_back(e.kind.toStdString() + ":" + e.description.toStdString());
        return out;
    }
};

TEST(BaseRepoUrl, PlaceholdersAndDefaults) {
    Env::loadFromText("BASE_URL=https://his.example\nBASE_EBARIMT_URL=http://ebarimt:9000\n");
    EXPECT_EQ(BaseRepo::getUrl("BASE_URL/main/patient").toString(), "https://his.example/main/patient");
    EXPECT_EQ(BaseRepo::getUrl("BASE_EBARIMT_URL/put").toString(), "http://ebarimt:9000/put");
    // The slip address is not in the loaded text, so it falls back to its own default and is not
    // derived from the BASE_URL given here.
    EXPECT_EQ(BaseRepo::getUrl("BASE_SLIP_URL/print").toString(), "https://localhost:8443/slip/print");
    // An empty text still counts as loaded and gives the defaults; only after reset() does
    // resolving throw.
    Env::loadFromText("");
    EXPECT_EQ(BaseRepo::getUrl("BASE_URL/x").toString(), "https://localhost:8443/x");
    EXPECT_EQ(BaseRepo::getUrl("BASE_EBARIMT_URL/x").toString(), "http://localhost:9696/x");
    Env::reset();
    EXPECT_THROW(BaseRepo::getUrl("BASE_URL/x"), EnvNotInitializedError);
}

TEST(BaseRepoUrl, ArgumentsArePercentEncoded) {
    // The slash inside the first argument becomes %2F, so the value stays one path segment.
    // Numbers are accepted beside text.
    EXPECT_EQ(endpoint("BASE_URL/main/patient/{}/visit/{}", {"a/b c", 42}),
              "BASE_URL/main/patient/a%2Fb%20c/visit/42");
    // Text is encoded by its UTF-8 bytes, and the plus sign becomes %2B, because a bare plus in a
    // query is often read as a space.
    EXPECT_EQ(withQuery("BASE_URL/main/find", {{"q", "Бат & Co+1"}, {"page", 2}}),
              "BASE_URL/main/find?q=%D0%91%D0%B0%D1%82%20%26%20Co%2B1&page=2");
    Env::loadFromText("");
    // An empty path argument makes the whole address invalid; otherwise patient/{} would turn into
    // the address of the collection.
    EXPECT_FALSE(BaseRepo::getUrl(endpoint("BASE_URL/main/patient/{}", {""})).isValid());
    // After the "?" an argument is one query value, and an empty or dotted one is still a value.
    EXPECT_EQ(endpoint("BASE_URL/file/{}/{}?d={}&u={}", {"a b#?.pdf", "..x", "x&y=1#z", ""}),
              "BASE_URL/file/a%20b%23%3F.pdf/..x?d=x%26y%3D1%23z&u=");
    EXPECT_EQ(endpoint("BASE_URL/file/{}?d={}", {"k", ".."}), "BASE_URL/file/k?d=..");
    // The empty value stands before the "?", so the valid query value after it does not save the
    // address.
    EXPECT_FALSE(BaseRepo::getUrl(endpoint("BASE_URL/file/{}?d={}", {"", "text"})).isValid());
    Env::reset();
}

TEST(BaseRepoUrl, ArgumentsNeverActAsPlaceholdersOrPathSteps) {
    Env::loadFromText("BASE_URL=https://his.example\nBASE_EBARIMT_URL=http://ebarimt:9000\n");
    // Fully encoded output is needed here, because the default form of QUrl::toString decodes some
    // percent sequences and would blur the comparison.
    const auto resolved = [](const std::string& t) { return BaseRepo::getUrl(t).toString(QUrl::FullyEncoded).toStdString(); };
    // A value that spells a placeholder must stay plain text: the result ends in /patient/BASE_URL
    // and does not have an address put in its place.
    for (const char* word : {"BASE_URL", "BASE_EBARIMT_URL", "BASE_SLIP_URL"}) {
        EXPECT_EQ(resolved(endpoint("BASE_URL/main/patient/{}", {word})), "https://his.example/main/patient/" + std::string(word));
        EXPECT_EQ(resolved(withQuery("BASE_URL/main/find", {{"q", word}})), "https://his.example/main/find?q=" + std::string(word));
    }
    // Dot steps anywhere in the template, also before a query; encoded dots stay one segment.
    for (const char* dots : {".", ".."}) {
        EXPECT_FALSE(BaseRepo::getUrl(endpoint("BASE_URL/main/patient/{}/visit", {dots})).isValid()) << dots;
        EXPECT_FALSE(BaseRepo::getUrl(endpoint("BASE_URL/main/{}/{}", {"p1", dots})).isValid()) << dots;
        EXPECT_FALSE(BaseRepo::getUrl(withQuery(endpoint("BASE_URL/main/patient/{}", {dots}), {{"q", "1"}})).isValid()) << dots;
    }
    // The percent sign is itself encoded, so "%2e" becomes "%252e". A server that decodes once
    // gets the text "%2e%2e" back and not a step up.
    EXPECT_EQ(resolved(endpoint("BASE_URL/main/patient/{}", {"%2e%2e"})), "https://his.example/main/patient/%252e%252e");
    EXPECT_EQ(resolved(endpoint("BASE_URL/main/patient/{}", {".a"})), "https://his.example/main/patient/.a");
    Env::reset();
}

TEST_F(BaseRepoTest, EmptyAndDotIdsNeverReachTheServer) {
    for (const char* id : {"", ".", ".."}) {
        const auto r = QCoro::waitFor(BaseRepo::send(
            BaseRepo::request<BaseTableId>("GET", endpoint("BASE_URL/main/patient/{}", {id}), std::nullopt, readerOf<BaseTableId>())));
        EXPECT_FALSE(r.isSuccess) << id;
        // 999 is the status set when there is no reply from a server; the request count below
        // shows that nothing was sent.
        EXPECT_EQ(r.statusCode, 999) << id;
        EXPECT_FALSE(r.result) << id;
    }
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(BaseRepoTest, SingleRecordBodiesAreCleanedUnlessAskedNot) {
    stub->on("POST", "/main/x", StubReply::json("{}"));
    const Json body = Json::parse(R"({"a":"","b":null,"c":false,"d":[],"e":{"f":""}})");
    QCoro::waitFor(BaseRepo::send(BaseRepo::request("POST", "BASE_URL/main/x", body)));
    // Cleaning works on the top level only: "a" and "b" go, false and the empty list stay, and the
    // empty "f" inside "e" is kept.
    EXPECT_EQ(lastBody("/main/x").dump(), R"({"c":false,"d":[],"e":{"f":""}})");
    QCoro::waitFor(BaseRepo::send(BaseRepo::request("POST", "BASE_URL/main/x", body, {}, {.clearEmptyFields = false})));
    EXPECT_EQ(lastBody("/main/x"), body);
    QCoro::waitFor(BaseRepo::send(BaseRepo::request("POST", "BASE_URL/main/x")));
    // A POST without a body still sends an empty object.
    EXPECT_EQ(lastBody("/main/x").dump(), "{}");
    QCoro::waitFor(BaseRepo::send(BaseRepo::request("POST", "BASE_URL/main/x", DeleteBody("duplicate"))));
    EXPECT_EQ(lastBody("/main/x").dump(), R"({"reason":"duplicate"})");
}

TEST_F(BaseRepoTest, SearchSendsTheFilterWhole) {
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[{"id":"p1"}],"totalCount":1})"));
    BaseFilter filter;
    const auto r = QCoro::waitFor(BaseRepo::send(
        BaseRepo::requestSearch<BaseTableId>("POST", "BASE_URL/main/patient/search", &filter)));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->data.size(), 1u);
    // Compared with the filter's own toJson(), so a field dropped on the way would show up here.
    EXPECT_EQ(lastBody("/main/patient/search"), filter.toJson());
}

TEST_F(BaseRepoTest, ErpCallBodyKeepsItsKeysAndLosesAnEmptyKwargs) {
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(R"([{"id":7,"partner_id":[3,"Bold"]}])"));
    const auto r = QCoro::waitFor(BaseRepo::getOdooJsonRpcDocs<Json>(
        "res.users", {7}, [](const Json& j) { return j; }, {"partner_id"}));
    EXPECT_TRUE(r.isSuccess);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.result->size(), 1u);
    // Compared as text, so the order of the keys is fixed too. The kwargs key is missing because
    // there were no keyword arguments.
    EXPECT_EQ(lastBody("/odoo/jsonrpc").dump(),
              R"({"model":"res.users","method":"read","execute":"execute","service":"object",)"
              R"("params":[[7],["partner_id"]],"admin":false})");
}

TEST_F(BaseRepoTest, ErpSearchPagesCountAllMatches) {
    struct Case {
        int length;
        int count;
        int pages;
    };
    // Pages are rounded up: 41 matches at 20 a page give 3, and 40 give exactly 2. A page size of
    // 0 gives 0 pages instead of a division by zero.
    for (const auto& c : {Case{41, 20, 3}, Case{0, 20, 0}, Case{40, 20, 2}, Case{5, 0, 0}}) {
        stub->on("POST", "/odoo/jsonrpc",
                 StubReply::json(R"({"records":[{"id":1},{"id":2}],"length":)" + std::to_string(c.length) + "}"));
        BaseOdooFilter filter;
        filter.setRange(c.count, 2);
        const auto r = QCoro::waitFor(BaseRepo::searchOdooJsonRpcModel<Json>(
            "account.move", filter, [](const Json& j) { return j; }, OdooAccess::admin));
        ASSERT_TRUE(r.result);
        // The total comes from the reply's length and not from the two records it carries.
        EXPECT_EQ(r.result->totalCount, c.length);
        EXPECT_EQ(r.result->totalPage, c.pages) << c.length << "/" << c.count;
        // The result's own page and count stay 0, whatever range the filter was given.
        EXPECT_EQ(r.result->page, 0);
        EXPECT_EQ(r.result->count, 0);
        EXPECT_EQ(r.result->data.size(), 2u);
        EXPECT_EQ(lastBody("/odoo/jsonrpc")["method"], "web_search_read");
        EXPECT_EQ(lastBody("/odoo/jsonrpc")["admin"], true);
    }
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(BaseRepoTest, ErpFailuresToastTheRelaysMessageAndReportFailure) {
    struct Case {
        StubReply reply;
        std::string toast;
    };
    // The toast shows what stands in the first arguments=[...], quotes included, with line breaks
    // turned into spaces, and the reply need not be JSON. Without such a part it says "Error". The
    // last two arrive with status 200 and still fail: one carries an error object, the other has
    // records that are not a list.
    const Case cases[] = {
        {StubReply::json(R"({"message":"odoo.exceptions.UserError: arguments=['Journal is locked'] and arguments=['x']"})", 500),
         "error:'Journal is locked'"},
        {StubReply::json("ValidationError arguments=['line one\nline two']", 400),
         "error:'line one line two'"},
        {StubReply::json(R"({"message":"no details"})", 500), "error:Error"},
        {StubReply::json(R"({"jsonrpc":"2.0","id":1,"error":{"code":200,"data":{"message":"arguments=['Denied']"}}})"),
         "error:'Denied'"},
        {StubReply::json(R"({"records":"not a list","length":1})"), "error:Error"},
    };
    for (const auto& c : cases) {
        toasts.entries.clear();
        stub->on("POST", "/odoo/jsonrpc", c.reply);
        BaseOdooFilter filter;
        const auto r = QCoro::waitFor(BaseRepo::searchOdooJsonRpcModel<Json>("sale.order", filter,
                                                                             [](const Json& j) { return j; }));
        EXPECT_FALSE(r.isSuccess) << c.toast;
        // A failed search still carries a result, with an empty page, so a caller can read its
        // data without a check for null.
        ASSERT_TRUE(r.result);
        EXPECT_TRUE(r.result->data.empty());
        EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
    }
}

TEST_F(BaseRepoTest, ErpWithoutReplyShowsTheTranslatedError) {
    stopServer();
    const auto r = QCoro::waitFor(BaseRepo::sendJsonRcpRequest(BaseRepo::createRequestOdooBody("a", "b", Json::array())));
    EXPECT_FALSE(r.isSuccess);
    // For a raw call the value held on failure is a JSON null, so the optional itself is still
    // filled.
    EXPECT_TRUE(r.result && r.result->is_null());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:Error"});
    // An ERP call that gets no reply is not put on the list of failed requests.
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());
}

TEST_F(BaseRepoTest, ErpEnvelopesAreUnwrapped) {
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(R"({"jsonrpc":"2.0","id":null,"result":[5,6]})"));
    const auto r = QCoro::waitFor(BaseRepo::sendJsonRcpRequest(BaseRepo::createRequestOdooBody("a", "create", Json::array())));
    EXPECT_TRUE(r.isSuccess);
    // The caller gets just the content of "result", the same shape as from a reply without the
    // envelope.
    EXPECT_EQ(r.result->dump(), "[5,6]");
}

} // namespace
