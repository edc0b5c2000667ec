/*
 * Draws the dashboard from one holder: count cards on top, a chart beside the stock table, and the
 * recent orders below. The constructor builds the fixed frame first, then connects the holder's
 * change signal to render and calls it once by hand. Each render replaces the cards and refills
 * both tables, but replaces the chart only when what it shows differs. The stock table is also
 * rebuilt when the sidebar's state asks for another width of its first column.
 */
#include "ui/blood_bank/divav_eduv_dashboard.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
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

// One table row for each record, in the same order; no records give an empty table.
template <class R> TableRows rowsOf(const std::vector<R>& records) {
    TableRows rows;
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

using K = EnumTableColumnType;
constexpr const char* kCardIcon = "assets/svg/appointments/emergency.svg";
// Not ASCII, so it is decoded with fromUtf8 where it is used, while the icon path can go through
// fromLatin1.
constexpr const char* kDash = "\u2014";

// The order statuses as their counts name them (capitalised), which are translation keys.
constexpr const char* kOrderStatusTextKeys[] = {"Ordered",   "Sent_tolab", "Matched",  "In_matched",
                                                "Delivered", "Transfused", "Returned", "Cancelled"};

// The comparison is exact, including case: "Ordered" matches its key, "ordered" does not. A status
// outside the list is handed to translate as it came.
QString statusText(const std::string& status) {
    for (const char* key : kOrderStatusTextKeys)
        if (status == key) return translate(key);
    return translate(status);
}

// Passing the box to the layout's constructor installs the layout on it, so the box owns the
// column.
QVBoxLayout* bareColumn(QWidget* box, int spacing) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The common settings of both dashboard tables, without search, paging or summary. Each call makes
// a new object, so a rebuilt stock table never shares its columns with the one it replaces.
std::shared_ptr<AppTableMeta> gridMeta(EnumTableType type, const char* key, TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = type;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->tableKey = key;
    meta->columns = std::move(columns);
    return meta;
}

// Only the component column's width varies; the group columns are fixed at 50. The ids follow the
// array: the component has 0, A+ gets 1, and so on to O- with 8. In each pair the first text is
// the label and the second is the key.
TableColumns stockColumns(int firstWidth) {
    TableColumns columns = {{0, bloodBankCodeColumn(readOnlyColumn("componentType", "Component_name", K::string, firstWidth))}};
    const std::pair<const char*, const char*> groups[] = {{"A+", "A_POSITIVE"}, {"A-", "A_NEGATIVE"}, {"B+", "B_POSITIVE"},
                                                          {"B-", "B_NEGATIVE"}, {"AB+", "AB_POSITIVE"}, {"AB-", "AB_NEGATIVE"},
                                                          {"O+", "O_POSITIVE"}, {"O-", "O_NEGATIVE"}};
    int id = 1;
    for (const auto& [label, key] : groups) columns.push_back({id++, readOnlyColumn(key, label, K::string, 50)});
    return columns;
}

// Practitioner and patient may be missing from an order, so the columns that read through them
// test first and give an empty value instead of dereferencing.
TableColumns orderColumns() {
    using O = BloodOrder;
    return {
        {0, recordColumn<O>("practitioner/fullName", "Ordered_doctor",
                            [](const O& o) { return o.practitioner ? std::optional(o.practitioner->fullName()) : std::nullopt; })},
        {1, recordColumn<O>("diagnosisCode", "Diagnosis_code", &O::diagnosisCode)},
        {2, bloodBankCodeColumn(recordColumn<O>("patient/bloodGroup", "Blood_group",
                            [](const O& o) { return o.patient ? o.patient->bloodGroup : std::nullopt; }))},
        {3, recordColumn<O>("weight", "Weight", &O::weight)},
        {4, recordColumn<O>("patient/fullName", "Patient_name",
                            [](const O& o) { return o.patient ? std::optional(o.patient->fullName()) : std::nullopt; })},
    };
}

// The picture is a one-colour line drawing.
InfoCard* numberCard(const QString& title, const QString& value, QWidget* parent) {
    InfoCardStyle style;
    // A pointer to the token member, not a colour: the card can look the colour up in whichever
    // theme it is given.
    style.iconTint = &theme::Tokens::accent;
    return new InfoCard(title, QString::fromLatin1(kCardIcon), value, QString(), style, parent);
}

QLabel* dashLabel(const char* name, QWidget* parent) {
    return dashboardLabel(QString::fromUtf8(kDash), name, theme::current().titleMedium, parent, &theme::Tokens::mutedText);
}

} // namespace HIS_LOCAL
} // namespace

