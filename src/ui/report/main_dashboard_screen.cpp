/*
 * Builds every section of the landing dashboard once, in the constructor, and afterwards only
 * refreshes it. A period chosen in the calendar goes to the provider; the provider's changed
 * signal and a change of language both lead to render(), which reads the provider and pushes its
 * figures into the cards. The build methods fill the member pointers that render() uses, so they
 * must run before it. The speciality chart is the exception to refreshing in place: render()
 * raises a revision number, and the host's builder makes a new chart from the provider's lists.
 */
#include "ui/report/main_dashboard_screen.h"

#include <set>
#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/dashboard/hover_card.h"
#include "ui/common/language_follow.h"
#include "ui/common/radial_gauge.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/inpatient/bed_kpi_cards.h"
#include "ui/theme/gauge_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// No source gives these figures yet.
const QString kNoFigure = QStringLiteral("—");

// Per bed slot, in the order of MainDashboardScreen::BedSlot: the container's name and the figure it shows.
constexpr const char* kBedSlotNames[MainDashboardScreen::kBedSlots] = {
    "mainDashboardTurnoverInterval", "mainDashboardTurnoverRate", "mainDashboardAverageLengthOfStay",
    "mainDashboardOccupancy"};
// Read by index in render(), so the order must stay that of BedSlot and of the names above.
// Reordering one table alone would put a figure on the wrong card.
constexpr BedIndicator kBedSlotIndicators[MainDashboardScreen::kBedSlots] = {
    BedIndicator::TurnoverInterval, BedIndicator::TurnoverRate, BedIndicator::AverageLengthOfStay,
    BedIndicator::OccupancyRate};

// The cards start without figures; render() supplies them later. Occupancy leaves the switch by
// break, so the last return serves it and the function returns a card on every path.
QWidget* bedCardOf(MainDashboardScreen::BedSlot slot, QWidget* parent) {
    using Slot = MainDashboardScreen::BedSlot;
    switch (slot) {
    case Slot::turnoverInterval: return new BedTurnoverIntervalCard(std::nullopt, parent);
    case Slot::turnoverRate: return new BedTurnOverCard(std::nullopt, parent);
    case Slot::averageLengthOfStay: return new BedAvgLosCard(std::nullopt, parent);
    case Slot::occupancy: break;
    }
    return new BedOccupancyRateCard(std::nullopt, std::nullopt, std::nullopt, std::nullopt, parent);
}

// The readmission gauge: 0 to 100 in five bands from good to bad.
std::vector<RadialGauge::Band> readmissionBands() {
    // Each band after the first starts 0.5 above the end of the one before: 20 still belongs to
    // the first band, 20.5 opens the second.
    return {{0, 20, theme::gauge::good},
            {20.5, 40, theme::gauge::fair},
            {40.5, 60, theme::gauge::middling},
            {60.5, 80, theme::gauge::poor},
            {80.5, 100, theme::gauge::bad}};
}

// Clears the margins a layout would otherwise take from the style, and returns the same layout so
// that creating and preparing it fit in one expression.
QBoxLayout* bare(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace HIS_LOCAL
} // namespace

MainDashboardScreen::MainDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainDashboardScreen"));
    const int gap = theme::current().space.lg;
    // Sections take page.content() as parent and go into page.column(); finish() is called after
    // the last of them.
    ScrollingColumn page(this, QStringLiteral("mainDashboardScroll"), gap);
    QVBoxLayout* column = page.column();
    column->addWidget(buildPeriodCard(page.content()));
    column->addWidget(buildSpecialityRow(page.content()));
    column->addWidget(buildWeekChart(page.content()));
    // The stretch takes the spare height, so the sections stay together at the top of a tall
    // window.
    column->addStretch(1);
    page.finish();

    // Connected only after the sections exist, because render() uses most of the card pointers
    // without a null check.
    connect(&provider_, &MainDashboardProvider::changed, this, &MainDashboardScreen::render);
    // The hover texts and the chart's series names are texts of the language.
    followLanguage(this, [this](const QString&, const QString&) { render(); });
    // Replaces the placeholders with the provider's present state without waiting for its first
    // change.
    render();
}

// The builder creates a new GraphCard on each run, so ask here each time rather than keep the
// pointer. The result is null while there is no host or its child is not a GraphCard.
GraphCard* MainDashboardScreen::specialityChart() const {
    return specialityChart_ ? qobject_cast<GraphCard*>(specialityChart_->child()) : nullptr;
}

