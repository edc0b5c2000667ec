/*
 * Builds chart cards from models and checks what comes out of them: the Qt Charts series, the
 * header's legends, the hover texts and, for some, single pixels. GraphCardTest::shown() makes
 * each card the window's central widget, which gives up the card before it, so pointers into an
 * earlier card must not be used after the next call. Probe functions lead from a card to its
 * chart, view and drawn series, and the fixture turns chart values into viewport points for mouse
 * moves. Animated tests switch ChartMotion on only while the card is built, then move time by
 * hand.
 */
#include <algorithm>

#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QVariantAnimation>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplineSeries>

#include "core/base/delay_timer.h"
#include "support/chart_probe.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/chart_pane.h"
#include "ui/common/chart/graph_card.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace graph_card_test {

namespace {
DateTime d(int y, int m, int day) { return DateTime::local(y, m, day); }
// A point on a date axis: the date is its x and it has no category text.
ChartData on(const DateTime& date, double y) { return ChartData(y, 0, std::nullopt, date); }
// A point on a category axis, without a date. The colour is the point's own and may be left out,
// in which case only the series' colour is given.
ChartData cat(const char* text, double y, std::optional<std::uint32_t> color = {}) {
    return ChartData(y, 0, QString::fromUtf8(text), std::nullopt, color);
}
GraphChartSeries series(const char* name, std::uint32_t color, std::vector<ChartData> points) {
    return GraphChartSeries{.name = QString::fromUtf8(name), .color = color, .data = std::move(points)};
}
// fromRgba() keeps the alpha byte, which QColor's constructor from a number ignores.
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }
} // namespace

