#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplineSeries>

#include "core/base/delay_timer.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/theme/theme.h"

namespace his {
namespace graph_card_test {

namespace {
DateTime d(int y, int m, int day) { return DateTime::local(y, m, day); }
ChartData on(const DateTime& date, double y) { return ChartData(y, 0, std::nullopt, date); }
ChartData cat(const char* text, double y, std::optional<std::uint32_t> color = {}) {
    return ChartData(y, 0, QString::fromUtf8(text), std::nullopt, color);
}
GraphChartSeries series(const char* name, std::uint32_t color, std::vector<ChartData> points) {
    return GraphChartSeries{.name = QString::fromUtf8(name), .color = color, .data = std::move(points)};
}
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }
} // namespace

class GraphCardTest : public test::WidgetFixture {
protected:
    GraphCard* shown(GraphCardModel model) {
        auto* card = new GraphCard(std::move(model), window_.get());
        window_->setCentralWidget(card);
        QApplication::processEvents();
        return card;
    }
};

TEST_F(GraphCardTest, LineChartsDrawStraightSmoothAndAreaSeries) {
    GraphChartSeries straight = series("Straight", 0xFF010203, {on(d(2024, 3, 1), 1), on(d(2024, 3, 2), 4)});
    straight.showDataLabel = true;
    GraphChartSeries smooth = series("Smooth", 0xFF040506, {on(d(2024, 3, 1), 2), on(d(2024, 3, 3), 3)});
    smooth.isSpline = true;
    smooth.markerSettings = ChartMarker{};
    GraphChartSeries area = series("Area", 0xFF070809, {on(d(2024, 3, 2), 5)});
    area.isArea = true;
    area.isSpline = true;  // an area wins over a smooth line
    GraphChartSeries unnamed{.color = 0xFF0A0B0C};
    GraphCard* card = shown(GraphCardModel({straight, smooth, area, unnamed}, "Visits", ChartXAxisType::date,
                                           {.defaultLegend = KitLegend{}}));

    const auto& drawn = card->drawnSeries();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0]->type(), QAbstractSeries::SeriesTypeLine);
    EXPECT_EQ(drawn[1]->type(), QAbstractSeries::SeriesTypeSpline);
    EXPECT_EQ(drawn[2]->type(), QAbstractSeries::SeriesTypeArea);
    EXPECT_EQ(drawn[3]->type(), QAbstractSeries::SeriesTypeLine);

    auto* line = static_cast<QLineSeries*>(drawn[0]);
    EXPECT_EQ(line->name(), "Straight");
    EXPECT_EQ(line->pen().color(), argb(0xFF010203));
    EXPECT_EQ(line->pen().widthF(), 2);
    EXPECT_TRUE(line->pointLabelsVisible());
    EXPECT_FALSE(line->pointsVisible());
    ASSERT_EQ(line->count(), 2);
    EXPECT_EQ(line->at(1), QPointF(static_cast<double>(d(2024, 3, 2).toEpochMicros() / 1000), 4));

    auto* spline = static_cast<QSplineSeries*>(drawn[1]);
    EXPECT_TRUE(spline->pointsVisible());
    EXPECT_EQ(spline->markerSize(), 8);
    EXPECT_FALSE(spline->pointLabelsVisible());

    auto* filled = static_cast<QAreaSeries*>(drawn[2]);
    EXPECT_EQ(filled->name(), "Area");
    EXPECT_EQ(filled->pen().style(), Qt::NoPen);
    EXPECT_NEAR(filled->brush().gradient()->stops().front().second.alphaF(), 0.3, 0.01);
    // Series, the area's top border and nothing else; the border has no legend item.
    EXPECT_EQ(card->chart()->series().size(), 5);
    EXPECT_EQ(card->kitLegendTexts(), (QStringList{"Straight", "Smooth", "Area", ""}));
    EXPECT_TRUE(card->kitLegendVisible());
    EXPECT_EQ(card->header()->title()->text(), "Visits");
    EXPECT_EQ(card->header()->legendWidget(), nullptr);
}

