// Reading 10,000 base rows from one JSON text and writing them back, against the plain parse
// of the same text. Target: the road through the parsed reply at least twice the parse's
// throughput (BM_RecordsRoadRatio's parseOverRead >= 2).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/base/base_table.h"
#include "core/base/schema.h"

#include "parse_ratio.h"

namespace {

std::string rowsText() {
    static const std::string text = [] {
        his::Json rows = his::Json::array();
        for (int i = 0; i < 10000; ++i) {
            rows.push_back(his::Json::parse(
                R"({"id":")" + std::to_string(i) +
                R"(","dateCreated":"2024-05-01T02:00:00.000Z","creatorUserId":"u1",)"
                R"("dateChanged":"2024-05-02T10:00:00.123456","modifierUserId":"u2",)"
                R"("uuid":"6f1c2a9e-0000-4000-8000-000000000000","dateVoided":null,)"
                R"("invalidatorUserId":null,"voidReason":null,"voided":false})"));
        }
        return rows.dump();
    }();
    return text;
}

void BM_PlainParse(benchmark::State& state) {
    const auto& text = rowsText();
    for (auto _ : state) {
        auto parsed = his::Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_ReadAndWriteRecords(benchmark::State& state) {
    const auto& text = rowsText();
    for (auto _ : state) {
        const auto parsed = his::Json::parse(text);
        std::vector<his::BaseTableVoid> rows;
        rows.reserve(parsed.size());
        for (const auto& row : parsed) rows.push_back(his::BaseTableVoid::fromJson(row));
        his::Json written = his::Json::array();
        for (const auto& row : rows) written.push_back(row.toJson());
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The same road through the parsed reply: no tree of the reply is built.
void readViewAndWrite(const std::string& text) {
    const auto rows = his::readRecordList<his::BaseTableVoid>(text);
    his::Json written = his::JsonCodec<std::vector<his::BaseTableVoid>>::write(rows);
    benchmark::DoNotOptimize(written);
}

void BM_ReadViewAndWriteRecords(benchmark::State& state) {
    const auto& text = rowsText();
    for (auto _ : state) readViewAndWrite(text);
    state.SetItemsProcessed(state.iterations() * 10000);
}

// Both in turn in one run, so heap and machine state are alike for the two.
void BM_RecordsRoadRatio(benchmark::State& state) { his::bench::readOverParse(state, rowsText(), readViewAndWrite); }

} // namespace

BENCHMARK(BM_RecordsRoadRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadViewAndWriteRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteRecords)->Unit(benchmark::kMillisecond);
