/*
 * Shows a server-paged grid of accounting moves under a period chooser, with two concrete lists
 * that differ in provider, columns and back button. Period, page, page size and header filter
 * changes go from the widgets to the provider; its changed signal then brings render() to copy the
 * moves and page counts into the grid. Widgets hold no list state of their own, so the provider
 * has to exist before the first callback is made and has to outlive the grid.
 */
#include "ui/billing/erp_move_list_screen.h"

#include <utility>

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/lookup/visit_lookups.h"
#include "ui/billing/move_columns.h"
#include "ui/billing/period_grid_page.h"
#include "ui/billing/server_paged_grid.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using moveColumns::paymentState;
using moveColumns::plain;

// A column whose header search files its term under an ERP field.
AppTableColumnMeta searchedAs(AppTableColumnMeta column, std::string field) {
    // The column still shows its own value; only the search term changes its key. The patient
    // column, for instance, displays partnerName, but what is typed above it is filed under
    // partner_id.
    column.searchKey = std::move(field);
    return column;
}

AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

} // namespace HIS_LOCAL
} // namespace

// The provider is moved into holder_ first because the calendar, the table meta and the first
// render() all read from it. The loading widget and content_ share the outer layout, and render()
// shows one of them at a time.
ErpMoveListScreen::ErpMoveListScreen(std::unique_ptr<ErpMoveListProvider> holder, TableColumns columns,
                                     bool backButton, const QString& name, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)) {
    setObjectName(name + QStringLiteral("Screen"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, this);
    loading_->setObjectName(name + QStringLiteral("Loading"));
    outer->addWidget(loading_);

    content_ = new QWidget(this);
    ScrollingColumn page(content_, name + QStringLiteral("Scroll"));
    QWidget* inner = page.content();
    QVBoxLayout* column = page.column();

    // The callbacks hold a guarded pointer rather than the screen or a raw provider, so a late
    // call after the provider is destroyed does nothing.
    QPointer<ErpMoveListProvider> self(holder_.get());
    calendar_ = addPeriodCard(column, inner, name, holder_->startDate(),
                              [self](const DateTime& start, const DateTime& end) {
                                  if (self) self->onChangeDateValue(start, end);
                              });

    // The back button closes the current tab, and back_ stays null on lists built without one, so
    // callers of backButton() must expect null.
    if (backButton) {
        // 20-point icon in a 40 by 40 box: the button's own size.
        back_ = new AppIconButton(Glyph::back, [] { Ports::tabs().removeTab(); }, inner);
        back_->setObjectName(name + QStringLiteral("Back"));
        column->addWidget(back_, 0, Qt::AlignLeft);
    }

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), inner);
    gridCard->setObjectName(name + QStringLiteral("GridCard"));
    gridCard->setFixedHeight(kGridHeight);
    // meta_ is kept beside the table because render() later writes the page size into this same
    // object and hands both to showServerPage.
    meta_ = tableMeta(std::move(columns));
    table_ = new AppTable(meta_, {}, gridCard);
    table_->setObjectName(name + QStringLiteral("Grid"));
    gridCard->setChild(table_);
    column->addWidget(gridCard);
    column->addStretch(1);
    page.finish();
    outer->addWidget(content_);

    // The direct call after connecting puts the widgets in step with the provider's present state,
    // without waiting for its next signal.
    connect(holder_.get(), &ErpMoveListProvider::changed, this, &ErpMoveListScreen::render);
    render();
}

// content_ is deleted here, and with it the table, because holder_ would otherwise be destroyed
// before the QWidget base gets to its children.
ErpMoveListScreen::~ErpMoveListScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete content_;
    content_ = nullptr;
    table_ = nullptr;
}

// The move is taken by value, so the coroutine owns it while the look-up is awaited. The lambda
// captures nothing and therefore depends on no screen.
MovePatientLookup ErpMoveListScreen::hospitalLookup() {
    return [](AccountMove move) -> QCoro::Task<MovePatientVisit> {
        const Helper::HisPatientVisit found = co_await Helper::getPatientAndVisitIdByOdooId(std::move(move));
        co_return MovePatientVisit{found.patientId, found.visitId};
    };
}

