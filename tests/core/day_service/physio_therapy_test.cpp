// The physiotherapy records and the state of the dashboard and the appointment planner: the
// episode row's reading and key order, the sample plan, the dashboard's day and tab, and the
// planner's placing of a service over the days of a plan.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/record.h"
#include "core/day_service/physio_therapy.h"
#include "core/day_service/physio_therapy_providers.h"

using his::DateTime;
using his::Json;

namespace {
namespace physio_therapy_test {

Json parsed(const char* text) { return his::parseJsonOrDiscarded(text); }

using Figures = std::vector<std::optional<std::int64_t>>;
const Figures kUnknown = {std::nullopt, std::nullopt, std::nullopt};

Figures figures(const his::PhysioDashboardCount& counts) {
    return {counts.enrolledTotal, counts.newPatients, counts.discharged};
}

std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

struct ReadCase {
    const char* name;
    const char* json;
    std::optional<std::int64_t> total;  // none: the map must not read
    const char* failedKey = "";
};

TEST(PhysioTherapyTest, ReadsTheEpisodeRowAndRefusesOneWithoutAnIntegerIdOrAPatient) {
    const ReadCase cases[] = {
        {"total as text", R"({"id":1,"patient":{"id":"p1"},"total":"12"})", 12},
        {"total as number", R"({"id":1,"patient":{"id":"p1"},"total":12})", 12},
        {"total absent", R"({"id":1,"patient":{"id":"p1"}})", 0},
        {"total not a number", R"({"id":1,"patient":{"id":"p1"},"total":"abc"})", 0},
        {"total with a fraction", R"({"id":1,"patient":{"id":"p1"},"total":"12.5"})", 0},
        {"id missing", R"({"patient":{"id":"p1"}})", std::nullopt, "id"},
        {"id as text", R"({"id":"1","patient":{"id":"p1"}})", std::nullopt, "id"},
        {"patient missing", R"({"id":1})", std::nullopt, "patient"},
        {"patient not an object", R"({"id":1,"patient":"p1"})", std::nullopt, "patient"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.total) {
            try {
                (void)his::PhysioTherapy::fromJson(parsed(c.json));
                ADD_FAILURE() << "read";
            } catch (const his::RecordReadError& error) {
                EXPECT_EQ(error.key(), c.failedKey);
            }
            continue;
        }
        const his::PhysioTherapy row = his::PhysioTherapy::fromJson(parsed(c.json));
        EXPECT_EQ(row.id, 1);
        EXPECT_EQ(row.total, c.total);
        EXPECT_EQ(row.current, 0);
        ASSERT_TRUE(row.patient.has_value());
        EXPECT_EQ(row.patient->id, "p1");
        // "doctor" absent reads as an empty practitioner.
        ASSERT_TRUE(row.doctor.has_value());
        EXPECT_FALSE(row.doctor->id.has_value());
    }
}

TEST(PhysioTherapyTest, WritesItsKeysInOrderWithTheAppointmentAlwaysNull) {
    const his::PhysioTherapy row = his::PhysioTherapy::fromJson(parsed(
        R"({"id":7,"patient":{"id":"p1"},"doctor":null,"status":"DONE","type":"REHABILITATION","total":"10","current":3})"));
    const Json written = row.toJson();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"patient", "doctor", "appointment", "status", "type", "total",
                                                         "current", "id"}));
    EXPECT_TRUE(written["appointment"].is_null());
    EXPECT_EQ(written["status"], "DONE");
    EXPECT_EQ(written["type"], "REHABILITATION");
    EXPECT_EQ(written["total"], 10);
    EXPECT_EQ(written["current"], 3);
    EXPECT_EQ(written["id"], 7);
    // The blank template row.
    const Json blank = his::PhysioTherapy().toJson();
    EXPECT_TRUE(blank["patient"].is_null());
    EXPECT_TRUE(blank["total"].is_null());
    EXPECT_EQ(blank["id"], 0);
}

