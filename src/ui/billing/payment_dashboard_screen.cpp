/*
 * Shows the payments of a period: six figures, a chart of four series, the recent invoices and the
 * income by payment type. A provider holds the data; the calendar, the cashier search and the
 * chart's period choice tell it what was picked, and its changed signal runs render(). That method
 * writes the figures and the income rows into widgets that stay, while the chart and the invoice
 * grid sit in rebuild hosts and are made anew for a new revision.
 */
#include "ui/billing/payment_dashboard_screen.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/chart/graph_card_model.h"
#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/base/money.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/billing/move_columns.h"
#include "ui/billing/period_grid_page.h"
#include "ui/billing/server_paged_grid.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/default_card.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/payment_dashboard_palette.h"
#include "ui/theme/theme.h"
#include "ui/theme/themed_argb.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using Figure = PaymentDashboardScreen::Figure;

// Read by the index that render() casts to Figure, as are the two tables below, so all three must
// keep that enum's order. Entry 2, for example, is the not-paid figure in each of them.
constexpr const char* kFigureTitleTextKeys[] = {"Paid",    "Income",         "Not_paid",
                                                "Returns", "Returns_amount", "Returns_unpaid_amount"};
constexpr const char* kFigureNames[] = {"paymentDashboardPaid",    "paymentDashboardIncome",
                                        "paymentDashboardNotPaid", "paymentDashboardReturns",
                                        "paymentDashboardReturnsAmount", "paymentDashboardReturnsUnpaidAmount"};
constexpr theme::ThemedArgb kFigureColours[] = {
    theme::paymentDashboard::paidFigure,    theme::paymentDashboard::paidFigure,
    theme::paymentDashboard::notPaidFigure, theme::paymentDashboard::returnsFigure,
    theme::paymentDashboard::returnsFigure, theme::paymentDashboard::returnsFigure};
// These catch a missing or extra entry only; two swapped entries still compile and would put a
// figure under the wrong title.
static_assert(std::size(kFigureTitleTextKeys) == PaymentDashboardScreen::kFigureCount);
static_assert(std::size(kFigureNames) == PaymentDashboardScreen::kFigureCount);
static_assert(std::size(kFigureColours) == PaymentDashboardScreen::kFigureCount);

// The chart's choices, in the order of PaymentChartPeriod.
constexpr PaymentChartPeriod kChartPeriods[] = {PaymentChartPeriod::day, PaymentChartPeriod::week,
                                                PaymentChartPeriod::month};
// Used both ways: chartModel() goes from the enum value to the text, and buildChart() from a
// picked text back to the entry of kChartPeriods at the same index.
constexpr const char* kChartPeriodTextKeys[] = {"Day", "Week", "Month"};
static_assert(std::size(kChartPeriods) == std::size(kChartPeriodTextKeys));

QString amountText(const Money& amount) { return QString::fromStdString(amount.format("")); }

// Only marks the column; buildInvoiceGrid() also turns the summary on for its grid.
AppTableColumnMeta summed(AppTableColumnMeta column) {
    column.summary = TableSummaryFunction::sum;
    return column;
}

AppTableColumnMeta moveType() {
    AppTableColumnMeta column = moveColumns::plain("move_type", "Type");
    column.labels = moveTypeMap();
    return column;
}

// A grid of the dashboard: full, rows of 34, no header search.
std::shared_ptr<AppTableMeta> gridMeta(TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = PaymentDashboardScreen::kRowHeight;
    meta->showSearch = false;
    meta->columns = std::move(columns);
    return meta;
}

// The name is translated at once and stored as text, so a chart keeps the language it was built in
// until a new one replaces it.
GraphChartSeries series(const char* nameKey, std::uint32_t colour, std::vector<ChartData> points) {
    return GraphChartSeries{
        .name = translate(nameKey), .color = colour, .data = std::move(points), .markerSettings = ChartMarker{}};
}

// The credit notes' day sums are negative (signed amounts); the chart's value axis begins at 0,
// so they are drawn as the amounts returned.
std::vector<ChartData> returned(std::vector<ChartData> points) {
    // The points are a copy, so the provider's series stay signed. A day sum of -1500 is drawn at
    // 1500.
    for (ChartData& point : points) point.y = -point.y;
    return points;
}