// Runs during construction and reads holder_->pageSize() at once, so holder_ must already be set.
// The filter starts as an empty BaseFilter; later ones arrive through the callback.
std::shared_ptr<AppTableMeta> ErpMoveListScreen::tableMeta(TableColumns columns) {
    QPointer<ErpMoveListProvider> self(holder_.get());
    auto meta = serverPagedMeta(
        std::make_shared<BaseFilter>(), holder_->pageSize(),
        [self](int page) {
            if (self) self->onChangePage(page);
        },
        [self](const BaseFilter& filter) {
            if (self) self->onChangeFilter(filter);
        });
    meta->rowHeight = kRowHeight;
    meta->columns = std::move(columns);
    meta->onChangeItemCount = [self](int size) {
        if (self) self->onChangeItemsPerPage(size);
    };
    // The call's result is discarded, so the double click does not wait for the payment desk to
    // open.
    meta->onDoubleTap = onRow<AccountMove>([self](const AccountMove& move) {
        if (self) (void)self->navigateToPaymentScreen(move);
    });
    return meta;
}

// Runs on every changed signal and reuses the one table. The page size goes into meta_ before
// showServerPage, which is given that meta together with the rows and the page, total page and
// total row counts.
void ErpMoveListScreen::render() {
    loading_->setVisible(holder_->isLoading());
    content_->setVisible(!holder_->isLoading());
    if (!table_) return;
    meta_->itemCount = holder_->pageSize();
    showServerPage(*table_, *meta_, tableRowsOf(holder_->moves()), holder_->page(), holder_->totalPage(),
                   holder_->totalCount());
}

// Date and products take no header search here. The patient and the last writer are searched by
// partner_id and write_uid, since the keys they display are not the ones searched.
TableColumns InvoiceListScreen::columns() {
    using namespace HIS_LOCAL;
    return {
        {20, unsearched(plain("invoice_date", "Invoice_date", K::date, 120))},
        {100, searchedAs(plain("partnerName", "Patient"), "partner_id")},
        {30, plain("name", "Invoice_number")},
        {10, unsearched(plain("products", "Products"))},
        {40, plain("amount_total_signed", "Total_amount", K::currency)},
        {50, plain("amount_tax_signed", "Vat_amount", K::currency)},
        {110, plain("amount_residual", "Amount_residual", K::currency)},
        {60, paymentState()},
        {70, searchedAs(plain("writeName", "Created"), "write_uid")},
        {90, moveColumns::state()},
    };
}

// The provider takes the visit before the sale order and the patient, unlike this constructor. Any
// id other than 0 also brings the back button: 0 gives none, 57 gives one. columns() can be called
// before the base exists because it is static.
InvoiceListScreen::InvoiceListScreen(std::int64_t saleOrderId, std::optional<std::string> patientId,
                                     std::optional<std::string> visitId, MovePatientLookup lookup, QWidget* parent)
    : ErpMoveListScreen(std::make_unique<InvoiceListProvider>(std::move(visitId), saleOrderId, std::move(patientId),
                                                              std::move(lookup)),
                        columns(), saleOrderId != 0, QStringLiteral("invoiceList"), parent) {}

// The header search narrows the ERP search as the invoice list's does; the products are no ERP
// field.
TableColumns CreditNotesScreen::columns() {
    using namespace HIS_LOCAL;
    // Unlike the invoice list, this one shows the creation time instead of the invoice date and
    // leaves it searchable. It has a ref column and no residual amount.
    return {
        {20, plain("create_date", "Date_created", K::datetime, 150)},
        {100, searchedAs(plain("partnerName", "Patient"), "partner_id")},
        {30, plain("name", "Invoice_number")},
        {31, plain("ref", "Ref", K::string, 200)},
        {10, unsearched(plain("products", "Products"))},
        {40, plain("amount_total_signed", "Total_amount", K::currency)},
        {50, plain("amount_tax_signed", "Vat_amount", K::currency, 100)},
        {60, paymentState(100)},
        {70, searchedAs(plain("writeName", "Created"), "write_uid")},
        {90, moveColumns::state()},
    };
}

CreditNotesScreen::CreditNotesScreen(QWidget* parent) : CreditNotesScreen(hospitalLookup(), parent) {}

// The provider gets only the look-up, with no sale order, patient or visit to narrow the list,
// hence no back button.
CreditNotesScreen::CreditNotesScreen(MovePatientLookup lookup, QWidget* parent)
    : ErpMoveListScreen(std::make_unique<CreditNotesProvider>(std::move(lookup)), columns(), false,
                        QStringLiteral("creditNotes"), parent) {}

} // namespace his

#include "moc_erp_move_list_screen.cpp"
