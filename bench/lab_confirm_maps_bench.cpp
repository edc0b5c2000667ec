// The confirmation matrix's maps from a period answer of 20,000 lines over 16 visits and 300
// analysis names, against reading the same answer into its records alone, in one run (target:
// reading and building ≤ 1.5 × reading, "buildOverRead" of BM_LabConfirmMapsRatio).
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/base/json.h"
#include "core/lab/laboratory_confirmation_provider.h"
#include "core/lab/specimen.h"

namespace {

// Makes the JSON text of a period answer, one entry per visit with its result lines inside, and
// reads it into one record per visit. One benchmark times building the maps from records read
// beforehand. The other alternates reading alone with reading plus building, which yields
// buildOverRead.
constexpr int kConfirmVisits = 16;
constexpr int kConfirmNames = 300;

std::string confirmAnswer(int lines) {
    his::Json answer = his::Json::array();
    for (int v = 0; v < kConfirmVisits; ++v) {
        his::Json data = his::Json::array();
        // Stepping by 16 from v deals the lines out in turn, so 20,000 lines give each visit 1,250
        // and none appears twice.
        for (int i = v; i < lines; i += kConfirmVisits) {
            // Steps of 16 through 300 names reach 75 of them per visit: visit 0 meets 0, 16 and so
            // on to 288, then 4. Each name therefore recurs 16 or 17 times within a visit.
            const int name = i % kConfirmNames;
            data.push_back({{"id", "ln-" + std::to_string(i)}, {"code", "C" + std::to_string(name)},
                            {"nameMn", "Шинжилгээ " + std::to_string(name)}, {"result", std::to_string(3 + i % 7) + ".4"},
                            {"flag", i % 9 ? "N" : "H"}, {"reference", "3.9-6.1"}, {"unit", "mmol/L"},
                            {"specimenId", "sp-" + std::to_string(v)},
                            {"status", {{"id", "$confirmed"}, {"nameMn", "баталгаажсан"}, {"nameEn", "CONFIRMED"}}}});
        }
        answer.push_back({{"visitId", "visit-" + std::to_string(v)}, {"data", data}});
    }
    return answer.dump();
}

// What the repository does with the reply.
std::vector<his::SpecimenDetails> confirmRead(const std::string& text) {
    const his::Json list = his::Json::parse(text);
    std::vector<his::SpecimenDetails> out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(his::SpecimenDetails::fromJson(e));
    return out;
}

void BM_LabConfirmMapsBuild(benchmark::State& state) {
    // Read before the loop, so only the building is timed.
    const auto answer = confirmRead(confirmAnswer(20000));
    for (auto _ : state) benchmark::DoNotOptimize(his::ConfirmationMatrixMaps::build(answer));
    state.SetItemsProcessed(state.iterations() * 20000);
}

void BM_LabConfirmMapsRatio(benchmark::State& state) {
    const std::string text = confirmAnswer(20000);
    double read = 0, readAndBuild = 0;
    for (auto _ : state) {
        // The second job includes the first, so 0.12 s against 0.10 s gives a buildOverRead of
        // 1.2.
        std::tie(read, readAndBuild) = his::bench::bestAlternating(
            [&] { benchmark::DoNotOptimize(confirmRead(text)); },
            [&] { benchmark::DoNotOptimize(his::ConfirmationMatrixMaps::build(confirmRead(text))); }, 7);
    }
    state.counters["readMs"] = read * 1000;
    state.counters["readAndBuildMs"] = readAndBuild * 1000;
    state.counters["buildOverRead"] = readAndBuild / read;
}

} // namespace

BENCHMARK(BM_LabConfirmMapsBuild)->Unit(benchmark::kMillisecond);
// Each of the three iterations overwrites the times, so the counters show the last one's 7 rounds.
BENCHMARK(BM_LabConfirmMapsRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