TEST_F(GraphCardTest, DateAxesLabelTheirOwnTicksAndMarkTheHighlightedDate) {
    GraphCard* card = shown(GraphCardModel({series("A", 0xFF000001, {on(d(2024, 3, 4), 1), on(d(2024, 3, 6), 2)})}, "",
                                           ChartXAxisType::date,
                                           {.dateType = ChartDateType::withName, .highlightDate = d(2024, 3, 5)}));
    EXPECT_EQ(card->xAxisLabels(), (QStringList{"4 \nMon", "5 \nTue", "6 \nWed"}));
    const auto highlight = card->chart()->findChildren<QLineSeries*>(QStringLiteral("graphHighlight"));
    ASSERT_EQ(highlight.size(), 1);
    EXPECT_EQ(highlight[0]->pen().color(), theme::current().inputError);
    EXPECT_EQ(highlight[0]->pen().style(), Qt::CustomDashLine);
    EXPECT_EQ(highlight[0]->at(0).x(), static_cast<double>(d(2024, 3, 5).toEpochMicros() / 1000));
    EXPECT_FALSE(card->kitLegendVisible());
    EXPECT_EQ(card->drawnSeries().size(), 1u);
}

TEST_F(GraphCardTest, ColumnsAndBarsMakeOneSetPerSeriesOverTheCategories) {
    const std::vector<GraphChartSeries> two{series("In", 0xFF000011, {cat("Eye", 3), cat("Ear", 5)}),
                                            series("Out", 0xFF000022, {cat("Ear", 7), cat("Nose", 1)})};
    struct Case {
        ChartType type;
        QAbstractSeries::SeriesType drawn;
        QStringList setLabels;
    };
    for (const Case& c : {Case{ChartType::column, QAbstractSeries::SeriesTypeBar, {"", ""}},
                          Case{ChartType::bar, QAbstractSeries::SeriesTypeHorizontalBar, {"In", "Out"}}}) {
        GraphCard* card = shown(GraphCardModel(two, "", ChartXAxisType::string,
                                               {.type = c.type, .columnWidth = 0.09}));
        ASSERT_EQ(card->drawnSeries().size(), 1u);
        auto* bars = static_cast<QAbstractBarSeries*>(card->drawnSeries()[0]);
        EXPECT_EQ(bars->type(), c.drawn);
        EXPECT_DOUBLE_EQ(bars->barWidth(), 0.09);
        EXPECT_FALSE(bars->isLabelsVisible());
        ASSERT_EQ(bars->count(), 2);
        EXPECT_EQ(bars->barSets()[0]->label(), c.setLabels[0]);
        EXPECT_EQ(bars->barSets()[1]->label(), c.setLabels[1]);
        EXPECT_EQ(bars->barSets()[0]->color(), argb(0xFF000011));
        EXPECT_EQ(bars->barSets()[1]->color(), argb(0xFF000022));
        // Values line up with the categories in the order first met; a missing one is 0.
        EXPECT_EQ(card->xAxisLabels(), (QStringList{"Eye", "Ear", "Nose"}));
        EXPECT_EQ(bars->barSets()[0]->at(2), 0);
        EXPECT_EQ(bars->barSets()[1]->at(1), 7);
    }
}

TEST_F(GraphCardTest, BarSeriesThatNeverShareACategoryStack) {
    GraphCard* card = shown(GraphCardModel(
        {series("Aspirin", 0xFF000001, {cat("Aspirin", 4)}), series("Insulin", 0xFF000001, {cat("Insulin", 9)})}, "",
        ChartXAxisType::string, {.type = ChartType::bar, .defaultLegend = KitLegend{}}));
    ASSERT_EQ(card->drawnSeries().size(), 1u);
    EXPECT_EQ(card->drawnSeries()[0]->type(), QAbstractSeries::SeriesTypeHorizontalStackedBar);
    EXPECT_EQ(card->kitLegendTexts(), (QStringList{"Aspirin", "Insulin"}));
}

