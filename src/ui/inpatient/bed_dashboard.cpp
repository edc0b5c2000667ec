/*
 * Builds a scrolling page with a period calendar, bed counters, indicator cards, two charts and
 * two patient tables, and keeps it in step with provider_. The constructor creates the widgets,
 * mostly with empty figures, and render() then fills them. A new period goes from the calendar to
 * provider_, whose changed signal runs render() again. The sections must be built before the first
 * render(), which uses the counters, the occupancy card and the age chart's host without a null
 * check.
 */
#include "ui/inpatient/bed_dashboard.h"

#include <array>
#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/dashboard/hover_card.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/inpatient/bed_kpi_cards.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using A = Admission;

// A figure not fetched yet, or not fetched at all.
const QString kNoFigure = QStringLiteral("—");
constexpr const char* kCounterIcon = "assets/svg/appointments/calendar-appointment.svg";

// The counters' titles, in the order of kBedCounterKeys.
constexpr std::array<const char*, 5> kCounterTitleKeys{"Total", "Available", "Occupied", "Maintenance", "Cleaning"};

// The object names of the indicator cards, in the order of kBedIndicators.
constexpr std::array<const char*, 4> kIndicatorNames{"bedTurnoverRateCard", "bedTurnoverIntervalCard", "bedAverageStayCard",
                                                     "bedOccupancyRateCard"};

// A layout set on a widget takes margins from the style by default, which would indent the nested
// rows and columns against the rest of the page. The QBoxLayout type lets one helper serve both
// directions.
QBoxLayout* bare(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A count of 0 is a real figure and shows as "0"; just a missing one shows the dash.
QString counterText(const std::optional<int>& count) { return count ? QString::number(*count) : kNoFigure; }

// std::invoke lets the same helper read a field or call a getter, and an admission without a
// patient gives an empty cell.
template <class F> auto patientField(F read) {
    return [read](const A& a) { return a.patient ? std::optional(std::invoke(read, *a.patient)) : std::nullopt; };
}

TableColumns patientColumns() {
    AppTableColumnMeta gender = recordColumn<A>("patient/gender", "Gender",
                                                [](const A& a) { return a.patient ? a.patient->gender : std::nullopt; });
    gender.labels = genderMap();
    return {
        {0, recordColumn<A>("patient/fullName", "Patient", patientField(&Patient::fullName))},
        {1, std::move(gender)},
        {2, recordColumn<A>("patient/age", "Age", [](const A& a) { return a.patient ? a.patient->ageValue() : Json(); })},
        {3, recordColumn<A>("patient/firstContactNumber", "Contact", patientField(&Patient::getPhoneNumber))},
        {4, recordColumn<A>("bed/fullBed", "Bed", [](const A& a) { return a.bed ? std::optional(a.bed->fullBed()) : std::nullopt; })},
    };
}

// No fetch is set here: the rows arrive through setRows() in render(). Search, paging and the
// toolbar are off, and itemCount equals the provider's admission page size so that one page can
// hold the list.
std::shared_ptr<AppTableMeta> patientTableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->itemCount = BedDashboardProvider::kAdmissionPageSize;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->hideToolbar = true;
    meta->columns = patientColumns();
    return meta;
}

// An empty list gives empty rows, so a period without patients replaces the rows of the one
// before.
TableRows rowsOf(const std::vector<Admission>& admissions) {
    TableRows rows;
    for (const Admission& a : admissions) rows.push_back(TableRow::of(a));
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

// provider_ is initialized before the body, since the builders already read its start date, weekly
// counts and age groups.
BedDashboard::BedDashboard(BedListType type, std::optional<Location> ward, QWidget* parent)
    : QWidget(parent), provider_(type, std::move(ward)) {
    setObjectName(QStringLiteral("bedDashboard"));
    const int gap = theme::current().space.lg;
    ScrollingColumn page(this, QStringLiteral("bedDashboardScroll"), gap);
    QVBoxLayout* column = page.column();
    column->addWidget(buildPeriodCard(page.content()));
    column->addWidget(buildCounters(page.content()));
    column->addWidget(buildIndicators(page.content()));
    column->addWidget(buildCharts(page.content()));
    column->addWidget(buildPatientTables(page.content()));
    // The stretch takes up spare height, so the sections stay together at the top of a tall
    // window.
    column->addStretch(1);
    page.finish();

    connect(&provider_, &BedDashboardProvider::changed, this, &BedDashboard::render);
    // The day unit follows the language.
    followLanguage(this, [this](const QString&, const QString&) { render(); });
    // Shows what provider_ holds at this point; figures still missing keep the dash or stay empty
    // until a changed signal arrives.
    render();
}

// The members are destroyed before the QWidget base deletes its children, so tables left to the
// base would outlive provider_. Both tables sit under tables_, and one delete removes them.
BedDashboard::~BedDashboard() {
    // The tables' callbacks read the holder: they go first.
    delete tables_;
}

// The host replaces its child when the revision moves, so ask again after a change instead of
// keeping the pointer.
QWidget* BedDashboard::ageGroupChart() const { return ageChart_ ? ageChart_->child() : nullptr; }

QWidget* BedDashboard::buildPeriodCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("bedDashboardPeriodCard"));
    QPointer<BedDashboard> self(this);
    // The calendar starts from the provider's own start date, so the two agree before the user
    // picks a range. The guarded pointer in the callback drops a change that arrives after the
    // dashboard is gone.
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->provider_.onChangeDateRange(start, end);
                                      },
                                      card);
    calendar_->setObjectName(QStringLiteral("bedDashboardCalendar"));
    card->setChild(calendar_);
    return card;
}

