/*
 * Turns points that a screen has already computed into chart cards, one public function per card.
 * Each function settles its card's title, series and options and passes them, directly or through
 * a helper for a shared look (thin columns, risk pies), to the local card(), which creates the
 * GraphCard. Points come in by value and are moved from helper to helper, so a caller that moves
 * its vectors in spares a copy. Titles and keyed series names are translated while the card is
 * being built. Options a function leaves out keep the defaults of GraphCardModel::Options.
 */
#include "ui/common/chart/graph_factory.h"

#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/chart/graph_card.h"
#include "ui/theme/chart_palette.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using Points = GraphFactory::Points;
namespace palette = theme::chart;

// A series name: the translation of its key; the empty key names nothing.
QString nameOf(const char* key) { return *key ? translate(key) : QString(); }

// The key is a translation key, not a ready text, and an empty one leaves the series unnamed.
// Marker, spline and data-label settings stay at their defaults, for callers to change on the
// returned series.
GraphChartSeries plain(const char* key, std::uint32_t color, Points points) {
    return GraphChartSeries{.name = nameOf(key), .color = color, .data = std::move(points)};
}

// Starts from plain() and switches on a default marker and the spline, so a change to plain()
// reaches these line series too.
GraphChartSeries smoothWithMarkers(const char* key, std::uint32_t color, Points points) {
    GraphChartSeries series = plain(key, color, std::move(points));
    series.markerSettings = ChartMarker{};
    series.isSpline = true;
    return series;
}

// Switches on the card's header legend. What appears there is decided by legendType, which the
// filter cards set beside this and the others leave at its default.
GraphCardLegendModel headerLegend() { return GraphCardLegendModel{.showLegend = true}; }

// Describes the chart's own legend, which is separate from the one in the header row; a card may
// ask for both, as pharmacyDrugStats() does. Items that don't fit scroll unless the caller asks
// for wrapping.
KitLegend kitLegend(KitLegendPosition position, KitLegendOverflow overflow = KitLegendOverflow::scroll) {
    return KitLegend{.position = position, .overflow = overflow};
}

// The card is created without a parent, so the caller has to put it into a layout, give it a
// parent or delete it. The series keep the order given here.
GraphCard* card(std::vector<GraphChartSeries> series, QString title, ChartXAxisType axis,
                GraphCardModel::Options options = {}) {
    return new GraphCard(GraphCardModel(std::move(series), std::move(title), axis, std::move(options)));
}

// One unnamed blue series in thin columns. Unlike squareColumns(), it sets no columnBorderRadius,
// so the corners follow the model's default.
GraphCard* reasonColumns(Points points, QString title) {
    return card({plain("", palette::blue, std::move(points))}, std::move(title), ChartXAxisType::string,
                {.type = ChartType::column, .columnWidth = 0.09});
}

// The type, width and corners set here overwrite whatever the caller put into those three options;
// the rest, such as a filter, pass through unchanged. It takes options by value so that it can
// adjust its own copy.
GraphCard* squareColumns(Points points, QString title, std::uint32_t color, GraphCardModel::Options options = {}) {
    options.type = ChartType::column;
    options.columnWidth = 0.09;
    options.columnBorderRadius = ColumnCorners{};
    return card({plain("", color, std::move(points))}, std::move(title), ChartXAxisType::string, std::move(options));
}

// The risk charts share this look and differ in their titles, so a change here alters all of them.
// The single series has no name.
GraphCard* riskPie(Points points, QString title) {
    return card({plain("", palette::green, std::move(points))}, std::move(title), ChartXAxisType::string,
                {.type = ChartType::pie, .defaultLegend = kitLegend(KitLegendPosition::right)});
}

} // namespace HIS_LOCAL
} // namespace

