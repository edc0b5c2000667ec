/*
 * Builds the preventive dashboard as one scrolling column: the period calendar, four number cards,
 * two tables side by side and the charts. Data comes from the provider in two ways: the charts
 * take its figures once while they are built, whereas the enrolled-patients number is written by
 * render(), at the end of the constructor and again on each changed signal. The calendar works the
 * other way and passes a chosen range to the provider. A tap on the enrolled card pushes another
 * page through the app's router.
 */
#include "ui/preventive/preventive_screen.h"

#include <memory>
#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Nothing gives these figures yet.
const QString kNoFigure = QStringLiteral("—");
constexpr int kCardWidth = 225;

// Takes the base class so that it serves rows and columns alike, and returns the layout so that it
// can be created and stripped of its margins in one expression.
QBoxLayout* bare(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A grid of the dashboard: full width, ten rows, no search, paging or summary.
std::shared_ptr<AppTableMeta> gridMeta(const char* tableKey, TableColumns columns, bool hideToolbar) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = tableKey;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = hideToolbar;
    meta->columns = std::move(columns);
    return meta;
}

// The chart factory is called without a parent, so the chart gets one here before it goes into a
// layout. The shared fixed height keeps two charts in one row level.
GraphCard* sized(GraphCard* chart, const char* name, QWidget* parent) {
    chart->setParent(parent);
    chart->setObjectName(QString::fromLatin1(name));
    chart->setFixedHeight(PreventiveScreen::kChartHeight);
    return chart;
}

} // namespace HIS_LOCAL
} // namespace

PreventiveScreen::PreventiveScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preventiveScreen"));
    const int gap = theme::current().space.lg;
    ScrollingColumn page(this, QStringLiteral("preventiveScroll"), gap);
    QVBoxLayout* column = page.column();
    column->addWidget(buildPeriodCard(page.content()));
    column->addWidget(buildCards(page.content()));
    column->addWidget(buildTables(page.content()));
    column->addWidget(buildCharts(page.content()));
    column->addStretch(1);
    page.finish();

    // render() writes to enrolled_, so both this and the call below have to come after
    // buildCards(). The direct call fills the card at the start; without it the dash would stay
    // until the provider's first change.
    connect(&provider_, &PreventiveProvider::changed, this, &PreventiveScreen::render);
    render();
}

QWidget* PreventiveScreen::buildPeriodCard(QWidget* parent) {
    // The card is made empty first so that the calendar can have it as parent, and is given the
    // calendar as its child afterwards. buildTables() follows the same order.
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("preventivePeriodCard"));
    // The handler is held by the calendar, so it goes through a QPointer and does nothing once the
    // screen is gone.
    QPointer<PreventiveScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->provider_.onChangeDate(start, end);
                                      },
                                      card);
    calendar_->setObjectName(QStringLiteral("preventiveCalendar"));
    card->setChild(calendar_);
    return card;
}

QWidget* PreventiveScreen::buildCards(QWidget* parent) {
    const int gap = theme::current().space.lg;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("preventiveCards"));
    auto* flow = new FlowLayout(box, gap, gap);
    InfoCardStyle style;
    style.width = HIS_LOCAL::kCardWidth;
    style.wrapTitle = true;
    style.iconTint = &theme::Tokens::primaryTone;
    // Captures the locals of this function by reference, so it must not be kept for later. The
    // cards are laid out in the order of the calls, each starting with a dash; the returned
    // pointer is stored only for the two cards that the class keeps.
    const auto add = [&](const QString& title, const char* picture, const QString& subtitle, const char* name) {
        auto* card = new InfoCard(title, QString::fromLatin1(picture), HIS_LOCAL::kNoFigure, subtitle, style, box);
        card->setObjectName(QString::fromLatin1(name));
        flow->addWidget(card);
        return card;
    };
    appointments_ = add(translate("Appointments"), "assets/svg/appointments/calendar-appointment.svg", QString(),
                        "preventiveAppointmentsCard");
    enrolled_ = add(translate("Enrolled Patients"), "assets/svg/appointments/patients.svg", QString(),
                    "preventiveEnrolledCard");
    (void)add(translate("Average waiting Time"), "assets/svg/appointments/patients.svg", translate("Min"),
              "preventiveWaitingCard");
    (void)add(translate("Average Elapsed Time"), "assets/svg/appointments/emergency.svg", translate("Hour"),
              "preventiveElapsedCard");
    QPointer<PreventiveScreen> self(this);
    enrolled_->setOnTap([self] {
        if (self) self->openEnrolledPatients();
    });
    return box;
}