// Works on a copy, so the provider's points keep their names. All original names are collected
// before any renaming, so a made-up label cannot take one that a later point already has: "A",
// "A", "A (2)" become "A", "A (3)", "A (2)".
std::vector<ChartData> MainDashboardScreen::withUniqueCategories(std::vector<ChartData> points) {
    std::set<QString> used;
    for (const ChartData& point : points) used.insert(point.stringValue.value_or(QString()));
    std::set<QString> taken;
    for (ChartData& point : points) {
        // A missing name counts as an empty one, so several nameless points are numbered like any
        // other repeat.
        const QString name = point.stringValue.value_or(QString());
        QString label = name;
        // A repeat takes the next number no other speciality is named with.
        for (int n = 2; taken.count(label) || (label != name && used.count(label)); ++n)
            label = QStringLiteral("%1 (%2)").arg(name).arg(n);
        taken.insert(label);
        point.stringValue = label;
    }
    return points;
}

QWidget* MainDashboardScreen::buildPeriodCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("mainDashboardPeriodCard"));
    // The calendar's callback holds this guarded pointer and does nothing once the screen is gone.
    QPointer<MainDashboardScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.start(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->provider_.onChangeDateValue(start, end);
                                      },
                                      card);
    calendar_->setObjectName(QStringLiteral("mainDashboardCalendar"));
    card->setChild(calendar_);
    return card;
}

QWidget* MainDashboardScreen::buildSpecialityRow(QWidget* parent) {
    const int gap = theme::current().space.lg;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("mainDashboardSpecialityRow"));
    auto* halves = HIS_LOCAL::bare(new QHBoxLayout(row), gap);

    auto* left = new QWidget(row);
    auto* leftColumn = HIS_LOCAL::bare(new QVBoxLayout(left), theme::current().space.sm);
    partial_ = dashboardLabel(translate("Partial_data"), "mainDashboardPartialData", {13, 600, 0}, left,
                              &theme::Tokens::danger);
    partial_->setWordWrap(true);
    // Hidden until render() finds that the provider reports partial data.
    partial_->hide();
    leftColumn->addWidget(partial_);
    // The builder reads the provider when it runs, so a refresh needs no data passed in, only a
    // new revision. The two lists are made unique separately: a speciality found once in each
    // keeps the same label in both, where a joint pass would turn the second into "Surgery (2)".
    specialityChart_ = new RebuildHost(
        [this](QWidget* host) -> QWidget* {
            GraphCard* chart = GraphFactory::dashboardPatientBySpec(withUniqueCategories(provider_.inpatient()),
                                                                    withUniqueCategories(provider_.outpatient()));
            // The factory call takes no parent; this makes the host the owner of the chart.
            chart->setParent(host);
            chart->setObjectName(QStringLiteral("mainDashboardSpecialityChart"));
            chart->setFixedHeight(kChartHeight);
            return chart;
        },
        chartRevision_, left);
    specialityChart_->setObjectName(QStringLiteral("mainDashboardSpecialityChartHost"));
    leftColumn->addWidget(specialityChart_);
    leftColumn->addStretch(1);
    halves->addWidget(left, 1);
    halves->addWidget(buildFigures(row), 1, Qt::AlignTop);
    return row;
}

QWidget* MainDashboardScreen::buildFigures(QWidget* parent) {
    const int gap = theme::current().space.md;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("mainDashboardFigures"));
    auto* column = HIS_LOCAL::bare(new QVBoxLayout(box), gap);

    auto* counts = new QWidget(box);
    auto* countRow = HIS_LOCAL::bare(new QHBoxLayout(counts), gap);
    // The "0" is a placeholder that the first render() overwrites.
    doctors_ = new HoverCard(QStringLiteral("Doctors"), QStringLiteral("0"), kFigureHeight, {}, {}, counts);
    doctors_->setObjectName(QStringLiteral("mainDashboardDoctors"));
    countRow->addWidget(doctors_, 1);
    admissions_ = new HoverCard(QStringLiteral("Admissions"), QStringLiteral("0"), kFigureHeight, {}, {}, counts);
    admissions_->setObjectName(QStringLiteral("mainDashboardAdmissions"));
    countRow->addWidget(admissions_, 1);
    column->addWidget(counts);

    column->addWidget(buildBedSlot(BedSlot::turnoverInterval, box));
    column->addWidget(buildBedSlot(BedSlot::turnoverRate, box));

    auto* lower = new QWidget(box);
    auto* halves = HIS_LOCAL::bare(new QHBoxLayout(lower), gap);
    auto* beds = new QWidget(lower);
    auto* bedColumn = HIS_LOCAL::bare(new QVBoxLayout(beds), gap);
    bedColumn->addWidget(buildBedSlot(BedSlot::averageLengthOfStay, beds));
    bedColumn->addWidget(buildBedSlot(BedSlot::occupancy, beds));
    bedColumn->addStretch(1);
    halves->addWidget(beds, 1);
    halves->addWidget(buildReadmissionCard(lower), 1);
    column->addWidget(lower);
    return box;
}

