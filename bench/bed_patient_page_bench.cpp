// A bed board's page of 1,000 beds with their joined patients (and, on the occupied ones, the
// occupancy with its patient and stay) read into records as the page reader reads them and
// written back as grid rows, against nlohmann's plain parse of the same text. Target: at most 3×
// the parse (BM_BedPatientPageRatio's parseOverRead ≥ 0.33).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/base/json.h"
#include "core/base/schema.h"
#include "core/inpatient/inpatient_records.h"

#include "parse_ratio.h"

namespace {

constexpr int kBeds = 1000;

std::string benchPatient(int i) {
    const std::string n = std::to_string(i);
    return R"({"id":"pat-)" + n + R"(","voided":false,"code":"P)" + n + R"(","gender":"FEMALE","age":)" +
           std::to_string(20 + i % 60) + R"(,"birthdate":"1980-01-01T00:00:00","phone":"9911)" + std::to_string(1000 + i) +
           R"(","name":[{"firstName":"Сараа","lastName":"Дорж"}],"firstName":"Сараа","lastName":"Дорж"})";
}

const std::string& bedPageText() {
    static const std::string text = [] {
        std::string out = R"({"totalCount":1000,"totalPage":1,"data":[)";
        for (int i = 0; i < kBeds; ++i) {
            const std::string n = std::to_string(i);
            const bool occupied = i % 5 < 3;
            if (i) out += ',';
            out += R"({"id":"bed-)" + n + R"(","voided":false,"dateCreated":"2025-03-01T02:00:00.000Z","creatorUserId":"u1",)"
                   R"("locationId":"room-)" + std::to_string(i / 4) + R"(","bedTypeId":"bt-1",)"
                   R"("bedType":{"id":"bt-1","voided":false,"name":"Энгийн","displayName":"Standard"},"code":")" + n +
                   R"(","locationRow":)" + std::to_string(i % 4) + R"(,"locationColumn":)" + std::to_string(i % 3) +
                   R"(,"status":")" + (occupied ? "OCCUPIED" : "AVAILABLE") + R"(","bedTagId":"tag-1",)"
                   R"("bedTag":{"id":"tag-1","voided":false,"name":"VIP"},"patientId":"pat-)" + n +
                   R"(","patient":)" + benchPatient(i) + R"(,"location":{"id":"room-)" + std::to_string(i / 4) +
                   R"(","voided":false,"name":"Өрөө )" + std::to_string(i / 4) + R"("})";
            if (occupied)
                out += R"(,"bedPatient":{"id":"occ-)" + n + R"(","voided":false,"admissionId":"adm-)" + n +
                       R"(","admission":{"id":"adm-)" + n + R"(","voided":false,"status":"ADMITTED","admissionDate":"2025-03-01T08:00:00"},)"
                       R"("patientId":"pat-)" + n + R"(","patient":)" + benchPatient(i) +
                       R"(,"bedId":"bed-)" + n + R"(","encounterId":"enc-)" + n +
                       R"(","startDatetime":"2025-03-01T08:00:00","status":"OCCUPIED"})";
            out += '}';
        }
        out += "]}";
        return out;
    }();
    return text;
}

// The page read as the pipeline's page reader reads it, every row written back.
void readAndWriteBeds(const std::string& text) {
    const auto page = his::readListPageText<his::BedPatient>(text);
    his::Json rows = his::Json::array();
    rows.get_ref<his::Json::array_t&>().reserve(page.data.size());
    for (const auto& bed : page.data) rows.push_back(bed.toJson());
    benchmark::DoNotOptimize(rows);
}

void BM_BedPatientPagePlainParse(benchmark::State& state) {
    for (auto _ : state) {
        his::Json parsed = his::Json::parse(bedPageText());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * kBeds);
}

void BM_BedPatientPageReadAndWrite(benchmark::State& state) {
    for (auto _ : state) readAndWriteBeds(bedPageText());
    state.SetItemsProcessed(state.iterations() * kBeds);
}

// Both in turn in one run: parseOverRead is the figure (target ≥ 0.33, the round at most 3× the
// parse).
void BM_BedPatientPageRatio(benchmark::State& state) { his::bench::readOverParse(state, bedPageText(), readAndWriteBeds); }

} // namespace

BENCHMARK(BM_BedPatientPagePlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BedPatientPageReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BedPatientPageRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