// The sections must exist before render runs, as it uses the card flow, the chart slot and both
// tables without testing them.
DivavEduvDashboard::DivavEduvDashboard(QWidget* parent, SideBarProvider* sideBar) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodBankDashboard"));
    // A sidebar passed in wins over the application's. If neither exists the pointer stays null,
    // and the page acts as if the sidebar were open.
    if (!sideBar)
        if (AppProviders* providers = AppProviders::current()) sideBar = &providers->sideBar();
    sideBar_ = sideBar;

    ScrollingColumn page(this, QStringLiteral("bloodBankDashboardScroll"), kGap);
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();
    cards_ = new QWidget(content);
    cards_->setObjectName(QStringLiteral("bloodBankDashboardCards"));
    cardFlow_ = new FlowLayout(cards_, kGap, kGap);
    cardFlow_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(cards_);
    column->addWidget(buildHalves(content));
    column->addWidget(buildOrders(content));
    column->addStretch(1);
    page.finish();

    connect(&holder_, &DivavEduvDashboardProvider::changed, this, &DivavEduvDashboard::render);
    // Rebuilds only on a real change of width. With 205 in place, closing the sidebar asks for 280
    // and rebuilds; a further signal while it is still closed compares 280 with 280 and does
    // nothing.
    if (sideBar_) connect(sideBar_, &SideBarProvider::changed, this, [this] {
            if (componentColumnWidth() != (sideBarOpen() ? kComponentOpenWidth : kComponentClosedWidth)) buildStockTable();
        });
    // The first drawing, for whatever the holder has now; later ones follow its signal.
    render();
}

DivavEduvDashboard::~DivavEduvDashboard() = default;

bool DivavEduvDashboard::sideBarOpen() const { return !sideBar_ || sideBar_->isOpen(); }

// The width is read back from the table's own description, so it tells what was built, not what
// the sidebar wants. It is 0 before the first build or when the column has no width.
int DivavEduvDashboard::componentColumnWidth() const {
    if (!stockMeta_ || stockMeta_->columns.empty()) return 0;
    return int(stockMeta_->columns.front().column.width.value_or(0));
}

// Both halves have stretch 1 and share the width equally. The chart box starts empty and is filled
// by renderChart.
QWidget* DivavEduvDashboard::buildHalves(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("bloodBankDashboardHalves"));
    auto* halves = new QHBoxLayout(row);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(kGap);
    auto* chartBox = new QWidget(row);
    chartBox->setObjectName(QStringLiteral("bloodBankDashboardChartBox"));
    chartSlot_ = HIS_LOCAL::bareColumn(chartBox, theme::current().space.xs);
    halves->addWidget(chartBox, 1, Qt::AlignTop);

    auto* card = new AppCard(nullptr, translate("Blood_stock"), nullptr, theme::cardPadding(), row);
    card->setObjectName(QStringLiteral("bloodBankDashboardStockCard"));
    auto* stockColumn = new QWidget(card);
    QVBoxLayout* lines = HIS_LOCAL::bareColumn(stockColumn, theme::current().space.xs);
    // The table has a container of its own so that buildStockTable can empty it without touching
    // the failure label below.
    stockCard_ = new QWidget(stockColumn);
    stockSlot_ = HIS_LOCAL::bareColumn(stockCard_, 0);
    lines->addWidget(stockCard_);
    stockFailed_ = HIS_LOCAL::dashLabel("bloodBankDashboardStockFailed", stockColumn);
    stockFailed_->hide();
    lines->addWidget(stockFailed_);
    card->setChild(stockColumn);
    halves->addWidget(card, 1, Qt::AlignTop);
    // Called last because it needs stockSlot_ and stockCard_.
    buildStockTable();
    return row;
}