TEST(PhysioTherapyTest, TheSamplePlanIsAWeekOfRehabilitationWithThreeServices) {
    const DateTime now = DateTime::local(2026, 3, 2, 8, 0);
    const his::PhysioTherapyModelDemoModel plan = his::samplePlan(std::nullopt, now);
    EXPECT_EQ(plan.wardType, "REHABILITATION");
    EXPECT_EQ(plan.startDate, now);
    EXPECT_EQ(plan.endDate, DateTime::local(2026, 3, 9, 8, 0));
    EXPECT_EQ(plan.length, 7);
    ASSERT_TRUE(plan.practitioner.has_value());
    EXPECT_EQ(plan.practitioner->id, "9");
    ASSERT_EQ(plan.services.size(), 3u);
    EXPECT_EQ(plan.services[0].service.id, "1");
    EXPECT_EQ(plan.services[0].service.name, "Physiotherapy");
    EXPECT_EQ(plan.services[0].dayCount, 4);
    EXPECT_EQ(plan.services[1].dayCount, 1);
    EXPECT_EQ(plan.services[2].dayCount, 7);
    // The plan crosses the router as a value and back; other values hold none.
    const auto back = his::physioPlanFrom(his::physioPlanArgument(plan));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->services.size(), 3u);
    EXPECT_FALSE(his::physioPlanFrom(QVariant(5)).has_value());
    EXPECT_FALSE(his::physioPlanFrom(QVariant()).has_value());
}

// No source gives the dashboard's figures: they stay unknown (the screen's "—") on opening, on
// every tab switch and on every new day; nothing is drawn at random.
TEST(PhysioTherapyTest, TheDashboardFiguresStayUnknownWhateverTheTabOrTheDay) {
    const DateTime now = DateTime::local(2026, 3, 2, 10, 15);
    const his::ScopedClock clock(now);
    his::PhysioTherapDashboardProvider dashboard;
    EXPECT_EQ(dashboard.date(), now);
    EXPECT_EQ(dashboard.tab(), 0);
    EXPECT_EQ(figures(dashboard.counts()), kUnknown);
    EXPECT_TRUE(dashboard.patients().empty());
    QSignalSpy changed(&dashboard, &his::PhysioTherapDashboardProvider::changed);

    struct Step {
        int tab;
        int notices;  // after the step
    };
    for (const Step& step : {Step{0, 0}, Step{1, 1}, Step{1, 1}, Step{0, 2}, Step{1, 3}}) {
        dashboard.onTabChange(step.tab);
        EXPECT_EQ(dashboard.tab(), step.tab);
        EXPECT_EQ(changed.count(), step.notices) << "tab " << step.tab;
        EXPECT_EQ(figures(dashboard.counts()), kUnknown) << "tab " << step.tab;
    }

    dashboard.onChangeDate(now.addSeconds(86400));
    EXPECT_EQ(dashboard.date(), DateTime::local(2026, 3, 3, 10, 15));
    EXPECT_EQ(dashboard.tab(), 1);
    EXPECT_EQ(figures(dashboard.counts()), kUnknown);
    EXPECT_EQ(changed.count(), 4);
}

// A plan of `length` days from 08:00 with one service "s" on `dayCount` days.
his::PhysioTherapyModelDemoModel onePlan(int length, int dayCount, DateTime start = DateTime::local(2026, 3, 2, 8, 0)) {
    his::PhysioTherapyModelDemoModel plan;
    plan.startDate = start;
    plan.length = length;
    plan.services = {{his::Service(std::string("s"), std::string("Physiotherapy")), dayCount},
                     {his::Service(std::string("t"), std::string("Speech Therapy")), 7}};
    return plan;
}

std::string slotText(int day, int hour, int minute) {
    return DateTime::local(2026, 3, 2 + day, hour, minute).toPlainString();
}

// Each day's chosen time of the selected service ("" for none).
std::vector<std::string> times(const his::PhysioTherapyAppointmentProvider& planner) {
    std::vector<std::string> out;
    for (int i = 0; i < int(planner.days().size()); ++i) out.push_back(planner.chosenTime(i));
    return out;
}

using Times = std::vector<std::string>;

