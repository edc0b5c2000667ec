/*
 * Checks the chart cards that GraphFactory builds, reading them back through both the card's model
 * and the widgets that show it. Small helpers make repeatable points and pull series names and
 * colours out of a model, so that a whole card can be compared with plain vectors. One test walks
 * a table of builders and their fixed settings, two look closer at time series and category cards,
 * and the last lays sample cards out in a window and renders them to an image. A builder returns a
 * raw pointer, so each test must give the card an owner: a unique_ptr in the first three, the
 * page's widget tree in the last.
 */
#include <functional>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>

#include "support/widget_fixture.h"
#include "support/picture_language.h"
#include "ui/common/chart/chart_pane.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/theme/theme.h"

namespace his {
namespace graph_factory_test {

namespace {
DateTime d(int y, int m, int day) { return DateTime::local(y, m, day); }
// Seven daily points from 4 to 10 March 2024. Stepping by 5 modulo 7 visits every remainder once,
// so the line goes up and down without random numbers: week(1) gives 3, 8, 6, 4, 9, 7, 5, and
// week(2) doubles each value.
GraphFactory::Points week(double scale) {
    GraphFactory::Points points;
    for (int i = 0; i < 7; ++i) points.emplace_back(scale * (3 + (i * 5) % 7), 0, std::nullopt, d(2024, 3, 4 + i));
    return points;
}
// Points with a name and no date. The value is raised before it is used, so the first category
// gets 7, the next 10, then 13, and no two bars in a chart are equal.
GraphFactory::Points categories(std::initializer_list<const char*> names) {
    GraphFactory::Points points;
    double y = 4;
    for (const char* name : names) points.emplace_back(y += 3, 0, QString::fromUtf8(name));
    return points;
}
// Reads shownName(), the text meant for display, and keeps the model's series order, so a
// comparison also fails when series swap places.
std::vector<QString> namesOf(const GraphCardModel& model) {
    std::vector<QString> names;
    for (const GraphChartSeries& series : model.series()) names.push_back(series.shownName());
    return names;
}
std::vector<std::uint32_t> coloursOf(const GraphCardModel& model) {
    std::vector<std::uint32_t> colours;
    for (const GraphChartSeries& series : model.series()) colours.push_back(series.color);
    return colours;
}
} // namespace

// Adds to the widget fixture a way to own a card that never gets a parent widget.
class GraphFactoryTest : public test::WidgetFixture {
protected:
    // Takes ownership of a builder's raw pointer, so the card is deleted even when an ASSERT
    // leaves the test early. Don't use it for a card that a layout or parent widget will own, or
    // it would be deleted twice.
    std::unique_ptr<GraphCard> built(GraphCard* card) { return std::unique_ptr<GraphCard>(card); }
};

// Table-driven: a new builder with fixed settings needs only a new row. Rows are mostly built from
// empty points, which shows that the title, series and colours come from the builder and not from
// the data.
TEST_F(GraphFactoryTest, EachBuilderFixesItsTitleKindAxisLegendsAndColours) {
    struct Case {
        // Used only to label failures; the card itself comes from the build function.
        const char* builder;
        std::function<GraphCard*()> build;
        QString title;
        ChartType type;
        ChartXAxisType axis;
        std::optional<LegendType> header;       // none: no header legend
        std::optional<KitLegendPosition> kit;   // none: the kit legend is hidden
        std::vector<QString> names;
        // One entry per series, in the same order as the names, compared as full 32-bit values.
        std::vector<std::uint32_t> colours;
    };
    // The lambdas below capture this by reference, so it has to be declared before the table and
    // outlive it.
    const GraphFactory::Points none;
    // The header legend and the kit legend are independent settings: pharmacyDrugStats has both,
    // while exclusionReason, dashboardConnectedReason and preventivePackage have neither.
    // pharmacyDrugStats is also the row that needs real points, because its series are named after
    // the drugs passed in.
    const std::vector<Case> cases{
        {"bedPatientsByWeek", [&] { return GraphFactory::bedPatientsByWeek(none); }, "Patients_count_by_week",
         ChartType::line, ChartXAxisType::date, LegendType::label, std::nullopt, {""}, {0xFF147F49}},
        {"lastWeekVisits", [&] { return GraphFactory::lastWeekVisits(none, none, none, std::nullopt); },
         "Last_week_visits", ChartType::line, ChartXAxisType::date,
         LegendType::label, std::nullopt, {"Male", "Female", "Children", "Cancelled"},
         {0xFF147F49, 0xFFF45252, 0xFDF7EC01, 0xFFF44336}},
        {"vitalSignHistory", [&] { return GraphFactory::vitalSignHistory({}); }, "", ChartType::line,
         ChartXAxisType::date, std::nullopt, KitLegendPosition::bottom,
         {"Respiratory_rate", "Pulse", "Heart_rate", "Temperature", "BP Min", "BP Max", "Weight", "Height"},
         {0xFF147F49, 0xFF163194, 0xFFF45252, 0xFDF7EC01, 0xFF2B4399, 0xFFD30D0D, 0xFFFFC107, 0xFF00BCD4}},
        {"triageHistory", [&] { return GraphFactory::triageHistory(none, none, none, none, none); }, "",
         ChartType::line, ChartXAxisType::date, std::nullopt, KitLegendPosition::bottom,
         {"Respiratory_rate", "Heart_rate", "Temperature", "BP Min", "BP Max"},
         {0xFF147F49, 0xFFF45252, 0xFDF7EC01, 0xFF2B4399, 0xFFD30D0D}},
        {"dashboardPatientsByWeek", [&] { return GraphFactory::dashboardPatientsByWeek(none, none); },
         "Patients_by_week", ChartType::line, ChartXAxisType::date, std::nullopt, KitLegendPosition::top,
         {"Inpatient", "Outpatient"}, {0xFF673AB7, 0xFF69F0AE}},
        {"otDashboardTotalProcedure", [&] { return GraphFactory::otDashboardTotalProcedure(none, "Week", {}); },
         "Total_procedure", ChartType::line, ChartXAxisType::date, LegendType::listFilter, std::nullopt, {""},
         {0xFF147F49}},
        {"exclusionReason", [&] { return GraphFactory::exclusionReason(none); }, "Exclusion_reason",
         ChartType::column, ChartXAxisType::string, std::nullopt, std::nullopt, {""}, {0xFF2264E5}},
        {"dashboardConnectedReason", [&] { return GraphFactory::dashboardConnectedReason(none); },
         "Connected_reason", ChartType::column, ChartXAxisType::string, std::nullopt, std::nullopt, {""},
         {0xFF2264E5}},
        {"bloodDashboard", [&] { return GraphFactory::bloodDashboard(none, {"A"}, QStringLiteral("A"), {}); },
         "Average_weekly_unit", ChartType::column, ChartXAxisType::string, LegendType::dropdown, std::nullopt, {""},
         {0xFF2B4399}},
        {"dashboardPatientBySpec", [&] { return GraphFactory::dashboardPatientBySpec(none, none); },
         "Patients_by_specialization", ChartType::bar, ChartXAxisType::string, std::nullopt, KitLegendPosition::top,
         {"Inpatient", "Outpatient"}, {0xFFFFC107, 0xFF163194}},
        {"pharmacyDrugStats", [&] { return GraphFactory::pharmacyDrugStats(categories({"Aspirin", "Insulin"})); },
         "Drugs", ChartType::bar, ChartXAxisType::string, LegendType::date, KitLegendPosition::top,
         {"Aspirin", "Insulin"}, {0xFF7C4DFF, 0xFF7C4DFF}},
        {"preventivePackage", [&] { return GraphFactory::preventivePackage(none); },
         "Preventive_package_count", ChartType::column, ChartXAxisType::string,
         std::nullopt, std::nullopt, {""}, {0xFFF45252}},
        {"bedPatientsByAgeGroup", [&] { return GraphFactory::bedPatientsByAgeGroup(none); }, "Patients_by_age_group",
         ChartType::doughnut, ChartXAxisType::string, std::nullopt, KitLegendPosition::right, {""}, {0xFF147F49}},
        {"preventiveMetabolicSyndrome", [&] { return GraphFactory::preventiveMetabolicSyndrome(none); },
         "Metabolic_syndrome_risk", ChartType::pie, ChartXAxisType::string,
         std::nullopt, KitLegendPosition::right, {""}, {0xFF147F49}},
        {"preventiveRisDiabetes", [&] { return GraphFactory::preventiveRisDiabetes(none); },
         "Diabetes_risk", ChartType::pie, ChartXAxisType::string, std::nullopt,
         KitLegendPosition::right, {""}, {0xFF147F49}},
        {"preventiveRiskLevel", [&] { return GraphFactory::preventiveRiskLevel(none); },
         "Cardiovascular_risk_level", ChartType::pie, ChartXAxisType::string, std::nullopt,
         KitLegendPosition::right, {""}, {0xFF147F49}},
        {"preventiveAtherosclerosis", [&] { return GraphFactory::preventiveAtherosclerosis(none); },
         "Atherosclerosis_risk", ChartType::pie, ChartXAxisType::string, std::nullopt,
         KitLegendPosition::right, {""}, {0xFF147F49}},
    };
    for (const Case& c : cases) {
        // Adds the builder's name to each failure in this pass; without it, every row would report
        // the same lines.
        SCOPED_TRACE(c.builder);
        const auto card = built(c.build());
        const GraphCardModel& model = card->model();
        EXPECT_EQ(model.title(), c.title);
        EXPECT_EQ(card->header()->title()->text(), c.title);
        EXPECT_EQ(model.type(), c.type);
        EXPECT_EQ(model.xAxisType(), c.axis);
        EXPECT_EQ(model.showsHeaderLegend(), c.header.has_value());
        // An expected type exists only for rows with a header legend. For the others, the checks
        // around this one require that the legend is absent from both the model and the header
        // widget.
        if (c.header) {
            EXPECT_EQ(model.legendType(), *c.header);
        }
        EXPECT_EQ(card->header()->legendWidget() != nullptr, c.header.has_value());
        EXPECT_EQ(model.defaultLegend().has_value(), c.kit.has_value());
        if (c.kit) {
            EXPECT_EQ(model.defaultLegend()->position, *c.kit);
        }
        EXPECT_EQ(card->kitLegendVisible(), c.kit.has_value());
        EXPECT_EQ(namesOf(model), c.names);
        EXPECT_EQ(coloursOf(model), c.colours);
    }
}

TEST_F(GraphFactoryTest, TimeSeriesBuildersChooseTheirMarkersAndLabels) {
    // The highlighted day, 7 March, lies inside the week that the points cover.
    const auto visits = built(GraphFactory::lastWeekVisits(week(1), week(2), week(0.5), d(2024, 3, 7)));
    EXPECT_EQ(visits->model().dateType(), ChartDateType::withName);
    ASSERT_TRUE(visits->model().highlightDate());
    for (const GraphChartSeries& series : visits->model().series()) {
        EXPECT_TRUE(series.isSpline);
        EXPECT_FALSE(series.isArea);
        EXPECT_FALSE(series.showDataLabel);
        EXPECT_EQ(series.markerSettings, (ChartMarker{.width = 8, .height = 8, .borderWidth = 2}));
    }
    // The cancelled series plots nothing until a caller supplies it.
    EXPECT_TRUE(visits->model().series()[3].data.empty());
    // 4 March 2024 is a Monday, so the first point's label is the day number, a space, a line
    // break and the short weekday name.
    EXPECT_EQ(visits->xAxisLabels().front(), "4 \nMon");

    const auto byWeek = built(GraphFactory::dashboardPatientsByWeek(week(1), {}));
    EXPECT_EQ(byWeek->model().dateType(), ChartDateType::week);
    EXPECT_TRUE(byWeek->model().series()[0].showDataLabel);
    EXPECT_FALSE(byWeek->model().series()[0].isSpline);

    struct Period {
        QString period;
        ChartDateType labels;
    };
    // Period names are matched with their case: "Month" selects month labels, but "month" is not
    // recognised and falls back to the same labels as "Week".
    for (const Period& p : {Period{"Year", ChartDateType::year}, Period{"Month", ChartDateType::month},
                            Period{"Week", ChartDateType::withName}, Period{"month", ChartDateType::withName}}) {
        // Declared before the card because the callback writes to it by reference; locals are
        // destroyed in reverse order, so the card goes first.
        std::vector<QString> chosen;
        const auto card = built(GraphFactory::otDashboardTotalProcedure(
            week(1), p.period, [&](const QString& option) { chosen.push_back(option); }));
        EXPECT_EQ(card->model().dateType(), p.labels) << p.period.toStdString();
        // The cast yields null if the header holds another kind of widget, and the ASSERT then
        // stops the test before the pointer is used.
        auto* filter = qobject_cast<ListFilter*>(card->header()->legendWidget());
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->count(), 3);
        // Options are ordered Week 0, Month 1, Year 2. An unrecognised period such as "month"
        // leaves nothing selected, which is -1, though the three options are still there.
        EXPECT_EQ(filter->selectedIndex(), p.period == "Year" ? 2 : p.period == "Month" ? 1 : p.period == "Week" ? 0 : -1);
        // The callback must run exactly once with the chosen option, even in the first pass, where
        // "Year" is already the selected period.
        card->model().changeFilter("Year");
        EXPECT_EQ(chosen, std::vector<QString>{"Year"});
    }
}

TEST_F(GraphFactoryTest, CategoryBuildersSetWidthsAndCorners) {
    // The temporary card lives until the end of the full statement, so its model can be read here
    // without naming the card.
    EXPECT_DOUBLE_EQ(built(GraphFactory::exclusionReason({}))->model().columnWidth(), 0.09);
    // Only the top corners are rounded; the corners left out keep their defaults, which is also
    // what the two builders below are expected to use throughout.
    EXPECT_EQ(built(GraphFactory::exclusionReason({}))->model().columnCorners(),
              (ColumnCorners{.topLeft = 15, .topRight = 15}));
    EXPECT_EQ(built(GraphFactory::preventivePackage({}))->model().columnCorners(), ColumnCorners{});
    EXPECT_EQ(built(GraphFactory::bloodDashboard({}, {}, std::nullopt, {}))->model().columnCorners(), ColumnCorners{});
    EXPECT_DOUBLE_EQ(built(GraphFactory::dashboardPatientBySpec({}, {}))->model().columnWidth(), 1.0);
    const auto drugs = built(GraphFactory::pharmacyDrugStats(categories({"Aspirin", "Insulin", "Heparin"})));
    EXPECT_DOUBLE_EQ(drugs->model().columnWidth(), 0.7);
    // Each drug becomes a series of its own holding one point, which is how the kit legend can
    // list drugs by name. The ASSERT guards the index on the next line.
    ASSERT_EQ(drugs->model().series().size(), 3u);
    EXPECT_EQ(drugs->model().series()[1].data.size(), 1u);
    EXPECT_EQ(drugs->kitLegendTexts(), (QStringList{"Aspirin", "Insulin", "Heparin"}));
    // No drugs means no series at all, unlike exclusionReason, which keeps one series even for
    // empty points.
    const auto noDrugs = built(GraphFactory::pharmacyDrugStats({}));
    EXPECT_TRUE(noDrugs->model().series().empty());
    EXPECT_TRUE(noDrugs->kitLegendTexts().isEmpty());
}

// A dashboard of sample cards, drawn whole; with HIS_SNAPSHOT_DIR set it is saved there as
// "dashboard_charts.png".
TEST_F(GraphFactoryTest, ASampleDashboardDrawsEveryKindOfCard) {
    // The table test above expects titles with underscores, such as "Exclusion_reason", while this
    // one refuses them, so the display texts are switched before any card is built.
    test::usePictureTexts();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("chartSamples"));
    page->setAutoFillBackground(true);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(theme::current().space.lg);
    grid->setContentsMargins(theme::margins(theme::current().space.lg));
    // Gives each slice its own colour; the date is passed as nullopt only to reach the colour
    // argument after it.
    auto fraction = [](const char* name, double y, std::uint32_t colour) {
        return ChartData(y, 0, QString::fromUtf8(name), std::nullopt, colour);
    };
    // Raw pointers on purpose: adding a card to the grid makes the page its parent, and the window
    // then takes the page, so the cards are deleted with it.
    const std::vector<GraphCard*> cards{
        GraphFactory::lastWeekVisits(week(2), week(1.5), week(0.7), d(2024, 3, 8)),
        GraphFactory::otDashboardTotalProcedure(week(1), "Week", {}),
        GraphFactory::bloodDashboard(categories({"A+", "A-", "B+", "B-", "O+", "AB"}), {"Plasma", "Platelets"},
                                     QStringLiteral("Plasma"), {}),
        GraphFactory::dashboardPatientBySpec(categories({"Surgery", "Cardiology", "Neurology"}),
                                             categories({"Surgery", "Cardiology", "Neurology"})),
        GraphFactory::bedPatientsByAgeGroup(categories({"0-18", "19-40", "41-65", "65+"})),
        GraphFactory::preventiveRiskLevel({fraction("Low", 42, 0xFF147F49), fraction("Medium", 21, 0xFFFFC107),
                                           fraction("High", 9, 0xFFF45252)}),
        GraphFactory::exclusionReason(categories({"Moved", "Declined", "Deceased", "Other"})),
        GraphFactory::dashboardPatientsByWeek(week(3), week(2)),
    };
    // Fills two columns row by row: card 5 lands in row 2, column 1, and the eight cards take four
    // rows.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        grid->addWidget(cards[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    window_->setCentralWidget(page);
    window_->resize(1400, 1450);
    // Qt posts layout work to the event queue, so pending events have to run before the pane
    // heights below are read.
    QApplication::processEvents();
    for (GraphCard* card : cards) {
        EXPECT_GT(card->chartPane()->height(), 200);
        // Titles in words, never a key; in English never a Mongolian text.
        const QString title = card->header()->title()->text();
        EXPECT_FALSE(title.isEmpty());
        EXPECT_FALSE(title.contains(QLatin1Char('_'))) << title.toStdString();
        if (test::picturesInEnglish()) {
            // Looks for characters in the Cyrillic block, U+0400 to U+04FF. The check applies only
            // when the pictures are in English, since other languages may need those letters.
            EXPECT_FALSE(title.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")))) << title.toStdString();
        }
    }
    // The page is rendered on every run, whether or not the image is saved, so drawing is
    // exercised without the environment variable too.
    const QImage picture = page->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        // Creates missing parent folders and accepts an existing one. Its result isn't checked
        // here, because a folder that can't be made shows up as a failed save on the next line.
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("dashboard_charts.png"))));
    }
}

} // namespace graph_factory_test
} // namespace his
