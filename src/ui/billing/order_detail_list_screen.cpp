/*
 * Lists the order lines of a chosen period in a grid that fetches its pages from the server. The
 * screen owns the period state and a page that calls buildGrid() for its grid, where a copy of the
 * current filter, the columns and the row menu are put together. The row menu reaches the state
 * through QPointer, and the destructor drops the grid before the state goes.
 */
#include "ui/billing/order_detail_list_screen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "core/base/json_record.h"
#include "core/orders/order_records.h"
#include "core/orders/orders_endpoints.h"
#include "core/store/color_tables.h"
#include "ui/common/app_glyph.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/cell_glyph.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using D = OrderDetails;

// Not ASCII: insuredCell() has to read it with fromUtf8(), since fromLatin1() would garble it.
constexpr const char* kInsured = "Даатгалтай";

AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

// Replaces the type the column was built with, so a kind given to recordColumn() does not survive
// this call.
AppTableColumnMeta chip(AppTableColumnMeta column, const ColorTable& colors) {
    column.type = K::status;
    column.colors = colors;
    return column;
}

// The insured mark of an insured line; nothing otherwise.
QObject* insuredCell(const TableRow& row) {
    const D* line = row.as<D>();
    // The null test covers a row that yields no order line; such a row, like one whose emd is not
    // true, gets an empty cell.
    if (!line || line->emd != true) return nullptr;
    auto* mark = new CellGlyph(Glyph::healthAndSafety, QStringLiteral("orderDetailInsured"), QString::fromUtf8(kInsured));
    mark->setFixedHeight(20);
    return mark;
}

// "Book" for a line booked neither onto a slot nor into a queue; nothing for the others.
std::vector<AppTableCellActionMeta> bookActions(QPointer<OrderDetailListState> holder, const TableRow& row) {
    std::vector<AppTableCellActionMeta> actions;
    const D* line = row.as<D>();
    if (!line || !OrderDetailListState::bookable(*line)) return actions;
    AppTableCellActionMeta book;
    book.width = 35;
    book.height = 35;
    book.iconSize = 15;
    book.icon = Glyph::calendar;
    book.label = "Book";
    // Works on the row passed at the tap rather than on line, which belongs to the row seen when
    // the menu was built. The holder may be gone by then, hence the guarded pointer.
    book.onTap = [holder](const TableRow& tapped) {
        if (holder) (void)holder->onCreateExamination(tapped.as<D>());
    };
    actions.push_back(std::move(book));
    return actions;
}

} // namespace HIS_LOCAL
} // namespace

TableColumns OrderDetailListScreen::columns() {
    using K = HIS_LOCAL::K;
    using D = HIS_LOCAL::D;
    using HIS_LOCAL::chip;
    using HIS_LOCAL::unsearched;
    // Built ahead of the list because its cellBuilder has to be set on a named column; the builder
    // then draws the mark in place of the raw value.
    AppTableColumnMeta insured = unsearched(recordColumn<D>("emd", "EMD", &D::emd, K::string, 40));
    insured.cellBuilder = &HIS_LOCAL::insuredCell;
    return {
        {1, readOnlyColumn("id", "№", K::rowIndex, 60)},
        {15, unsearched(recordColumn<D>("dateCreated", "Date_created", &D::dateCreated, K::datetime))},
        {12, recordColumn<D>("creatorUser/fullName", "Creator",
                             [](const D& d) { return d.creatorUser ? keptText(*d.creatorUser, "fullName") : std::nullopt; })},
        {4, recordColumn<D>("patient/fullName", "Patient",
                            [](const D& d) { return d.patient ? std::optional(d.patient->fullName()) : std::nullopt; })},
        {6, recordColumn<D>("patient/phone", "Phone", [](const D& d) { return nested(d.patient, &Patient::phone); })},
        {7, recordColumn<D>("service/name", "Service", [](const D& d) { return nested(d.service, &Service::name); })},
        {19, std::move(insured)},
        {8, chip(recordColumn<D>("service/baseType", "Type", [](const D& d) { return nested(d.service, &Service::baseType); }),
                 serviceBaseTypeColor())},
        {9, recordColumn<D>("totalAmount", "Amount", &D::totalAmount, K::currency)},
        {11, chip(recordColumn<D>("paymentStatus", "Payment_status", &D::paymentStatus), paymentStatusColor())},
        {16, chip(recordColumn<D>("examination_type", "Examination_type", &D::examinationType), examinationTypeColor())},
        {17, chip(recordColumn<D>("orderDetailStatus", "Status", &D::orderDetailStatus), paymentStatusColor())},
    };
}

OrderDetailListScreen::OrderDetailListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("orderDetailListScreen"));
    page_ = buildPeriodGridPage(this, holder_, QStringLiteral("orderDetailList"), kGridMinimumHeight,
                                [this](QWidget* parent) { return buildGrid(parent); });
}

// Qt deletes remaining child widgets in the QWidget destructor, which runs after holder_ is
// destroyed, so leaving the grid to it would turn the order round.
OrderDetailListScreen::~OrderDetailListScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    page_.dropGrid();
}

QWidget* OrderDetailListScreen::buildGrid(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    meta->showSummary = false;
    // A copy taken when the grid is built: a later change of period does not reach this grid, so a
    // new period needs a new one.
    meta->filter = std::make_shared<BaseFilter>(holder_.filter());
    meta->fetch = pageSource([](BaseFilter f) { return PmsApi::searchOrderDetails(f); });
    meta->columns = columns();
    QPointer<OrderDetailListState> holder(&holder_);
    meta->rowActions = [holder](const TableRow& row) { return HIS_LOCAL::bookActions(holder, row); };
    auto* grid = new AppTable(meta, {}, parent);
    grid->setObjectName(QStringLiteral("orderDetailListGrid"));
    return grid;
}

} // namespace his

#include "moc_order_detail_list_screen.cpp"
