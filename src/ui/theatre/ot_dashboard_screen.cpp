/*
 * Builds the dashboard's widgets once, in the constructor, and afterwards refreshes them from the
 * provider's state. Data flows one way: the provider signals a change, render copies its counts,
 * schedules and rows into the cards and tables, and renderChart replaces the chart when its data
 * differs. User input flows the other way, from the calendar and the chart's period choice into
 * the provider. render indexes the card lists by position and dereferences the tables, so
 * buildCards and buildColumns have to run before it.
 */
#include "ui/theatre/ot_dashboard_screen.h"

#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/common/table/app_table.h"
#include "ui/frame/main_layout.h"
#include "ui/theatre/practitioner_time_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kCardGap = 16;
constexpr int kLittleGap = 4;
constexpr int kCardWidth = 240;
constexpr int kColumnsGap = 20;
constexpr int kSectionGap = 24;
constexpr const char* kLittleIcon = "assets/svg/exc.svg";
constexpr const char* kQueuedIcon = "assets/svg/appointments/patients.svg";
constexpr const char* kSurgeryIcon = "assets/svg/appointments/emergency.svg";
// The counts by priority the server does not give yet.
const QString kNoCount = QStringLiteral("\u2014");

// Turns typed records into the generic rows a table takes, in the same order; an empty list gives
// empty rows.
template <class R> TableRows dashboardRows(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

// The field is passed as a pointer to member, so one function serves each count. Missing totals
// and a missing field both read "0": totals with queued = 7 give "7", totals with queued unset
// give "0".
QString countText(const std::optional<OtDashboardTotal>& totals, std::optional<std::int64_t> OtDashboardTotal::* field) {
    if (!totals) return QStringLiteral("0");
    return QString::number((*totals).*field ? *((*totals).*field) : 0);
}

// Each call makes a fresh object, so a caller can set its own columns without changing another
// table's.
std::shared_ptr<AppTableMeta> plainMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->itemCount = 100;
    return meta;
}

// The table is handed back through the reference, which is how theatres_ and procedures_ get set,
// while the card is the return value. Qt parents own both: the table belongs to the card and the
// card to parent. The name "otDashboardTheatres" also yields "otDashboardTheatresCard" for the
// card.
QWidget* tableCard(const char* titleKey, const char* name, AppTable*& table, std::shared_ptr<AppTableMeta> meta,
                   QWidget* parent) {
    auto* card = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QString::fromLatin1(name) + QStringLiteral("Card"));
    AppTable::Options options;
    options.height = OTDashboardScreen::kTableHeight;
    table = new AppTable(std::move(meta), std::move(options), card);
    table->setObjectName(QString::fromLatin1(name));
    table->setFixedHeight(OTDashboardScreen::kTableHeight);
    card->setChild(table);
    return card;
}

} // namespace HIS_LOCAL
} // namespace