QWidget* BedDashboard::buildCounters(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("bedDashboardCounters"));
    auto* flow = new FlowLayout(box, 16, 16);
    InfoCardStyle style;
    style.width = kCounterWidth;
    // The picture is a white line drawing: drawn in the brand tone, it shows on the card.
    style.iconTint = &theme::Tokens::primaryTone;
    // The index ties three things together: the title here, the card's slot in counters_ and the
    // key render() reads from kBedCounterKeys. Slot 2 is titled "Occupied", so the third key has
    // to be the occupied count; reordering one array alone would put figures under the wrong
    // title.
    for (std::size_t i = 0; i < counters_.size(); ++i) {
        auto* card = new InfoCard(translate(HIS_LOCAL::kCounterTitleKeys[i]), QString::fromLatin1(HIS_LOCAL::kCounterIcon),
                                  HIS_LOCAL::kNoFigure, QString(), style, box);
        card->setObjectName(QStringLiteral("bedCounter%1").arg(i));
        flow->addWidget(card);
        counters_[i] = card;
    }
    return box;
}

QWidget* BedDashboard::buildIndicators(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("bedDashboardIndicators"));
    auto* halves = HIS_LOCAL::bare(new QHBoxLayout(row), 16);
    occupancy_ = new BedOccupancyRateCard(kOccupancyHeight, std::nullopt, std::nullopt, std::nullopt, row);
    // Aligned to the top, this card and the column beside it keep their own heights instead of
    // being stretched to the taller one.
    halves->addWidget(occupancy_, 1, Qt::AlignTop);

    auto* others = new QWidget(row);
    auto* othersColumn = HIS_LOCAL::bare(new QVBoxLayout(others), 16);
    // Files a card under the number of its indicator, which also picks its object name, so the
    // enum values must match the order of kIndicatorNames. The occupancy card does not pass
    // through here, because it takes three figures instead of one.
    auto keep = [this](BedIndicator indicator, BedFigureCard* card) {
        const auto at = static_cast<std::size_t>(indicator);
        card->setObjectName(QString::fromLatin1(HIS_LOCAL::kIndicatorNames[at]));
        // Lets a long translated title break into lines instead of widening the card.
        card->titleLabel()->setWordWrap(true);
        indicators_[at] = card;
        figures_[at] = card;
        return card;
    };
    // The order on screen is free: average stay is shown before the turnover interval although its
    // name comes later in kIndicatorNames, and keep() still files each card by its indicator.
    othersColumn->addWidget(keep(BedIndicator::TurnoverRate, new BedTurnOverCard(std::nullopt, others)));
    othersColumn->addWidget(keep(BedIndicator::AverageLengthOfStay, new BedAvgLosCard(std::nullopt, others)));
    othersColumn->addWidget(keep(BedIndicator::TurnoverInterval, new BedTurnoverIntervalCard(std::nullopt, others)));
    halves->addWidget(others, 1, Qt::AlignTop);
    return row;
}

