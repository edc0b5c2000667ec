// The diagnosis and DRG search holder: its columns per core, the index query made from the table's
// header-search filter, and its pages read from the loopback stub.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/net/endpoint.h"
#include "core/orders/diagnose_list_provider.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

constexpr const char* kDrgPath = "/solr/drg1/select";

std::string param(const RecordedRequest& request, const std::string& key) {
    const auto it = request.params.find(key);
    return it == request.params.end() ? std::string("<none>") : it->second;
}

// Sets the groups directly, so a case can hold an empty group or several alternatives.
BaseFilter filterOf(std::vector<BaseFilter::Group> groups) {
    BaseFilter filter;
    filter.filter = std::move(groups);
    return filter;
}

// Makes ids and codes from the index: from 0 with count 2 gives d0 with A00 and d1 with A01.
// Without a found value numFound is left out altogether, which is not the same as 0.
std::string docsReply(int from, int count, std::optional<int> found) {
    Json docs = Json::array();
    for (int i = from; i < from + count; ++i) docs.push_back(Json{{"id", "d" + std::to_string(i)}, {"icd10code", "A0" + std::to_string(i)}});
    Json response = Json{{"docs", docs}};
    if (found) response["numFound"] = *found;
    return Json{{"response", response}}.dump();
}

} // namespace

