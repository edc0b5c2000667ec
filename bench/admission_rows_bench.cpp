// A page of 500 stays, each with its patient, bed (with its type) and admission request, written
// as the admitted lists' table rows (derived keys included) against copying the same records'
// plain JSON trees, in turn in one run. Target: the rows at most 6× the copy (writeOverPlain ≤ 6).
#include <benchmark/benchmark.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_timing.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"

namespace {
namespace HIS_LOCAL {

// Compares writing typed admission records back to JSON with copying the JSON trees they were read
// from. The trees are built once, on first use, and the records are read from those same trees, so
// both sides cover the same stays. Both sides fill a reserved array, which keeps its regrowth out
// of the comparison. One benchmark gives the write rate alone and the other gives the ratio.
constexpr int kStays = 500;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Row 13 becomes adm-13 with patient pat-13, bed-13 and a dayOfStay of "4" (13 % 9), written as a
// string.
const his::Json& stayRows() {
    static const his::Json rows = [] {
        his::Json out = his::Json::array();
        for (int i = 0; i < kStays; ++i) {
            const std::string n = std::to_string(i);
            out.push_back(his::Json::parse(
                R"({"id":"adm-)" + n + R"(","voided":false,"dateCreated":"2025-03-01T02:00:00.000Z","patientId":"pat-)" + n +
                R"(","admissionDate":"2025-03-01T08:00:00","status":"ADMITTED","baseType":"IPD","emrNo":"EMR-)" + n +
                R"(","visitId":"vis-)" + n + R"(","dayOfStay":")" + std::to_string(i % 9) + R"(","wardId":"w1",)"
                R"("patient":{"id":"pat-)" + n + R"(","voided":false,"gender":"FEMALE","age":41,"nationalityId":"УБ80010112",)"
                R"("name":[{"firstName":"Сараа","lastName":"Дорж"}],"firstName":"Сараа","lastName":"Дорж"},)"
                R"("bed":{"id":"bed-)" + n + R"(","voided":false,"code":")" + n +
                R"(","bedType":{"id":"bt-1","voided":false,"name":"Энгийн"}},)"
                R"("admissionQueue":{"id":"aq-)" + n + R"(","priority":"URGENT","primaryDiagnosisIcd10":"I10","note":"BP",)"
                R"("threeA":"a","threeB":"b","threeV":"v"},)"
                R"("ward":{"id":"w1","voided":false,"name":"Тасаг 1"},"location":{"id":"r1","voided":false,"name":"Өрөө 1"}})"));
        }
        return out;
    }();
    return rows;
}

const std::vector<his::Admission>& stays() {
    static const std::vector<his::Admission> records = [] {
        std::vector<his::Admission> out;
        for (const his::Json& row : stayRows()) out.push_back(his::Admission::fromJson(row));
        return out;
    }();
    return records;
}

// The first call also builds the trees and records, inside whatever is being timed. In the ratio
// run that falls in round one of 15, and taking the fastest round drops it.
void writeRows() {
    his::Json rows = his::Json::array();
    // get_ref throws unless the value already holds an array, so rows has to start as
    // Json::array() and not as a default null.
    rows.get_ref<his::Json::array_t&>().reserve(stays().size());
    for (const his::Admission& stay : stays()) rows.push_back(stay.toJson());
    benchmark::DoNotOptimize(rows);
}

void copyPlain() {
    his::Json rows = his::Json::array();
    rows.get_ref<his::Json::array_t&>().reserve(stayRows().size());
    // Pushing a const reference copies the whole nested tree, which is the cost the baseline is
    // there to measure.
    for (const his::Json& row : stayRows()) rows.push_back(row);
    benchmark::DoNotOptimize(rows);
}

} // namespace HIS_LOCAL

void BM_AdmissionRowsWrite(benchmark::State& state) {
    for (auto _ : state) HIS_LOCAL::writeRows();
    state.SetItemsProcessed(state.iterations() * HIS_LOCAL::kStays);
}

// Both in turn in one run: writeOverPlain is the figure (target ≤ 6).
void BM_AdmissionRowsRatio(benchmark::State& state) {
    double write = 0, plain = 0;
    // One pass is enough because the 15 rounds repeat the work inside it; a further pass would
    // only overwrite both figures.
    for (auto _ : state) std::tie(write, plain) = his::bench::bestAlternating(HIS_LOCAL::writeRows, HIS_LOCAL::copyPlain, 15);
    state.counters["writeMs"] = write * 1000;
    state.counters["plainMs"] = plain * 1000;
    state.counters["writeOverPlain"] = write / plain;
}

} // namespace

BENCHMARK(BM_AdmissionRowsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdmissionRowsRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
