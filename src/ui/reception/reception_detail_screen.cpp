/*
 * Draws one visit's reception page from holder_: the patient card, the order grid with its action
 * buttons, the forms for new orders and the sale order's message thread. Each changed() signal
 * runs render(), which compares the holder's data with what is already shown and replaces just the
 * parts that differ, so open forms and the grid survive unrelated changes. Buttons and row actions
 * call the holder, and the outcome returns through the same signal. The coroutines at the end put
 * questions to the user and pass the answers to their caller.
 */
#include "ui/reception/reception_detail_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/table/app_table.h"
#include "ui/erp/odoo_chatter.h"
#include "ui/orders/order_create_panels.h"
#include "ui/reception/invoice_type_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using T = OrderDetails;

// Column getters for values kept on the sale order line, not on the order detail. A detail without
// a line gives nullopt instead of a zero that would look like a real price.
std::optional<double> priceUnit(const T& row) {
    return row.saleOrderLine ? row.saleOrderLine->priceUnit() : std::nullopt;
}

// The line's quantity is wrapped by hand because the getter must return an optional: a line with
// nothing invoiced gives 0, no line gives nullopt.
std::optional<std::int64_t> qtyInvoiced(const T& row) {
    return row.saleOrderLine ? std::optional<std::int64_t>(row.saleOrderLine->qtyInvoiced()) : std::nullopt;
}

// Takes the line's own subtotal as it is; nothing is multiplied here from unit price and quantity.
std::optional<double> priceSubtotal(const T& row) {
    return row.saleOrderLine ? row.saleOrderLine->priceSubtotal() : std::nullopt;
}

// Describes the order grid and is called anew for each grid, as the columns are moved into its
// settings. Type and emergency are prepared first because they need more than a field: a colour
// table and a text of their own.
TableColumns orderColumns() {
    AppTableColumnMeta type = recordColumn<T>("serviceBaseType", "Type", &T::serviceBaseType, EnumTableColumnType::status);
    type.colors = serviceBaseTypeColor();
    AppTableColumnMeta emergency = recordColumn<T>("isEmergency", "Is_emergency", &T::isEmergency);
    // The flag has three states, but the cell shows two: just an explicit true reads as yes, while
    // false, a missing flag and a row of another type all read as no.
    emergency.cellText = [](const TableRow& row) {
        const T* record = row.as<T>();
        return record && record->isEmergency == std::optional<bool>(true) ? translate("Yes") : translate("No");
    };
    return {
        {2, recordColumn<T>("dateCreated", "Date", &T::dateCreated, EnumTableColumnType::datetime)},
        {4, recordColumn<T>("serviceName", "Service_name", &T::serviceName)},
        {5, recordColumn<T>("saleOrderLine/price_unit", "Unit_price", &priceUnit)},
        {11, recordColumn<T>("quantity", "Quantity", &T::quantity, EnumTableColumnType::string, 80)},
        {6, recordColumn<T>("saleOrderLine/qty_invoiced", "Invoiced", &qtyInvoiced, EnumTableColumnType::string, 80)},
        {7, recordColumn<T>("saleOrderLine/price_subtotal", "Total_amount", &priceSubtotal)},
        {8, std::move(type)},
        {9, std::move(emergency)},
    };
}

// The rows' identity: a new merge, a new read or another row list rebuilds the grid.
std::string rowsKey(int revision, const std::vector<T>& rows) {
    // With revision 3 and two rows, one with id "a" and type "LAB" and one with neither, the key
    // is "3|a:LAB|:". Order counts as well, so the same rows in another order give another key. A
    // change in some other field, such as the quantity, reaches the grid only along with a new
    // revision.
    std::string key = std::to_string(revision);
    for (const auto& row : rows) key += "|" + row.id.value_or("") + ":" + row.serviceBaseType.value_or("");
    return key;
}

// An already finished task, for a solid button whose action has nothing to wait for but whose
// callback must still return one.
QCoro::Task<void> done() { co_return; }