TEST(DiagnoseList, ColumnsPerCore) {
    // The three lists run in parallel, one entry for each column in display order.
    struct Case {
        std::string core;
        std::vector<int> numbers;
        std::vector<std::string> keys;
        std::vector<std::string> labels;
    };
    // A column's number is not its position: in drg1 number 8 stands second and number 13 seventh.
    // SNOMED has only the two columns the other cores also start with.
    const std::vector<Case> cases{
        {"drg1", {0, 8, 2, 3, 4, 5, 13, 6, 11, 7, 10, 9, 12},
         {"", "", "hssubtypecode", "drgcode", "icd10code", "icd9code", "drgtypecode", "drgnamel", "drgtypenamel", "drgcost",
          "amounthi", "amountcit", "amounttotal"},
         {"", "№", "hssubtypecode", "drgcode", "ICD_10", "Procedure diagnosis ICD9", "drgtypecode", "drgnamel",
          "drgtypenamel", "drgcost", "Даатгалаас", "Эмчлүүлэгчээс", "Total"}},
        {"ICDALL", {0, 8, 1, 2, 3, 4, 5, 6}, {"", "", "PARENT", "codeValue", "NAMEL", "DESCL", "NAMEF", "descfValue"},
         {"", "№", "Parent", "Code", "NAMEL", "DESCL", "NAMEF", "DESCF"}},
        // Each description column is labelled after its own key.
        {"ICD9", {0, 8, 1, 2, 3, 4, 5, 6}, {"", "", "ICD9PARENT", "codeValue", "ICD9NAMEL", "ICD9DESCF", "ICD9NAMEF", "ICD9DESCL"},
         {"", "№", "Parent", "Code", "NAMEL", "DESCF", "NAMEF", "DESCL"}},
        {"SNOMED", {0, 8}, {"", ""}, {"", "№"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.core);
        const TableColumns columns = diagnoseColumns(c.core);
        // The columns are split into plain lists so that one comparison covers the count and the
        // order together.
        std::vector<int> numbers;
        std::vector<std::string> keys, labels;
        for (const auto& entry : columns) {
            numbers.push_back(entry.number);
            keys.push_back(entry.column.key);
            labels.push_back(entry.column.label);
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(columns[0].column.type, EnumTableColumnType::checkbox);
        EXPECT_EQ(columns[0].column.width, 42);
        EXPECT_EQ(columns[1].column.type, EnumTableColumnType::rowIndex);
        EXPECT_EQ(columns[1].column.width, 80);
        for (std::size_t i = 2; i < columns.size(); ++i) {
            // This is a test for a prefix: amounthi, amountcit and amounttotal are currency, while
            // drgcost does not match and stays a string.
            const bool money = columns[i].column.key.rfind("amount", 0) == 0;
            EXPECT_EQ(columns[i].column.type, money ? EnumTableColumnType::currency : EnumTableColumnType::string)
                << columns[i].column.key;
        }
    }
    // The lookup goes by number, not position: 6 is drgnamel in drg1, 1 is PARENT in ICDALL and 2
    // is codeValue in ICD9.
    EXPECT_EQ(findColumn(diagnoseColumns("drg1"), 6)->width, 200);
    EXPECT_EQ(findColumn(diagnoseColumns("ICDALL"), 1)->width, 100);
    EXPECT_EQ(findColumn(diagnoseColumns("ICD9"), 2)->width, 70);
}

TEST(DiagnoseList, QueryFromTheHeaderSearchFilter) {
    using Term = BaseFilterMapRequest;
    // Only these keys may appear in a query; a term with another key is dropped.
    const std::vector<std::string> keys{"icd10code", "drgcode", "drgnamel"};
    // The fallback has the operator OR, while a query made from terms has AND, so the operator
    // alone shows which one was used.
    const IndexQuery fallback{"OR", "icd10code:*"};
    struct Case {
        const char* name;
        BaseFilter filter;
        IndexQuery expected;
    };
    // A value loses its percent signs, is upper-cased and gets a star at the end, so "%a0%"
    // becomes A0*. The operation makes no difference: "eq" with b1 gives B1* too. Spaces and query
    // characters get a backslash. Terms of one group are joined with AND, and several groups are
    // put in parentheses and joined with OR. When no term is left, the fallback is used.
    const std::vector<Case> cases{
        {"no terms", filterOf({}), fallback},
        {"an empty group", filterOf({{}}), fallback},
        {"one column", filterOf({{Term("icd10code", "li", "%a0%")}}), {"AND", "icd10code:A0*"}},
        {"two columns", filterOf({{Term("icd10code", "li", "%k5%"), Term("drgcode", "eq", "b1")}}),
         {"AND", "icd10code:K5* AND drgcode:B1*"}},
        {"Cyrillic upper-cased", filterOf({{Term("drgnamel", "li", "%хатгалгаа%")}}), {"AND", "drgnamel:ХАТГАЛГАА*"}},
        {"query characters escaped", filterOf({{Term("icd10code", "li", "%a0 OR *:* &rows=9%")}}),
         {"AND", "icd10code:A0\\ OR\\ \\*\\:\\*\\ \\&ROWS=9*"}},
        {"a number as text", filterOf({{Term("drgcode", "li", 12)}}), {"AND", "drgcode:12*"}},
        {"unknown keys and related records left out",
         filterOf({{Term("id:*) OR (x", "li", "%1%"), Term("code", "li", "%1%", "patient"), Term("drgcode", "li", "%c%")}}),
         {"AND", "drgcode:C*"}},
        {"only unknown keys", filterOf({{Term("status", "EQ", "ACTIVE")}}), fallback},
        {"groups as alternatives", filterOf({{Term("icd10code", "li", "%a%")}, {Term("drgcode", "li", "%b%")}}),
         {"AND", "(icd10code:A*) OR (drgcode:B*)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexQuery query = diagnoseQuery(c.filter, keys, fallback);
        EXPECT_EQ(query.op, c.expected.op);
        EXPECT_EQ(query.q, c.expected.q);
    }
}

TEST(DiagnoseList, AddressCarriesTheQueryAsEncodedParameters) {
    // The colon and the star of the query are sent as %3A and %2A. useParams is sent even though
    // it is empty.
    EXPECT_EQ(diagnoseAddress("drg1", {"OR", "icd10code:*"}, 0, 50),
              "BASE_URL/solr/drg1/select?indent=true&q.op=OR&q=icd10code%3A%2A&start=0&rows=50&useParams=");
    // Typed text cannot add parameters, and the core is one path segment.
    const std::string address = diagnoseAddress("a/b", {"AND", "x:A\\&rows=1*"}, 100, 50);
    // The address has its own rows=50, which this search text does not match; a hit would mean the
    // typed ampersand had started a new parameter.
    EXPECT_EQ(address.find("&rows=1"), std::string::npos);
    // The slash in the core becomes %2F, so the path keeps its shape.
    EXPECT_EQ(address.rfind("BASE_URL/solr/a%2Fb/select?", 0), 0u);
    // An empty core makes the address unusable instead of an empty segment.
    EXPECT_EQ(diagnoseAddress("", {"OR", "*:*"}, 0, 50), endpoint("BASE_URL/solr/{}/select", {""}));
    EXPECT_EQ(diagnoseAddress("", {"OR", "*:*"}, 0, 50).find("/solr//"), std::string::npos);
}

class DiagnoseListProviderTest : public test::ServerFixture {
protected:
    std::vector<RecordedRequest> sent(const char* path = kDrgPath) const { return stub->requestsTo("GET", path); }
    // The filter is taken by value, so setting the range does not change the caller's copy. The
    // call waits for the reply, and the holder's state can be checked straight after it.
    TablePageReply fetchPage(DiagnoseListProvider& holder, int page, BaseFilter filter = {},
                             int rows = DiagnoseListProvider::kRows) {
        // The row count comes first and the page, counted from 0, second.
        filter.setRange(rows, page);
        return QCoro::waitFor(holder.fetch(filter));
    }
};

TEST_F(DiagnoseListProviderTest, FirstQueryPerCore) {
    stub->on("GET", kDrgPath, StubReply::json(docsReply(0, 2, 2)));
    stub->on("GET", "/solr/ICDALL/select", StubReply::json(docsReply(0, 1, 1)));
    DiagnoseListProvider drg("drg1");
    // A holder counts as loading from the moment it is made, before any search, until its first
    // reply is in.
    EXPECT_TRUE(drg.isLoading());
    const TablePageReply reply = fetchPage(drg, 0);
    ASSERT_EQ(sent().size(), 1u);
    const RecordedRequest request = sent()[0];
    // Six is the four checked in the loop plus q and useParams, so an extra parameter would be
    // noticed.
    EXPECT_EQ(request.params.size(), 6u);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"indent", "true"}, {"q.op", "OR"}, {"start", "0"}, {"rows", "50"}})
        EXPECT_EQ(param(request, key), value) << key;
    EXPECT_EQ(param(request, "useParams"), "");
    EXPECT_EQ(param(request, "q"), "icd10code:*");
    EXPECT_TRUE(request.body.empty());
    ASSERT_TRUE(reply.isSuccess);
    ASSERT_EQ(reply.result->data.size(), 2u);
    // The row keeps the document's own keys and values.
    EXPECT_EQ(reply.result->data[1].values(), Json::parse(R"({"id":"d1","icd10code":"A01"})"));
    EXPECT_FALSE(drg.isLoading());
    EXPECT_EQ(drg.docs().size(), 2u);

    DiagnoseListProvider icd("ICDALL");
    // ICDALL starts with a query that matches everything, unlike drg1, which asks for any
    // icd10code.
    EXPECT_EQ(icd.defaultQuery(), (IndexQuery{"OR", "*:*"}));
    fetchPage(icd, 0);
    ASSERT_EQ(sent("/solr/ICDALL/select").size(), 1u);
    EXPECT_EQ(param(sent("/solr/ICDALL/select")[0], "q.op"), "OR");
    EXPECT_EQ(param(sent("/solr/ICDALL/select")[0], "q"), "*:*");
}

TEST_F(DiagnoseListProviderTest, PagesFromTheCountFound) {
    struct Case {
        std::optional<int> found;
        int page;
        int pages;
        const char* start;
        int rows = DiagnoseListProvider::kRows;  // the page size the table asks for
    };
    // Pages are rounded up: 120 found at 50 a page gives 3, and exactly 50 gives 1. The start is
    // page times rows, so page 2 begins at 100, or at 40 with 20 rows. A row count of 0 falls back
    // to kRows. Without numFound both totals are 0, although three documents came.
    for (const Case& c : std::vector<Case>{{120, 2, 3, "100"}, {30, 0, 1, "0"}, {50, 0, 1, "0"}, {std::nullopt, 0, 0, "0"},
                                           {120, 2, 6, "40", 20}, {120, 1, 2, "100", 100}, {120, 0, 3, "0", 0}}) {
        SCOPED_TRACE(std::to_string(c.found.value_or(-1)) + " by " + std::to_string(c.rows));
        // Requests of the earlier cases must go first, or the check for exactly one request would
        // fail from the second case on.
        stub->clearRequests();
        stub->on("GET", kDrgPath, StubReply::json(docsReply(0, 3, c.found)));
        DiagnoseListProvider holder("drg1");
        const TablePageReply reply = fetchPage(holder, c.page, {}, c.rows);
        ASSERT_EQ(sent().size(), 1u);
        EXPECT_EQ(param(sent()[0], "start"), c.start);
        EXPECT_EQ(param(sent()[0], "rows"), std::to_string(c.rows > 0 ? c.rows : DiagnoseListProvider::kRows));
        EXPECT_EQ(holder.page(), c.page);
        EXPECT_EQ(holder.numFound(), c.found.value_or(0));
        EXPECT_EQ(holder.pageCount(), c.pages);
        EXPECT_EQ(reply.result->totalPage, c.pages);
        EXPECT_EQ(reply.result->totalCount, c.found.value_or(0));
        // A reply without numFound is still a good search; only its totals are 0.
        EXPECT_FALSE(holder.searchFailed());
    }
}

TEST_F(DiagnoseListProviderTest, AFailedOrUnreadableSearchEmptiesTheGridAndSaysSo) {
    // In order: an error status, no response object, a response without docs, docs that are a map,
    // and a body that is not JSON. All five must end in the same state.
    const std::vector<StubReply> replies{StubReply::json(R"({"error":"down"})", 500), StubReply::json(R"({"numFound":3})"),
                                         StubReply::json(R"({"response":{"numFound":3}})"),
                                         StubReply::json(R"({"response":{"docs":{"a":1}}})"), StubReply::json("not json")};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round starts with a good page of two documents, so that the emptying can be seen.
        stub->on("GET", kDrgPath, StubReply::json(docsReply(0, 2, 2)));
        DiagnoseListProvider holder("drg1");
        fetchPage(holder, 0);
        ASSERT_EQ(holder.docs().size(), 2u);
        stub->on("GET", kDrgPath, replies[i]);
        const TablePageReply reply = fetchPage(holder, 1);
        ASSERT_TRUE(reply.isSuccess);  // the table clears its rows
        EXPECT_TRUE(reply.result->data.empty());
        EXPECT_TRUE(holder.docs().empty());
        EXPECT_TRUE(holder.searchFailed());
        // Two of the bodies say 3 were found, but a count from an unreadable reply is not taken
        // over.
        EXPECT_EQ(holder.numFound(), 0);
        EXPECT_EQ(holder.pageCount(), 0);
    }
    // Documents that are not maps are left out.
    stub->on("GET", kDrgPath, StubReply::json(R"({"response":{"numFound":2,"docs":[1,{"id":"d"}]}})"));
    DiagnoseListProvider holder("drg1");
    // Of the two entries the bare number 1 is dropped and the map is kept.
    EXPECT_EQ(fetchPage(holder, 0).result->data.size(), 1u);
}

