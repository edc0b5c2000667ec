/*
 * Puts together the laboratory dashboard: a day bar, a table of urgent orders and three columns of
 * counts with a pie each. The day bar and the columns work through the holder, whose changed
 * signal runs render(); this picks the loading or content page and refills the columns. The urgent
 * table takes no part in that and fetches its rows through its own meta. All widgets are built
 * before the connection and the first render(), which needs them.
 */
#include "ui/lab/lab_dashboard_screen.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/lab/lab_repo.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/chart_backend.h"
#include "ui/common/chart/chart_pane.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/lab/lab_dashboard_date_filter.h"
#include "ui/common/table/app_table.h"
#include "ui/frame/main_layout.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kGap = 16;
constexpr int kLittleGap = 6;
constexpr int kPieHeight = 320;
constexpr int kUrgentTableHeight = 460;

// Turns a response into column rows, in the response's order. The label function picks the field
// to show and returns an optional; a missing label becomes an empty text and a missing count 0, so
// no entry is dropped.
template <class R, class Label>
std::vector<LabDashboardCountColumn::Row> rowsOf(const ListResponse<R>& page, Label label) {
    std::vector<LabDashboardCountColumn::Row> rows;
    for (const R& row : page.data)
        rows.push_back({QString::fromStdString(label(row).value_or(std::string())), row.count.value_or(0)});
    return rows;
}

