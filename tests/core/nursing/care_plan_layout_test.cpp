// The care-plan grid: the day strip over today, the activities' spans and the tasks' days, at
// most a year of it, the tasks filed by their local day, and the ids to look up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/care_plan_layout.h"
#include "core/nursing/nursing_records.h"

using namespace his;

namespace care_plan_layout_test {

// Friday 7 March 2025, 10:30 local.
const DateTime kNow = DateTime::local(2025, 3, 7, 10, 30);

// Wraps a JSON array of activities in a plan with nothing else but an id, so the strip depends on
// the activities and on the clock passed to the layout. The text has to be a complete array; it is
// pasted in as it stands.
CarePlan planOf(const char* activities) {
    return CarePlan::fromJson(Json::parse(std::string(R"({"id":"cp1","activities":)") + activities + "}"));
}

// Today is in the strip without any activity asking for it, so there is a column to show even for
// an empty plan.
TEST(CarePlanLayout, APlanWithoutActivitiesHasTodayOnly) {
    const CarePlanLayout layout = layoutCarePlan(planOf("[]"), kNow);
    EXPECT_EQ(layout.dayLabels, std::vector<std::string>{"2025.03.07 Fri"});
    EXPECT_TRUE(layout.cells.empty());
    EXPECT_TRUE(layout.practitionerIds.empty());
    EXPECT_TRUE(layout.serviceIds.empty());
}

// An activity's end is its start plus repeatCount days, and the end's own day is included: 4 March
// with repeat 5 ends on the 9th and gives six labels, not five. The strip is then stretched to
// hold today, as in the last case, where the activity ends on 1 March but the days run on to the
// 7th.
TEST(CarePlanLayout, TheStripCoversEveryCalendarDayOfTheActivities) {
    const struct {
        const char* name;
        const char* activities;
        std::vector<std::string> labels;
    } cases[] = {
        {"started three days ago with repeat 5: its start day to five days later",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-04T00:00:00","repeatCount":5}])",
         {"2025.03.04 Tue", "2025.03.05 Wed", "2025.03.06 Thu", "2025.03.07 Fri", "2025.03.08 Sat", "2025.03.09 Sun"}},
        {"starting tomorrow with repeat 2: the day its end falls on is a day of the strip too",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-08T00:00:00","repeatCount":2}])",
         {"2025.03.07 Fri", "2025.03.08 Sat", "2025.03.09 Sun", "2025.03.10 Mon"}},
        {"an end earlier in the day than now still has its day",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-07T08:00:00","repeatCount":1}])",
         {"2025.03.07 Fri", "2025.03.08 Sat"}},
        {"a repeat count without a start gives no end, and the next activity is laid out",
         R"([{"id":"a1","voided":false,"repeatCount":3},
             {"id":"a2","voided":false,"startDate":"2025-03-06T09:00:00"}])",
         {"2025.03.06 Thu", "2025.03.07 Fri"}},
        {"a month's end is crossed day by day",
         R"([{"id":"a1","voided":false,"startDate":"2025-02-27T12:00:00","repeatCount":2}])",
         {"2025.02.27 Thu", "2025.02.28 Fri", "2025.03.01 Sat", "2025.03.02 Sun", "2025.03.03 Mon", "2025.03.04 Tue",
          "2025.03.05 Wed", "2025.03.06 Thu", "2025.03.07 Fri"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CarePlanLayout layout = layoutCarePlan(planOf(c.activities), kNow);
        EXPECT_EQ(layout.dayLabels, c.labels);
        ASSERT_EQ(layout.days.size(), c.labels.size());
        // Days at midnight can be compared with a task's own day directly; a strip stepped from
        // 10:30 could miss an end that falls at 08:00 on its last day.
        for (const DateTime& day : layout.days) EXPECT_EQ(day, day.startOfDay()) << "a day is its local midnight";
        EXPECT_FALSE(layout.firstYearOnly);
    }
}

// One bad record never lays out more than a year: the strip is the plan's first year and says so.
TEST(CarePlanLayout, APlanOfMoreThanAYearShowsItsFirstYear) {
    const struct {
        const char* name;
        const char* activities;
        const char* first;
        const char* last;
        // True only when days were cut off. From 7 March 2025 a repeat of 364 ends on 6 March
        // 2026, the 365th day, and fits; a repeat of 365 ends on the 7th, the first day past the
        // year.
        bool firstYearOnly;
    } cases[] = {
        {"a repeat count of 2^31 days",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-04T00:00:00","repeatCount":2147483648}])",
         "2025.03.04 Tue", "2026.03.03 Tue", true},
        {"a repeat count whose seconds do not fit in 64 bits",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-04T00:00:00","repeatCount":4611686018427387904}])",
         "2025.03.04 Tue", "2026.03.03 Tue", true},
        {"a start in the year 9999",
         R"([{"id":"a1","voided":false,"startDate":"9999-12-31T00:00:00","repeatCount":1}])",
         "2025.03.07 Fri", "2026.03.06 Fri", true},
        {"a task in the year 9999",
         R"([{"id":"a1","voided":false,"tasks":[{"id":"t1","scheduledDate":"9999-12-31T23:59:59"}]}])",
         "2025.03.07 Fri", "2026.03.06 Fri", true},
        {"a year to the day is whole",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-07T00:00:00","repeatCount":364}])",
         "2025.03.07 Fri", "2026.03.06 Fri", false},
        {"a day more is not",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-07T00:00:00","repeatCount":365}])",
         "2025.03.07 Fri", "2026.03.06 Fri", true},
        {"a negative repeat count gives no end",
         R"([{"id":"a1","voided":false,"startDate":"2025-03-07T00:00:00","repeatCount":-2147483648}])",
         "2025.03.07 Fri", "2025.03.07 Fri", false},
    };
    // The year is counted from the first day of the strip, not from today: the activity started on
    // 4 March 2025 stops at 3 March 2026, while the ones in the year 9999 are counted from today,
    // 7 March.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CarePlanLayout layout = layoutCarePlan(planOf(c.activities), kNow);
        // front() and back() have no meaning on an empty vector, so the test stops here if there
        // is no label.
        ASSERT_FALSE(layout.dayLabels.empty());
        EXPECT_EQ(layout.dayLabels.front(), c.first);
        EXPECT_EQ(layout.dayLabels.back(), c.last);
        // The strips cut here hold 365 days; 366 is the length of a year that contains a 29
        // February.
        EXPECT_LE(layout.days.size(), 366u);
        EXPECT_EQ(layout.days.size(), layout.dayLabels.size());
        EXPECT_EQ(layout.firstYearOnly, c.firstYearOnly);
        // An activity has its row whether or not it has tasks or a usable start.
        ASSERT_EQ(layout.cells.size(), 1u);
        // A row has one cell per day, empty ones included, so the same index serves the days, the
        // labels and the cells.
        EXPECT_EQ(layout.cells[0].size(), layout.days.size());
    }
}