TEST_F(DiagnoseListProviderTest, HeaderSearchTermsBecomeTheQueryAndAnEmptyFilterTheDefault) {
    stub->on("GET", kDrgPath, StubReply::json(docsReply(0, 1, 1)));
    DiagnoseListProvider holder("drg1");
    BaseFilter filter;
    filter.setFilterAnd("icd10code", "li", "%k5%");
    fetchPage(holder, 0, filter);
    // The holder keeps the query it last sent, in the form the table's filter was turned into.
    EXPECT_EQ(holder.query(), (IndexQuery{"AND", "icd10code:K5*"}));
    EXPECT_EQ(param(sent().back(), "q.op"), "AND");
    EXPECT_EQ(param(sent().back(), "q"), "icd10code:K5*");
    // A filter without terms brings the default back, operator included; the earlier search term
    // is not remembered.
    fetchPage(holder, 0);
    EXPECT_EQ(param(sent().back(), "q"), "icd10code:*");
    EXPECT_EQ(param(sent().back(), "q.op"), "OR");
}

TEST_F(DiagnoseListProviderTest, AnOvertakenOrLateReplyChangesNothing) {
    // Five documents against one in the quick reply show which of the two the holder has kept.
    StubReply slow = StubReply::json(docsReply(0, 5, 5));
    slow.delay = std::chrono::milliseconds(300);
    // The second page answers late.
    stub->on("GET", kDrgPath, [slow](const RecordedRequest& request) {
        // Page 1 at 50 rows asks for start 50, so only that request is slow, whichever arrives
        // first.
        return param(request, "start") == "50" ? slow : StubReply::json(docsReply(0, 1, 1));
    });
    DiagnoseListProvider holder("drg1");
    BaseFilter first;
    first.setRange(50, 1);
    // The search starts with the call and is not waited for, so the fetch on the next line
    // overtakes it.
    auto older = holder.fetch(first);
    const TablePageReply newer = fetchPage(holder, 0);
    // The slow reply has to be waited for before the checks, since it is its arrival that must
    // change nothing. The overtaken fetch reports failure, and the holder stays at page 0 with one
    // document.
    const TablePageReply late = QCoro::waitFor(std::move(older));
    EXPECT_FALSE(late.isSuccess);
    EXPECT_TRUE(newer.isSuccess);
    EXPECT_EQ(holder.docs().size(), 1u);
    EXPECT_EQ(holder.page(), 0);

    auto* gone = new DiagnoseListProvider("drg1");
    stub->on("GET", kDrgPath, slow);
    auto orphan = gone->fetch(first);
    // The holder goes while its search is still under way. The task outlives it, so after the
    // reply it may no longer touch the holder and has to end as a failure.
    delete gone;
    EXPECT_FALSE(QCoro::waitFor(std::move(orphan)).isSuccess);
    // The table's source of a holder that has gone answers no page.
    auto meta = DiagnoseListProvider("drg1").meta();
    // The holder was a temporary that ended with the statement above, while meta is still held
    // here, so the source has to notice that its holder is gone.
    EXPECT_FALSE(QCoro::waitFor(meta->fetch(first)).isSuccess);
}