TEST_F(GraphCardTest, PiesTakeThePointsColoursAndListNameAndValue) {
    const GraphChartSeries points = series("", 0xFF000001, {cat("Low", 12, 0xFF00AA00), cat("High", 2.5, 0xFFAA0000)});
    GraphCard* pie = shown(GraphCardModel({points}, "Risk", ChartXAxisType::string,
                                          {.type = ChartType::pie, .defaultLegend = KitLegend{}}));
    ASSERT_EQ(pie->drawnSeries().size(), 1u);
    auto* slices = static_cast<QPieSeries*>(pie->drawnSeries()[0]);
    EXPECT_DOUBLE_EQ(slices->pieSize(), 0.8);
    EXPECT_DOUBLE_EQ(slices->holeSize(), 0);
    ASSERT_EQ(slices->count(), 2);
    EXPECT_EQ(slices->slices()[0]->label(), "Low");
    EXPECT_EQ(slices->slices()[0]->color(), argb(0xFF00AA00));
    EXPECT_TRUE(slices->slices()[1]->isLabelVisible());
    EXPECT_EQ(pie->kitLegendTexts(), (QStringList{"Low 12.0", "High 2.5"}));
    // A tap pulls a slice out and a second tap puts it back.
    emit slices->slices()[0]->clicked();
    EXPECT_TRUE(slices->slices()[0]->isExploded());
    EXPECT_DOUBLE_EQ(slices->slices()[0]->explodeDistanceFactor(), 0.1);
    emit slices->slices()[0]->clicked();
    EXPECT_FALSE(slices->slices()[0]->isExploded());

    GraphCard* doughnut = shown(GraphCardModel({points}, "Age", ChartXAxisType::string, {.type = ChartType::doughnut}));
    auto* ring = static_cast<QPieSeries*>(doughnut->drawnSeries()[0]);
    EXPECT_DOUBLE_EQ(ring->holeSize(), 0.5);
    EXPECT_EQ(ring->slices()[1]->label(), "2.5");
    EXPECT_NE(ring->slices()[0]->color(), argb(0xFF00AA00));
    EXPECT_FALSE(doughnut->kitLegendVisible());
}

TEST_F(GraphCardTest, NoSeriesOrNoPointsDrawsTheTitleLegendAndAnEmptyPlot) {
    for (const ChartType type : {ChartType::line, ChartType::column, ChartType::bar, ChartType::pie, ChartType::doughnut}) {
        for (const ChartXAxisType axis : {ChartXAxisType::date, ChartXAxisType::string, ChartXAxisType::numeric}) {
            GraphCard* none = shown(GraphCardModel({}, "Empty", axis, {.type = type, .defaultLegend = KitLegend{}}));
            EXPECT_EQ(none->header()->title()->text(), "Empty");
            GraphCard* empty = shown(GraphCardModel({series("Cancelled", 0xFFF44336, {})}, "Empty", axis,
                                                    {.type = type,
                                                     .legend = GraphCardLegendModel{.showLegend = true},
                                                     .highlightDate = d(2024, 3, 5)}));
            auto* legend = qobject_cast<LegendLabel*>(empty->header()->legendWidget());
            ASSERT_NE(legend, nullptr) << toString(type).toStdString();
            EXPECT_EQ(legend->texts(), QStringList{"Cancelled"});
        }
    }
}

TEST_F(GraphCardTest, TheHeaderShowsItsLegendOnlyWhenSwitchedOn) {
    const std::vector<GraphChartSeries> two{series("Male", 0xFF000001, {}), GraphChartSeries{.color = 0xFF000002}};
    EXPECT_EQ(shown(GraphCardModel(two, "", ChartXAxisType::date, {.legend = GraphCardLegendModel{}}))
                  ->header()
                  ->legendWidget(),
              nullptr);
    GraphCard* card =
        shown(GraphCardModel(two, "", ChartXAxisType::date, {.legend = GraphCardLegendModel{.showLegend = true}}));
    auto* legend = qobject_cast<LegendLabel*>(card->header()->legendWidget());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->texts(), (QStringList{"Male", ""}));
}