TEST(PhysioTherapyPlannerTest, ASlotFillsTheFollowingDaysUpToTheServicesDayCount) {
    his::PhysioTherapyAppointmentProvider planner(onePlan(7, 4));
    EXPECT_EQ(planner.selectedServiceId(), "s");
    ASSERT_EQ(planner.days().size(), 7u);
    QSignalSpy changed(&planner, &his::PhysioTherapyAppointmentProvider::changed);

    planner.onChangeSlot(0, slotText(0, 8, 0), true);
    EXPECT_EQ(times(planner), (Times{"08:00", "08:00", "08:00", "08:00", "", "", ""}));
    EXPECT_EQ(changed.count(), 1);
    // Every placed entry holds the chosen slot's whole date and time.
    EXPECT_EQ(planner.days()[3].entries[0].time, DateTime::local(2026, 3, 2, 8, 0));
    EXPECT_EQ(planner.days()[3].entries[0].service.name, "Physiotherapy");

    // Four days held: a fifth changes nothing; day 2 changes only its own time.
    planner.onChangeSlot(4, slotText(4, 9, 0), true);
    EXPECT_EQ(times(planner), (Times{"08:00", "08:00", "08:00", "08:00", "", "", ""}));
    EXPECT_EQ(changed.count(), 1);
    planner.onChangeSlot(1, slotText(1, 9, 20), true);
    EXPECT_EQ(times(planner), (Times{"08:00", "09:20", "08:00", "08:00", "", "", ""}));

    // Removed from day 3: a slot on day 6 places it on day 6 only.
    planner.removeSlotItem(2, 0);
    EXPECT_EQ(times(planner), (Times{"08:00", "09:20", "", "08:00", "", "", ""}));
    planner.onChangeSlot(5, slotText(5, 10, 0), true);
    EXPECT_EQ(times(planner), (Times{"08:00", "09:20", "", "08:00", "", "10:00", ""}));
}

// A step of a planner case: a slot at a clock time on a day, or the removal of a day's entry.
struct PlannerStep {
    int day;
    int hour = -1;  // -1: remove the day's first entry
    int minute = 0;
};

void run(his::PhysioTherapyAppointmentProvider& planner, const PlannerStep& step) {
    if (step.hour < 0) planner.removeSlotItem(step.day, 0);
    else planner.onChangeSlot(step.day, slotText(step.day, step.hour, step.minute), true);
}

