/*
 * Shows the holder's visits in a paged, searchable grid under a card with a calendar and two
 * buttons. Input flows one way: the calendar's dates, page changes, filter edits and double clicks
 * are passed to the ReceptionProvider. Its `changed` signal flows back into render(), which copies
 * the page totals into the grid's shared meta and replaces the rows. The helpers at the top define
 * the columns and the row action, reading each cell straight from a Visit.
 */
#include "ui/reception/reception_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_cells.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using V = Visit;

constexpr const char* kQuickPath = "/quick-appointment";
constexpr const char* kCreatePath = "/visit-create";

// The text with its first letter upper case, the rest as it came.
std::optional<std::string> firstUpper(const std::optional<std::string>& text) {
    // A missing text stays missing and an empty one stays empty; "sale" becomes "Sale" and "to
    // invoice" becomes "To invoice".
    if (!text || text->empty()) return text;
    const QString value = QString::fromStdString(*text);
    return (value.left(1).toUpper() + value.mid(1)).toStdString();
}

// This and the readers below give nothing for a visit without a sale order or diagnosis, so the
// cells stay empty and no reader follows a null.
std::optional<std::string> orderState(const V& v) { return v.saleOrder ? firstUpper(v.saleOrder->state()) : std::nullopt; }
std::optional<std::string> invoiceState(const V& v) {
    return v.saleOrder ? firstUpper(v.saleOrder->invoiceStatus()) : std::nullopt;
}
std::optional<Money> orderTotal(const V& v) { return v.saleOrder ? v.saleOrder->amountTotal() : std::nullopt; }
std::optional<Money> orderUnpaid(const V& v) { return v.saleOrder ? v.saleOrder->amountUnpaid() : std::nullopt; }
std::optional<std::string> claimNumber(const V& v) {
    return v.emdDiagnosis ? v.emdDiagnosis->parentServiceNumber : std::nullopt;
}

// An amount of the sale order in the grid's currency form; empty without an order.
AppTableColumnMeta amountColumn(std::string key, std::string label, std::optional<Money> (*amount)(const V&)) {
    // `amount` is a plain function pointer and is copied into the cell callback, so the column can
    // outlive this call. The raw amount goes to `read`, the formatted text to `cellText`.
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label), K::currency);
    column.read = cellReader<V>(amount);
    column.disableSearch = true;
    column.cellText = [amount](const TableRow& row) -> QString {
        const V* visit = row.as<V>();
        const std::optional<Money> value = visit ? amount(*visit) : std::nullopt;
        if (!value) return {};
        // A bare currency column, made on first use and shared by later calls, serves only to have
        // cellLook() format the amount the way the grid does for its own currency cells.
        static const AppTableColumnMeta currency = readOnlyColumn("", "", K::currency);
        const Json cell = toCellValue(*value);
        return cellLook(currency, &cell, 0).text;
    };
    return column;
}

// Takes the column by value and returns it changed, as do the two helpers below, so they can be
// nested in the column list.
AppTableColumnMeta sized(AppTableColumnMeta column, double width) {
    column.width = width;
    return column;
}

AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

// Turns a text column into a status one: the value picks its colour from the given table and its
// caption from statusMap(). The type set by the wrapped column is replaced.
AppTableColumnMeta chip(AppTableColumnMeta column, const ColorTable& colors, double width) {
    column.type = K::status;
    column.colors = colors;
    column.labels = statusMap();
    column.width = width;
    return column;
}

// The claim number; resting on it shows the claim line's card under it.
QObject* claimCell(const TableRow& row) {
    // A visit without a diagnosis gets no cell widget at all. With a diagnosis but no number the
    // label is empty, yet resting on it still opens the card.
    const V* visit = row.as<V>();
    if (!visit || !visit->emdDiagnosis) return nullptr;
    const QString number = QString::fromStdString(visit->emdDiagnosis->parentServiceNumber.value_or(""));
    auto* text = new QLabel(number);
    text->setObjectName(QStringLiteral("receptionClaimNumber"));
    text->setAccessibleName(number);
    auto* hover = new AppHover(text, new EmdDiagnoseHover(visit->emdDiagnosis));
    hover->setObjectName(QStringLiteral("receptionClaimLine"));
    return hover;
}