// Paid and unpaid days go in as they come, while both returns series pass through returned()
// first. The callback ends up in the options and later gets the text of the picked period, not its
// enum value.
GraphCardModel chartModel(const PaymentDashboardSeries& days, PaymentChartPeriod period,
                          GraphCardModel::OnChangeFilter onChange) {
    std::vector<GraphChartSeries> lines{
        series("Paid", theme::chart::green, days.paid),
        series("Not_paid", theme::chart::red, days.notPaid),
        series("Returns", theme::paymentDashboard::returnsSeries, returned(days.returns)),
        series("Returns_unpaid_amount", theme::chart::blue, returned(days.returnsUnpaid)),
    };
    GraphCardModel::Options options;
    options.dateType = ChartDateType::full;
    options.defaultLegend = KitLegend{.position = KitLegendPosition::bottom};
    options.legend = GraphCardLegendModel{.showLegend = true};
    options.legendType = LegendType::dropdown;
    options.options = PaymentDashboardScreen::chartPeriodTexts();
    // Has to equal one of the texts in options; both come from the same keys through translate().
    // For week the cast gives index 1 and so the text of "Week".
    options.selectedOption = translate(kChartPeriodTextKeys[std::size_t(period)]);
    options.onChangeFilter = std::move(onChange);
    return GraphCardModel(std::move(lines), translate("Payments"), ChartXAxisType::date, std::move(options));
}

// The card comes back without its content: the caller makes that with the card as parent and then
// calls setChild(). The action may be null, as for the income card.
AppCard* titledCard(const char* name, const QString& title, QWidget* action, QWidget* parent) {
    auto* card = new AppCard(nullptr, title, action, theme::cardPadding(), parent);
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

QVBoxLayout* bareColumn(QWidget* box, int spacing) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace HIS_LOCAL
} // namespace

PaymentDashboardScreen::PaymentDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paymentDashboardScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("paymentDashboardScroll"));
    content_ = page.content();
    QVBoxLayout* column = page.column();
    // Guarded because the widgets that call back are children of the screen, deleted only after
    // the member holder_ is destroyed.
    QPointer<PaymentDashboardProvider> holder(&holder_);
    calendar_ = addPeriodCard(
        column, content_, QStringLiteral("paymentDashboard"), holder_.startDate(),
        [holder](const DateTime& start, const DateTime& end) {
            if (holder) holder->onChangeDate(start, end);
        },
        [this](QWidget* row) { return buildCashier(row); });
    column->addSpacing(t.space.lg - t.space.sm);
    column->addWidget(buildFigures(content_));
    column->addSpacing(t.space.lg);
    column->addWidget(buildContent(content_));
    column->addStretch(1);
    page.finish();

    // Has to come after buildFigures(), which fills figures_, as the callback dereferences every
    // entry. Each colour has a light and a dark value, so it is picked again when the theme
    // changes.
    theme::follow(this, [this] {
        const bool dark = theme::current().dark;
        for (std::size_t i = 0; i < kFigureCount; ++i)
            theme::setDataInk(figures_[i]->valueLabel(), QColor::fromRgba(HIS_LOCAL::kFigureColours[i].in(dark)));
    });
    connect(&holder_, &PaymentDashboardProvider::changed, this, &PaymentDashboardScreen::render);
    // The series' names and the move types are texts of the language.
    followLanguage(this, [this](const QString&, const QString&) { render(); });
    render();
}

PaymentDashboardScreen::~PaymentDashboardScreen() = default;

// Looked up on each call because the host replaces its child on a new revision, which would leave
// a kept pointer stale. Null before the host is made or while it holds no chart.
GraphCard* PaymentDashboardScreen::chart() const {
    return chartHost_ ? qobject_cast<GraphCard*>(chartHost_->child()) : nullptr;
}

AppTable* PaymentDashboardScreen::invoiceTable() const {
    return invoiceHost_ ? qobject_cast<AppTable*>(invoiceHost_->child()) : nullptr;
}