class GraphCardTest : public test::WidgetFixture {
protected:
    // Events run before the card is returned, so that the chart has its size; positions mapped
    // from an unlaid chart would be of no use.
    GraphCard* shown(GraphCardModel model) {
        auto* card = new GraphCard(std::move(model), window_.get());
        window_->setCentralWidget(card);
        QApplication::processEvents();
        return card;
    }
    // Where a chart position shows in the chart view's viewport.
    static QPoint inView(GraphCard* card, QPointF chartPos) {
        // The chart is an item in the view's scene, so a position goes from the chart to the scene
        // and then to the viewport.
        return test::chartViewOf(card)->mapFromScene(test::chartOf(card)->mapToScene(chartPos));
    }
    // The series decides which axes the value is read against.
    static QPoint valueInView(GraphCard* card, QPointF value, QAbstractSeries* series) {
        return inView(card, test::chartOf(card)->mapToPosition(value, series));
    }
    // The move goes to the viewport, where a graphics view takes its mouse events, and carries no
    // button, so it is a hover. It is handled before sendEvent() returns, so hover texts can be
    // read at once.
    static void moveTo(GraphCard* card, QPoint at) {
        QWidget* viewport = test::chartViewOf(card)->viewport();
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
};

TEST_F(GraphCardTest, LineChartsDrawStraightSmoothAndAreaSeries) {
    // Each series differs in the setting that decides its kind. The last one has neither name nor
    // points and must still get a line of its own and an empty legend text.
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

    const auto& drawn = test::drawnSeriesOf(card);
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
    // Data labels do not bring markers with them; a line of two points draws none unless it has
    // marker settings.
    EXPECT_FALSE(line->pointsVisible());
    ASSERT_EQ(line->count(), 2);
    // The date axis counts milliseconds since the epoch, so the microseconds are divided by 1000.
    EXPECT_EQ(line->at(1), QPointF(static_cast<double>(d(2024, 3, 2).toEpochMicros() / 1000), 4));

    auto* spline = static_cast<QSplineSeries*>(drawn[1]);
    EXPECT_TRUE(spline->pointsVisible());
    // This is the size that a marker left at its defaults gives.
    EXPECT_EQ(spline->markerSize(), 8);
    EXPECT_FALSE(spline->pointLabelsVisible());

    auto* filled = static_cast<QAreaSeries*>(drawn[2]);
    EXPECT_EQ(filled->name(), "Area");
    // The fill has no outline, because the top border is a line series of its own. The fill is a
    // gradient that starts at an opacity of 0.3.
    EXPECT_EQ(filled->pen().style(), Qt::NoPen);
    EXPECT_NEAR(filled->brush().gradient()->stops().front().second.alphaF(), 0.3, 0.01);
    // Series, the area's top border and nothing else; the border has no legend item.
    EXPECT_EQ(test::chartOf(card)->series().size(), 5);
    // The unnamed series keeps its place with an empty text, so legend entries and series stay in
    // step.
    EXPECT_EQ(card->kitLegendTexts(), (QStringList{"Straight", "Smooth", "Area", ""}));
    EXPECT_TRUE(card->kitLegendVisible());
    EXPECT_EQ(card->header()->title()->text(), "Visits");
    // The chart's own legend and the header's are set separately; this model asks only for the
    // first.
    EXPECT_EQ(card->header()->legendWidget(), nullptr);
}

TEST_F(GraphCardTest, ALonePointShowsAsAMarker) {
    // A line needs two points to be visible, so a series with one has to show a marker even though
    // its model asks for none.
    GraphChartSeries lone = series("One day", 0xFF010203, {on(d(2024, 3, 1), 3)});
    GraphChartSeries area = series("Area", 0xFF070809, {on(d(2024, 3, 1), 5)});
    area.isArea = true;
    GraphCard* card = shown(GraphCardModel({lone, area}, "Visits", ChartXAxisType::date, {}));

    const auto& drawn = test::drawnSeriesOf(card);
    ASSERT_EQ(drawn.size(), 2u);
    auto* line = static_cast<QLineSeries*>(drawn[0]);
    EXPECT_TRUE(line->pointsVisible());
    EXPECT_GT(line->markerSize(), 0);
    bool borderShowsPoint = false;
    // The area's border is not in the list of drawn series. It is found as the chart's one line
    // series that is neither of those.
    for (QAbstractSeries* s : test::chartOf(card)->series()) {
        if (s != drawn[1] && s != drawn[0] && s->type() == QAbstractSeries::SeriesTypeLine) {
            borderShowsPoint = static_cast<QLineSeries*>(s)->pointsVisible();
        }
    }
    EXPECT_TRUE(borderShowsPoint) << "the area's border marks its lone point";
}

TEST_F(GraphCardTest, DateAxesLabelTheirOwnTicksAndMarkTheHighlightedDate) {
    GraphCard* card = shown(GraphCardModel({series("A", 0xFF000001, {on(d(2024, 3, 4), 1), on(d(2024, 3, 6), 2)})}, "",
                                           ChartXAxisType::date,
                                           {.dateType = ChartDateType::withName, .highlightDate = d(2024, 3, 5)}));
    // The points are on the 4th and the 6th, yet the 5th has a label too: ticks are set day by day
    // and not by the data.
    EXPECT_EQ(card->xAxisLabels(), (QStringList{"4 \nMon", "5 \nTue", "6 \nWed"}));
    // The highlight is a line series found by its object name. It is kept out of the drawn series,
    // which is why their count stays 1 below.
    const auto highlight = test::chartOf(card)->findChildren<QLineSeries*>(QStringLiteral("graphHighlight"));
    ASSERT_EQ(highlight.size(), 1);
    EXPECT_EQ(highlight[0]->pen().color(), theme::current().inputError);
    EXPECT_EQ(highlight[0]->pen().style(), Qt::CustomDashLine);
    EXPECT_EQ(highlight[0]->at(0).x(), static_cast<double>(d(2024, 3, 5).toEpochMicros() / 1000));
    // The model gives no default legend, so the chart shows none.
    EXPECT_FALSE(card->kitLegendVisible());
    EXPECT_EQ(test::drawnSeriesOf(card).size(), 1u);
}

TEST_F(GraphCardTest, ColumnsAndBarsMakeOneSetPerSeriesOverTheCategories) {
    // Ear is in both series, Eye only in the first and Nose only in the second. That covers a
    // shared category and one missing on either side.
    const std::vector<GraphChartSeries> two{series("In", 0xFF000011, {cat("Eye", 3), cat("Ear", 5)}),
                                            series("Out", 0xFF000022, {cat("Ear", 7), cat("Nose", 1)})};
    struct Case {
        ChartType type;
        QAbstractSeries::SeriesType drawn;
        QStringList setLabels;
    };
    // Only horizontal bars carry the series' names as set labels; the sets of columns are left
    // without.
    for (const Case& c : {Case{ChartType::column, QAbstractSeries::SeriesTypeBar, {"", ""}},
                          Case{ChartType::bar, QAbstractSeries::SeriesTypeHorizontalBar, {"In", "Out"}}}) {
        GraphCard* card = shown(GraphCardModel(two, "", ChartXAxisType::string,
                                               {.type = c.type, .columnWidth = 0.09}));
        ASSERT_EQ(test::drawnSeriesOf(card).size(), 1u);
        auto* bars = static_cast<QAbstractBarSeries*>(test::drawnSeriesOf(card)[0]);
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
        // The first set holds 3, 5, 0 for Eye, Ear, Nose and the second 0, 7, 1. Without the
        // filled-in zeros, the 7 for Ear would be at index 0 and stand under Eye.
        EXPECT_EQ(bars->barSets()[0]->at(2), 0);
        EXPECT_EQ(bars->barSets()[1]->at(1), 7);
    }
}

TEST_F(GraphCardTest, BarSeriesThatNeverShareACategoryStack) {
    // Each name has a category to itself. Side by side, every category would keep an empty place
    // for the other series; stacked, the one bar has the whole width. The test before this one
    // shares Ear and is therefore not stacked.
    GraphCard* card = shown(GraphCardModel(
        {series("Aspirin", 0xFF000001, {cat("Aspirin", 4)}), series("Insulin", 0xFF000001, {cat("Insulin", 9)})}, "",
        ChartXAxisType::string, {.type = ChartType::bar, .defaultLegend = KitLegend{}}));
    ASSERT_EQ(test::drawnSeriesOf(card).size(), 1u);
    EXPECT_EQ(test::drawnSeriesOf(card)[0]->type(), QAbstractSeries::SeriesTypeHorizontalStackedBar);
    EXPECT_EQ(card->kitLegendTexts(), (QStringList{"Aspirin", "Insulin"}));
}

TEST_F(GraphCardTest, PiesTakeThePointsColoursAndListNameAndValue) {
    const GraphChartSeries points = series("", 0xFF000001, {cat("Low", 12, 0xFF00AA00), cat("High", 2.5, 0xFFAA0000)});
    GraphCard* pie = shown(GraphCardModel({points}, "Risk", ChartXAxisType::string,
                                          {.type = ChartType::pie, .defaultLegend = KitLegend{}}));
    ASSERT_EQ(test::drawnSeriesOf(pie).size(), 1u);
    auto* slices = static_cast<QPieSeries*>(test::drawnSeriesOf(pie)[0]);
    // The pie fills 0.8 of the space it has, and the hole is what tells a doughnut from it.
    EXPECT_DOUBLE_EQ(slices->pieSize(), 0.8);
    EXPECT_DOUBLE_EQ(slices->holeSize(), 0);
    ASSERT_EQ(slices->count(), 2);
    EXPECT_EQ(slices->slices()[0]->label(), "Low");
    EXPECT_EQ(slices->slices()[0]->color(), argb(0xFF00AA00));
    EXPECT_TRUE(slices->slices()[1]->isLabelVisible());
    // The legend writes a value with one decimal at least, so 12 becomes 12.0, while the slice
    // itself carries only the name.
    EXPECT_EQ(pie->kitLegendTexts(), (QStringList{"Low 12.0", "High 2.5"}));
    // A tap pulls a slice out and a second tap puts it back.
    emit slices->slices()[0]->clicked();
    EXPECT_TRUE(slices->slices()[0]->isExploded());
    // The slice moves out by a tenth of the pie's radius.
    EXPECT_DOUBLE_EQ(slices->slices()[0]->explodeDistanceFactor(), 0.1);
    emit slices->slices()[0]->clicked();
    EXPECT_FALSE(slices->slices()[0]->isExploded());

    // The doughnut differs in three ways: its slices are labelled with the value, they do not take
    // the points' own colours, and no legend shows, as this model asks for none.
    GraphCard* doughnut = shown(GraphCardModel({points}, "Age", ChartXAxisType::string, {.type = ChartType::doughnut}));
    auto* ring = static_cast<QPieSeries*>(test::drawnSeriesOf(doughnut)[0]);
    EXPECT_DOUBLE_EQ(ring->holeSize(), 0.5);
    EXPECT_EQ(ring->slices()[1]->label(), "2.5");
    EXPECT_NE(ring->slices()[0]->color(), argb(0xFF00AA00));
    EXPECT_FALSE(doughnut->kitLegendVisible());
}

TEST_F(GraphCardTest, NoSeriesOrNoPointsDrawsTheTitleLegendAndAnEmptyPlot) {
    // Five types and three axes give fifteen combinations, each built once without series and once
    // with a series that has no points. Neither may fail on looking for a first or last point.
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
    // The second series has no name, so the legend has to keep an empty entry for it.
    const std::vector<GraphChartSeries> two{series("Male", 0xFF000001, {}), GraphChartSeries{.color = 0xFF000002}};
    // A legend model alone is not enough: showLegend is false unless it is set.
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
    // Only Week has a translation. The segment shows 7 days while the callback must get Week, so
    // the owner can compare against its own option list.
    Translator::instance().install("en", {{"Week", "7 days"}});
    std::vector<QString> chosen;
    // Both arguments are optional, so the helper can also build a filter with no options and no
    // choice. Clicks on any of these cards go into the same list.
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

    // The selected option is matched with its case, so month does not find Month and no segment is
    // filled.
    auto* unmatched = qobject_cast<ListFilter*>(
        filterCard(std::vector<QString>{"Week", "Month"}, QStringLiteral("month"))->header()->legendWidget());
    EXPECT_EQ(unmatched->selectedIndex(), -1);
    auto* empty = qobject_cast<ListFilter*>(filterCard(std::nullopt, std::nullopt)->header()->legendWidget());
    EXPECT_EQ(empty->count(), 0);
    // With no segments a click has nothing to report, so the list keeps its single entry from
    // before.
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
    // The menu is there only after a click on the box, hence the assertion before its actions are
    // used.
    QTest::mouseClick(dropdown->box(), Qt::LeftButton);
    ASSERT_NE(dropdown->menu(), nullptr);
    ASSERT_EQ(dropdown->menu()->actions().size(), 2);
    dropdown->menu()->actions()[1]->trigger();
    EXPECT_EQ(chosen, std::vector<QString>{"Platelets"});
    // The callback takes a plain string and cannot say that nothing is chosen, so clearing leaves
    // the list as it was.
    QTest::mouseClick(dropdown->clearButton(), Qt::LeftButton);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(GraphCardTest, TheDateLegendIsAPeriodChooser) {
    // The legend type alone is enough: no options, chosen value or callback are given.
    GraphCard* card = shown(GraphCardModel({}, "", ChartXAxisType::string,
                                           {.legend = GraphCardLegendModel{.showLegend = true},
                                            .legendType = LegendType::date}));
    EXPECT_NE(qobject_cast<AppSimpleCalendar*>(card->header()->legendWidget()), nullptr);
}

TEST_F(GraphCardTest, AnimatedCartesianSeriesArriveAfterTheirDelay) {
    // Made before the card, so that the card's delay runs on timers the test controls; time then
    // moves only through advance().
    ManualTimers timers;
    ChartMotion::setEnabled(true);
    GraphCard* card = shown(GraphCardModel({series("A", 0xFF000001, {on(d(2024, 3, 4), 1)})}, "", ChartXAxisType::date));
    // The card keeps the setting it was built with, so motion can go off again at once. Nothing
    // that fails further down can then leave it on for other tests.
    ChartMotion::setEnabled(false);
    EXPECT_EQ(test::chartOf(card)->animationOptions(), QChart::SeriesAnimations);
    EXPECT_EQ(test::chartOf(card)->animationDuration(), 4500);
    EXPECT_TRUE(test::chartOf(card)->series().isEmpty());
    // The delay is exactly 1000 milliseconds: after 999 the chart is still empty, and one more
    // brings the series.
    timers.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(test::chartOf(card)->series().isEmpty());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(test::chartOf(card)->series().size(), 1);
}

TEST_F(GraphCardTest, TheTrackballListsTheSeriesAtThePointNearestThePointer) {
    // A has a point on every day, B and the unnamed series only on the second, C only on the
    // third. The two positions below therefore list different series.
    GraphCard* card = shown(GraphCardModel(
        {series("A", 0xFF000001, {on(d(2024, 3, 1), 1), on(d(2024, 3, 2), 4), on(d(2024, 3, 3), 2)}),
         series("B", 0xFF000002, {on(d(2024, 3, 2), 3.5)}), series("", 0xFF000003, {on(d(2024, 3, 2), 7)}),
         series("C", 0xFF000004, {on(d(2024, 3, 3), 9)})},
        "", ChartXAxisType::date));
    QAbstractSeries* first = test::drawnSeriesOf(card)[0];
    const double day2 = static_cast<double>(d(2024, 3, 2).toEpochMicros() / 1000);
    // One hour in the axis's unit, milliseconds.
    const double hours = 3600.0 * 1000;
    EXPECT_TRUE(card->hoverTexts().isEmpty());
    // A little after the second day is still nearest to it; C has no point there.
    moveTo(card, valueInView(card, QPointF(day2 + 5 * hours, 1), first));
    // Five hours past the second day leaves nineteen to the third, so the second is nearest. The
    // pointer is at height 1 while A's point is at 4, so only the distance along the date axis
    // counts. A series without a name shows its value alone.
    EXPECT_EQ(card->hoverTexts(), (QStringList{"2024.03.02", "A: 4", "B: 3.5", "7"}));
    EXPECT_EQ(card->hoverColor(), QColor::fromRgba(theme::chart::trackball));
    moveTo(card, valueInView(card, QPointF(day2 + 20 * hours, 1), first));
    // Twenty hours past the second day is only four before the third, so the third is taken and B,
    // with no point there, drops out.
    EXPECT_EQ(card->hoverTexts(), (QStringList{"2024.03.03", "A: 2", "C: 9"}));
    // Outside the plot, and when the pointer leaves, the box goes.
    moveTo(card, QPoint(1, 1));
    EXPECT_TRUE(card->hoverTexts().isEmpty());
    // The box is brought back first, so that the leave event has something to remove.
    moveTo(card, valueInView(card, QPointF(day2, 1), first));
    EXPECT_FALSE(card->hoverTexts().isEmpty());
    // No real pointer is involved in these tests, so the leave event has to be sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(test::chartViewOf(card)->viewport(), &leave);
    EXPECT_TRUE(card->hoverTexts().isEmpty());
}

TEST_F(GraphCardTest, TheTrackballOverColumnsAndBarsListsTheCategoryUnderThePointer) {
    const std::vector<GraphChartSeries> two{series("In", 0xFF000011, {cat("Eye", 3), cat("Ear", 5)}),
                                            series("Out", 0xFF000022, {cat("Ear", 7), cat("Nose", 1)})};
    for (const ChartType type : {ChartType::column, ChartType::bar}) {
        GraphCard* card = shown(GraphCardModel(two, "", ChartXAxisType::string, {.type = type}));
        QAbstractSeries* bars = test::drawnSeriesOf(card)[0];
        // Categories lie at 0, 1, 2 and each reaches half a step either way, so 1.2 is still Ear.
        // Bars have the category on the vertical axis, hence the swapped coordinates.
        const QPointF at = type == ChartType::column ? QPointF(1.2, 0.5) : QPointF(0.5, 1.2);
        moveTo(card, valueInView(card, at, bars));
        EXPECT_EQ(card->hoverTexts(), (QStringList{"Ear", "In: 5", "Out: 7"})) << toString(type).toStdString();
        const QPointF nose = type == ChartType::column ? QPointF(2, 0.5) : QPointF(0.5, 2);
        moveTo(card, valueInView(card, nose, bars));
        // The first series has no point for Nose. The zero filled in for its bar is not a value
        // and must not be listed.
        EXPECT_EQ(card->hoverTexts(), (QStringList{"Nose", "Out: 1"}));
    }
    // An empty chart has nothing to show.
    GraphCard* empty = shown(GraphCardModel({}, "", ChartXAxisType::string, {.type = ChartType::column}));
    // There is no series to map a value with, so the pointer goes to the middle of the plot.
    moveTo(empty, inView(empty, test::chartOf(empty)->plotArea().center()));
    EXPECT_TRUE(empty->hoverTexts().isEmpty());
}

TEST_F(GraphCardTest, ASliceUnderThePointerShowsItsCategoryAndValue) {
    const GraphChartSeries points = series("", 0xFF000001, {cat("Low", 12, 0xFF00AA00), cat("High", 2.5, 0xFFAA0000)});
    for (const ChartType type : {ChartType::pie, ChartType::doughnut}) {
        GraphCard* card = shown(GraphCardModel({points}, "", ChartXAxisType::string, {.type = type}));
        const QRectF plot = test::chartOf(card)->plotArea();
        // The slices' outer radius: 0.8 of the plot's smaller side, halved. The points below lie
        // more than half a radius out, because a doughnut has a hole of 0.5 there.
        const qreal radius = 0.8 * std::min(plot.width(), plot.height()) / 2;
        // Slices run clockwise from the top: the right of the centre is in the first slice, the
        // upper left in the second.
        moveTo(card, inView(card, plot.center() + QPointF(radius * 0.75, 0)));
        // The hover box writes the value as short as it can, 12, where the legend writes 12.0.
        EXPECT_EQ(card->hoverTexts(), (QStringList{"Low", "12"})) << toString(type).toStdString();
        // Low takes 12 of 14.5, about 298 degrees, which leaves the last 62 before the top to
        // High. This point is about 25 degrees left of the top and 0.72 of the radius out, so it
        // is well inside High in both kinds.
        moveTo(card, inView(card, plot.center() + QPointF(-radius * 0.3, -radius * 0.65)));
        EXPECT_EQ(card->hoverTexts(), (QStringList{"High", "2.5"}));
        moveTo(card, QPoint(1, 1));
        EXPECT_TRUE(card->hoverTexts().isEmpty());
    }
}

TEST_F(GraphCardTest, ColumnsHaveRoundedTopsUnlessTheirCornersAreSquare) {
    struct Case {
        std::optional<ColumnCorners> corners;
        bool rounded;
    };
    const std::uint32_t blue = 0xFF2264E5;
    // No corners given means the default rounding, while corners given but left at zero mean
    // square ones. The two must not be treated alike.
    for (const Case& c : {Case{std::nullopt, true}, Case{ColumnCorners{}, false},
                          Case{ColumnCorners{.topLeft = 15, .topRight = 15}, true}}) {
        GraphCard* card = shown(GraphCardModel({series("", blue, {cat("A", 10)})}, "", ChartXAxisType::string,
                                               {.type = ChartType::column, .columnWidth = 0.5,
                                                .columnBorderRadius = c.corners}));
        auto* bars = static_cast<QAbstractBarSeries*>(test::drawnSeriesOf(card)[0]);
        EXPECT_EQ(bars->barSets()[0]->color(), argb(blue));
        // A column of width 0.5 over category 0 reaches from -0.25 to 0.25 and stands between the
        // values 0 and 10.
        const QRect column(inView(card, test::chartOf(card)->mapToPosition(QPointF(-0.25, 10), bars)),
                           inView(card, test::chartOf(card)->mapToPosition(QPointF(0.25, 0), bars)));
        // The column must be wide enough for a probe at one corner to stay clear of the rounding
        // at the other.
        ASSERT_GT(column.width(), 40);
        const QImage image = test::chartViewOf(card)->grab().toImage();
        // The grabbed image is in device pixels, so the point is scaled; without that the probes
        // would miss on a high-density screen.
        const auto pixel = [&](QPoint at) { return image.pixelColor(at * image.devicePixelRatio()); };
        EXPECT_EQ(pixel(column.center()), argb(blue));
        EXPECT_EQ(pixel(QPoint(column.center().x(), column.bottom() - 2)), argb(blue));
        // The top corners are cut round; the bottom ones stay square.
        EXPECT_EQ(pixel(column.topLeft() + QPoint(2, 2)) == argb(blue), !c.rounded);
        EXPECT_EQ(pixel(column.topRight() + QPoint(-2, 2)) == argb(blue), !c.rounded);
        EXPECT_EQ(pixel(column.bottomLeft() + QPoint(2, -2)), argb(blue));
        // Rectangles are listed only for rounded columns, so a square one leaves the list empty.
        EXPECT_EQ(card->roundedColumnRects().size(), c.rounded ? 1u : 0u);
    }
}

TEST_F(GraphCardTest, AnimatedRoundedColumnsGrowInFromTheAxis) {
    ManualTimers timers;
    ChartMotion::setEnabled(true);
    GraphCard* card = shown(GraphCardModel({series("", 0xFF000001, {cat("A", 10)})}, "", ChartXAxisType::string,
                                           {.type = ChartType::column, .columnWidth = 0.5}));
    ChartMotion::setEnabled(false);
    EXPECT_TRUE(card->roundedColumnRects().empty());
    // The columns wait for the same delay of 1000 milliseconds as other animated series; the
    // growth animation can be found only after it.
    timers.advance(std::chrono::milliseconds(1000));
    auto* grow = card->findChild<QVariantAnimation*>(QStringLiteral("graphColumnGrowth"));
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->duration(), 4500);
    // Setting the time moves the animation without waiting. Half of 4500 must give half the
    // height, so the growth is even.
    grow->setCurrentTime(2250);
    auto* bars = test::drawnSeriesOf(card)[0];
    // Chart positions grow downwards, so the axis has the larger y and the difference is the full
    // height.
    const double full = test::chartOf(card)->mapToPosition(QPointF(0, 0), bars).y() -
                        test::chartOf(card)->mapToPosition(QPointF(0, 10), bars).y();
    ASSERT_EQ(card->roundedColumnRects().size(), 1u);
    EXPECT_NEAR(card->roundedColumnRects()[0].height(), full / 2, 1);
    grow->setCurrentTime(4500);
    EXPECT_NEAR(card->roundedColumnRects()[0].height(), full, 1);
}

TEST_F(GraphCardTest, TheChosenSegmentFillsInWhileTheCardAnimates) {
    const auto filter = [&] {
        GraphCard* card = shown(GraphCardModel({}, "", ChartXAxisType::date,
                                               {.legend = GraphCardLegendModel{.showLegend = true},
                                                .legendType = LegendType::listFilter,
                                                .options = std::vector<QString>{"Week", "Month"},
                                                .selectedOption = QStringLiteral("Month")}));
        return qobject_cast<ListFilter*>(card->header()->legendWidget());
    };
    // Motion is off here, so the segment is filled from the start and there is no animation
    // object.
    ListFilter* still = filter();
    EXPECT_EQ(still->fillAnimation(), nullptr);
    EXPECT_EQ(still->fillProgress(), 1);
    // The chosen segment's text reads on its fill, a shade of the accent.
    const QImage drawn = still->grab().toImage();
    // The margin of 4 pixels keeps the segment's edge out of the search; the first pixel left is
    // taken as the fill.
    const QRect chosen = still->segmentRect(1).adjusted(4, 4, -4, -4);
    const QColor fill = drawn.pixelColor(chosen.topLeft());
    double best = 1;
    // Glyph edges blend into the fill and have less contrast than the text colour itself, so the
    // strongest contrast found is the one that counts.
    for (int y = chosen.top(); y <= chosen.bottom(); ++y)
        for (int x = chosen.left(); x <= chosen.right(); ++x)
            best = std::max(best, theme::contrastRatio(drawn.pixelColor(x, y), fill));
    // 4.5 to 1 is the least contrast WCAG's level AA asks of normal text.
    EXPECT_GE(best, 4.5) << fill.name().toStdString();

    ChartMotion::setEnabled(true);
    // This builds a new card in place of the first, so the earlier filter is not used from here
    // on.
    ListFilter* moving = filter();
    ChartMotion::setEnabled(false);
    ASSERT_NE(moving->fillAnimation(), nullptr);
    EXPECT_EQ(moving->fillAnimation()->duration(), 200);
    // The progress is read at set times instead of as it runs: 0 of 200 milliseconds gives 0, 100
    // gives a half and 200 gives 1.
    moving->fillAnimation()->setCurrentTime(0);
    EXPECT_EQ(moving->fillProgress(), 0);
    moving->fillAnimation()->setCurrentTime(100);
    EXPECT_NEAR(moving->fillProgress(), 0.5, 0.01);
    moving->fillAnimation()->setCurrentTime(200);
    EXPECT_EQ(moving->fillProgress(), 1);
    // The filled segment is the chosen one throughout.
    EXPECT_EQ(moving->selectedIndex(), 1);
}

TEST_F(GraphCardTest, AWrappingChartLegendSitsAtItsSideAndWrapsItsItems) {
    const GraphChartSeries points = series("", 0xFF000001, {cat("Low", 12, 0xFF00AA00), cat("High", 2.5, 0xFFAA0000)});
    GraphCard* ring = shown(GraphCardModel(
        {points}, "", ChartXAxisType::string,
        {.type = ChartType::doughnut,
         .defaultLegend = KitLegend{.position = KitLegendPosition::right, .overflow = KitLegendOverflow::wrap}}));
    ASSERT_NE(ring->wrappingLegend(), nullptr);
    // A wrapping legend is a widget beside the chart, so the chart's own legend is hidden. The
    // card still says that a legend shows.
    EXPECT_FALSE(test::chartOf(ring)->legend()->isVisible());
    EXPECT_TRUE(ring->kitLegendVisible());
    QStringList names;
    for (const QLabel* name : ring->wrappingLegend()->findChildren<QLabel*>(QStringLiteral("graphWrapLegendName")))
        names << name->text();
    EXPECT_EQ(names, (QStringList{"Low 12.0", "High 2.5"}));
    EXPECT_GE(ring->wrappingLegend()->x(), ring->chartPane()->geometry().right());

    std::vector<GraphChartSeries> many;
    // 24 long names cannot fit in one row. The series have no points, as the legend needs only
    // their names. The temporary text lives until the end of the statement, by which time series()
    // has copied it.
    for (int i = 0; i < 24; ++i)
        many.push_back(series(QStringLiteral("Department number %1").arg(i).toUtf8().constData(), 0xFF000001, {}));
    GraphCard* lines = shown(GraphCardModel(
        many, "", ChartXAxisType::date,
        {.defaultLegend = KitLegend{.position = KitLegendPosition::top, .overflow = KitLegendOverflow::wrap}}));
    QWidget* legend = lines->wrappingLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_LT(legend->geometry().bottom(), lines->chartPane()->y());
    const auto items = legend->findChildren<QLabel*>(QStringLiteral("graphWrapLegendName"));
    ASSERT_EQ(items.size(), 24);
    // Labels in one row share a y, so the number of different values is the number of rows.
    QSet<int> rows;
    for (const QLabel* name : items) {
        // The label's place is taken in the legend's coordinates, since it may sit in a widget
        // further down.
        const QRect inLegend(name->mapTo(legend, QPoint(0, 0)), name->size());
        EXPECT_TRUE(legend->rect().contains(inLegend)) << name->text().toStdString();
        rows.insert(inLegend.y());
    }
    EXPECT_GT(rows.size(), 1);
    // A legend that scrolls is the chart's own.
    EXPECT_EQ(shown(GraphCardModel(many, "", ChartXAxisType::date, {.defaultLegend = KitLegend{}}))->wrappingLegend(),
              nullptr);
}

// The horizontal axis's labels as the chart draws them: the visible text items that carry one.
struct DrawnLabel {
    QString text;
    // In scene coordinates, so that the boxes of different labels can be compared with one
    // another.
    QRectF rect;
};
// Goes through all items of the scene, as the chart offers no list of its drawn labels. A text
// that matches an axis label is kept, and so is a shortened one, which would match none; that way
// a cut label makes the comparison fail instead of going unseen.
std::vector<DrawnLabel> drawnAxisLabels(GraphCard* card) {
    const QStringList labels = card->xAxisLabels();
    std::vector<DrawnLabel> out;
    for (QGraphicsItem* item : test::chartOf(card)->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text == nullptr || !text->isVisible()) continue;
        QString plain = text->toPlainText();
        // Zero-width characters are taken out, so that the text compares equal to the label. A
        // text made of nothing else then counts as empty.
        plain.remove(QChar(0x200B));
        plain.remove(QChar(0x200C));
        if (plain.isEmpty()) continue;
        // An ellipsis may be drawn as three dots or as the single character.
        const bool cut = plain.contains(QStringLiteral("...")) || plain.contains(QChar(0x2026));
        if (labels.contains(plain) || cut) out.push_back({plain, text->sceneBoundingRect()});
    }
    return out;
}

