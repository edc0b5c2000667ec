// A data table's client-side work on 5,000 rows of about 20 columns: sorting (which sets the
// filter's sort and goes back to the first page; the server sorts) and grouping by a column,
// against building the rows from their records (each row's map made once). Target: sort and
// grouping together at most half of building the rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/app/notification_item.h"
#include "core/app/table/app_table_provider.h"

namespace {

constexpr int kRows = 5000;

const std::vector<his::NotificationItem>& tableRecords() {
    static const std::vector<his::NotificationItem> records = [] {
        std::vector<his::NotificationItem> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            out.push_back(his::NotificationItem::fromJson(his::Json::parse(
                R"({"id":"n)" + n + R"(","dateCreated":"2024-05-01T02:00:00.000Z","creatorUserId":"u1",)"
                R"("dateChanged":"2024-05-02T10:00:00.123456","modifierUserId":"u2","uuid":"6f1c2a9e-)" + n +
                R"(","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
                R"("title":"Result ready )" + n + R"(","body":"The laboratory result is ready","userId":"u)" +
                std::to_string(i % 40) + R"(","notificationType":"LAB","status":")" +
                (i % 3 == 0 ? "READ" : (i % 3 == 1 ? "SENT" : "FAILED")) +
                R"(","language":"mn","retryCount":)" + std::to_string(i % 4) +
                R"(,"lastError":null,"scheduledAt":"2024-05-01T02:00:00"})")));
        }
        return out;
    }();
    return records;
}

his::TableRows buildRows() {
    his::TableRows rows;
    rows.reserve(tableRecords().size());
    for (const auto& record : tableRecords()) rows.push_back(his::TableRow::of(record));
    return rows;
}

void BM_BuildTableRows(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = buildRows();
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortAndGroupTableRows(benchmark::State& state) {
    auto meta = std::make_shared<his::AppTableMeta>();
    his::AppTableColumnMeta status;
    status.key = "status";
    status.label = "Status";
    status.type = his::EnumTableColumnType::status;
    meta->columns = {{1, status}};
    his::AppTableProvider holder(meta, buildRows());
    const his::DropdownItem byUser(QStringLiteral("User"), QStringLiteral("userId"));
    for (auto _ : state) {
        holder.onChangeSort("status", true);
        holder.onChangeGroupBy(byUser, holder.rows(), false);
        benchmark::DoNotOptimize(holder.groupedRows().data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_BuildTableRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAndGroupTableRows)->Unit(benchmark::kMillisecond);