// The cashier: the practitioner whose invoices and payments both searches keep; cleared, everyone's.
QWidget* PaymentDashboardScreen::buildCashier(QWidget* parent) {
    QPointer<PaymentDashboardProvider> holder(&holder_);
    AppAutoCompleteAsync::Options field;
    field.hintText = translate("Practitioner");
    field.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    field.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    field.onSelected = [holder](const AutocompleteItem& item) {
        if (holder) holder->onChangePractitioner(item);
    };
    // Clearing is a call of its own: onSelected takes an item, and there is none to pass here.
    field.onClear = [holder] {
        if (holder) holder->onClearPractitioner();
    };
    cashier_ = new AppAutoCompleteAsync(std::move(field), nullptr, parent);
    cashier_->setObjectName(QStringLiteral("paymentDashboardCashier"));
    cashier_->setFixedWidth(kCashierWidth);
    return cashier_;
}

QWidget* PaymentDashboardScreen::buildFigures(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("paymentDashboardFigures"));
    auto* flow = new FlowLayout(box, kCardGap, kCardGap);
    flow->setContentsMargins(0, 0, 0, 0);
    QFont valueFont = theme::fontFor(theme::current(), theme::TextStyle{32, 800, 0});
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        // The 0 is a placeholder that render() overwrites at the end of the constructor. Title,
        // object name and slot in figures_ all use the same i.
        DashboardCard* card =
            dashboardCardWidget(translate(HIS_LOCAL::kFigureTitleTextKeys[i]), QStringLiteral("0"), valueFont, box);
        card->setObjectName(QString::fromLatin1(HIS_LOCAL::kFigureNames[i]));
        flow->addWidget(card);
        figures_[i] = card;
    }
    return box;
}

QWidget* PaymentDashboardScreen::buildContent(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("paymentDashboardContent"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.lg);
    // Stretch 2 to 1: of 900 pixels left after the gap, the left column gets 600 and the income
    // card 300 if their size limits permit. AlignTop lets each keep its own height instead of
    // growing to the taller one.
    row->addWidget(buildLeftColumn(box), 2, Qt::AlignTop);
    row->addWidget(buildIncomeCard(box), 1, Qt::AlignTop);
    return box;
}

QWidget* PaymentDashboardScreen::buildLeftColumn(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("paymentDashboardLeft"));
    QVBoxLayout* column = HIS_LOCAL::bareColumn(box, theme::current().space.lg);
    // The host runs the builder again for a new revision, so buildChart() reads the provider when
    // called and no data is captured here.
    chartHost_ = new RebuildHost([this](QWidget* host) { return buildChart(host); }, revision_, box);
    chartHost_->setObjectName(QStringLiteral("paymentDashboardChartHost"));
    column->addWidget(chartHost_);

    viewAll_ = new AppTextButton(translate("View_all"), &PaymentDashboardScreen::openOrderDetailList, box);
    viewAll_->setObjectName(QStringLiteral("paymentDashboardViewAll"));
    AppCard* invoices = HIS_LOCAL::titledCard("paymentDashboardInvoicesCard", translate("Recent_invoices"), viewAll_, box);
    invoiceHost_ = new RebuildHost([this](QWidget* host) { return buildInvoiceGrid(host); }, revision_, invoices);
    invoiceHost_->setObjectName(QStringLiteral("paymentDashboardInvoicesHost"));
    invoices->setChild(invoiceHost_);
    column->addWidget(invoices);
    return box;
}

QWidget* PaymentDashboardScreen::buildIncomeCard(QWidget* parent) {
    AppCard* card = HIS_LOCAL::titledCard("paymentDashboardIncomeCard", translate("Income"), nullptr, parent);
    // Not in a rebuild host: this one table stays and render() replaces its rows.
    auto meta = HIS_LOCAL::gridMeta(incomeColumns());
    meta->tableKey = "income_table";
    meta->showPagination = false;
    income_ = new AppTable(std::move(meta), {}, card);
    income_->setObjectName(QStringLiteral("paymentDashboardIncome"));
    card->setChild(income_);
    return card;
}

QWidget* PaymentDashboardScreen::buildChart(QWidget* parent) {
    QPointer<PaymentDashboardProvider> holder(&holder_);
    // Maps the picked text back to a period, translating the choices again at the time of the
    // pick. The second text gives index 1 and so PaymentChartPeriod::week; a text that matches
    // none changes nothing.
    const auto onChange = [holder](const QString& shown) {
        if (!holder) return;
        const std::vector<QString> texts = chartPeriodTexts();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == shown) holder->setChartPeriod(HIS_LOCAL::kChartPeriods[i]);
    };
    auto* chart = new GraphCard(HIS_LOCAL::chartModel(holder_.series(), holder_.chartPeriod(), onChange), parent);
    chart->setObjectName(QStringLiteral("paymentDashboardChart"));
    chart->setFixedHeight(kChartHeight);
    return chart;
}