OTDashboardScreen::OTDashboardScreen(QWidget* parent, bool load) : QWidget(parent), provider_(nullptr, load) {
    setObjectName(QStringLiteral("otDashboardScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold a guarded pointer, so one that fires after the screen is gone does
    // nothing.
    QPointer<OTDashboardScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt, [self](const DateTime& start, const DateTime& end) {
        if (self) self->provider_.onChangeDateRange(start, end);
    }, bar);
    calendar_->setObjectName(QStringLiteral("otDashboardCalendar"));
    barRow->addWidget(calendar_);
    barRow->addStretch(1);
    page->addWidget(new SubHeader(bar, this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("otDashboardScroll"));
    // The content follows the viewport's width, which lets the cards wrap; with the horizontal bar
    // off, anything wider would simply be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("otDashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HIS_LOCAL::kCardGap, HIS_LOCAL::kCardGap, HIS_LOCAL::kCardGap, HIS_LOCAL::kCardGap);
    column->setSpacing(HIS_LOCAL::kSectionGap);
    column->addWidget(buildCards(content));
    column->addWidget(buildColumns(content));
    column->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    // Connected after both build calls, so no signal can reach render while the tables are still
    // null.
    connect(&provider_, &OtDashboardProvider::changed, this, &OTDashboardScreen::render);
    // setTitle takes finished text, so the titles are translated again here.
    followLanguage(this, [this](const QString&, const QString&) {
        doctors_->setTitle(translate("Doctor"));
        nurses_->setTitle(translate("Nurse"));
    });
    // Fills the widgets from the provider's starting state without waiting for a signal; this call
    // also creates the first chart.
    render();
}

// The order in which cards are pushed is a contract: render writes to them by index, and cardValue
// counts through littleCards_ and then cards_. Adding or moving a key means changing both.
QWidget* OTDashboardScreen::buildCards(QWidget* parent) {
    auto* cards = new QWidget(parent);
    cards->setObjectName(QStringLiteral("otDashboardCards"));
    auto* flow = new FlowLayout(cards, HIS_LOCAL::kCardGap, HIS_LOCAL::kCardGap);
    // The three small cards share one widget, so the flow layout wraps them as a single item.
    auto* little = new QWidget(cards);
    auto* littleColumn = new QVBoxLayout(little);
    littleColumn->setContentsMargins(0, 0, 0, 0);
    littleColumn->setSpacing(HIS_LOCAL::kLittleGap);
    for (const char* key : {"Total_procedure", "Emergency", "Routine"}) {
        auto* card = new InfoCardLittle(translate(key), QString::fromLatin1(HIS_LOCAL::kLittleIcon), QStringLiteral("0"), little);
        card->setFixedWidth(HIS_LOCAL::kCardWidth);
        littleColumn->addWidget(card);
        littleCards_.push_back(card);
    }
    flow->addWidget(little);
    InfoCardStyle style;
    style.width = HIS_LOCAL::kCardWidth;
    // Each pair deduces to two const char pointers, so literals of different lengths still form
    // one initializer list.
    for (const auto& [key, icon] : {std::pair{"Queued", HIS_LOCAL::kQueuedIcon}, std::pair{"Planned", HIS_LOCAL::kSurgeryIcon},
                                    std::pair{"In_surgery", HIS_LOCAL::kSurgeryIcon},
                                    std::pair{"Completed", HIS_LOCAL::kSurgeryIcon}}) {
        auto* card = new InfoCard(translate(key), QString::fromLatin1(icon), QStringLiteral("0"), QString(), style, cards);
        flow->addWidget(card);
        cards_.push_back(card);
    }
    return cards;
}

QWidget* OTDashboardScreen::buildColumns(QWidget* parent) {
    auto* columns = new QWidget(parent);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HIS_LOCAL::kColumnsGap);

    auto* left = new QWidget(columns);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(HIS_LOCAL::kColumnsGap);
    // A layout of its own keeps the chart's place above the staff tables; adding a new chart
    // straight to leftColumn would put it below the stretch.
    chartSlot_ = new QVBoxLayout;
    chartSlot_->setContentsMargins(0, 0, 0, 0);
    leftColumn->addLayout(chartSlot_);
    // The staff tables span today from 00:00:00 to 23:59:59, whatever range the calendar holds;
    // render later passes them staff and no dates.
    const DateTime day = provider_.today().startOfDay();
    const DateTime dayEnd = DateTime::local(day.year(), day.month(), day.day(), 23, 59, 59);
    doctors_ = new PractitionerTimeTable(day, dayEnd, translate("Doctor"), left);
    doctors_->setObjectName(QStringLiteral("otDashboardDoctors"));
    leftColumn->addWidget(doctors_);
    nurses_ = new PractitionerTimeTable(day, dayEnd, translate("Nurse"), left);
    nurses_->setObjectName(QStringLiteral("otDashboardNurses"));
    leftColumn->addWidget(nurses_);
    leftColumn->addStretch(1);

    auto* right = new QWidget(columns);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(HIS_LOCAL::kColumnsGap);
    rightColumn->addWidget(HIS_LOCAL::tableCard("OT_bed_status", "otDashboardTheatres", theatres_, theatreMeta(), right));
    rightColumn->addWidget(HIS_LOCAL::tableCard("Total_procedure", "otDashboardProcedures", procedures_, procedureMeta(), right));
    rightColumn->addStretch(1);

    // The tables take the wider share; the time tables scroll sideways within theirs.
    row->addWidget(left, 2, Qt::AlignTop);
    // Stretch 2 to 3: of 1020 pixels, 20 go to the gap, 400 to the left and 600 to the right, if
    // minimum widths allow. Top alignment keeps the shorter column from being stretched.
    row->addWidget(right, 3, Qt::AlignTop);
    return columns;
}

std::shared_ptr<AppTableMeta> OTDashboardScreen::theatreMeta() {
    auto meta = HIS_LOCAL::plainMeta();
    // Wide enough for the longest state's chip ("Emergency preparedness").
    AppTableColumnMeta status = readOnlyColumn("ot/status", "Status", EnumTableColumnType::status, 190);
    status.colors = otStatusColor();
    meta->columns = {
        {1, readOnlyColumn("ot/name", "Room", EnumTableColumnType::string, 170)},
        {2, std::move(status)},
        {3, readOnlyColumn("fullInfo", "")},
    };
    return meta;
}

std::shared_ptr<AppTableMeta> OTDashboardScreen::procedureMeta() {
    auto meta = HIS_LOCAL::plainMeta();
    meta->columns = {
        {1, readOnlyColumn("name", "Procedure_name")},
        {2, readOnlyColumn("icd9Code", "ICD")},
        {3, readOnlyColumn("count", "Total")},
    };
    return meta;
}

// One index runs through both lists: 4 minus the three small cards is 1, the "Planned" card, while
// 7 gives 4, which is past the end, and returns an empty string. Negatives are refused first,
// since they would pass the next test and turn into a huge unsigned index.
QString OTDashboardScreen::cardValue(int index) const {
    if (index < 0) return {};
    if (index < static_cast<int>(littleCards_.size())) return littleCards_[std::size_t(index)]->valueLabel()->text();
    const std::size_t at = std::size_t(index) - littleCards_.size();
    return at < cards_.size() ? cards_[at]->valueLabel()->text() : QString();
}

void OTDashboardScreen::render() {
    const auto& totals = provider_.totals();
    littleCards_[0]->setValue(HIS_LOCAL::countText(totals, &OtDashboardTotal::total));
    // Without totals these show "0" like the rest; once totals exist the dash keeps an unknown
    // count from reading as zero.
    littleCards_[1]->setValue(totals ? HIS_LOCAL::kNoCount : QStringLiteral("0"));
    littleCards_[2]->setValue(totals ? HIS_LOCAL::kNoCount : QStringLiteral("0"));
    cards_[0]->setValue(HIS_LOCAL::countText(totals, &OtDashboardTotal::queued));
    cards_[1]->setValue(HIS_LOCAL::countText(totals, &OtDashboardTotal::scheduled));
    cards_[2]->setValue(HIS_LOCAL::countText(totals, &OtDashboardTotal::inProgress));
    cards_[3]->setValue(HIS_LOCAL::countText(totals, &OtDashboardTotal::completed));
    renderChart();
    doctors_->setStaff(provider_.doctorSchedule());
    nurses_->setStaff(provider_.nurseSchedule());
    theatres_->setRows(HIS_LOCAL::dashboardRows(provider_.theatreRows()));
    procedures_->setRows(HIS_LOCAL::dashboardRows(provider_.procedures()));
}

// Compares each point's y and date, plus the period, with what the present chart was drawn from.
// The first call gets past the test because chart_ is null, so a chart exists even with no points.
void OTDashboardScreen::renderChart() {
    // Drawn anew only when its points or period changed, so other replies leave it be.
    std::vector<std::pair<double, std::optional<DateTime>>> shown;
    for (const ChartData& point : provider_.chartPoints()) shown.emplace_back(point.y, point.dateValue);
    if (chart_ && shown == chartShown_ && provider_.period() == chartPeriod_) return;
    chartShown_ = std::move(shown);
    chartPeriod_ = provider_.period();
    // The deletion is deferred because the change may stem from the chart's own period callback,
    // which could still be running.
    if (chart_) {
        chartSlot_->removeWidget(chart_);
        chart_->deleteLater();
    }
    QPointer<OTDashboardScreen> self(this);
    chart_ = GraphFactory::otDashboardTotalProcedure(provider_.chartPoints(), provider_.period(), [self](const QString& period) {
        if (self) (void)self->provider_.searchDashboardPeriod(period);
    });
    chart_->setObjectName(QStringLiteral("otDashboardChart"));
    // Adding it to the layout also gives the chart its parent, and so its owner.
    chartSlot_->addWidget(chart_);
}

} // namespace his

#include "moc_ot_dashboard_screen.cpp"
