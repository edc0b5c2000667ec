/*
 * Checks both halves of a list request: the JSON body a BaseFilter writes and the page a
 * ListResponse reads back. A filter holds groups of conditions, a range and a sort; its setters
 * change that state and toJson writes it in a fixed key order, which several tests pin by
 * comparing dumped text. On the reading side a fault in the page's frame throws, while a faulty
 * item is dropped and counted so that the remaining items still arrive.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/base/schema.h"

using namespace his;

namespace {

// Goes through toJson, so the checks see what would be sent, not the fields. Group 0 is the
// default because that is where setFilterAnd writes.
Json filterConditions(const BaseFilter& f, std::size_t group = 0) { return f.toJson()["filter"][group]; }

// An untouched filter is already a complete body: the first 100 items from page 0, with empty
// lists rather than missing keys.
TEST(BaseFilter, NewFilterWritesDefaultsInKeyOrder) {
    EXPECT_EQ(BaseFilter().toJson().dump(), R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})");
}

// Both conditions land in one inner list. A null value or an omitted obj is written as null, so
// every condition has the same four keys.
TEST(BaseFilter, ConditionWritesFourKeysInOrderWithNulls) {
    BaseFilter f;
    f.setFilterAnd("status", "EQ", Json());
    f.setFilterAnd("name", "LI", "%Bold%", "practitionerRole");
    f.setRange(16, 2);
    f.setSort(false, "dateCreated");
    EXPECT_EQ(f.toJson().dump(),
              R"({"filter":[[{"key":"status","operation":"EQ","value":null,"obj":null},)"
              R"({"key":"name","operation":"LI","value":"%Bold%","obj":"practitionerRole"}]],)"
              R"("range":{"count":16,"page":2},"sort":[{"ascending":false,"name":"dateCreated"}]})");
}

// A condition replaces an earlier one only when key, operation and obj all match. The old one is
// removed and the new one appended, so the calls a, b, a end as b, a.
TEST(BaseFilter, SetFilterAndReplacesOnlySameKeyOperationAndObj) {
    struct Case {
        const char* name;
        std::vector<std::array<std::string, 3>> calls;  // key, operation, obj
        std::vector<std::string> expectedKeysOps;
    };
    const Case cases[] = {
        {"same key and operation", {{"status", "EQ", ""}, {"status", "EQ", ""}}, {"status EQ"}},
        {"other operation", {{"status", "EQ", ""}, {"status", "NEQ", ""}}, {"status EQ", "status NEQ"}},
        {"other obj", {{"id", "EQ", "a"}, {"id", "EQ", "b"}}, {"id EQ", "id EQ"}},
        {"replaced goes last", {{"a", "EQ", ""}, {"b", "EQ", ""}, {"a", "EQ", ""}}, {"b EQ", "a EQ"}},
    };
    for (const auto& c : cases) {
        BaseFilter f;
        int n = 0;
        // The growing n gives every call a different value, which shows that the value plays no
        // part in the match.
        for (const auto& [k, op, obj] : c.calls) f.setFilterAnd(k, op, ++n, obj);
        ASSERT_EQ(f.filter.size(), 1u) << c.name;
        std::vector<std::string> got;
        for (const auto& cond : f.filter[0]) got.push_back(*cond.key + " " + *cond.operation);
        EXPECT_EQ(got, c.expectedKeysOps) << c.name;
    }
    BaseFilter f;
    f.setFilterAnd("status", "EQ", "A");
    f.setFilterAnd("status", "EQ", "B");
    EXPECT_EQ(filterConditions(f)[0]["value"], "B");
}

// Only group 0 is searched and changed. The name condition is replaced there, while code is
// appended to it even though group 1 already has the same key and operation; that one keeps "%a%".
TEST(BaseFilter, SetFilterAndTouchesFirstGroupOnly) {
    BaseFilter f;
    f.filter = {{BaseFilterMapRequest("name", "LI", "%a%")}, {BaseFilterMapRequest("code", "LI", "%a%")}};
    f.setFilterAnd("name", "LI", "%b%");
    f.setFilterAnd("code", "LI", "%c%");
    EXPECT_EQ(filterConditions(f, 0).dump(),
              R"([{"key":"name","operation":"LI","value":"%b%","obj":null},)"
              R"({"key":"code","operation":"LI","value":"%c%","obj":null}])");
    EXPECT_EQ(filterConditions(f, 1).dump(), R"([{"key":"code","operation":"LI","value":"%a%","obj":null}])");
}

// Setting a sort replaces the previous one, although the body still carries it in a list.
TEST(BaseFilter, SetSortKeepsOnlyTheLastKey) {
    BaseFilter f;
    f.setSort(true, "a");
    f.setSort(false, "b");
    EXPECT_EQ(f.toJson()["sort"].dump(), R"([{"ascending":false,"name":"b"}])");
}

// An operation outside the mapping passes through unchanged. The match is on the exact text:
// "%li%" becomes "ilike" while "LI" stays "LI", and "neq" is translated while "%EQ%" is not.
TEST(BaseFilter, OperationTranslatesToErpOperator) {
    const std::pair<const char*, const char*> cases[] = {
        {"%li%", "ilike"}, {"LI", "LI"}, {"gr", ">"}, {"le", "<="}, {"=", "=="}, {"neq", "!="},
        {"<", "<"},        {">", ">"},   {"%EQ%", "%EQ%"}, {"in", "in"}};
    for (const auto& [op, erp] : cases)
        EXPECT_EQ(BaseFilterMapRequest("k", op, 1).getOperationByJsonRcp(), erp) << op;
}

// Missing counters fall back to page 1 and 0 for the others; count is not worked out from the
// three items. With no "data" key the items come from "result".
TEST(ListResponse, ReadsCountersAndItems) {
    const auto page = ListResponse<>::fromJson(
        Json::parse(R"({"result":[{"id":"1"},{"id":"2"},{"id":"3"}],"totalCount":3})"));
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.count, 0);
    EXPECT_EQ(page.totalPage, 0);
    EXPECT_EQ(page.totalCount, 3);
    ASSERT_EQ(page.data.size(), 3u);
    EXPECT_EQ(page.data[2].id, "3");

    // When both lists are present "data" wins, even though "result" is longer. A null page reads
    // like a missing one and becomes 1.
    const auto both = ListResponse<>::fromJson(
        Json::parse(R"({"data":[{"id":"d"}],"result":[{"id":"r"},{"id":"s"}],"page":null,"count":5})"));
    ASSERT_EQ(both.data.size(), 1u);
    EXPECT_EQ(both.data[0].id, "d");
    EXPECT_EQ(both.page, 1);
    EXPECT_EQ(both.count, 5);

    // A null "data" counts as absent, so "result" is used.
    const auto nullData = ListResponse<>::fromJson(Json::parse(R"({"data":null,"result":[{"id":"r"}]})"));
    EXPECT_EQ(nullData.data.size(), 1u);

    const auto none = ListResponse<>::fromJson(Json::parse(R"({"page":3})"));
    EXPECT_TRUE(none.data.empty());
    EXPECT_EQ(none.page, 3);
}

// The caller's function turns each element into an item. fromArray does the same for pages whose
// rows are lists, handing over the inner list, so j[0] is the first column.
TEST(ListResponse, CustomReaderAndRows) {
    const auto names = ListResponse<std::string>::fromJson(
        Json::parse(R"({"data":[{"n":"a"},{"n":"b"}]})"), [](const Json& j) { return j["n"].get<std::string>(); });
    EXPECT_EQ(names.data, (std::vector<std::string>{"a", "b"}));

    const auto rows = ListResponse<std::string>::fromArray(
        Json::parse(R"({"data":[["x",1],["y",2]],"result":[["z"]],"totalPage":2})"),
        [](const Json& j) { return j[0].get<std::string>(); });
    EXPECT_EQ(rows.data, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(rows.totalPage, 2);
    // Rows come from "data" only.
    const auto onlyResult = ListResponse<std::string>::fromArray(Json::parse(R"({"result":[["z"]]})"),
                                                                 [](const Json&) { return std::string(); });
    EXPECT_TRUE(onlyResult.data.empty());
}

// Kinds are checked strictly, so even count 1.0 is refused though its value is whole. The split
// matters to callers: a broken frame must be caught as an exception, a broken item only shows in
// leftOut.
TEST(ListResponse, WrongKindsFailTheReadOrLeaveOutTheirItem) {
    // The page's frame: the whole read fails.
    const char* bad[] = {R"({"page":"1"})", R"({"count":1.0})", R"({"totalCount":true})",
                         R"({"data":{}})",  R"({"result":"x"})", "[]"};
    for (const char* text : bad)
        EXPECT_THROW(ListResponse<>::fromJson(Json::parse(text)), RecordReadError) << text;
    // An item: it is left out, the others stay.
    const struct {
        const char* text;
        const char* error;
    } items[] = {
        {R"({"data":[1,{"id":"a"}]})", R"(ListResponse: "data" expected list of objects, got list holding integer)"},
        {R"({"data":[{"id":1},{"id":"a"}]})", R"(BaseTableId: "id" expected text, got integer)"},
    };
    // leftOut keeps how many items were dropped and the text of the first error, which names the
    // record and key at fault.
    for (const auto& c : items) {
        const auto page = ListResponse<>::fromJson(Json::parse(c.text));
        ASSERT_EQ(page.data.size(), 1u) << c.text;
        EXPECT_EQ(page.data[0].id, "a") << c.text;
        EXPECT_EQ(page.leftOut.count, 1) << c.text;
        EXPECT_EQ(page.leftOut.firstError, c.error) << c.text;
    }
    // In fromArray a row must itself be a list, so {} is left out and only [7] yields a value.
    const auto rows = ListResponse<int>::fromArray(Json::parse(R"({"data":[{},[7]]})"), [](const Json& j) { return j[0].get<int>(); });
    EXPECT_EQ(rows.data, std::vector<int>{7});
    EXPECT_EQ(rows.leftOut.count, 1);
}

} // namespace
