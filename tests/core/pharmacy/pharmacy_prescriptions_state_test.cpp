// The prescription list's state: the period's term, a grid of its own per period, the search it
// fetches through (one ERP read for the page's drugs), and the details dialog's line grid.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/pharmacy/pharmacy_prescriptions_state.h"
#include "core/pharmacy/pharmacy_records.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

namespace his {
namespace pharmacy_prescriptions_state_test {

using test::RecordedRequest;
using test::StubReply;

// One prescription of 25 lines, each naming its own product 101..125.
std::string prescriptionPage() {
    // 25 lines are more than the 16 rows of a grid page. If the drugs were read with a limit of
    // 16, nine lines would be left without a name.
    Json lines = Json::array();
    for (int i = 0; i < 25; ++i)
        lines.push_back({{"id", "l" + std::to_string(i)}, {"odooId", 101 + i}, {"dose", "1 tab"},
                         {"frequency", i == 0 ? "NOPE" : "BID"}, {"duration", "5"}});
    Json rx = {{"id", "rx1"}, {"status", "sent"}, {"details", lines},
               {"patient", {{"id", "p1"}, {"code", "P-001"}}}};
    return Json{{"data", Json::array({rx})}, {"totalCount", 1}, {"totalPage", 1}}.dump();
}

// The ERP answers each "id in" read with the products asked for, at most `limit` of them.
StubReply products(const RecordedRequest& r) {
    // The ids sit in the third element of the first filter term, ["id","in",[...]], and params[3]
    // is the limit.
    const Json params = parseJsonOrThrow(r.body)["params"];
    Json records = Json::array();
    // Keeping to the limit is what makes too small a limit show up, as missing names in the line
    // grid.
    for (const auto& id : params[0][0][2])
        if (records.size() < params[3].get<std::size_t>())
            records.push_back({{"id", id}, {"name", "Drug " + id.dump()}, {"latin_name", "Latin " + id.dump()}});
    return StubReply::json(Json{{"records", records}, {"length", records.size()}}.dump());
}

// A number that no column has gives a text of its own, so a wrong number fails the comparison
// instead of reading through a null column.
std::string cell(const TableColumns& columns, int number, const TableRow& row) {
    const AppTableColumnMeta* column = findColumn(columns, number);
    return column ? cellText(column->valueOf(row)) : std::string("(no column)");
}

class PharmacyPrescriptionsStateTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;
};

TEST(PharmacyPrescriptionsState, ThePeriodsWholeDaysAreTheTermAndEachGridHasAFilterOfItsOwn) {
    // The clock is fixed before the state is created, because the first period is the current day:
    // 09:30 on 4 March becomes the term from 00:00:00 to 23:59:59 of that day.
    ScopedClock clock(DateTime::local(2025, 3, 4, 9, 30));
    PharmacyPrescriptionsState state;
    EXPECT_EQ(state.initialFilter().toJson().dump(),
              R"({"filter":[[{"key":"dateCreated","operation":"BET","value":"2025-03-04 00:00:00 - 2025-03-04 23:59:59",)"
              R"("obj":null}]],"range":{"count":100,"page":0},"sort":[]})");
    const auto first = state.gridMeta();
    // The first grid is moved off page 0 so that a filter shared with the second grid would show
    // in the page check below.
    first->filter->setRange(16, 2);  // page 3 of today
    state.onChangeDateValue(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 5));
    const auto second = state.gridMeta();
    EXPECT_NE(first->filter, second->filter);
    EXPECT_EQ(second->filter->toJson()["range"]["page"], 0);
    // The end date is given as midnight of 5 March, and the term stretches it to the last second
    // of that day.
    EXPECT_EQ(second->filter->toJson()["filter"][0][0]["value"], "2025-03-03 00:00:00 - 2025-03-05 23:59:59");
    EXPECT_EQ(second->itemCount, 16);
    EXPECT_EQ(second->rowHeight, 34);
    EXPECT_TRUE(second->showSearch);
    EXPECT_TRUE(second->showPagination);
    EXPECT_FALSE(second->showSummary);
    EXPECT_EQ(second->columns.size(), 6u);
}