TEST_F(GraphCardTest, CrowdedAxesHideLabelsInsteadOfCuttingThem) {
    std::vector<ChartData> wards;
    for (int i = 1; i <= 24; ++i) wards.push_back(ChartData(i, 0, QStringLiteral("Ward %1").arg(i)));
    std::vector<ChartData> weeks;
    // Twelve points, each a week after the one before, starting on Monday 1 January 2024.
    for (int i = 0; i < 12; ++i) weeks.push_back(on(d(2024, 1, 1).addDays(7 * i), i));
    std::vector<ChartData> rooms(wards.begin(), wards.begin() + 20);
    struct Case {
        const char* name;
        GraphCardModel model;
        // The two sizes differ only along the axis that carries the labels: in width for columns
        // and dates, in height for bars.
        QSize crowded;
        QSize roomy;
        QStringList hiddenWhenRoomy;  // labels the axis's ends cut whatever the room
    };
    const std::vector<Case> cases{
        {"columns", GraphCardModel({series("", 0xFF000001, wards)}, "", ChartXAxisType::string, {.type = ChartType::column}),
         {420, 600}, {1600, 600}, {}},
        {"week dates", GraphCardModel({series("", 0xFF000001, weeks)}, "", ChartXAxisType::date,
                                      {.dateType = ChartDateType::week}),
         {360, 600}, {1600, 600}, {"Week 1 2024"}},
        {"bars", GraphCardModel({series("", 0xFF000001, rooms)}, "", ChartXAxisType::string, {.type = ChartType::bar}),
         {800, 320}, {800, 1000}, {}},
    };
    // The scene gives its items in no useful order, so both sides of the comparison are sorted.
    const auto drawnTexts = [](GraphCard* card) {
        QStringList texts;
        for (const DrawnLabel& label : drawnAxisLabels(card)) texts << label.text;
        texts.sort();
        return texts;
    };
    const auto sorted = [](QStringList texts) {
        texts.sort();
        return texts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_->resize(c.crowded);
        // Called before the list of the same name is declared below, which hides the fixture's
        // method for the rest of the loop body.
        GraphCard* card = shown(c.model);
        test::settle();
        const QStringList all = card->xAxisLabels();
        const QStringList shown = card->shownXAxisLabels();
        ASSERT_GT(all.size(), 4);
        // The labels cut at the axis's ends do not count as hidden for lack of room. Of the twelve
        // weeks one is always cut, so no more than ten may show here.
        EXPECT_LT(shown.size(), all.size() - c.hiddenWhenRoomy.size());
        // Hiding all labels, or all but one, would avoid overlaps as well, so at least two have to
        // stay.
        EXPECT_GT(shown.size(), 1);
        // Whole texts, none cut short, none over another.
        EXPECT_EQ(drawnTexts(card), sorted(shown)) << shown.join('|').toStdString();
        // Each pair is compared once, as the inner loop starts after the outer index.
        const std::vector<DrawnLabel> drawn = drawnAxisLabels(card);
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].rect.intersects(drawn[j].rect))
                    << drawn[i].text.toStdString() << " / " << drawn[j].text.toStdString();

        // Given room, the same card shows every label again.
        window_->resize(c.roomy);
        // The card is not built again, so the labels come back only if it works them out anew when
        // its size changes.
        test::settle();
        QStringList expected = all;
        for (const QString& cut : c.hiddenWhenRoomy) expected.removeAll(cut);
        EXPECT_EQ(card->shownXAxisLabels(), expected) << card->shownXAxisLabels().join('|').toStdString();
        EXPECT_EQ(drawnTexts(card), sorted(expected));
    }
}

} // namespace graph_card_test
} // namespace his