// The strip ends on 6 March 2026, so t2 falls in its last cell, while t3, one day later, and t1
// are dropped and not pushed into the last column.
TEST(CarePlanLayout, TasksAfterTheFirstYearAreInNoCell) {
    const CarePlan plan = planOf(R"([{"id":"a1","voided":false,"startDate":"2025-03-07T00:00:00",
        "repeatCount":2147483648,"tasks":[
            {"id":"t1","scheduledDate":"9999-12-31T09:00:00"},
            {"id":"t2","scheduledDate":"2026-03-06T09:00:00"},
            {"id":"t3","scheduledDate":"2026-03-07T09:00:00"}]}])");
    const CarePlanLayout layout = layoutCarePlan(plan, kNow);
    ASSERT_EQ(layout.dayLabels.size(), 365u);
    ASSERT_EQ(layout.cells.size(), 1u);
    // A cell holds positions in the activity's task list, not task ids: 1 stands for t2.
    EXPECT_EQ(layout.cells[0].back(), (std::vector<std::size_t>{1}));
    // Counting the whole row shows that the two late tasks were not filed under some other day.
    std::size_t filed = 0;
    for (const auto& cell : layout.cells[0]) filed += cell.size();
    EXPECT_EQ(filed, 1u);
    EXPECT_TRUE(layout.firstYearOnly);
}

