// A 10,000-line reply of the laboratory order search (the visit list asks up to 10,000 lines at
// once) read into order lines with their specimen, service and patient, against parsing the same
// reply alone in the same run (target: the read at most twice the parse, parseOverRead >= 0.5).
#include <string>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/lab/lab_records.h"

#include "parse_ratio.h"

namespace {

// Builds one reply of 10,000 laboratory order lines as JSON text and hands it to a shared helper
// that compares reading it into typed records with parsing it alone. The text is built on the
// first call and kept for the life of the program, so later calls return the same string by
// reference.
const std::string& orderLinesText() {
    static const std::string text = [] {
        his::Json data = his::Json::array();
        for (int i = 0; i < 10000; ++i) {
            const std::string n = std::to_string(i);
            const std::string visit = "v-" + std::to_string(i / 8);
            // Brace lists of key and value pairs become JSON objects, while the explicit array
            // call makes processes a list of one. The line and its specimen must agree on specimen
            // id, barcode, visit and urgency, so both are derived from the same index. Services
            // repeat after 40 lines, and every fifth line is urgent.
            data.push_back({
                {"id", "mo-" + n}, {"dateCreated", "2026-03-04T09:00:00.000"}, {"creatorUserId", "u-1"},
                {"dateChanged", "2026-03-04T09:05:00.000"}, {"modifierUserId", "u-2"}, {"uuid", "uuid-" + n},
                {"voided", false}, {"visitId", visit}, {"patientId", "p-" + std::to_string(i / 8)},
                {"locationId", "loc-1"}, {"organizationId", "org-1"}, {"paymentStatus", "PAID"},
                {"barcode", "26030400" + n}, {"barcodeDate", "2026-03-04 09:10"}, {"note", nullptr},
                {"specimenId", "sp-" + n},
                {"specimen",
                 {{"id", "sp-" + n}, {"barcode", "26030400" + n}, {"visitId", visit}, {"statusId", "$collected"},
                  {"dateCreated", "2026-03-04T09:10:00.000"}, {"priority", "R"}, {"mainType", "GENERAL"},
                  {"status", {{"id", "$collected"}, {"nameMn", "сорьц авсан"}, {"nameEn", "collected"}}},
                  {"processes", his::Json::array({{{"id", "pr-" + n}, {"type", "$collected"}, {"userId", "u-1"}}})},
                  {"urgent", i % 5 == 0}}},
                {"service",
                 {{"id", "svc-" + std::to_string(i % 40)}, {"code", "L" + std::to_string(i % 40)},
                  {"name", "Analysis " + std::to_string(i % 40)}, {"duration", 15}, {"price", 12000.0},
                  {"type", {{"id", "ty-1"}, {"nameMn", "биохими"}, {"nameEn", "biochemistry"}}},
                  {"tube", {{"id", "tu-1"}, {"name", "Улаан"}}},
                  {"sample", {{"id", "sa-1"}, {"nameMn", "цус"}, {"nameEn", "blood"}}}}},
                {"ward", {{"id", "w-1"}, {"name", "Ward 2"}}}, {"isPregnant", false},
                {"patient",
                 {{"id", "p-" + std::to_string(i / 8)}, {"code", "P-" + n}, {"lastName", "Бат"},
                  {"firstName", "Сараа"}, {"gender", "FEMALE"}, {"nationalityId", "УБ90010112"}}},
                {"urgent", i % 5 == 0}, {"scheduledDate", "2026-03-04T11:00:00.000"},
            });
        }
        // Moving the rows avoids copying the whole tree before it is written out. The total is a
        // literal and must follow the loop bound.
        return his::Json{{"data", std::move(data)}, {"totalCount", 10000}, {"totalPage", 1}}.dump();
    }();
    return text;
}

void BM_LabOrderPageRatio(benchmark::State& state) {
    // The lambda is the read side of the comparison; a parse of 50 ms against a read of 100 ms
    // gives a parseOverRead of 0.5, the limit.
    his::bench::readOverParse(state, orderLinesText(), [](const std::string& text) {
        auto page = his::readListPageText<his::LabMainOrder>(text);
        // Keeps the compiler from dropping a read whose result is otherwise unused.
        benchmark::DoNotOptimize(page);
    }, 5);
}

} // namespace

BENCHMARK(BM_LabOrderPageRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
