// Grouping a patient's laboratory results into the matrix, against reading the same reply into
// its records (targets: grouping 10,000 results ≤ their reply's parse time, "groupOverParse" ≤ 1;
// grouping 10,000 against 5,000 ≤ 2.3, "tenOverFive"; the counters of BM_LabMatrixRatios).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_result_matrix.h"

namespace {

constexpr int kMatrixBenchAnalyses = 200;

// `count` results: 200 analyses of four types, each confirmed on count / 200 different days, a
// few results confirmed again at the same time.
std::string labMatrixReply(int count) {
    his::Json data = his::Json::array();
    for (int i = 0; i < count; ++i) {
        const int analysis = i % kMatrixBenchAnalyses;
        const int visit = i / kMatrixBenchAnalyses;
        char date[32];
        std::snprintf(date, sizeof date, "2025-%02d-%02dT%02d:%02d:00", 1 + visit / 28 % 12, 1 + visit % 28,
                      8 + analysis % 8, (visit * 7) % 60);
        data.push_back({{"id", "an-" + std::to_string(analysis)}, {"code", "C" + std::to_string(analysis)},
                        {"typeId", "type-" + std::to_string(analysis % 4)}, {"type", "Type " + std::to_string(analysis % 4)},
                        {"nameMn", "Шинжилгээ " + std::to_string(analysis)}, {"nameEn", "Analysis " + std::to_string(analysis)},
                        {"reference", "3.9-6.1"}, {"result", std::to_string(4 + i % 3) + ".2"}, {"flag", i % 5 ? "" : "H"},
                        {"unit", "mmol/L"}, {"confirmedDoctor", "Dr. Bat"}, {"confirmedDate", date},
                        {"performedDate", date}, {"low", 3.9}, {"high", 6.1}, {"barcode", "B" + std::to_string(visit)}});
    }
    return his::Json{{"data", data}, {"totalCount", count}}.dump();
}

std::vector<his::LabResultSimple> labMatrixRead(const std::string& text) {
    return his::ListResponse<his::LabResultSimple>::fromJson(his::Json::parse(text)).data;
}

void BM_LabMatrixParse(benchmark::State& state) {
    const std::string text = labMatrixReply(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(labMatrixRead(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LabMatrixGroup(benchmark::State& state) {
    const auto results = labMatrixRead(labMatrixReply(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(his::LabResultMatrix::group(results, std::nullopt));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// All three measured in one run, best of each: grouping 10,000 over parsing their reply, and
// grouping 10,000 over grouping 5,000. The 5,000 are each half of the 10,000 grouped in turn, half
// the time of both: a result is a 1.1 KB record, and what the grouping reads of 5,000 results
// (about 1.3 MB) stays in a core's 1 MB second-level cache where that of 10,000 does not, so one
// list of 5,000 against one of 10,000 measured the cache as much as the grouping's growth.
void BM_LabMatrixRatios(benchmark::State& state) {
    const std::string ten = labMatrixReply(10000);
    const auto tenResults = labMatrixRead(ten);
    const std::vector<his::LabResultSimple> firstHalf(tenResults.begin(), tenResults.begin() + 5000);
    const std::vector<his::LabResultSimple> secondHalf(tenResults.begin() + 5000, tenResults.end());
    double parse = 0, groupTen = 0, groupFive = 0;
    for (auto _ : state) {
        parse = his::bench::bestSeconds([&] { benchmark::DoNotOptimize(labMatrixRead(ten)); }, 5);
        groupTen = his::bench::bestSeconds([&] { benchmark::DoNotOptimize(his::LabResultMatrix::group(tenResults, std::nullopt)); }, 11);
        groupFive = his::bench::bestSeconds(
                        [&] {
                            benchmark::DoNotOptimize(his::LabResultMatrix::group(firstHalf, std::nullopt));
                            benchmark::DoNotOptimize(his::LabResultMatrix::group(secondHalf, std::nullopt));
                        },
                        11) /
                    2;
    }
    state.counters["parseMs"] = parse * 1000;
    state.counters["groupTenMs"] = groupTen * 1000;
    state.counters["groupFiveMs"] = groupFive * 1000;
    state.counters["groupOverParse"] = groupTen / parse;
    state.counters["tenOverFive"] = groupTen / groupFive;
}

} // namespace

BENCHMARK(BM_LabMatrixParse)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabMatrixGroup)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabMatrixRatios)->Iterations(3)->Unit(benchmark::kMillisecond);