TEST_F(PharmacyPrescriptionsStateTest, TheGridsSearchSendsThePeriodAndTheLinesShowAllTwentyFiveNames) {
    ScopedClock clock(DateTime::local(2025, 3, 4, 9, 30));
    stub->on("POST", "/pharmacy/prescription/search", StubReply::json(prescriptionPage()));
    stub->on("POST", "/odoo/jsonrpc", &products);
    PharmacyPrescriptionsState state;
    state.onChangeDateValue(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 5));
    const auto meta = state.gridMeta();
    // This is a copy, so setting the range here leaves the grid's own filter as it was.
    BaseFilter filter = *meta->filter;
    filter.setRange(16, 0);  // as the grid does before each fetch
    // One fetch does both parts: it searches the prescriptions, then reads the drugs of their
    // lines from the ERP and puts the names into the lines.
    const TablePageReply reply = QCoro::waitFor(meta->fetch(filter));
    ASSERT_TRUE(reply.isSuccess);
    ASSERT_TRUE(reply.result);
    ASSERT_EQ(reply.result->data.size(), 1u);

    const auto searches = stub->requestsTo("POST", "/pharmacy/prescription/search");
    ASSERT_EQ(searches.size(), 1u);
    const Json sent = parseJsonOrThrow(searches[0].body);
    // The filter is sent just as it was passed in, with the period set by the state and the range
    // set by the caller.
    EXPECT_EQ(sent, filter.toJson());
    EXPECT_EQ(sent["filter"][0][0]["value"], "2025-03-03 00:00:00 - 2025-03-05 23:59:59");
    EXPECT_EQ(sent["range"], Json::parse(R"({"count":16,"page":0})"));
    const auto reads = stub->requestsTo("POST", "/odoo/jsonrpc");
    ASSERT_EQ(reads.size(), 1u);
    // The limit equals the number of products asked for, 25, and not the 16 of the grid's page.
    EXPECT_EQ(parseJsonOrThrow(reads[0].body)["params"][3], 25);

    const Prescription* prescription = reply.result->data[0].as<Prescription>();
    ASSERT_TRUE(prescription);
    const auto lines = prescriptionLinesMeta(*prescription);
    const TableRows rows = prescriptionLineRows(*prescription);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(lines->totalCount, 25);
    EXPECT_EQ(lines->type, EnumTableType::basic);
    // A set counts different names: lines with a missing or repeated name would fall together and
    // leave fewer than 25.
    std::set<std::string> names;
    for (const TableRow& row : rows) {
        names.insert(cell(lines->columns, 40, row));
        // rfind with position 0 tests whether the text starts with "Latin ".
        EXPECT_EQ(cell(lines->columns, 41, row).rfind("Latin ", 0), 0u);
    }
    EXPECT_EQ(names.size(), 25u);
    EXPECT_TRUE(names.count("Drug 101"));
    EXPECT_TRUE(names.count("Drug 125"));
    EXPECT_EQ(cell(lines->columns, 80, rows[0]), "") << "an unknown frequency code";
    EXPECT_NE(cell(lines->columns, 80, rows[1]), "");
    EXPECT_EQ(cell(meta->columns, 40, reply.result->data[0]), "P-001");
}

TEST(PharmacyPrescriptionsState, APrescriptionWithoutLinesGivesAnEmptyLineGrid) {
    Prescription empty;
    EXPECT_TRUE(prescriptionLineRows(empty).empty());
    EXPECT_EQ(prescriptionLinesMeta(empty)->totalCount, 0);
    // The columns do not depend on the lines, so an empty grid still has its 8 columns.
    EXPECT_EQ(prescriptionLinesMeta(empty)->columns.size(), 8u);
}

} // namespace pharmacy_prescriptions_state_test
} // namespace his