// The rows are fixed when the grid is built, so changed invoices show only once the host has built
// another grid.
QWidget* PaymentDashboardScreen::buildInvoiceGrid(QWidget* parent) {
    auto meta = HIS_LOCAL::gridMeta(invoiceColumns());
    meta->itemCount = kInvoicesPerPage;
    meta->showSummary = true;
    // The period's invoices as held, paged here.
    meta->fetch = localPageSource(tableRowsOf(holder_.invoices()));
    AppTable::Options options;
    // A whole page under the header, with room for the sideways bar.
    options.height = kRowHeight * (kInvoicesPerPage + 1) + kScrollBarRoom;
    auto* grid = new AppTable(std::move(meta), std::move(options), parent);
    grid->setObjectName(QStringLiteral("paymentDashboardInvoices"));
    return grid;
}

// Runs on a provider change, on a language change and once from the constructor. The revision goes
// up each time, even when the data is the same, because a language change must renew the chart and
// the grid too.
void PaymentDashboardScreen::render() {
    for (std::size_t i = 0; i < kFigureCount; ++i) figures_[i]->valueLabel()->setText(figureText(holder_.counters(), Figure(i)));
    ++revision_;
    chartHost_->setRevision(revision_);
    invoiceHost_->setRevision(revision_);
    // Set in place, with no revision involved, since the income table is never rebuilt.
    income_->setRows(tableRowsOf(holder_.journalsIncome()));
}

// Two figures are counts and print as plain numbers; the other four are money and go through
// amountText(). The empty text after the switch answers a value outside the enum.
QString PaymentDashboardScreen::figureText(const PaymentDashboardCounters& counters, Figure figure) {
    switch (figure) {
    case Figure::paid: return QString::number(counters.paidCount);
    case Figure::income: return HIS_LOCAL::amountText(counters.income);
    case Figure::notPaid: return HIS_LOCAL::amountText(counters.notPaid);
    case Figure::returns: return QString::number(counters.returns);
    case Figure::returnsAmount: return HIS_LOCAL::amountText(counters.returnsAmount);
    case Figure::returnsUnpaidAmount: return HIS_LOCAL::amountText(counters.returnsUnpaidAmount);
    }
    return {};
}

TableColumns PaymentDashboardScreen::invoiceColumns() {
    using HIS_LOCAL::K;
    using HIS_LOCAL::summed;
    using moveColumns::plain;
    // The total is summed over the signed amount, so a credit note lowers it: an invoice of 50000
    // and a credit note of -20000 sum to 30000.
    return {
        {20, plain("invoice_date", "Invoice_date", K::date, 150)},
        {100, plain("partnerName", "Patient")},
        {30, plain("name", "Invoice_number")},
        {40, summed(plain("amount_total_signed", "Total_amount", K::currency))},
        {110, summed(plain("amount_residual", "Amount_residual", K::currency))},
        {60, moveColumns::paymentState()},
        {70, plain("writeName", "Created")},
        {80, HIS_LOCAL::moveType()},
        {90, moveColumns::state()},
    };
}

TableColumns PaymentDashboardScreen::incomeColumns() {
    using HIS_LOCAL::K;
    return {
        {1, moveColumns::plain("journalName", "Payment_type", K::string, 150)},
        {0, moveColumns::plain("amount", "Amount", K::currency)},
    };
}

// Translated afresh on each call, in the order of kChartPeriods; buildChart() relies on that
// shared index.
std::vector<QString> PaymentDashboardScreen::chartPeriodTexts() {
    std::vector<QString> texts;
    for (const char* key : HIS_LOCAL::kChartPeriodTextKeys) texts.push_back(translate(key));
    return texts;
}

// Uses nothing of the screen, so the "View all" button can hold it as a plain function. The tab's
// title is translated at the click and passed on as finished text.
void PaymentDashboardScreen::openOrderDetailList() {
    Ports::tabs().addTab(translate("Order_detail_list").toStdString(), "/billing-list");
}

} // namespace his

#include "moc_payment_dashboard_screen.cpp"
