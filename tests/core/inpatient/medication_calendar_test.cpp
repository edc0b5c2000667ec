// The medication calendar of a stay: its filter, days, window, columns and cells, the status
// colours, and the time groups of one day.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/inpatient/medication_calendar.h"
#include "core/store/translator.h"
#include "support/time_zone.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// A usage of line `line` (none: no line attached) planned at `planned` (none: no date).
ProductUsage usage(const std::string& id, std::optional<std::string> line, std::optional<std::string> planned,
                   const std::string& status = "ACTIVE") {
    // The status is set on each usage, while the date and the line are left out when not given. An
    // absent plannedDate is therefore a missing key, not a null.
    Json json = {{"id", id}, {"status", status}};
    if (planned) json["plannedDate"] = *planned;
    if (line) {
        json["prescriptionDetailId"] = *line;
        // The drug's name is built from the line's id, so a test can tell which line's detail it
        // was handed: line "LB" carries "Drug LB". Quantity, dose and route are the same for all
        // lines.
        json["prescriptionDetail"] = {{"id", *line}, {"quantity", 2}, {"dose", "500mg"}, {"routeOfAdministration", "Oral"},
                                      {"drug", {{"name", "Drug " + *line}}}};
    }
    return ProductUsage::fromJson(json);
}

// Keeps the order of the usages, since the tests compare order as well as content. A usage without
// an id still takes its place, as an empty text.
std::vector<std::string> idsOf(const std::vector<ProductUsage>& usages) {
    std::vector<std::string> out;
    for (const ProductUsage& u : usages) out.push_back(u.id.value_or(""));
    return out;
}

} // namespace HIS_LOCAL

// The members are built in the order they are declared, and that order matters: the time zone is
// set before `now` is made from local parts, and the clock is then fixed at that `now`. They are
// undone in reverse.
class MedicationCalendarTest : public ::testing::Test {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // Mid-afternoon on purpose: from here to 2024-03-12 08:00 is 41 hours, less than two full
    // days, yet the window must still reach 03/12. Counting elapsed hours instead of calendar days
    // would lose that row.
    DateTime now = DateTime::local(2024, 3, 10, 15, 0);
    ScopedClock clock{now};
    MedicationCalendarModel model(std::vector<ProductUsage> usages) { return MedicationCalendarModel(std::move(usages), now); }
};

