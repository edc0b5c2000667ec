// The ward's medication board: grouping 10,000 planned administrations of 200 patients over 7
// days by patient and day, against a plain sort of the same rows by patient and planned date, in
// turn in one run. Target: groupOverSort ≤ 2 (the counters of BM_MedicationBoardRatio).
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/nursing/medication_board_provider.h"

namespace {

constexpr int kMedicationBoardBenchUsages = 10000;
constexpr int kMedicationBoardBenchPatients = 200;
constexpr int kMedicationBoardBenchRounds = 7;

// 50 administrations a patient, spread over the week at four times a day.
std::vector<his::ProductUsage> medicationBoardBenchUsages() {
    std::vector<his::ProductUsage> usages;
    usages.reserve(kMedicationBoardBenchUsages);
    for (int i = 0; i < kMedicationBoardBenchUsages; ++i) {
        const int patient = i % kMedicationBoardBenchPatients;
        const int dose = i / kMedicationBoardBenchPatients;
        char planned[40];
        std::snprintf(planned, sizeof planned, "2026-03-%02dT%02d:00:00+08:00", 2 + dose % 7, 6 + 4 * (dose / 7 % 4));
        const std::string patientId = "p-" + std::to_string(patient);
        const his::Json item{{"id", "u-" + std::to_string(i)},
                             {"patientId", patientId},
                             {"prescriptionDetailId", "line-" + std::to_string(i)},
                             {"plannedDate", planned},
                             {"status", "ACTIVE"},
                             {"service", {{"id", "s-1"}, {"name", "Drug service"}}},
                             {"patient", {{"id", patientId}, {"firstName", "Patient " + std::to_string(patient)}}}};
        usages.push_back(his::ProductUsage::fromJson(item));
    }
    return usages;
}

void BM_MedicationBoardRatio(benchmark::State& state) {
    const std::vector<his::ProductUsage> usages = medicationBoardBenchUsages();
    double group = 0, sort = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // One copy for each timed run, made outside the timing: the holder hands its page over by move.
        std::vector<std::vector<his::ProductUsage>> grouped(kMedicationBoardBenchRounds, usages);
        std::vector<std::vector<his::ProductUsage>> sorted(kMedicationBoardBenchRounds, usages);
        int nextGroup = 0, nextSort = 0;
        std::tie(group, sort) = his::bench::bestAlternating(
            [&] {
                const his::MedicationBoard board = his::groupMedicationUsages(std::move(grouped[nextGroup++]));
                rows = board.rows.size();
                benchmark::DoNotOptimize(rows);
            },
            [&] {
                std::vector<his::ProductUsage>& rowsToSort = sorted[nextSort++];
                std::stable_sort(rowsToSort.begin(), rowsToSort.end(), [](const his::ProductUsage& a, const his::ProductUsage& b) {
                    if (a.patientId != b.patientId) return a.patientId < b.patientId;
                    return a.plannedDate < b.plannedDate;
                });
                benchmark::DoNotOptimize(rowsToSort.data());
            },
            kMedicationBoardBenchRounds);
    }
    state.counters["groupMs"] = group * 1000;
    state.counters["sortMs"] = sort * 1000;
    state.counters["groupOverSort"] = group / sort;
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MedicationBoardRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