TEST_F(DiagnoseListProviderTest, ApplyHandsOnTheFirstTickedDocumentAndAnEmptyTickKeepsTheChoice) {
    DiagnoseListProvider holder("drg1");
    // Before anything is ticked there is no document to hand on.
    EXPECT_FALSE(holder.apply());
    const TableRows ticked{TableRow::of(SolrDiagnose::fromJson(Json{{"id", "a"}})),
                           TableRow::of(SolrDiagnose::fromJson(Json{{"id", "b"}}))};
    // The ticks arrive through the callback in the table's meta, the same object that also gives
    // the table its pages.
    holder.meta()->onChangeChecked(ticked);
    ASSERT_EQ(holder.selected().size(), 2u);
    // An empty selection is ignored, so both ticked documents are still there for apply().
    holder.onSelected({});
    ASSERT_TRUE(holder.apply());
    // Two documents are ticked and only the first is handed on. Calling apply() again gives it
    // again, so applying does not use up the choice.
    EXPECT_EQ(holder.apply()->toJson(), Json::parse(R"({"id":"a"})"));
}

TEST(DiagnoseList, QueriesAreLoggedOnlyUnderTheDebugCategoryOffByDefault) {
    // Qt logging rules address a category by this name, so a rule set for it in the environment
    // would make the second check fail.
    EXPECT_STREQ(indexQueryLog().categoryName(), "his.index.query");
    EXPECT_FALSE(indexQueryLog().isDebugEnabled());
}
