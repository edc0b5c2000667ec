/*
 * Builds the e-receipt list page: a period chooser with a grid whose rows come from
 * EBarimtRepo::findAll. buildPeriodGridPage() gets buildGrid() as a callback, and each grid it
 * makes starts from the holder's current filter. Cancelling a row goes to the holder, whose
 * reloadRequested signal leads to reloadPage() and a new fetch in the same grid. Grid callbacks
 * refer to the holder, so the order of destruction matters.
 */
#include "ui/billing/ebarimt_list_screen.h"

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/billing/billing_records.h"
#include "core/billing/billing_repos.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/table/app_table.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using E = EBarimt;

// Each column pairs a number with a field path, a title key and a getter; 60 is not used. The
// status column is made beforehand because it needs its colour map set before it moves into the
// list. A receipt without a patient gives no full name, and the type is shown as a translated
// word.
TableColumns receiptColumns() {
    AppTableColumnMeta status = recordColumn<E>("status", "Status", &E::status, K::status);
    status.colors = ebarimtStatusColorMap();
    return {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {20, recordColumn<E>("dateCreated", "Date_created", &E::dateCreated, K::datetime)},
        {30, recordColumn<E>("lottery", "Lottery", &E::lottery)},
        {40, recordColumn<E>("patient/code", "Patient_ID", [](const E& e) { return nested(e.patient, &Patient::code); })},
        {50, recordColumn<E>("patient/fullName", "Full_name",
                             [](const E& e) { return e.patient ? std::optional(e.patient->fullName()) : std::nullopt; })},
        {70, recordColumn<E>("type", "Type", [](const E& e) { return std::optional(translate(e.typeKey()).toStdString()); })},
        {80, recordColumn<E>("merchantRegno", "Merchant_regno", &E::merchantRegno)},
        {90, recordColumn<E>("merchantName", "Merchant_name", &E::merchantName)},
        {100, std::move(status)},
    };
}

// The row menu's one entry: the cancellation of the row's receipt.
std::vector<AppTableCellActionMeta> receiptActions(QPointer<EbarimtProvider> holder, const TableRow& row) {
    // A row that does not hold a receipt gets an empty menu.
    std::vector<AppTableCellActionMeta> actions;
    const E* receipt = row.as<E>();
    if (!receipt) return actions;
    AppTableCellActionMeta cancel;
    cancel.width = 40;
    cancel.height = 40;
    cancel.iconSize = 20;
    cancel.label = "Cancel";
    // The id is copied because the tap comes later, when the receipt this pointer refers to may
    // have been replaced by a new fetch.
    const std::optional<std::string> id = receipt->id;
    cancel.onTap = [holder, id](const TableRow&) {
        if (holder) (void)holder->removeRequest(id);
    };
    actions.push_back(std::move(cancel));
    return actions;
}

} // namespace HIS_LOCAL
} // namespace

EBarimtListScreen::EBarimtListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ebarimtListScreen"));
    page_ = buildPeriodGridPage(this, holder_, QStringLiteral("ebarimtList"), kGridMinimumHeight,
                                [this](QWidget* parent) { return buildGrid(parent); });
    connect(&holder_, &EbarimtProvider::reloadRequested, this, &EBarimtListScreen::reloadPage);
}

// Child widgets are deleted in the QWidget base destructor, which runs after the member holder_ is
// gone. Without this call the grid would outlive the holder its callbacks use.
EBarimtListScreen::~EBarimtListScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    page_.dropGrid();
}

void EBarimtListScreen::reloadPage() {
    // There may be no grid at the moment, and then there is nothing to fetch.
    if (AppTable* grid = table()) (void)grid->holder().fetchData();
}

QWidget* EBarimtListScreen::buildGrid(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    // The filter is a fresh copy for each grid, so the grid works on its own and does not share
    // one with the holder.
    meta->filter = std::make_shared<BaseFilter>(holder_.initialFilter());
    meta->fetch = pageSource([](BaseFilter f) { return EBarimtRepo::findAll(f); });
    meta->columns = HIS_LOCAL::receiptColumns();
    QPointer<EbarimtProvider> holder(&holder_);
    meta->rowActions = [holder](const TableRow& row) { return HIS_LOCAL::receiptActions(holder, row); };
    auto* grid = new AppTable(meta, {}, parent);
    grid->setObjectName(QStringLiteral("ebarimtListGrid"));
    return grid;
}

} // namespace his

#include "moc_ebarimt_list_screen.cpp"