// Shows the text as given, without passing it through translate().
QLabel* blockTitle(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    const auto& t = theme::current();
    label->setFont(theme::fontFor(t, t.titleMedium));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

// Lays out the fixed parts: patient card at index 0, table card at 1 and a stretch last.
// renderOrders() and renderChatter() insert by position and depend on this order, so a new widget
// in column_ means checking both.
ReceptionDetailScreen::ReceptionDetailScreen(QString visitId, QWidget* parent)
    : QWidget(parent), holder_(visitId.toStdString(), *this) {
    setObjectName(QStringLiteral("receptionDetailScreen"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("receptionDetailScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_->viewport());
    content->setObjectName(QStringLiteral("receptionDetailContent"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column_->setSpacing(t.space.md);
    profile_ = new SimpleProfileCard(std::nullopt, {}, content);
    profile_->setObjectName(QStringLiteral("receptionDetailProfile"));
    column_->addWidget(profile_);
    column_->addWidget(buildTableCard(content));
    column_->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    // A child of the screen itself and not part of its layout, so it can lie over the scroll area
    // instead of taking room beside it.
    overlay_ = new AppFullScreenLoader(this);
    overlay_->setObjectName(QStringLiteral("receptionDetailOverlay"));
    // Connected once every widget render() uses has been created; the direct call then draws
    // whatever the holder has at this moment.
    connect(&holder_, &ReceptionDetailProvider::changed, this, &ReceptionDetailScreen::render);
    render();
}

QWidget* ReceptionDetailScreen::overlay() const { return overlay_; }

AppTable* ReceptionDetailScreen::table() const { return table_; }

OdooChatter* ReceptionDetailScreen::chatter() const { return chatter_; }

// Searches the whole screen, not just the header, and matches any widget with that name; null when
// there is none.
QWidget* ReceptionDetailScreen::button(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name));
}

// Builds the header buttons and an empty slot below them. No grid is made here: renderTable()
// fills the slot and can later swap the grid without touching the header.
QWidget* ReceptionDetailScreen::buildTableCard(QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("receptionDetailTableCard"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);

    auto* header = new QHBoxLayout;
    header->setSpacing(t.space.sm);
    header->addStretch(1);
    // This button and the next three drop the result of the holder's call, while the pay button
    // further down returns its task to the button.
    coupon_ = new AppOutlinedButton(translate("Coupon_code"), [this] { (void)holder_.openCoupon(); }, body);
    coupon_->setObjectName(QStringLiteral("detailCoupon"));
    promotions_ = new AppOutlinedButton(translate("Promotions"), [this] { (void)holder_.promotions(); }, body);
    promotions_->setObjectName(QStringLiteral("detailPromotions"));
    confirm_ = new AppOutlinedButton(translate("Confirm"), [this] { (void)holder_.confirmOrder(); }, body);
    confirm_->setObjectName(QStringLiteral("detailConfirm"));
    createInvoice_ =
        new AppOutlinedButton(translate("Create_invoice"), [this] { (void)holder_.chooseAndCreateInvoice(); }, body);
    createInvoice_->setObjectName(QStringLiteral("detailCreateInvoice"));
    for (QWidget* b : {static_cast<QWidget*>(coupon_), static_cast<QWidget*>(promotions_),
                       static_cast<QWidget*>(confirm_), static_cast<QWidget*>(createInvoice_)})
        header->addWidget(b);

    // Button and badge share cell 0,0 of the grid layout, so the badge lies over the button's
    // upper right corner. The box around them lets renderButtons() hide both at once.
    invoicesBox_ = new QWidget(body);
    invoicesBox_->setObjectName(QStringLiteral("detailInvoicesBox"));
    auto* stack = new QGridLayout(invoicesBox_);
    stack->setContentsMargins(0, t.space.xs, t.space.xs, 0);
    invoices_ = new AppSolidButton(
        translate("Invoices"),
        [this] {
            holder_.onContinue();
            return HIS_LOCAL::done();
        },
        invoicesBox_);
    invoices_->setObjectName(QStringLiteral("detailInvoices"));
    stack->addWidget(invoices_, 0, 0);
    badge_ = countBadge("detailInvoiceBadge", invoicesBox_);
    stack->addWidget(badge_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    header->addWidget(invoicesBox_);

    payDirect_ = new AppSolidButton(translate("Pay_direct"), [this] { return holder_.payDirect(); }, body);
    payDirect_->setObjectName(QStringLiteral("detailPayDirect"));
    header->addWidget(payDirect_);
    column->addLayout(header);

    // Must be added to the column before renderTable() runs, since the grid takes its parent from
    // tableSlot_->parentWidget(), which is found through the enclosing layout.
    tableSlot_ = new QVBoxLayout;
    tableSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tableSlot_);
    card->setChild(body);
    return card;
}

// Runs on every change of the holder, so each step must be cheap when nothing it shows has
// changed. The overlay is handled last, after the content below it is up to date.
void ReceptionDetailScreen::render() {
    const auto& visit = holder_.visit();
    const std::optional<std::string> patient =
        visit && visit->patient ? visit->patient->id : std::optional<std::string>();
    // Patients are compared by id alone, so the card is filled again when another id arrives, not
    // when other fields of the same patient change.
    if (visit && shownPatient_ != patient) {
        shownPatient_ = patient;
        profile_->setPatient(visit->patient);
    }
    SimpleProfileCard::ExtraInfo extra;
    // Without a claim the list stays empty, and the comparison below then clears any lines left
    // from an earlier one.
    if (const auto& claim = holder_.emdDiagnosis()) {
        for (const auto& [label, value] : claim->getServiceNumberWithStatus()) extra.emplace_back(label, value);
    }
    if (extra != profile_->options().extraInfo) profile_->setExtraInfo(std::move(extra));
    renderButtons();
    renderTable();
    renderOrders();
    renderChatter();
    overlay_->setVisible(holder_.isLoading());
    if (holder_.isLoading()) overlay_->raise();
}

// Copies one snapshot of the holder's decisions to the widgets; which button applies when is
// decided in the holder.
void ReceptionDetailScreen::renderButtons() {
    const ReceptionDetailButtons b = holder_.buttons();
    coupon_->setVisible(b.coupon);
    promotions_->setVisible(b.promotions);
    confirm_->setVisible(b.confirm);
    createInvoice_->setVisible(b.createInvoice);
    invoicesBox_->setVisible(b.invoices);
    // Separate from visibility: the invoices button can be shown and yet disabled.
    invoices_->setEnabled(b.invoicesEnabled);
    badge_->setText(b.invoiceBadge);
    // An empty text means no count to show, so the badge is hidden instead of appearing as an
    // empty mark.
    badge_->setVisible(!b.invoiceBadge.isEmpty());
    payDirect_->setVisible(b.payDirect);
}

// Replaces the grid when the rows' key has changed and keeps it otherwise, so a change elsewhere
// on the page does not reset it. The first call builds a grid even for an empty list, because
// table_ is still null.
void ReceptionDetailScreen::renderTable() {
    const std::vector<OrderDetails> rows = holder_.rows();
    const std::string key = HIS_LOCAL::rowsKey(holder_.revision(), rows);
    if (table_ && shownRows_ == key) return;
    shownRows_ = key;
    if (table_) {
        // Taken out of the layout before being deleted. table_ is a guarded pointer, so it turns
        // null by itself until the new grid is assigned.
        tableSlot_->removeWidget(table_);
        delete table_.data();
    }
    TableRows tableRows;
    for (const auto& row : rows) tableRows.push_back(TableRow::of(OrderDetails(row)));
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = true;
    meta->showSummary = false;
    // Must be read before the rows are moved into localPageSource() below; after the move the size
    // would no longer be reliable. With 23 rows the total is 23, though itemCount is 10.
    meta->totalCount = static_cast<int>(tableRows.size());
    meta->columns = HIS_LOCAL::orderColumns();
    meta->fetch = localPageSource(std::move(tableRows));
    QPointer<ReceptionDetailScreen> self(this);
    // Offers deletion for ordinary order rows. Rows that isAddedRow() recognises, and rows holding
    // no OrderDetails, get an empty action list.
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const OrderDetails* found = row.as<OrderDetails>();
        if (!found || ReceptionDetailProvider::isAddedRow(*found)) return actions;
        AppTableCellActionMeta remove;
        remove.width = 40;
        remove.height = 40;
        remove.iconSize = 20;
        remove.icon = Glyph::bin;
        remove.label = "Delete";
        // The detail is copied into the callback, so the action does not hold a pointer into the
        // row it was made for. The guard makes it do nothing once the screen is gone.
        remove.onTap = [self, detail = *found](const TableRow&) {
            if (self) (void)self->holder_.deleteOrderDetail(detail);
        };
        actions.push_back(std::move(remove));
        return actions;
    };
    table_ = new AppTable(std::move(meta), AppTable::Options{}, tableSlot_->parentWidget());
    table_->setObjectName(QStringLiteral("receptionDetailGrid"));
    tableSlot_->addWidget(table_);
}

// Builds the two order forms once, on the first render that has a visit, and leaves them alone
// afterwards, so half-filled forms survive later renders. They therefore keep the patient and
// visit ids they were given then. Index 2 is right behind the table card, and a thread already
// standing there would simply move down.
void ReceptionDetailScreen::renderOrders() {
    const auto& visit = holder_.visit();
    if (orders_ || !visit) return;
    auto* content = column_->parentWidget();
    orders_ = new QWidget(content);
    orders_->setObjectName(QStringLiteral("receptionDetailOrders"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(orders_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    OrderPanelInputs inputs;
    inputs.patientId = visit->patientId.value_or(std::string());
    inputs.visitId = holder_.visitId();
    QPointer<ReceptionDetailScreen> self(this);
    // A newly created order makes the holder run onInit() again, so the grid can follow without
    // this code adding a row.
    inputs.onCreated = [self] {
        if (self) (void)self->holder_.onInit();
    };
    // Puts a title over whatever panel make() returns, with the new box as the panel's parent.
    // Both blocks get stretch 1 and so equal shares of the spare width. Capturing by reference is
    // fine because the lambda is used within this function.
    const auto block = [&](const char* title, auto make) {
        auto* box = new QWidget(orders_);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(HIS_LOCAL::blockTitle(title, box));
        column->addWidget(make(box));
        column->addStretch(1);
        row->addWidget(box, 1);
    };
    block("Lab Order", [&](QWidget* box) -> QWidget* {
        auto* panel = new LabOrderCreate(inputs, box);
        panel->setObjectName(QStringLiteral("detailLabOrder"));
        return panel;
    });
    block("Radiology Order", [&](QWidget* box) -> QWidget* {
        auto* panel = new RadiologyOrderCreate(inputs, box);
        panel->setObjectName(QStringLiteral("detailRadiologyOrder"));
        return panel;
    });
    // Under the grid's card, before the stretch.
    column_->insertWidget(2, orders_);
}

// Shows the thread of the current sale order. Without an order it returns early and leaves an
// earlier thread in place.
void ReceptionDetailScreen::renderChatter() {
    const auto& order = holder_.saleOrder();
    if (!order) return;
    // The thread is rebuilt for another order or another set of messages; a change in followers
    // alone does not trigger it. The pair holds copies, so it can still be compared after the
    // holder has replaced its order.
    auto identity = std::make_pair(order->id, order->messageIds);
    if (chatter_ && shownChatter_ == identity) return;
    shownChatter_ = identity;
    // The old thread must leave the layout before the insert position is worked out from count().
    // With profile, table card, order forms and stretch the count is 4, so the new one goes in at
    // 3, just ahead of the stretch.
    if (chatter_) {
        column_->removeWidget(chatter_);
        delete chatter_.data();
    }
    chatter_ = new OdooChatter(order->messageFollowerIds, order->messageIds, "sale.order", order->id,
                               column_->parentWidget());
    // After the grid's card and the order forms, before the stretch.
    column_->insertWidget(column_->count() - 1, chatter_);
}

// Passes on the popup's task as it is, so the caller awaits the notes popup directly.
QCoro::Task<std::optional<QString>> ReceptionDetailScreen::askDeleteReason() {
    return PopupFactory::showCreateNotes(this, {});
}

// A dialog closed without an answer gives nullopt, checked before the answer is read. After the
// wait neither the dialog pointer nor a member of the screen is used; the conversion works on the
// returned value alone.
QCoro::Task<std::optional<Json>> ReceptionDetailScreen::chooseInvoiceType() {
    auto* dialog = new InvoiceTypeDialog(this);
    const std::optional<QVariant> answer = co_await showModal(dialog);
    if (!answer) co_return std::nullopt;
    co_return InvoiceTypeDialog::resultOf(*answer);
}

// Does nothing when no AppProviders is current. The local task is dropped on return, which does
// not cancel the push: a QCoro coroutine starts at once and keeps running without its task object.
void ReceptionDetailScreen::openRoute(const std::string& location) {
    AppProviders* providers = AppProviders::current();
    if (!providers) return;
    // The pushed page is not awaited: it lasts until it is left, maybe after this page went.
    QCoro::Task<std::optional<QVariant>> shown = providers->app().router().push(QString::fromStdString(location));
    Q_UNUSED(shown);
}

} // namespace his

#include "moc_reception_detail_screen.cpp"