QWidget* MainDashboardScreen::buildBedSlot(BedSlot slot, QWidget* parent) {
    // The enum value is the index into the name table and both member arrays.
    const std::size_t at = std::size_t(slot);
    auto* holder = new QWidget(parent);
    holder->setObjectName(QString::fromLatin1(HIS_LOCAL::kBedSlotNames[at]));
    auto* column = HIS_LOCAL::bare(new QVBoxLayout(holder), 0);
    QWidget* card = HIS_LOCAL::bedCardOf(slot, holder);
    column->addWidget(card);
    bedSlots_[at] = holder;
    // The occupancy card takes several figures through its own setter, so it is kept apart. Its
    // entry in bedFigures_ stays null, which the loop in render() relies on to skip it.
    if (slot == BedSlot::occupancy) occupancy_ = qobject_cast<BedOccupancyRateCard*>(card);
    else bedFigures_[at] = qobject_cast<BedFigureCard*>(card);
    return holder;
}

QWidget* MainDashboardScreen::buildReadmissionCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, translate("Readmission_rate"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("mainDashboardReadmission"));
    auto* body = new QWidget(card);
    auto* column = HIS_LOCAL::bare(new QVBoxLayout(body), theme::current().space.xs);
    gauge_ = new RadialGauge(0, 100, 20, HIS_LOCAL::readmissionBands(), body);
    gauge_->setObjectName(QStringLiteral("mainDashboardReadmissionGauge"));
    column->addWidget(gauge_);
    // No source computes a readmission rate yet: no needle, no figure.
    rate_ = dashboardLabel(HIS_LOCAL::kNoFigure, "mainDashboardReadmissionRate", {16, 700, 0}, body);
    rate_->setAlignment(Qt::AlignCenter);
    column->addWidget(rate_);
    card->setChild(body);
    return card;
}

QWidget* MainDashboardScreen::buildWeekChart(QWidget* parent) {
    // No source gives the weekly points yet: both series stay empty.
    weekChart_ = GraphFactory::dashboardPatientsByWeek({}, {});
    // Created without a parent, like the speciality chart, so the page content is made its owner
    // here.
    weekChart_->setParent(parent);
    weekChart_->setObjectName(QStringLiteral("mainDashboardWeekChart"));
    weekChart_->setFixedHeight(kWeekChartHeight);
    return weekChart_;
}

// Safe to repeat: it adds no widgets itself and sets each figure from the provider's current
// state.
void MainDashboardScreen::render() {
    const QString doctors = QString::number(provider_.practitionerCount());
    // The caption is translated on every call, which is how the hover text follows a change of
    // language.
    doctors_->setValue(doctors, translate("Count_of_doctor") + QStringLiteral(":"), doctors);
    const QString admissions = QString::number(qint64(provider_.admissions().size()));
    admissions_->setValue(admissions, translate("Sum_of_inpatients") + QStringLiteral(":"), admissions);
    partial_->setVisible(provider_.partialData());
    for (std::size_t i = 0; i < kBedSlots; ++i)
        if (bedFigures_[i]) bedFigures_[i]->setFigure(provider_.bedIndicator(HIS_LOCAL::kBedSlotIndicators[i]));
    // The rate and both bed counts are set in one call, so the card shows figures of the same
    // provider state.
    occupancy_->setFigures(provider_.bedIndicator(BedIndicator::OccupancyRate), provider_.bedCount("OCCUPIED"),
                           provider_.bedCount("Total"));
    // Raising the number first means the host never gets the same revision twice in a row, which
    // is its sign to build the chart again.
    specialityChart_->setRevision(++chartRevision_);
}

} // namespace his

#include "moc_main_dashboard_screen.cpp"
