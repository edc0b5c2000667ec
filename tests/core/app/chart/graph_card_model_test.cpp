/*
 * Exercises the graph card's model without drawing anything: points go in as series, and the tests
 * read back defaults, date labels, axis descriptions, horizontal values, categories, date ticks
 * and filter items. Small helpers build local dates, epoch milliseconds and series, so expected
 * ticks can be written as calendar dates. The translator and the clock are shared state: the label
 * test switches the language and puts English back, and a tick test pins the present with a scoped
 * clock.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/app/chart/graph_card_model.h"
#include "core/base/clock.h"
#include "core/store/translator.h"

namespace his {
namespace graph_card_model_test {

namespace {
DateTime d(int y, int m, int day, int h = 0) { return DateTime::local(y, m, day, h); }
// Ticks and dateLabel work in epoch milliseconds, while DateTime counts microseconds, hence the
// division.
std::int64_t ms(const DateTime& value) { return value.toEpochMicros() / 1000; }
// The second argument is the numeric horizontal value and the third the category text; a date axis
// reads neither, so they stay 0 and empty.
ChartData on(const DateTime& date, double y) { return ChartData(y, 0, std::nullopt, date); }
GraphChartSeries seriesOf(std::vector<ChartData> points) {
    return GraphChartSeries{.name = QStringLiteral("s"), .color = 0, .data = std::move(points)};
}
} // namespace

TEST(GraphCardModel, ThreeArgumentsGiveALineChartWithFullDatesAndNoLegends) {
    const GraphCardModel model({}, QStringLiteral("T"), ChartXAxisType::date);
    EXPECT_EQ(model.type(), ChartType::line);
    EXPECT_EQ(model.dateType(), ChartDateType::full);
    EXPECT_FALSE(model.legend());
    EXPECT_FALSE(model.showsHeaderLegend());
    EXPECT_EQ(model.legendType(), LegendType::label);
    EXPECT_FALSE(model.defaultLegend());
    EXPECT_DOUBLE_EQ(model.columnWidth(), 0.03);
    EXPECT_EQ(model.columnCorners(), (ColumnCorners{.topLeft = 15, .topRight = 15}));
    EXPECT_FALSE(model.highlightDate());
    EXPECT_FALSE(model.options());
    EXPECT_EQ(toString(model.type()), "ChartType.line");
    EXPECT_EQ(toString(LegendType::listFilter), "LegendType.listFilter");
    EXPECT_EQ(toString(ChartDateType::withName), "ChartDateType.withName");
    EXPECT_EQ(toString(ChartXAxisType::string), "ChartXAxisType.string");
}

TEST(GraphCardModel, HeaderLegendShowsOnlyWhenSwitchedOn) {
    // A legend model alone is not enough, because its showLegend is off unless set.
    EXPECT_FALSE(GraphCardModel({}, {}, ChartXAxisType::date, {.legend = GraphCardLegendModel{}}).showsHeaderLegend());
    EXPECT_TRUE(GraphCardModel({}, {}, ChartXAxisType::date, {.legend = GraphCardLegendModel{.showLegend = true}})
                    .showsHeaderLegend());
}

TEST(GraphCardModel, DateLabelsFollowTheDateType) {
    struct Case {
        ChartDateType type;
        const char* language;
        QString text;
    };
    const std::int64_t thursday = ms(d(2024, 3, 7, 15));
    // The hour (15:00) must not show in any label. 7 March 2024 is day 67 of the year and a
    // Thursday, weekday 4, so the week is (67 - 4 + 10) / 7 = 10 in whole numbers.
    for (const Case& c : {Case{ChartDateType::full, "en", "2024.03.07"}, Case{ChartDateType::withName, "en", "7 \nThu"},
                          Case{ChartDateType::withName, "mn", QStringLiteral("7 \nПү")},
                          Case{ChartDateType::month, "en", "Mar"}, Case{ChartDateType::month, "mn", QStringLiteral("3 сар")},
                          Case{ChartDateType::year, "en", "2024"}, Case{ChartDateType::week, "en", "Week 10 2024"},
                          Case{ChartDateType::week, "mn", QStringLiteral("Долоо хоног 10 2024")}}) {
        Translator::instance().setLanguage(c.language);
        const GraphCardModel model({}, {}, ChartXAxisType::date, {.dateType = c.type});
        EXPECT_EQ(model.dateLabel(thursday), c.text) << toString(c.type).toStdString() << " " << c.language;
    }
    // The translator is one shared instance, so the last language of the loop would otherwise
    // carry over into later tests that expect English names.
    Translator::instance().setLanguage("en");
}

TEST(GraphCardModel, ADatePatternLabelsTheAxisInsteadOfTheDateType) {
    // Both settings are given on purpose: withName would yield "7 \nThu", so the long text proves
    // that the pattern wins.
    const GraphCardModel model({}, {}, ChartXAxisType::date,
                               {.dateType = ChartDateType::withName, .datePattern = QStringLiteral("EEEE, MMMM d, y")});
    EXPECT_EQ(model.dateLabel(ms(d(2024, 3, 7, 15))), "Thursday, March 7, 2024");
}

TEST(GraphCardModel, WeekOfYearIsNotCorrectedAtTheYearsEnds) {
    // ISO 8601 puts 1 January 2021 in week 53 of 2020. Here the plain result stays: day 1, weekday
    // 5, (1 - 5 + 10) / 7 = 0. For 31 December 2020 it is (366 - 4 + 10) / 7 = 53.
    EXPECT_EQ(GraphCardModel::weekOfYear(d(2021, 1, 1)), 0);
    EXPECT_EQ(GraphCardModel::weekOfYear(d(2020, 12, 31)), 53);
    EXPECT_EQ(GraphCardModel::weekOfYear(d(2024, 3, 7)), 10);
    const GraphCardModel model({}, {}, ChartXAxisType::date, {.dateType = ChartDateType::week});
    // The label pairs the uncorrected week with the calendar year of the date itself.
    EXPECT_EQ(model.dateLabel(ms(d(2021, 1, 1))), "Week 0 2021");
}

TEST(GraphCardModel, TheHorizontalAxisFollowsItsKind) {
    const DateTime mark = d(2024, 3, 7);
    const auto axisOf = [&](ChartXAxisType type) {
        // All three kinds receive the same highlight date, so its absence from the category and
        // numeric axes below shows that the model drops it, not that it was left out here.
        return GraphCardModel({}, {}, type, {.dateType = ChartDateType::week, .highlightDate = mark}).getPrimaryXAxis();
    };
    const XAxisDescription category = axisOf(ChartXAxisType::string);
    EXPECT_EQ(category.kind, XAxisKind::category);
    EXPECT_TRUE(category.labelsBetweenTicks);
    EXPECT_EQ(category.axisLineWidth, 1);
    EXPECT_EQ(category.majorTickLength, 5);
    EXPECT_EQ(category.majorGridWidth, 0);
    EXPECT_FALSE(category.highlightDate);

    const XAxisDescription date = axisOf(ChartXAxisType::date);
    EXPECT_EQ(date.kind, XAxisKind::dateTime);
    EXPECT_EQ(date.axisLineWidth, 1);
    EXPECT_EQ(date.majorTickLength, 0);
    EXPECT_DOUBLE_EQ(date.majorGridWidth, 0.7);
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(date.highlightDate);
    EXPECT_EQ(*date.highlightDate, mark);
    EXPECT_EQ(date.highlightLine.width, 1);
    EXPECT_EQ(date.highlightLine.dashOn, 10);
    EXPECT_EQ(date.highlightLine.dashOff, 10);

    const XAxisDescription numeric = axisOf(ChartXAxisType::numeric);
    EXPECT_EQ(numeric.kind, XAxisKind::numeric);
    EXPECT_EQ(numeric.axisLineWidth, 0);
    EXPECT_EQ(numeric.majorTickLength, 0);
    ASSERT_TRUE(numeric.majorGridDash);
    EXPECT_EQ(numeric.majorGridDash->width, 1);
    EXPECT_FALSE(numeric.highlightDate);
    for (const XAxisDescription& axis : {category, date, numeric}) EXPECT_TRUE(axis.hideOverlappingLabels);
}

TEST(GraphCardModel, ThePointsHorizontalValueFollowsTheAxis) {
    const ChartData point(4, 2.5, QStringLiteral("A"), d(2024, 3, 7));
    EXPECT_EQ(std::get<DateTime>(GraphCardModel({}, {}, ChartXAxisType::date).chartXValue(point)), d(2024, 3, 7));
    EXPECT_EQ(std::get<QString>(GraphCardModel({}, {}, ChartXAxisType::string).chartXValue(point)), "A");
    // The week date type is set to show that it has no influence on a numeric axis.
    EXPECT_EQ(std::get<double>(
                  GraphCardModel({}, {}, ChartXAxisType::numeric, {.dateType = ChartDateType::week}).chartXValue(point)),
              2.5);
    // A point without a date gives an empty variant on a date axis, while a point without text
    // still gives a string, the empty one. Code that reads the variant has to allow for the first
    // case.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        GraphCardModel({}, {}, ChartXAxisType::date).chartXValue(ChartData(1))));
    EXPECT_EQ(std::get<QString>(GraphCardModel({}, {}, ChartXAxisType::string).chartXValue(ChartData(1))), "");
}

TEST(GraphCardModel, CategoriesAreTheTextsInTheOrderFirstMet) {
    const auto point = [](const char* text) { return ChartData(1, 0, QString::fromUtf8(text)); };
    const GraphCardModel model({seriesOf({point("b"), point("a")}), seriesOf({point("a"), point("c")})}, {},
                               ChartXAxisType::string);
    // The series are walked in order: b and a come from the first, the second a is already known
    // and skipped, then c is added.
    EXPECT_EQ(model.categories(), (std::vector<QString>{"b", "a", "c"}));
}

TEST(GraphCardModel, DateTicksStepByTheLabelledUnitAndThinOut) {
    struct Case {
        ChartDateType type;
        DateTime first, last;
        std::vector<DateTime> ticks;
    };
    const std::vector<Case> cases{
        {ChartDateType::withName, d(2024, 3, 1), d(2024, 3, 7),
         {d(2024, 3, 1), d(2024, 3, 2), d(2024, 3, 3), d(2024, 3, 4), d(2024, 3, 5), d(2024, 3, 6), d(2024, 3, 7)}},
        // 31 days at most 8 ticks: every fourth day.
        {ChartDateType::full, d(2024, 3, 1), d(2024, 3, 31),
         {d(2024, 3, 1), d(2024, 3, 5), d(2024, 3, 9), d(2024, 3, 13), d(2024, 3, 17), d(2024, 3, 21), d(2024, 3, 25),
          d(2024, 3, 29)}},
        // Weeks start on Monday.
        {ChartDateType::week, d(2024, 3, 7), d(2024, 3, 20), {d(2024, 3, 4), d(2024, 3, 11), d(2024, 3, 18)}},
        {ChartDateType::month, d(2024, 1, 15), d(2024, 4, 2), {d(2024, 1, 1), d(2024, 2, 1), d(2024, 3, 1), d(2024, 4, 1)}},
        {ChartDateType::year, d(2022, 6, 1), d(2024, 2, 1), {d(2022, 1, 1), d(2023, 1, 1), d(2024, 1, 1)}},
        // One date sits between a tick on either side.
        {ChartDateType::withName, d(2024, 3, 7, 9), d(2024, 3, 7, 9), {d(2024, 3, 6), d(2024, 3, 7), d(2024, 3, 8)}},
    };
    for (const Case& c : cases) {
        // The later point comes first, so the model has to search for the earliest and latest
        // dates instead of relying on the order of the points.
        const GraphCardModel model({seriesOf({on(c.last, 1), on(c.first, 2)})}, {}, ChartXAxisType::date,
                                   {.dateType = c.type});
        const DateAxisTicks axis = model.dateTicks();
        std::vector<std::int64_t> expected;
        for (const DateTime& t : c.ticks) expected.push_back(ms(t));
        EXPECT_EQ(axis.ticks, expected) << toString(c.type).toStdString() << " " << c.first.toDateString();
        // The axis starts at its first tick, which may lie before the first point: in the week
        // case the point is on 7 March and the axis starts on Monday the 4th.
        EXPECT_EQ(axis.min, expected.front());
        // The last tick may fall short of the last point (1 January against 1 February 2024 in the
        // year case), so max has to reach further or that point would lie outside the axis.
        EXPECT_GE(axis.max, ms(c.last));
    }
}

TEST(GraphCardModel, DateTicksWithoutPointsCoverTheWeekUpToTodayAndTheHighlight) {
    // Without points the range is taken from the present, so the clock is pinned. The ticks fall
    // on midnights, from 1 to 7 March, although the pinned time is 10:00.
    ScopedClock clock(d(2024, 3, 7, 10));
    const DateAxisTicks empty = GraphCardModel({seriesOf({})}, {}, ChartXAxisType::date).dateTicks();
    ASSERT_EQ(empty.ticks.size(), 7u);
    EXPECT_EQ(empty.ticks.front(), ms(d(2024, 3, 1)));
    EXPECT_EQ(empty.ticks.back(), ms(d(2024, 3, 7)));

    const DateAxisTicks marked =
        GraphCardModel({seriesOf({on(d(2024, 3, 1), 1), on(d(2024, 3, 3), 1)})}, {}, ChartXAxisType::date,
                       {.highlightDate = d(2024, 3, 5)})
            .dateTicks();
    // The points end on 3 March; the highlight alone stretches the ticks to the 5th, so that its
    // line has a place on the axis.
    EXPECT_EQ(marked.ticks.back(), ms(d(2024, 3, 5)));
}

TEST(GraphCardModel, SliceCategoriesWriteTheValueAsADecimal) {
    // A whole value keeps its ".0", a missing text leaves the separating space in front, and a
    // fraction is written with all its digits instead of being rounded.
    EXPECT_EQ(sliceCategory(ChartData(12, 0, QStringLiteral("Male"))), "Male 12.0");
    EXPECT_EQ(sliceCategory(ChartData(2.5)), " 2.5");
    EXPECT_EQ(sliceCategory(ChartData(1.0 / 3, 0, QStringLiteral("A"))), "A 0.3333333333333333");
}

TEST(GraphCardModel, FilterOptionsBecomeDropdownItemsAndReportTheChoice) {
    std::vector<QString> chosen;
    const GraphCardModel model({}, {}, ChartXAxisType::string,
                               {.options = std::vector<QString>{"Week", "Month"},
                                .selectedOption = QStringLiteral("Month"),
                                .onChangeFilter = [&](const QString& option) { chosen.push_back(option); }});
    // Each option serves as both the value and the visible text of its item, so changeFilter hands
    // back the same string the user sees.
    EXPECT_EQ(model.optionItems(), (std::vector<DropdownItem>{{"Week", QStringLiteral("Week")},
                                                              {"Month", QStringLiteral("Month")}}));
    EXPECT_TRUE(model.isSelectedOption("Month"));
    // The comparison is case-sensitive.
    EXPECT_FALSE(model.isSelectedOption("month"));
    model.changeFilter("Week");
    EXPECT_EQ(chosen, (std::vector<QString>{"Week"}));

    const GraphCardModel plain({}, {}, ChartXAxisType::string);
    EXPECT_TRUE(plain.optionItems().empty());
    plain.changeFilter("Week");  // no action: nothing happens
}

} // namespace graph_card_model_test
} // namespace his