TableColumns visitColumns() {
    AppTableColumnMeta claim = readOnlyColumn("", "Emd_service_number");
    // `read` supplies the plain number as the column's value, while the cell itself is drawn by
    // claimCell(), which needs the whole visit for its card.
    claim.read = cellReader<V>(&claimNumber);
    claim.cellBuilder = &claimCell;
    claim.disableSearch = true;
    // Each column has a number of its own next to its meta. Slashes in the keys name a field of a
    // nested record, and the readers cope with that record being absent.
    return {
        {1, sized(unsearched(readOnlyColumn("", "№", K::rowIndex)), 50)},
        {3, unsearched(recordColumn<V>("visitDate", "Date", &V::visitDate, K::date, 90))},
        {22, recordColumn<V>("saleOrderName", "Order_ref", &V::saleOrderName, K::string, 90)},
        {6, recordColumn<V>("patient/fullName", "Patient",
                            [](const V& v) { return v.patient ? std::optional(v.patient->fullName()) : std::nullopt; })},
        {16, sized(maskedRecordColumn<V>("patient/nationalityId", "National_ID",
                                         [](const V& v) { return nested(v.patient, &Patient::nationalityId); }),
                   100)},
        {7, recordColumn<V>("serviceName", "Service_name", &V::serviceName)},
        {25, std::move(claim)},
        {10, chip(recordColumn<V>("type", "Type", &V::type), serviceBaseTypeColor(), 120)},
        {12, amountColumn("totalAmount", "Total_amount", &orderTotal)},
        {11, amountColumn("", "Unpaid", &orderUnpaid)},
        {8, recordColumn<V>("practitioner/code", "Doctor_code",
                            [](const V& v) { return nested(v.practitioner, &Practitioner::code); }, K::string, 90)},
        {9, recordColumn<V>("practitioner/fullName", "Doctor_full_name",
                            [](const V& v) { return v.practitioner ? std::optional(v.practitioner->fullName()) : std::nullopt; })},
        {13, chip(recordColumn<V>("saleOrder/status", "Status", &orderState), saleOrderStatus(), 150)},
        {14, chip(recordColumn<V>("saleOrder/status", "Invoice_status", &invoiceState), invoiceStatus(), 140)},
    };
}

// "Cancel" on a visit not complete: cancelling from the list has no server call yet.
std::vector<AppTableCellActionMeta> visitActions(const TableRow& row) {
    std::vector<AppTableCellActionMeta> actions;
    const V* visit = row.as<V>();
    // A complete visit, or a row that holds no visit, gets no action. A missing status is read as
    // an empty text and not as an error.
    if (!visit || fromWire<VisitStatus>(visit->status.value_or("")) == VisitStatus::Complete) return actions;
    AppTableCellActionMeta cancel;
    cancel.label = "Cancel";
    cancel.icon = Glyph::clear;
    cancel.width = 40;
    cancel.height = 40;
    cancel.iconSize = 20;
    // The button is shown greyed, with the tooltip as its explanation, and has no handler
    // attached.
    cancel.enabled = false;
    cancel.tooltip = "Not_available";
    actions.push_back(std::move(cancel));
    return actions;
}

} // namespace HIS_LOCAL
} // namespace

// Both cards are built before the signal is connected, since render() works on the grid. The call
// at the end fills it with what the holder has already.
ReceptionScreen::ReceptionScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receptionScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    column->addWidget(buildTopCard(this));
    // The grid takes the height the screen has left; its rows scroll inside it.
    column->addWidget(buildGridCard(this), 1);
    connect(&holder_, &ReceptionProvider::changed, this, &ReceptionScreen::render);
    render();
}