QWidget* BedDashboard::buildCharts(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("bedDashboardCharts"));
    auto* halves = HIS_LOCAL::bare(new QHBoxLayout(row), 16);
    auto* weekly = new QWidget(row);
    auto* weeklyColumn = HIS_LOCAL::bare(new QVBoxLayout(weekly), 4);
    // The factory call takes no parent, so the chart is given one right after. This chart is built
    // once, and render() does not touch it.
    GraphCard* weekChart = GraphFactory::bedPatientsByWeek(provider_.weeklyCounts());
    weekChart->setParent(weekly);
    weekChart->setObjectName(QStringLiteral("bedWeeklyChart"));
    weekChart->setFixedHeight(kChartHeight);
    weeklyColumn->addWidget(weekChart);
    // Nothing is fetched for the weekly chart: its figures are the built-in samples.
    weeklyColumn->addWidget(sampleNote(translate("Sample_data"), "bedWeeklySampleNote", weekly));
    halves->addWidget(weekly, 1, Qt::AlignTop);

    // The host runs this builder again for a new revision, so each chart reads the age groups
    // provider_ holds at that moment. Name and height are set inside the builder because each
    // rebuild makes a new widget.
    ageChart_ = new RebuildHost(
        [this](QWidget* host) -> QWidget* {
            GraphCard* chart = GraphFactory::bedPatientsByAgeGroup(provider_.ageGroups());
            chart->setParent(host);
            chart->setObjectName(QStringLiteral("bedAgeGroupChart"));
            chart->setFixedHeight(kChartHeight);
            return chart;
        },
        ageChartRevision_, row);
    ageChart_->setObjectName(QStringLiteral("bedAgeGroupChartHost"));
    halves->addWidget(ageChart_, 1, Qt::AlignTop);
    return row;
}

// Returns the table, not the card around it. The caller reaches the card through parentWidget() to
// place it in the row, so the table has to stay a direct child of the card.
AppTable* BedDashboard::patientTable(const char* titleKey, const char* name, QWidget* row) {
    auto* card = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), row);
    card->setObjectName(QString::fromLatin1(name) + QStringLiteral("Card"));
    AppTable::Options options;
    options.height = kTableHeight;
    auto* table = new AppTable(HIS_LOCAL::patientTableMeta(), std::move(options), card);
    table->setObjectName(QString::fromLatin1(name));
    card->setChild(table);
    return table;
}

// The container is kept in a member so that the destructor can delete both tables ahead of the
// other children.
QWidget* BedDashboard::buildPatientTables(QWidget* parent) {
    tables_ = new QWidget(parent);
    tables_->setObjectName(QStringLiteral("bedDashboardPatients"));
    auto* halves = HIS_LOCAL::bare(new QHBoxLayout(tables_), 16);
    admitted_ = patientTable("Recently_admitted_patients", "bedAdmittedTable", tables_);
    halves->addWidget(admitted_->parentWidget(), 1);
    discharged_ = patientTable("Discharged_patients", "bedDischargedTable", tables_);
    halves->addWidget(discharged_->parentWidget(), 1);
    return tables_;
}

// Runs in full on each change of provider_ and of the language, so each step must bear being
// repeated with the same figures.
void BedDashboard::render() {
    for (std::size_t i = 0; i < counters_.size(); ++i)
        counters_[i]->setValue(HIS_LOCAL::counterText(provider_.statusCount(kBedCounterKeys[i])));
    // The occupancy rate has no card in figures_, as buildIndicators() does not file one there;
    // the null test skips its slot.
    for (BedIndicator indicator : kBedIndicators)
        if (BedFigureCard* card = figures_[static_cast<std::size_t>(indicator)]) card->setFigure(provider_.indicator(indicator));
    // The rate is taken from the provider and not worked out from the two counts, so any of the
    // three may be missing while the others show.
    occupancy_->setFigures(provider_.indicator(BedIndicator::OccupancyRate), provider_.statusCount("OCCUPIED"),
                           provider_.statusCount("Total"));
    if (admitted_) admitted_->setRows(HIS_LOCAL::rowsOf(provider_.admittedPatients()));
    if (discharged_) discharged_->setRows(HIS_LOCAL::rowsOf(provider_.dischargedPatients()));
    // The chart is drawn again only when its points change.
    std::vector<std::pair<QString, double>> ages;
    // Each point is reduced to its label and value for the comparison, and a point without a label
    // counts as having an empty one.
    for (const ChartData& point : provider_.ageGroups()) ages.emplace_back(point.stringValue.value_or(QString()), point.y);
    // If one age group goes from 3 to 4, the lists differ, the new one is remembered and the
    // revision rises by one, which makes the host build a new chart. Equal lists leave the
    // revision and the chart alone, so a change elsewhere on the page does not redraw it.
    if (ages != shownAges_) {
        shownAges_ = std::move(ages);
        ageChart_->setRevision(++ageChartRevision_);
    }
}

} // namespace his

#include "moc_bed_dashboard.cpp"
