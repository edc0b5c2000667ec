// The meal calendar's cells: 100 categories (half for patients, half for staff) and 100 items of
// the week read from their replies, the week's items picked and both views' cells built, against
// reading the two replies alone, in turn in one run (target: buildOverRead <= 1.5).
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/base/json.h"
#include "core/base/schema.h"
#include "core/diet/diet_provider.h"
#include "core/diet/diet_records.h"

#include "bench_timing.h"

namespace {

// Two JSON replies are generated once as text, and each timed round decodes them again. The build
// side goes on to pick the week's items, split the categories by type and build the cells of both
// groups, while the read side stops after decoding. As the build time includes the reading, a
// quotient of 1.5 means that the cells cost half as much as the decoding does.
constexpr int kDietCategories = 100;
constexpr int kDietItems = 100;

std::vector<std::string> dietWeek() {
    std::vector<std::string> days;
    // The day is padded with a literal zero, which yields two digits only up to 9; the week ends
    // at 7.
    for (int d = 1; d <= 7; ++d) days.push_back("2025-05-0" + std::to_string(d));
    return days;
}

const std::string& dietCategoriesReply() {
    // Built on the first call and kept, so later rounds time the decoding and not the making of
    // the text.
    static const std::string text = [] {
        his::Json data = his::Json::array();
        for (int i = 0; i < kDietCategories; ++i)
            data.push_back({{"id", "c" + std::to_string(i)},
                            {"name", "Category " + std::to_string(i)},
                            {"type", i % 2 ? "EMPLOYEE" : "PATIENT"},
                            {"dateCreated", "2025-04-01T08:30:00"},
                            {"voided", false}});
        return his::Json{{"data", data}, {"totalCount", kDietCategories}}.dump();
    }();
    return text;
}

const std::string& dietItemsReply() {
    static const std::string text = [] {
        const std::vector<std::string> days = dietWeek();
        his::Json data = his::Json::array();
        // Item 37 falls on 2025-05-03 (37 % 7 = 2), in category c37, with food f7. With as many
        // items as categories, each category gets one item; the first two days get 15 items, the
        // other five 14.
        for (int i = 0; i < kDietItems; ++i)
            data.push_back({{"id", "e" + std::to_string(i)},
                            {"date", days[std::size_t(i % 7)]},
                            {"categoryId", "c" + std::to_string(i % kDietCategories)},
                            {"seq", 1},
                            {"foodItems", {{"id", "f" + std::to_string(i % 30)}, {"name", "Food " + std::to_string(i % 30)}, {"calories", 120.5}}},
                            {"itemId", "f" + std::to_string(i % 30)},
                            {"mealType", "Lunch"},
                            {"note", "noted"},
                            {"dateCreated", "2025-04-01T08:30:00"},
                            {"voided", false}});
        return his::Json{{"data", data}, {"totalCount", kDietItems}}.dump();
    }();
    return text;
}

void BM_DietCalendarCellsRatio(benchmark::State& state) {
    const std::vector<std::string> days = dietWeek();
    // A reload that does nothing, made once outside the timing.
    const std::function<void()> reload = [] {};
    double building = 0, reading = 0;
    for (auto _ : state) {
        std::tie(building, reading) = his::bench::bestAlternating(
            [&] {
                const auto items = his::readListPageText<his::FoodCalendarItem>(dietItemsReply()).data;
                const auto categories = his::readListPageText<his::FoodCategory>(dietCategoriesReply()).data;
                const auto week = his::DietProvider::itemsOfDays(items, days);
                std::vector<his::FoodCategory> patients, staff;
                // Whatever is not PATIENT goes to staff. The reply's even rows are patients and
                // its odd ones employees, so each group gets 50 categories.
                for (const auto& c : categories) (c.type == "PATIENT" ? patients : staff).push_back(c);
                // Both results are handed to DoNotOptimize, or the compiler might drop the
                // building as unused.
                benchmark::DoNotOptimize(his::DietProvider::cellsOf(days, patients, week, 60, reload));
                benchmark::DoNotOptimize(his::DietProvider::cellsOf(days, staff, week, 80, reload));
            },
            [] {
                benchmark::DoNotOptimize(his::readListPageText<his::FoodCalendarItem>(dietItemsReply()));
                benchmark::DoNotOptimize(his::readListPageText<his::FoodCategory>(dietCategoriesReply()));
            },
            15);
    }
    state.counters["buildMs"] = building * 1000;
    state.counters["readMs"] = reading * 1000;
    state.counters["buildOverRead"] = building / reading;
}

} // namespace

BENCHMARK(BM_DietCalendarCellsRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
