// The patient list's page of 1,000 patients turned into grid rows: the reply read into records
// (as the request pipeline reads it), each row holding its record, and every row's flag and
// masked register number read through the record, against nlohmann's plain parse of the same text. Target: at most 3×.
#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <string>

#include "core/app/registry/patient_list_controller.h"
#include "core/app/table/table_row.h"
#include "core/base/json_parse.h"
#include "core/base/list_response.h"
#include "core/patient/patient.h"
#include "ui/common/table/table_cells.h"

namespace {

constexpr int kPatients = 1000;

const std::string& replyText() {
    static const std::string text = [] {
        std::string out = R"({"totalCount":1000,"totalPage":67,"data":[)";
        for (int i = 0; i < kPatients; ++i) {
            const std::string n = std::to_string(i);
            if (i) out += ',';
            out += R"({"id":"01HX)" + n + R"(","dateCreated":"2024-05-01T02:00:00.000Z","creatorUserId":"u1",)"
                   R"("dateChanged":"2024-05-02T10:00:00.123456","modifierUserId":"u2","uuid":"6f1c2a9e-)" + n +
                   R"(","voided":false,"code":"P)" + n + R"(","status":"ACTIVE","nationalityId":"УБ9901)" +
                   std::to_string(1000 + i) + R"(","isEmergency":)" + (i % 7 == 0 ? "true" : "false") +
                   R"(,"verified":)" + (i % 5 == 0 ? "false" : "true") +
                   R"(,"gender":"FEMALE","age":)" + std::to_string(20 + i % 60) +
                   R"(,"birthdate":"1999-01-01T00:00:00","phone":"9911)" + std::to_string(1000 + i) +
                   R"(","name":[{"firstName":"Сараа","lastName":"Дорж","familyName":"Боржигин"}],)"
                   R"("contact":[{"use":"Гар утас","phone":"9911)" + std::to_string(1000 + i) + R"("}],)"
                   R"("address":[{"use":"HOME","city":"Улаанбаатар","district":"СБД","khoroo":"1","text":"12-34"}]})";
        }
        out += "]}";
        return out;
    }();
    return text;
}

void BM_PatientReplyPlainParse(benchmark::State& state) {
    for (auto _ : state) {
        his::Json parsed = his::Json::parse(replyText());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * kPatients);
}

// One reply read into records and grid rows, with every row's flag and masked register number.
void gridRows(const std::string& text) {
    const auto page = his::ListResponse<his::Patient>::fromJson(his::parseJsonOrThrow(text));
    his::TableRows rows;
    rows.reserve(page.data.size());
    int flagged = 0;
    int maskedChars = 0;
    for (const auto& patient : page.data) {
        rows.push_back(his::TableRow::of(patient));
        const his::Patient& held = *rows.back().as<his::Patient>();
        flagged += his::patientFlag(held) != his::PatientFlag::none;
        if (held.nationalityId) maskedChars += int(his::maskText(QString::fromStdString(*held.nationalityId)).size());
    }
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(flagged);
    benchmark::DoNotOptimize(maskedChars);
}

void BM_PatientGridRows(benchmark::State& state) {
    for (auto _ : state) gridRows(replyText());
    state.SetItemsProcessed(state.iterations() * kPatients);
}

// Both in one run, alternating, best of each: "rowsOverParse" is the figure (target ≤ 3).
void BM_PatientGridRowsRatio(benchmark::State& state) {
    double rows = 0, parse = 0;
    for (auto _ : state) {
        std::tie(rows, parse) = his::bench::bestAlternating([] { gridRows(replyText()); },
                                                            [] {
                                                                his::Json parsed = his::Json::parse(replyText());
                                                                benchmark::DoNotOptimize(parsed);
                                                            },
                                                            20);
    }
    state.counters["rowsMs"] = rows * 1000;
    state.counters["parseMs"] = parse * 1000;
    state.counters["rowsOverParse"] = rows / parse;
}

} // namespace

BENCHMARK(BM_PatientReplyPlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatientGridRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatientGridRowsRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