namespace GraphFactory {

GraphCard* bedPatientsByWeek(Points points) {
    return HIS_LOCAL::card({HIS_LOCAL::smoothWithMarkers("", theme::chart::green, std::move(points))},
                           translate("Patients_count_by_week"), ChartXAxisType::date,
                           {.dateType = ChartDateType::withName, .legend = HIS_LOCAL::headerLegend()});
}

// An empty cancelled list still adds the fourth series, with its name and colour but no points.
// Without a highlightDate the option stays empty.
GraphCard* lastWeekVisits(Points male, Points female, Points children, std::optional<DateTime> highlightDate,
                          Points cancelled) {
    namespace palette = theme::chart;
    return HIS_LOCAL::card({HIS_LOCAL::smoothWithMarkers("Male", palette::green, std::move(male)),
                            HIS_LOCAL::smoothWithMarkers("Female", palette::coral, std::move(female)),
                            HIS_LOCAL::smoothWithMarkers("Children", palette::yellow, std::move(children)),
                            HIS_LOCAL::smoothWithMarkers("Cancelled", palette::red, std::move(cancelled))},
                           translate("Last_week_visits"), ChartXAxisType::date,
                           {.dateType = ChartDateType::withName,
                            .legend = HIS_LOCAL::headerLegend(),
                            .highlightDate = std::move(highlightDate)});
}

// Takes the whole set by value and moves each measure out once. The series order is the one
// written here, not the field order of VitalSignPoints.
GraphCard* vitalSignHistory(VitalSignPoints points) {
    namespace palette = theme::chart;
    // The empty title is deliberate in effect: this card names its lines through the chart's own
    // legend below the plot instead of a header legend.
    return HIS_LOCAL::card(
        {HIS_LOCAL::smoothWithMarkers("Respiratory_rate", palette::respiratoryRate, std::move(points.respiratoryRate)),
         HIS_LOCAL::smoothWithMarkers("Pulse", palette::deepBlue, std::move(points.pulse)),
         HIS_LOCAL::smoothWithMarkers("Heart_rate", palette::heartRate, std::move(points.heartRate)),
         HIS_LOCAL::smoothWithMarkers("Temperature", palette::temperature, std::move(points.temperature)),
         HIS_LOCAL::smoothWithMarkers("BP Min", palette::lowerBloodPressure, std::move(points.lowerBloodPressure)),
         HIS_LOCAL::smoothWithMarkers("BP Max", palette::upperBloodPressure, std::move(points.upperBloodPressure)),
         HIS_LOCAL::smoothWithMarkers("Weight", palette::amber, std::move(points.weight)),
         HIS_LOCAL::smoothWithMarkers("Height", palette::cyan, std::move(points.height))},
        QString(), ChartXAxisType::date,
        {.dateType = ChartDateType::withName, .defaultLegend = HIS_LOCAL::kitLegend(KitLegendPosition::bottom)});
}

// Five of the measures of vitalSignHistory(), with the same keys and colours, so a colour changed
// in one should be changed in the other. All parameters have the same type, so swapped arguments
// compile and put the values under the wrong name.
GraphCard* triageHistory(Points respiratoryRate, Points heartRate, Points temperature, Points lowerBloodPressure,
                         Points upperBloodPressure) {
    namespace palette = theme::chart;
    return HIS_LOCAL::card(
        {HIS_LOCAL::smoothWithMarkers("Respiratory_rate", palette::respiratoryRate, std::move(respiratoryRate)),
         HIS_LOCAL::smoothWithMarkers("Heart_rate", palette::heartRate, std::move(heartRate)),
         HIS_LOCAL::smoothWithMarkers("Temperature", palette::temperature, std::move(temperature)),
         HIS_LOCAL::smoothWithMarkers("BP Min", palette::lowerBloodPressure, std::move(lowerBloodPressure)),
         HIS_LOCAL::smoothWithMarkers("BP Max", palette::upperBloodPressure, std::move(upperBloodPressure))},
        QString(), ChartXAxisType::date,
        {.dateType = ChartDateType::withName, .defaultLegend = HIS_LOCAL::kitLegend(KitLegendPosition::bottom)});
}

GraphCard* dashboardPatientsByWeek(Points inpatient, Points outpatient) {
    // A variant of smoothWithMarkers() that leaves isSpline at its default and prints the value at
    // each point.
    const auto labelled = [](const char* key, std::uint32_t color, Points points) {
        GraphChartSeries series = HIS_LOCAL::plain(key, color, std::move(points));
        series.markerSettings = ChartMarker{};
        series.showDataLabel = true;
        return series;
    };
    return HIS_LOCAL::card({labelled("Inpatient", theme::chart::deepPurple, std::move(inpatient)),
                            labelled("Outpatient", theme::chart::greenAccent, std::move(outpatient))},
                           translate("Patients_by_week"), ChartXAxisType::date,
                           {.dateType = ChartDateType::week, .defaultLegend = HIS_LOCAL::kitLegend(KitLegendPosition::top)});
}

GraphCard* otDashboardTotalProcedure(Points points, QString period, GraphCardModel::OnChangeFilter onChangeFilter) {
    // The axis format has to be worked out before period is moved into selectedOption below. The
    // comparison is exact: "Month" gives month labels, while "Week", "month" or an empty text all
    // fall through to withName.
    const ChartDateType dateType = period == QLatin1String("Year")    ? ChartDateType::year
                                   : period == QLatin1String("Month") ? ChartDateType::month
                                                                      : ChartDateType::withName;
    // The period serves both the axis and the filter's chosen option. These option texts are the
    // same untranslated words that the comparison above expects, so renaming one here means
    // renaming it there.
    return HIS_LOCAL::card({HIS_LOCAL::smoothWithMarkers("", theme::chart::green, std::move(points))},
                           translate("Total_procedure"), ChartXAxisType::date,
                           {.dateType = dateType,
                            .legend = HIS_LOCAL::headerLegend(),
                            .legendType = LegendType::listFilter,
                            .options = std::vector<QString>{"Week", "Month", "Year"},
                            .selectedOption = std::move(period),
                            .onChangeFilter = std::move(onChangeFilter)});
}

GraphCard* exclusionReason(Points points) {
    return HIS_LOCAL::reasonColumns(std::move(points), translate("Exclusion_reason"));
}

GraphCard* dashboardConnectedReason(Points points) {
    return HIS_LOCAL::reasonColumns(std::move(points), translate("Connected_reason"));
}

GraphCard* bloodDashboard(Points points, std::vector<QString> options, std::optional<QString> selectedOption,
                          GraphCardModel::OnChangeFilter onChangeFilter) {
    // Options and the selected option stay codes, and optionLabel turns a code into its display
    // text. A code missing from the map is shown as itself. The lambda captures nothing, so it can
    // be kept for as long as the model needs it.
    return HIS_LOCAL::squareColumns(std::move(points), translate("Average_weekly_unit"), theme::chart::brand,
                                    {.legend = HIS_LOCAL::headerLegend(),
                                     .legendType = LegendType::dropdown,
                                     .options = std::move(options),
                                     .selectedOption = std::move(selectedOption),
                                     .onChangeFilter = std::move(onChangeFilter),
                                     .optionLabel = [](const QString& code) {
                                         return bloodBankCodeMap().label(code.toStdString()).value_or(code);
                                     }});
}

GraphCard* dashboardPatientBySpec(Points inpatient, Points outpatient) {
    // Two named series over the same categories, which is why the chart's own legend is switched
    // on to tell them apart.
    return HIS_LOCAL::card({HIS_LOCAL::plain("Inpatient", theme::chart::amber, std::move(inpatient)),
                            HIS_LOCAL::plain("Outpatient", theme::chart::deepBlue, std::move(outpatient))},
                           translate("Patients_by_specialization"), ChartXAxisType::string,
                           {.type = ChartType::bar,
                            .defaultLegend = HIS_LOCAL::kitLegend(KitLegendPosition::top),
                            .columnWidth = 1.0});
}

// Makes a series of each point, so that each drug gets its own name in the legend: three points
// give three series of one point, all in the same colour. An empty input gives a card without
// series.
GraphCard* pharmacyDrugStats(Points points) {
    std::vector<GraphChartSeries> series;
    series.reserve(points.size());
    for (ChartData& point : points) {
        // The name is copied from the point before the point is moved into the series; the other
        // way round it would be read from a moved-from object. A point without text gives an
        // unnamed series.
        GraphChartSeries one{.name = point.stringValue.value_or(QString()), .color = theme::chart::deepPurpleAccent};
        one.data.push_back(std::move(point));
        series.push_back(std::move(one));
    }
    return HIS_LOCAL::card(std::move(series), translate("Drugs"), ChartXAxisType::string,
                           {.type = ChartType::bar,
                            .legend = HIS_LOCAL::headerLegend(),
                            .legendType = LegendType::date,
                            .defaultLegend = HIS_LOCAL::kitLegend(KitLegendPosition::top),
                            .columnWidth = 0.7,
                            .onChangeFilter = [](const QString&) {}});
}

GraphCard* preventivePackage(Points points) {
    // Passes no options, so the card has just the column look that squareColumns() sets.
    return HIS_LOCAL::squareColumns(std::move(points), translate("Preventive_package_count"),
                                    theme::chart::coral);
}

GraphCard* bedPatientsByAgeGroup(Points points) {
    // The legend wraps its items here instead of scrolling; GraphCard has a separate wrapping
    // legend for that case.
    return HIS_LOCAL::card({HIS_LOCAL::plain("", theme::chart::green, std::move(points))},
                           translate("Patients_by_age_group"), ChartXAxisType::string,
                           {.type = ChartType::doughnut,
                            .defaultLegend = HIS_LOCAL::kitLegend(KitLegendPosition::right, KitLegendOverflow::wrap)});
}

GraphCard* preventiveMetabolicSyndrome(Points points) {
    return HIS_LOCAL::riskPie(std::move(points), translate("Metabolic_syndrome_risk"));
}

GraphCard* preventiveRisDiabetes(Points points) {
    return HIS_LOCAL::riskPie(std::move(points), translate("Diabetes_risk"));
}

GraphCard* preventiveRiskLevel(Points points) {
    return HIS_LOCAL::riskPie(std::move(points), translate("Cardiovascular_risk_level"));
}

GraphCard* preventiveAtherosclerosis(Points points) {
    return HIS_LOCAL::riskPie(std::move(points), translate("Atherosclerosis_risk"));
}

} // namespace GraphFactory
} // namespace his