// A 5-day plan with the service on 3 days. A day holds at most one entry of a service, so a slot
// on a day that holds it changes that entry. The slot grid besides reserves the text "10", which
// no slot has, and writes its date as "yyyy//MM/dd" where the day card writes "yyyy/MM/dd" (see
// the screen tests).
TEST(PhysioTherapyPlannerTest, AFiveDayPlanWithAThreeDayService) {
    const PlannerStep remove2{1}, remove4{3}, remove5{4};
    struct Case {
        const char* name;
        std::vector<PlannerStep> steps;
        Times times;
    };
    const Case cases[] = {
        {"08:00 on day 1 fills days 1 to 3", {{0, 8, 0}}, {"08:00", "08:00", "08:00", "", ""}},
        {"then 09:20 on day 5 does nothing", {{0, 8, 0}, {4, 9, 20}}, {"08:00", "08:00", "08:00", "", ""}},
        {"held on day 3 only, a slot on day 1 fills days 1 and 2 and day 3 keeps its time",
         {{2, 11, 0}, remove4, remove5, {0, 8, 0}},
         {"08:00", "08:00", "11:00", "", ""}},
        {"days 1 to 3, day 2 removed: a slot on day 4 places day 4 only",
         {{0, 8, 0}, remove2, {3, 9, 20}},
         {"08:00", "", "08:00", "09:20", ""}},
        {"a slot on the last day places it there and copies nothing", {{4, 9, 0}}, {"", "", "", "", "09:00"}},
        {"a new time on a held day leaves the other days", {{0, 8, 0}, {1, 10, 40}}, {"08:00", "10:40", "08:00", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        his::PhysioTherapyAppointmentProvider planner(onePlan(5, 3));
        for (const PlannerStep& step : c.steps) run(planner, step);
        EXPECT_EQ(times(planner), c.times);
        for (const his::Therapies& day : planner.days()) {
            EXPECT_LE(day.entries.size(), 1u) << "one entry of the service a day";
        }
    }
}

TEST(PhysioTherapyPlannerTest, ARunStopsAtADayThatHoldsTheServiceAndAtThePlansEnd) {
    {
        SCOPED_TRACE("a slot on day 6 of 7 fills days 6 and 7 only");
        his::PhysioTherapyAppointmentProvider planner(onePlan(7, 4));
        planner.onChangeSlot(5, slotText(5, 8, 0), true);
        EXPECT_EQ(times(planner), (Times{"", "", "", "", "", "08:00", "08:00"}));
    }
    {
        SCOPED_TRACE("days 1 and 2 held: day 1 changes only day 1");
        his::PhysioTherapyAppointmentProvider planner(onePlan(7, 4));
        planner.onChangeSlot(0, slotText(0, 8, 0), true);
        planner.removeSlotItem(2, 0);
        planner.removeSlotItem(3, 0);
        planner.onChangeSlot(0, slotText(0, 11, 0), true);
        EXPECT_EQ(times(planner), (Times{"11:00", "08:00", "", "", "", "", ""}));
    }
    {
        SCOPED_TRACE("day 1 held: day 1 changes day 1 and places days 2 to 4");
        his::PhysioTherapyAppointmentProvider planner(onePlan(7, 4));
        planner.onChangeSlot(0, slotText(0, 8, 0), true);
        for (int day = 1; day < 4; ++day) planner.removeSlotItem(day, 0);
        planner.onChangeSlot(0, slotText(0, 12, 40), true);
        EXPECT_EQ(times(planner), (Times{"12:40", "12:40", "12:40", "12:40", "", "", ""}));
    }
}

TEST(PhysioTherapyPlannerTest, TheSelectedServiceDecidesWhatASlotPlacesAndWhatEachDayShows) {
    his::PhysioTherapyAppointmentProvider planner(onePlan(3, 4));
    planner.onChangeSlot(0, slotText(0, 8, 0), true);
    planner.onChangeService("t");
    EXPECT_EQ(times(planner), (Times{"", "", ""}));
    planner.onChangeSlot(1, slotText(1, 9, 0), true);
    EXPECT_EQ(times(planner), (Times{"", "09:00", "09:00"}));
    planner.onChangeService("s");
    EXPECT_EQ(times(planner), (Times{"08:00", "08:00", "08:00"}));
    EXPECT_EQ(planner.days()[1].entries.size(), 2u);
    // A queue text goes into the entry's queue.
    planner.onChangeService("t");
    planner.onChangeSlot(0, "5", false);
    EXPECT_EQ(planner.days()[0].entries[1].queue, "5");
    EXPECT_FALSE(planner.days()[0].entries[1].time.has_value());
}

TEST(PhysioTherapyPlannerTest, PlansWithoutServicesOrAnUnknownServiceAndBadInputChangeNothing) {
    his::PhysioTherapyModelDemoModel empty = onePlan(3, 4);
    empty.services.clear();
    his::PhysioTherapyAppointmentProvider none(empty);
    EXPECT_EQ(none.selectedServiceId(), "");
    QSignalSpy changed(&none, &his::PhysioTherapyAppointmentProvider::changed);
    none.onChangeSlot(0, slotText(0, 8, 0), true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(none.days()[0].entries.empty());

    his::PhysioTherapyAppointmentProvider planner(onePlan(3, 4));
    planner.onChangeService("unknown");
    planner.onChangeSlot(0, slotText(0, 8, 0), true);
    planner.onChangeService("s");
    planner.onChangeSlot(3, slotText(3, 8, 0), true);
    planner.onChangeSlot(-1, slotText(0, 8, 0), true);
    planner.onChangeSlot(0, "not a time", true);
    planner.removeSlotItem(0, 5);
    planner.removeSlotItem(9, 0);
    EXPECT_EQ(times(planner), (Times{"", "", ""}));
    // Day i is the start plus i days of 24 hours.
    EXPECT_EQ(planner.dayDate(2), DateTime::local(2026, 3, 4, 8, 0));
}

} // namespace physio_therapy_test
} // namespace