QWidget* PreventiveScreen::buildTables(QWidget* parent) {
    const int gap = theme::current().space.lg;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("preventiveTables"));
    auto* halves = HIS_LOCAL::bare(new QHBoxLayout(row), gap);

    auto* programmes = new AppCard(nullptr, translate("Programs"), nullptr, theme::cardPadding(), row);
    programmes->setObjectName(QStringLiteral("preventivePackageCard"));
    // Number 3 is skipped here, while the organization grid uses 0 to 4. The grids also differ in
    // the toolbar flag: hidden here, not hidden in the other.
    packages_ = new AppTable(HIS_LOCAL::gridMeta("preventive_package_stats_table",
                                                 {{0, readOnlyColumn("name", "Program name")},
                                                  {1, readOnlyColumn("all", "Total")},
                                                  {2, readOnlyColumn("person", "Individual")},
                                                  {4, readOnlyColumn("org", "Organization")}},
                                                 true),
                             AppTable::Options{}, programmes);
    packages_->setObjectName(QStringLiteral("preventivePackageTable"));
    programmes->setChild(packages_);
    // Two shares of five rather than one of three: the programme columns' headings fit whole.
    halves->addWidget(programmes, 2, Qt::AlignTop);

    auto* organizations = new AppCard(nullptr, translate("Organizations"), nullptr, theme::cardPadding(), row);
    organizations->setObjectName(QStringLiteral("preventiveOrganizationCard"));
    organizations_ = new AppTable(HIS_LOCAL::gridMeta("preventive_organizations_table",
                                                      {{0, readOnlyColumn("name", "Organization")},
                                                       {1, readOnlyColumn("total", "Total")},
                                                       {2, readOnlyColumn("waiting", "Waiting")},
                                                       {3, readOnlyColumn("ongoing", "Ongoing")},
                                                       {4, readOnlyColumn("result", "Result")}},
                                                      false),
                                  AppTable::Options{.showDivider = true}, organizations);
    organizations_->setObjectName(QStringLiteral("preventiveOrganizationTable"));
    organizations->setChild(organizations_);
    // With the 2 above, the width is shared 2 to 3, minimum widths permitting: 1000 left after the
    // gap gives 400 and 600. AlignTop lets each card keep its own height when the other one is
    // taller.
    halves->addWidget(organizations, 3, Qt::AlignTop);
    return row;
}

QWidget* PreventiveScreen::buildCharts(QWidget* parent) {
    const int gap = theme::current().space.lg;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("preventiveCharts"));
    auto* column = HIS_LOCAL::bare(new QVBoxLayout(box), gap);
    // The programme's charts hold built-in figures, not the server's: they say so.
    sampleMark_ = dashboardLabel(translate("Sample_data"), "preventiveSampleMark", theme::current().titleSmall, box,
                                 &theme::Tokens::danger);
    sampleMark_->setWordWrap(true);
    column->addWidget(sampleMark_);
    packageChart_ = HIS_LOCAL::sized(GraphFactory::preventivePackage(provider_.packageCounts()),
                                     "preventivePackageChart", box);
    column->addWidget(packageChart_);
    // Both charts exist before their row does, which is why sized() has to put them under it. The
    // equal stretch of 1 gives each half of the width, while the package chart above takes all of
    // it.
    const auto pair = [&](GraphCard* left, const char* leftName, GraphCard* right, const char* rightName) {
        auto* row = new QWidget(box);
        auto* halves = HIS_LOCAL::bare(new QHBoxLayout(row), gap);
        halves->addWidget(HIS_LOCAL::sized(left, leftName, row), 1);
        halves->addWidget(HIS_LOCAL::sized(right, rightName, row), 1);
        column->addWidget(row);
    };
    pair(GraphFactory::preventiveAtherosclerosis(provider_.atherosclerosisRisk()), "preventiveAtherosclerosisChart",
         GraphFactory::preventiveRiskLevel(provider_.riskLevels()), "preventiveRiskLevelChart");
    pair(GraphFactory::preventiveRisDiabetes(provider_.diabetesRisk()), "preventiveDiabetesChart",
         GraphFactory::preventiveMetabolicSyndrome(provider_.metabolicSyndromeRisk()),
         "preventiveMetabolicSyndromeChart");
    return box;
}

void PreventiveScreen::openEnrolledPatients() {
    // Without current providers there is no router to push on, and the tap has no effect.
    AppProviders* providers = AppProviders::current();
    if (!providers) return;
    // The pushed page is not awaited: it lasts until it is left, maybe after this page went.
    QCoro::Task<std::optional<QVariant>> shown = providers->app().router().push(QString::fromLatin1(kEnrolledPath));
    // A QCoro task starts at once, so the push is already under way, and letting go of the handle
    // here does not cancel it. Whatever the page returns is dropped.
    Q_UNUSED(shown);
}

// Runs again on every change, so it only sets values and creates no widgets. The other three cards
// are not written here and keep the dash they were built with; a figure that is to follow the
// provider has to be set in this method.
void PreventiveScreen::render() {
    enrolled_->setValue(QString::fromStdString(provider_.stat(PreventiveProvider::kEnrolledPatients)));
}

} // namespace his

#include "moc_preventive_screen.cpp"