void DivavEduvDashboard::buildStockTable() {
    // takeAt gives up the layout item but does not delete its widget, so both are deleted here.
    // The old table dies at once, and stock_ must be set again before anything reads it.
    while (QLayoutItem* item = stockSlot_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    stockMeta_ = HIS_LOCAL::gridMeta(EnumTableType::basic, "blood_stock_dashboard_table",
                                     HIS_LOCAL::stockColumns(sideBarOpen() ? kComponentOpenWidth : kComponentClosedWidth));
    AppTable::Options options;
    // The holder's rows go in at construction, so a rebuild caused by the sidebar shows them
    // without waiting for a render.
    options.rows = HIS_LOCAL::rowsOf(holder_.stockRows());
    options.height = kStockHeight;
    stock_ = new AppTable(stockMeta_, std::move(options), stockCard_);
    stock_->setObjectName(QStringLiteral("bloodBankDashboardStock"));
    stockSlot_->addWidget(stock_);
}

// Built without rows; render supplies them.
QWidget* DivavEduvDashboard::buildOrders(QWidget* parent) {
    auto* card = new AppCard(nullptr, translate("Recent_blood_order_history"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("bloodBankDashboardOrdersCard"));
    ordersMeta_ = HIS_LOCAL::gridMeta(EnumTableType::full, "blood_order_history_dashboard_table", HIS_LOCAL::orderColumns());
    AppTable::Options options;
    options.height = kOrdersHeight;
    orders_ = new AppTable(ordersMeta_, std::move(options), card);
    orders_->setObjectName(QStringLiteral("bloodBankDashboardOrders"));
    card->setChild(orders_);
    return card;
}

void DivavEduvDashboard::render() {
    renderCards();
    renderChart();
    stock_->setRows(HIS_LOCAL::rowsOf(holder_.stockRows()));
    // The dash appears only when loading failed and there is nothing to show. Rows still held
    // after a failure stay visible without it.
    stockFailed_->setVisible(holder_.state(DivavEduvDashboardProvider::Part::stock) ==
                                 DivavEduvDashboardProvider::PartState::failed &&
                             holder_.stockRows().empty());
    orders_->setRows(HIS_LOCAL::rowsOf(holder_.recentOrders()));
}

// Starts from an empty flow each time, so cards for statuses that have disappeared do not linger.
void DivavEduvDashboard::renderCards() {
    while (QLayoutItem* item = cardFlow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DashCount& count : holder_.orderCounts()) {
        // A count without a number is shown as 0.
        auto* card = HIS_LOCAL::numberCard(HIS_LOCAL::statusText(count.status), QString::number(count.count.value_or(0)), cards_);
        card->setObjectName(QStringLiteral("bloodBankDashboardCard:") + QString::fromStdString(count.status));
        cardFlow_->addWidget(card);
    }
    if (holder_.state(DivavEduvDashboardProvider::Part::orderCounts) == DivavEduvDashboardProvider::PartState::failed)
        cardFlow_->addWidget(HIS_LOCAL::dashLabel("bloodBankDashboardCountsFailed", cards_));
    // No figure of their own yet: shown as unknown, not as zero.
    for (const auto& [key, name] : {std::pair{"Other_hospital_requests", "bloodBankDashboardOtherHospitals"},
                                    std::pair{"Blood_stock", "bloodBankDashboardStockCount"}}) {
        auto* card = HIS_LOCAL::numberCard(translate(key), QString::fromUtf8(HIS_LOCAL::kDash), cards_);
        card->setObjectName(QString::fromLatin1(name));
        cardFlow_->addWidget(card);
    }
}

void DivavEduvDashboard::renderChart() {
    // Drawn anew only when its points, options or component changed.
    std::vector<std::pair<QString, double>> points;
    // Only a point's name and its y value enter the comparison; a change in any other part of a
    // point does not cause a redraw. A missing name counts as an empty one.
    for (const ChartData& point : holder_.chartPoints()) points.emplace_back(point.stringValue.value_or(QString()), point.y);
    auto shown = std::make_pair(std::move(points), std::make_pair(holder_.componentOptions(), holder_.selectedComponent()));
    // The first call always draws, because there is no chart yet.
    if (chart_ && chartShown_ == shown) return;
    chartShown_ = std::move(shown);
    if (chart_) {
        chartSlot_->removeWidget(chart_);
        chart_->hide();
        // Deletion waits for the event loop, so a render reached from the old chart's own option
        // callback does not destroy it while its code is running. It is hidden meanwhile.
        chart_->deleteLater();
    }
    QPointer<DivavEduvDashboard> self(this);
    chart_ = GraphFactory::bloodDashboard(holder_.chartPoints(), holder_.componentOptions(),
                                          QString::fromStdString(holder_.selectedComponent()), [self](const QString& option) {
                                              // The task is not awaited; the page redraws when the
                                              // holder signals a change.
                                              if (self) (void)self->holder_.searchBloodCompCount(option.toStdString());
                                          });
    chart_->setParent(chartSlot_->parentWidget());
    chart_->setObjectName(QStringLiteral("bloodBankDashboardChart"));
    chartSlot_->addWidget(chart_);
    // setParent leaves a widget hidden, so it has to be shown explicitly.
    chart_->show();
}

} // namespace his

#include "moc_divav_eduv_dashboard.cpp"