// Members are destroyed before the base class deletes the child widgets, so without this the grid
// would outlive holder_ for a moment. Deleting the card takes the grid in it along.
ReceptionScreen::~ReceptionScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete gridCard_;
    // Both pointers now dangle; with table_ null, a late render() returns at its first line.
    gridCard_ = nullptr;
    table_ = nullptr;
}

QWidget* ReceptionScreen::buildTopCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("receptionTopCard"));
    auto* row = new QWidget(card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QPointer<ReceptionScreen> self(this);
    // Starts on the holder's own start date with no end date, so the calendar and the first search
    // agree. A choice of dates goes straight to the holder, whose signal then refreshes the grid.
    calendar_ = new AppSimpleCalendar(
        holder_.startDate(), std::nullopt,
        [self](const DateTime& start, const DateTime& end) {
            if (self) self->holder_.onChangeDate(start, end);
        },
        row);
    calendar_->setObjectName(QStringLiteral("receptionCalendar"));
    line->addWidget(calendar_);
    line->addStretch(1);
    // The two buttons only open a tab with a title and a path; they capture nothing of the screen
    // and leave the holder alone.
    auto* quick = new AppOutlinedButton(translate("Quick"), [] {
        Ports::tabs().addTab(translate("Quick").toStdString(), HIS_LOCAL::kQuickPath);
    }, row);
    quick->setObjectName(QStringLiteral("receptionQuick"));
    line->addWidget(quick);
    auto* create = new AppOutlinedButton(translate("Create"), [] {
        Ports::tabs().addTab(translate("Visit_create").toStdString(), HIS_LOCAL::kCreatePath);
    }, row);
    create->setObjectName(QStringLiteral("receptionCreate"));
    line->addWidget(create);
    quick_ = quick;
    create_ = create;
    card->setChild(row);
    return card;
}

QWidget* ReceptionScreen::buildGridCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("receptionGridCard"));
    gridCard_ = card;
    // The screen keeps the meta and gives the same shared object to the grid, which is how
    // render() can later pass on page numbers without rebuilding the table.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card);
    table_->setObjectName(QStringLiteral("receptionGrid"));
    card->setChild(table_);
    return card;
}

std::shared_ptr<AppTableMeta> ReceptionScreen::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = ReceptionProvider::kCount;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    // The grid gets its own copy of the holder's search body. Edits in the grid therefore reach
    // the holder only through onFilterChanged below.
    meta->filter = std::make_shared<BaseFilter>(holder_.searchBody());
    meta->columns = HIS_LOCAL::visitColumns();
    meta->rowActions = &HIS_LOCAL::visitActions;
    // The callbacks are stored in a shared meta that can live longer than the screen, so they hold
    // a guarded pointer and do nothing once it is null.
    QPointer<ReceptionScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->holder_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->holder_.setSearchBody(filter);
    };
    // onRow() hands the callback the row's Visit, so the handler needs no cast.
    meta->onDoubleTap = onRow<Visit>([self](const Visit& visit) {
        if (self) self->holder_.onNavigate(visit);
    });
    return meta;
}

void ReceptionScreen::render() {
    if (!table_) return;
    // The totals are written before the rows are set and the pager is refreshed, so that both work
    // with the numbers of the same result.
    meta_->page = holder_.page();
    meta_->totalPage = holder_.totalPage();
    meta_->totalCount = holder_.totalCount();
    TableRows rows;
    // Each visit is wrapped as a row of its own type; the cell readers and row actions above get
    // it back with as<V>().
    for (const Visit& visit : holder_.visits()) rows.push_back(TableRow::of(visit));
    table_->setRows(std::move(rows));
    table_->setLoading(holder_.isSearching());
    // The pager follows the holder's notices only; these totals are the screen's own.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_reception_screen.cpp"