// Describes the urgent orders table: its filter, its source and its columns. The filter set here
// holds no day, and render() leaves the table alone, so stepping the day bar does not refill it
// from this screen.
std::shared_ptr<AppTableMeta> urgentTable() {
    using T = LabMainOrder;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->itemCount = LabDashboardScreen::kUrgentRows;
    auto filter = std::make_shared<BaseFilter>();
    // Limits the table to orders whose urgent field is true.
    filter->setFilterAnd("urgent", "EQ", Json(true));
    filter->setRange(100, 0);
    meta->filter = std::move(filter);
    // Each fetch takes its filter by value and passes it to the repository's order search.
    meta->fetch = pageSource([](BaseFilter f) { return LabRepoImpl::instance().searchLabMainOrder(f); });
    // The time remaining: the order's derived "duration" is negative while time remains.
    AppTableColumnMeta remaining = recordColumn<T>("duration", "Ordered_date", [](const T& o) -> std::optional<std::int64_t> {
        // The sign is turned for the countdown: a duration of -90 becomes 90 remaining, and 30
        // becomes -30, meaning overdue. An order without a duration stays without a value instead
        // of counting as 0.
        const std::optional<std::int64_t> late = o.duration();
        if (!late) return std::nullopt;
        return -*late;
    }, K::countDown);
    remaining.disableSearch = true;
    AppTableColumnMeta status = recordColumn<T>("specimen/status/nameMn", "Status", [](const T& o) -> std::optional<std::string> {
        // The specimen and its status can each be missing, so both are checked before the name is
        // read; the cell then has no value.
        if (!o.specimen || !o.specimen->status) return std::nullopt;
        return o.specimen->status->nameMn;
    }, K::status);
    status.colors = labOrderStatusColor();
    status.disableSearch = true;
    // The remaining and status columns are moved in here, so they have to be fully set up above
    // and not used afterwards.
    meta->columns = {
        {1, recordColumn<T>("dateCreated", "Ordered_date", &T::dateCreated, K::datetime)},
        {4, std::move(remaining)},
        {3, recordColumn<T>("service/name", "Name", [](const T& o) { return nested(o.service, &LabService::name); })},
        {16, recordColumn<T>("patient/fullName", "Patient", [](const T& o) -> std::optional<std::string> {
             if (!o.patient) return std::nullopt;
             return o.patient->fullName();
         })},
        {2, recordColumn<T>("patient/code", "Patient_ID", [](const T& o) { return nested(o.patient, &Patient::code); })},
        {9, std::move(status)},
    };
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

// Lays out the total card, the place for the row cards and the pie, from top to bottom. The row
// icon is kept because the cards are made later, in setRows(); until then the total reads 0.
LabDashboardCountColumn::LabDashboardCountColumn(const QString& title, const QString& totalIcon, QString rowIcon,
                                                 QWidget* parent)
    : QWidget(parent), rowIcon_(std::move(rowIcon)) {
    setObjectName(QStringLiteral("labDashboardCountColumn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    total_ = new InfoCard(title, totalIcon, QStringLiteral("0"), QString(), this);
    column->addWidget(total_);
    // An inner layout, so that new row cards always land between the total and the pie.
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(theme::current().space.sm);
    column->addLayout(rows_);
    pie_ = new ChartPane(this);
    pie_->setObjectName(QStringLiteral("labDashboardPie"));
    pie_->setMinimumHeight(HIS_LOCAL::kPieHeight);
    column->addWidget(pie_);
    column->addStretch(1);
}

// Replaces the whole content of the column. The total is the number of rows, not the sum of their
// counts: rows counting 5, 3 and 2 give a total of 3.
void LabDashboardCountColumn::setRows(const std::vector<Row>& rows, const std::vector<ChartData>& chart) {
    total_->setValue(QString::number(rows.size()));
    // The old cards go first, otherwise every notification would add another set below the last
    // one.
    for (InfoCardLittle* card : rowCards_) {
        rows_->removeWidget(card);
        delete card;
    }
    rowCards_.clear();
    for (const Row& row : rows) {
        auto* card = new InfoCardLittle(row.label, rowIcon_, QString::number(row.count), QString(), HIS_LOCAL::kLittleGap, this);
        rows_->addWidget(card);
        rowCards_.push_back(card);
    }
    // The legend names each slice; the slice itself shows its count.
    chart::PieSeries pie;
    // The slice's text is x cut to a whole number, while its size comes from y. A point without a
    // stringValue gets an empty legend text.
    for (const ChartData& point : chart)
        pie.slices.push_back({.label = QString::number(static_cast<qint64>(point.x)),
                              .legendText = point.stringValue.value_or(QString()),
                              .value = point.y});
    // An empty chart is drawn as well, as a pie without slices, so no slices of an earlier day are
    // left standing.
    pie_->draw({.kind = chart::Kind::pie, .look = chart::Look::plain, .legend = chart::LegendSide::top,
                .pies = {std::move(pie)}});
}

LabDashboardScreen::LabDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labDashboardScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    dateFilter_ = new LaboratoryDashboardDateFilter(provider_, bar);
    barRow->addWidget(dateFilter_, 1);
    subHeader_ = new SubHeader(bar, this);
    page->addWidget(subHeader_);

    // Page 0 is the loading view and page 1 the scrolling content; render() picks them by index,
    // so this order must be kept.
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("labDashboardBody"));
    stack_->addWidget(new DashboardLoading(stack_));
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(QStringLiteral("labDashboardScroll"));
    // Lets the content follow the width of the viewport and scroll only when it needs more room.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildContent(scroll->viewport()));
    stack_->addWidget(scroll);
    page->addWidget(stack_, 1);

    connect(&provider_, &LaboratoryDashboardProvider::changed, this, &LabDashboardScreen::render);
    render();
}

// Stacks the urgent card above the three count columns and stores the column pointers that
// render() fills. It has to run before the first render().
QWidget* LabDashboardScreen::buildContent(QWidget* parent) {
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("labDashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    column->setSpacing(HIS_LOCAL::kGap);
    column->addWidget(buildUrgentCard(content));
    auto* counts = new QWidget(content);
    counts->setObjectName(QStringLiteral("labDashboardCounts"));
    auto* row = new QHBoxLayout(counts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HIS_LOCAL::kGap);
    type_ = new LabDashboardCountColumn(translate("Type"), QStringLiteral("assets/svg/welcome_new/inventory.svg"),
                                        QStringLiteral("assets/svg/welcome_new/admin.svg"), counts);
    type_->setObjectName(QStringLiteral("labDashboardTypeColumn"));
    priority_ = new LabDashboardCountColumn(translate("Priority"), QStringLiteral("assets/svg/appointments/patients.svg"),
                                            QStringLiteral("assets/svg/appointments/dash-OPT.svg"), counts);
    priority_->setObjectName(QStringLiteral("labDashboardPriorityColumn"));
    service_ = new LabDashboardCountColumn(translate("Service"), QStringLiteral("assets/svg/appointments/patients.svg"),
                                           QStringLiteral("assets/svg/appointments/patients.svg"), counts);
    service_->setObjectName(QStringLiteral("labDashboardServiceColumn"));
    // Equal stretch gives the columns the same width. Top alignment leaves each at its own height,
    // so a column with few rows starts level with a longer one.
    for (LabDashboardCountColumn* part : {type_, priority_, service_}) row->addWidget(part, 1, Qt::AlignTop);
    column->addWidget(counts);
    column->addStretch(1);
    return content;
}

QWidget* LabDashboardScreen::buildUrgentCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, translate("Emergency"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("labDashboardUrgentCard"));
    AppTable::Options options;
    options.height = HIS_LOCAL::kUrgentTableHeight;
    urgent_ = new AppTable(HIS_LOCAL::urgentTable(), std::move(options), card);
    urgent_->setObjectName(QStringLiteral("labDashboardUrgentTable"));
    // The layout may not squeeze the table below this height; the page scrolls instead.
    urgent_->setMinimumHeight(HIS_LOCAL::kUrgentTableHeight);
    card->setChild(urgent_);
    return card;
}

// Runs for every notification, including those during loading: the columns are then refilled while
// the loading page covers them. Each lambda names the field that serves as the row label for its
// response type.
void LabDashboardScreen::render() {
    stack_->setCurrentIndex(provider_.isLoading() ? 0 : 1);
    type_->setRows(HIS_LOCAL::rowsOf(provider_.typeCounts(), [](const LabDashboardType& r) { return r.type; }),
                   provider_.typeChart());
    priority_->setRows(HIS_LOCAL::rowsOf(provider_.priorityCounts(), [](const LabDashboardPriority& r) { return r.priority; }),
                       provider_.priorityChart());
    service_->setRows(HIS_LOCAL::rowsOf(provider_.serviceCounts(), [](const LabDashboardService& r) { return r.service; }),
                      provider_.serviceChart());
}

} // namespace his

#include "moc_lab_dashboard_screen.cpp"
