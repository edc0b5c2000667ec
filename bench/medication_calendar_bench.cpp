// The medication calendar of a stay of 10,000 planned administrations over 200 prescription
// lines (days, columns and cells), against parsing the search reply alone, in turn in one run.
// Target: modelOverParse ≤ 1.5 (the counters of BM_MedicationCalendarRatio).
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/medication_calendar.h"

namespace {

constexpr int kCalendarBenchUsages = 10000;
constexpr int kCalendarBenchLines = 200;
constexpr int kCalendarBenchRounds = 7;

// The reply: each usage with its line attached, planned over 25 days, four doses a day.
std::string calendarBenchReply() {
    static const std::string text = [] {
        static const char* statuses[] = {"ACTIVE", "GIVEN", "SKIPPED", "REFUSED"};
        his::Json data = his::Json::array();
        for (int i = 0; i < kCalendarBenchUsages; ++i) {
            const int line = i % kCalendarBenchLines;
            const int dose = i / kCalendarBenchLines;  // 50 doses a line
            const int day = 1 + dose / 2;
            char planned[32];
            std::snprintf(planned, sizeof planned, "2026-03-%02dT%02d:00:00", day, dose % 2 ? 20 : 8);
            const std::string lineId = "line-" + std::to_string(line);
            data.push_back({{"id", "u-" + std::to_string(i)},
                            {"patientId", "p1"},
                            {"prescriptionDetailId", lineId},
                            {"plannedDate", planned},
                            {"serviceId", "s-" + std::to_string(line)},
                            {"status", statuses[i % 4]},
                            {"note", "note"},
                            {"service", {{"id", "s-" + std::to_string(line)}, {"name", "Drug service"}}},
                            {"prescriptionDetail",
                             {{"id", lineId},
                              {"dose", "500mg"},
                              {"quantity", 2.0},
                              {"routeOfAdministration", "Oral"},
                              {"drug", {{"name", "Drug " + std::to_string(line)}}}}}});
        }
        return his::Json{{"data", data}, {"totalCount", data.size()}, {"totalPage", 1}}.dump();
    }();
    return text;
}

std::vector<his::ProductUsage> calendarBenchUsages() {
    const his::Json reply = his::Json::parse(calendarBenchReply());
    std::vector<his::ProductUsage> usages;
    for (const his::Json& item : reply["data"]) usages.push_back(his::ProductUsage::fromJson(item));
    return usages;
}

void BM_MedicationCalendarRatio(benchmark::State& state) {
    const std::string& text = calendarBenchReply();
    const std::vector<his::ProductUsage> usages = calendarBenchUsages();
    const his::DateTime now = his::DateTime::local(2026, 3, 10, 15, 0);
    double model = 0, parse = 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        // One copy of the usages for each timed build, made outside the timing: the tab hands
        // its page over by move.
        std::vector<std::vector<his::ProductUsage>> copies(kCalendarBenchRounds, usages);
        int next = 0;
        std::tie(model, parse) = his::bench::bestAlternating(
            [&] {
                const his::MedicationCalendarModel built(std::move(copies[next++]), now);
                cells = built.cells().size();
                benchmark::DoNotOptimize(cells);
            },
            [&] {
                auto parsed = his::Json::parse(text);
                benchmark::DoNotOptimize(parsed);
            },
            kCalendarBenchRounds);
    }
    state.counters["modelMs"] = model * 1000;
    state.counters["parseMs"] = parse * 1000;
    state.counters["modelOverParse"] = model / parse;
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_MedicationCalendarRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
