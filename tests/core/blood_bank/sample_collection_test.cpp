// The sample collection list: one empty sample under the layout's eight columns.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/json.h"
#include "core/blood_bank/sample_collection.h"
#include "support/wait_for.h"

using namespace his;

namespace sample_collection_test {

TEST(SampleCollection, HoldsOneEmptySampleUnderEightColumnsWithEmptyKeys) {
    SampleCollectionProvider holder;
    // Must hold before samples()[0] is read on the next line, so it asserts instead of expecting.
    ASSERT_EQ(holder.samples().size(), 1u);
    EXPECT_EQ(holder.samples()[0].toJson(), Json::parse(R"({"name":null})"));
    // Three default actions are enough, because only their number is followed through to the last
    // column.
    std::vector<AppTableCellActionMeta> actions(3);
    const auto meta = holder.gridMeta(actions);
    EXPECT_EQ(meta->tableKey, "blood_sample_list");
    // The item count is 10 although there is one sample, so it does not follow the number of rows.
    EXPECT_EQ(meta->itemCount, 10);
    EXPECT_EQ(meta->rowHeight, 34);
    ASSERT_EQ(meta->columns.size(), 8u);
    std::vector<std::string> labels;
    for (const NumberedColumn& c : meta->columns) {
        // With every key empty, only the label tells the columns apart, so it serves as the
        // failure message.
        EXPECT_EQ(c.column.key, "") << c.column.label;
        labels.push_back(c.column.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"№", "Date", "Blood_order_id", "Age", "Gender", "Sample_collection_status",
                                                "Blood_unit_requested", "Action"}));
    ASSERT_TRUE(meta->columns.back().column.actions);
    EXPECT_EQ(meta->columns.back().column.actions->size(), 3u);

    AppTableProvider table(meta);
    // The rows are not ready on construction; reading them before loading ends could find none.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading(); }, 3000));
    ASSERT_EQ(table.rows().size(), 1u) << "exactly one row";
    // An empty key finds no field in the row, so every cell's value is null.
    for (const NumberedColumn& c : meta->columns) EXPECT_EQ(c.column.valueOf(table.rows()[0]), nullptr) << c.column.label;
}

} // namespace sample_collection_test