// The expected days hold for a local time eight hours ahead of universal time. There t3 moves to
// the next day, and t6, written with +08:00, stays on 1 March; in a zone west of that one, t6
// could fall on the last day of February.
TEST(CarePlanLayout, TasksOfEveryDayAreFiledByTheirLocalDayInReplyOrder) {
    const CarePlan plan = planOf(R"([
        {"id":"a1","voided":false,"serviceId":"s1","startDate":"2025-03-07T00:00:00","repeatCount":1,"tasks":[
            {"id":"t1","scheduledDate":"2025-03-07T09:00:00","practitionerId":"p1"},
            {"id":"t2","scheduledDate":"2025-03-07T21:00:00","practitionerId":"p2"},
            {"id":"t3","scheduledDate":"2025-03-07T20:00:00Z"},
            {"id":"t4"},
            {"id":"t5","scheduledDate":"2025-03-20T08:00:00","practitionerId":"p1"},
            {"id":"t6","scheduledDate":"2025-03-01T08:00:00+08:00"}]},
        {"id":"a2","voided":false,"tasks":[{"id":"t7","scheduledDate":"2025-03-08T10:00:00","practitionerId":"p2"}]},
        {"id":"a3","voided":false,"serviceId":"s1"}])");
    const CarePlanLayout layout = layoutCarePlan(plan, kNow);
    // No task is left without a column: the strip runs from the earliest task's day to the latest's.
    ASSERT_EQ(layout.dayLabels.front(), "2025.03.01 Sat");
    ASSERT_EQ(layout.dayLabels.back(), "2025.03.20 Thu");
    // From 1 to 20 March, both ends included, is 20 days, although a1's own span covers only the
    // 7th and the 8th.
    ASSERT_EQ(layout.dayLabels.size(), 20u);
    ASSERT_EQ(layout.cells.size(), 3u);
    // Finds the cell by its label, so the expectations do not depend on where the strip begins. A
    // label that is not there is recorded as a failure and answered with an empty cell, and the
    // test goes on.
    const auto at = [&](std::size_t activity, const char* label) {
        for (std::size_t d = 0; d < layout.dayLabels.size(); ++d)
            if (layout.dayLabels[d] == label) return layout.cells[activity][d];
        ADD_FAILURE() << label;
        return std::vector<std::size_t>{};
    };
    EXPECT_EQ(at(0, "2025.03.07 Fri"), (std::vector<std::size_t>{0, 1}));
    // 20:00 universal time is 04:00 the next morning here.
    EXPECT_EQ(at(0, "2025.03.08 Sat"), (std::vector<std::size_t>{2}));
    // Position 4, not 3: t4 has no date and is in no cell, but it still counts in the numbering of
    // the tasks.
    EXPECT_EQ(at(0, "2025.03.20 Thu"), (std::vector<std::size_t>{4}));
    EXPECT_EQ(at(0, "2025.03.01 Sat"), (std::vector<std::size_t>{5}));
    // Positions start again at 0 in each activity, so t7 is 0 in the second row.
    EXPECT_EQ(at(1, "2025.03.08 Sat"), (std::vector<std::size_t>{0}));
    std::size_t filed = 0;
    for (const auto& row : layout.cells)
        for (const auto& cell : row) filed += cell.size();
    EXPECT_EQ(filed, 6u) << "every task with a date is in a cell, the one without is in none";
    // Each id once in the order met; a missing one is "" once.
    EXPECT_EQ(layout.practitionerIds, (std::vector<std::string>{"p1", "p2", ""}));
    // a1 and a3 share s1, which is listed once; the "" comes from a2, which names no service.
    EXPECT_EQ(layout.serviceIds, (std::vector<std::string>{"s1", ""}));
}

} // namespace care_plan_layout_test