TEST_F(MedicationCalendarTest, TheFilterAsksForTheWholeStayNewestFirst) {
    // The filter is a list of groups, each a list of terms; here one group holds the one visit
    // term. The range takes up to 10000 usages on a single page, as the calendar needs the stay as
    // a whole.
    Json body = MedicationCalendarModel::searchFilter("pv1").toJson();
    ASSERT_EQ(body["filter"].size(), 1u) << body.dump();
    ASSERT_EQ(body["filter"][0].size(), 1u);
    EXPECT_EQ(body["filter"][0][0]["key"], "parentVisitId");
    EXPECT_EQ(body["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(body["filter"][0][0]["value"], "pv1");
    EXPECT_EQ(body["range"], Json::parse(R"({"count":10000,"page":0})"));
    EXPECT_EQ(body["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
}

TEST_F(MedicationCalendarTest, NoUsageGivesTheEmptyView) {
    const MedicationCalendarModel empty = model({});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.dayLabels().empty());
    EXPECT_TRUE(empty.cells().empty());
    // Usages without a line give rows but no column.
    const MedicationCalendarModel lineless = model({HIS_LOCAL::usage("u1", std::nullopt, "2024-03-11T08:00:00")});
    // isEmpty follows the columns, not the usages: one usage was given here and the view still
    // counts as empty.
    EXPECT_TRUE(lineless.isEmpty());
    EXPECT_TRUE(lineless.cells().empty());
}

TEST_F(MedicationCalendarTest, TheWindowRunsFromTheEarliestToTheLatestDayAndToday) {
    // Each case names its usages out of date order or away from today, and each expects today's
    // 03/10 in the labels. Days in between get a label without a usage, as 03/11 does in the first
    // case, and 23:59 still belongs to its own day, 03/07.
    const struct {
        const char* name;
        std::vector<std::string> planned;
        std::vector<QString> labels;
    } cases[] = {
        {"future", {"2024-03-13T09:00:00", "2024-03-12T20:00:00"}, {"03/10", "03/11", "03/12", "03/13"}},
        {"past", {"2024-03-08T09:00:00", "2024-03-07T23:59:00"}, {"03/07", "03/08", "03/09", "03/10"}},
        {"D-2 at 15:00", {"2024-03-12T08:00:00"}, {"03/10", "03/11", "03/12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ProductUsage> usages;
        // The planned time makes each id distinct; all usages share line L1, so only the dates
        // differ between the cases.
        for (const std::string& at : c.planned) usages.push_back(HIS_LOCAL::usage("u" + at, "L1", at));
        const MedicationCalendarModel m = model(usages);
        EXPECT_EQ(m.dayLabels(), c.labels);
    }
    const MedicationCalendarModel d2 = model({HIS_LOCAL::usage("u1", "L1", "2024-03-12T08:00:00")});
    ASSERT_EQ(d2.cells().size(), 1u);
    // The row counts into the day labels 03/10, 03/11, 03/12, so 03/12 is row 2. days() holds just
    // the days that have usages, which makes the same day its entry 0, cut to midnight.
    EXPECT_EQ(d2.cells()[0].row, 2);
    EXPECT_EQ(d2.cells()[0].column, 0);
    EXPECT_EQ(d2.days()[0].day.hour(), 0);
    EXPECT_EQ(d2.days()[0].label, QStringLiteral("03/12"));
}

TEST_F(MedicationCalendarTest, TwoLinesOfOneDayGetACellEachAndTheDayHandsBoth) {
    // LA is seen first and becomes column 0. Its three usages are a1, a2 and a3, with a2 alone
    // given, so the column reads 3 times and 1 given. LB has b1 alone.
    const MedicationCalendarModel m = model({
        HIS_LOCAL::usage("a1", "LA", "2024-03-10T08:00:00"),
        HIS_LOCAL::usage("b1", "LB", "2024-03-10T09:00:00", "GIVEN"),
        HIS_LOCAL::usage("a2", "LA", "2024-03-10T20:00:00", "GIVEN"),
        HIS_LOCAL::usage("a3", "LA", "2024-03-11T08:00:00"),
    });
    ASSERT_EQ(m.columns().size(), 2u);
    EXPECT_EQ(m.columns()[0].lineId, "LA");
    EXPECT_EQ(m.columns()[1].lineId, "LB");
    EXPECT_EQ(m.columns()[0].times, 3);
    EXPECT_EQ(m.columns()[0].given, 1);
    EXPECT_EQ(m.columns()[1].times, 1);
    EXPECT_EQ(m.line(m.columns()[1]).drug->name, "Drug LB");
    ASSERT_EQ(m.cells().size(), 3u);
    // Column by column, then day by day; one line's usages of a day share its cell.
    EXPECT_EQ(m.cells()[0].column, 0);
    EXPECT_EQ(m.cells()[0].row, 0);
    EXPECT_EQ(HIS_LOCAL::idsOf(m.usagesOf(m.cells()[0])), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(m.cells()[1].row, 1);
    EXPECT_EQ(HIS_LOCAL::idsOf(m.usagesOf(m.cells()[1])), (std::vector<std::string>{"a3"}));
    EXPECT_EQ(m.cells()[2].column, 1);
    EXPECT_EQ(m.cells()[2].row, 0);
    EXPECT_EQ(HIS_LOCAL::idsOf(m.usagesOf(m.cells()[2])), (std::vector<std::string>{"b1"}));
    // A tap on either cell of the day hands both lines' usages.
    EXPECT_EQ(m.cells()[0].day, m.cells()[2].day);
    // The day's usages come in the order they were handed in, across the lines, not grouped by
    // line: b1 stands between LA's two.
    EXPECT_EQ(HIS_LOCAL::idsOf(m.usagesOfDay(m.cells()[2].day)), (std::vector<std::string>{"a1", "b1", "a2"}));
    // A day index past the end gives an empty list, so a caller need not check the range first.
    EXPECT_TRUE(m.usagesOfDay(99).empty());
}

TEST_F(MedicationCalendarTest, AUsageWithoutADateSitsTodayAndOneWithoutALineGetsNoColumn) {
    // The three usages fall on 03/08, on today because no date is given, and on 03/09. The last
    // has no line: it adds a day and a label but neither a column nor a cell.
    const MedicationCalendarModel m = model({
        HIS_LOCAL::usage("x", "L1", "2024-03-08T08:00:00"),
        HIS_LOCAL::usage("nodate", "L1", std::nullopt),
        HIS_LOCAL::usage("noline", std::nullopt, "2024-03-09T08:00:00"),
    });
    EXPECT_EQ(m.dayLabels(), (std::vector<QString>{"03/08", "03/09", "03/10"}));
    ASSERT_EQ(m.columns().size(), 1u);
    ASSERT_EQ(m.cells().size(), 2u);
    // Today is the last of the three labels, hence row 2, although the dateless usage was handed
    // in second.
    EXPECT_EQ(m.cells()[1].row, 2);
    EXPECT_EQ(HIS_LOCAL::idsOf(m.usagesOf(m.cells()[1])), (std::vector<std::string>{"nodate"}));
    ASSERT_EQ(m.days().size(), 3u);
    // days() keeps the order in which the days first appear in the usages: 03/08, 03/10, 03/09.
    // Its index must not be used as a row, where 03/09 is 1.
    EXPECT_EQ(m.days()[2].label, QStringLiteral("03/09"));
    EXPECT_EQ(HIS_LOCAL::idsOf(m.usagesOfDay(2)), (std::vector<std::string>{"noline"}));
}

TEST_F(MedicationCalendarTest, AStayOverAYearPutsACellAtTheFirstEqualLabel) {
    const MedicationCalendarModel m = model({HIS_LOCAL::usage("old", "L1", "2023-03-12T08:00:00")});
    ASSERT_EQ(m.cells().size(), 1u);
    // The usage's own day opens the window, so its label is the first and its row is 0. The labels
    // carry month and day but no year.
    EXPECT_EQ(m.dayLabels()[m.cells()[0].row], QStringLiteral("03/12"));
    EXPECT_EQ(m.cells()[0].row, 0);
}

TEST_F(MedicationCalendarTest, TheStatusWords) {
    // The four known words are expected through translate, so these cases hold in whatever
    // language is loaded. Other words are shown as they are, each with a capital first letter and
    // the rest in small ones, and no status gives no text.
    const struct {
        std::optional<std::string> status;
        QString text;
    } cases[] = {
        {"ACTIVE", translate("Active")},   {"GIVEN", translate("Given")}, {"SKIPPED", translate("Skipped")},
        {"REFUSED", translate("Refused")}, {"ON HOLD", "On Hold"},        {"given", "Given"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.value_or("none"));
        EXPECT_EQ(medicationStatusText(c.status), c.text);
    }
    // One decimal is kept even for whole numbers, and a missing quantity is shown as a single
    // unit, 1.0.
    EXPECT_EQ(medicationQuantityText(2.0), QStringLiteral("2.0"));
    EXPECT_EQ(medicationQuantityText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(medicationQuantityText(std::nullopt), QStringLiteral("1.0"));
    // The route is translated under a key made of "Drug_" and the route's name.
    EXPECT_EQ(medicationRouteText("Oral"), translate("Drug_Oral"));
    EXPECT_EQ(medicationRouteText(std::nullopt), QString());
}

TEST_F(MedicationCalendarTest, TheDayGroupsComeInTimeOrderWithTheDatelessLast) {
    // Handed in out of order, with two lines sharing 08:00. Usages of the same time join one group
    // whatever their line, and inside it they keep the order they came in.
    const MedicationDayGroups groups({
        HIS_LOCAL::usage("evening", "L1", "2024-03-10T20:00:00"),
        HIS_LOCAL::usage("nodate", "L1", std::nullopt),
        HIS_LOCAL::usage("morning", "L1", "2024-03-10T08:00:00"),
        HIS_LOCAL::usage("morning2", "L2", "2024-03-10T08:00:00"),
    });
    ASSERT_EQ(groups.groups().size(), 3u);
    // Times are shown on the 12-hour clock, so 08:00 and 20:00 differ by AM and PM alone.
    EXPECT_EQ(groups.groups()[0].time, QStringLiteral("08:00 AM"));
    EXPECT_EQ(HIS_LOCAL::idsOf(groups.groups()[0].usages), (std::vector<std::string>{"morning", "morning2"}));
    EXPECT_EQ(groups.groups()[1].time, QStringLiteral("08:00 PM"));
    EXPECT_EQ(groups.groups()[2].time, QStringLiteral("--:--"));
    // ordered() is the groups laid end to end, so the dateless usage closes the list here too.
    EXPECT_EQ(HIS_LOCAL::idsOf(groups.ordered()), (std::vector<std::string>{"morning", "morning2", "evening", "nodate"}));
}

} // namespace
