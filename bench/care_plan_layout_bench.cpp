// The care-plan grid of a plan of 30 activities with two tasks a day over 60 days (3,600 tasks):
// layoutCarePlan (the day strip, the cells by local day, the ids to look up) against grouping
// the same tasks into a plain map keyed by their day label, in turn in one run.
// Target: layoutOverGrouping ≤ 1.5 (the counters of BM_CarePlanLayoutRatio).
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/care_plan_layout.h"
#include "core/nursing/nursing_records.h"

namespace {

// Times one library call against a hand-written baseline over the same in-memory plan, so that
// their quotient shows whether the layout has slowed down. The plan is built as JSON and decoded
// once before the timing. Both timed bodies then read it: one hands it to layoutCarePlan, the
// other fills nested maps with pointers into it.
constexpr int kLayoutBenchActivities = 30;
constexpr int kLayoutBenchDays = 60;
constexpr int kLayoutBenchRounds = 9;

// Goes through CarePlan::fromJson, so the plan holds what a decoded reply would. Task ids are
// unique per activity, day and hour, as in t-3-59-21, while 10 service ids and 7 practitioner ids
// repeat across the plan.
his::CarePlan layoutBenchPlan() {
    his::Json activities = his::Json::array();
    for (int a = 0; a < kLayoutBenchActivities; ++a) {
        his::Json tasks = his::Json::array();
        for (int d = 0; d < kLayoutBenchDays; ++d)
            for (const int hour : {9, 21}) {
                // Days are added to a local time, so d = 59 gives 1 March 2026 and the day strip
                // crosses two month ends.
                const his::DateTime at = his::DateTime::local(2026, 1, 1, hour).addDays(d);
                tasks.push_back({{"id", "t-" + std::to_string(a) + "-" + std::to_string(d) + "-" + std::to_string(hour)},
                                 {"scheduledDate", at.toIsoString()},
                                 {"practitionerId", "pr-" + std::to_string(d % 7)}});
            }
        activities.push_back({{"id", "a-" + std::to_string(a)},
                              {"voided", false},
                              {"serviceId", "s-" + std::to_string(a % 10)},
                              {"startDate", "2026-01-01T00:00:00"},
                              {"repeatCount", kLayoutBenchDays},
                              {"tasks", tasks}});
    }
    return his::CarePlan::fromJson(his::Json{{"id", "cp"}, {"activities", activities}});
}

void BM_CarePlanLayoutRatio(benchmark::State& state) {
    const his::CarePlan plan = layoutBenchPlan();
    // Falls inside the plan, on its twentieth day between the 9:00 and the 21:00 task, so there
    // are tasks on both sides of it.
    const his::DateTime now = his::DateTime::local(2026, 1, 20, 10, 0);
    double layout = 0, grouping = 0;
    std::size_t days = 0;
    for (auto _ : state) {
        std::tie(layout, grouping) = his::bench::bestAlternating(
            [&] {
                const his::CarePlanLayout built = his::layoutCarePlan(plan, now);
                days = built.dayLabels.size();
                benchmark::DoNotOptimize(days);
            },
            [&] {
                std::map<std::string, std::map<std::string, std::vector<const his::CarePlanTask*>>> byDay;
                // Id and date are dereferenced unchecked, which holds because layoutBenchPlan
                // gives each activity an id and each task a date. The map keeps pointers, valid
                // because plan outlives it.
                for (const his::CarePlanActivity& activity : plan.activities)
                    for (const his::CarePlanTask& task : activity.tasks)
                        byDay[*activity.id][his::carePlanDayLabel(*task.scheduledDate)].push_back(&task);
                benchmark::DoNotOptimize(byDay);
            },
            kLayoutBenchRounds);
    }
    state.counters["layoutMs"] = layout * 1000;
    state.counters["groupingMs"] = grouping * 1000;
    state.counters["layoutOverGrouping"] = layout / grouping;
    state.counters["days"] = double(days);
}
BENCHMARK(BM_CarePlanLayoutRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