TEST_F(GraphCardTest, TheListFilterFillsTheChosenSegmentAndReportsTheUntranslatedOption) {
    Translator::instance().install("en", {{"Week", "7 days"}});
    std::vector<QString> chosen;
    const auto filterCard = [&](std::optional<std::vector<QString>> options, std::optional<QString> selected) {
        return shown(GraphCardModel({}, "", ChartXAxisType::date,
                                    {.legend = GraphCardLegendModel{.showLegend = true},
                                     .legendType = LegendType::listFilter,
                                     .options = std::move(options),
                                     .selectedOption = std::move(selected),
                                     .onChangeFilter = [&](const QString& option) { chosen.push_back(option); }}));
    };
    GraphCard* card = filterCard(std::vector<QString>{"Week", "Month", "Year"}, QStringLiteral("Month"));
    auto* filter = qobject_cast<ListFilter*>(card->header()->legendWidget());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->width(), 170);
    EXPECT_EQ(filter->selectedIndex(), 1);
    EXPECT_EQ(filter->segmentText(0), "7 days");
    QTest::mouseClick(filter, Qt::LeftButton, {}, filter->segmentRect(0).center());
    EXPECT_EQ(chosen, std::vector<QString>{"Week"});
    // The card keeps no choice of its own: the owner builds a new card.
    EXPECT_EQ(filter->selectedIndex(), 1);

    auto* unmatched = qobject_cast<ListFilter*>(
        filterCard(std::vector<QString>{"Week", "Month"}, QStringLiteral("month"))->header()->legendWidget());
    EXPECT_EQ(unmatched->selectedIndex(), -1);
    auto* empty = qobject_cast<ListFilter*>(filterCard(std::nullopt, std::nullopt)->header()->legendWidget());
    EXPECT_EQ(empty->count(), 0);
    QTest::mouseClick(empty, Qt::LeftButton);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(GraphCardTest, TheDropdownFilterReportsTheChosenValueAndNotAClear) {
    std::vector<QString> chosen;
    GraphCard* card = shown(GraphCardModel({}, "", ChartXAxisType::string,
                                           {.legend = GraphCardLegendModel{.showLegend = true},
                                            .legendType = LegendType::dropdown,
                                            .options = std::vector<QString>{"Plasma", "Platelets"},
                                            .selectedOption = QStringLiteral("Plasma"),
                                            .onChangeFilter = [&](const QString& option) { chosen.push_back(option); }}));
    auto* dropdown = qobject_cast<AppDropdown*>(card->header()->legendWidget());
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->width(), 160);
    EXPECT_EQ(dropdown->shownText(), "Plasma");
    QTest::mouseClick(dropdown->box(), Qt::LeftButton);
    ASSERT_NE(dropdown->menu(), nullptr);
    ASSERT_EQ(dropdown->menu()->actions().size(), 2);
    dropdown->menu()->actions()[1]->trigger();
    EXPECT_EQ(chosen, std::vector<QString>{"Platelets"});
    QTest::mouseClick(dropdown->clearButton(), Qt::LeftButton);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(GraphCardTest, TheDateLegendIsAPeriodChooser) {
    GraphCard* card = shown(GraphCardModel({}, "", ChartXAxisType::string,
                                           {.legend = GraphCardLegendModel{.showLegend = true},
                                            .legendType = LegendType::date}));
    EXPECT_NE(qobject_cast<AppSimpleCalendar*>(card->header()->legendWidget()), nullptr);
}

TEST_F(GraphCardTest, AnimatedCartesianSeriesArriveAfterTheirDelay) {
    ManualTimers timers;
    ChartMotion::setEnabled(true);
    GraphCard* card = shown(GraphCardModel({series("A", 0xFF000001, {on(d(2024, 3, 4), 1)})}, "", ChartXAxisType::date));
    ChartMotion::setEnabled(false);
    EXPECT_EQ(card->chart()->animationOptions(), QChart::SeriesAnimations);
    EXPECT_EQ(card->chart()->animationDuration(), 4500);
    EXPECT_TRUE(card->chart()->series().isEmpty());
    timers.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(card->chart()->series().isEmpty());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(card->chart()->series().size(), 1);
}

} // namespace graph_card_test
} // namespace his
