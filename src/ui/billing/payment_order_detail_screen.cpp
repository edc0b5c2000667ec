/*
 * Shows one payment order as a body that is built anew instead of being updated in place. A change
 * in the holder or in the language calls render(), which hands the RebuildHost a new revision, and
 * the host gets its content from buildBody(). That gives either the loading animation or a
 * scrolling column with the summary, the invoices and the payment history, each read from the
 * holder at that moment. Widgets inside the body therefore last only until the next rebuild, and
 * the table accessors look them up by object name on each call.
 */
#include "ui/billing/payment_order_detail_screen.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QStyle>

#include "core/billing/payment_order_detail_tables.h"
#include "core/store/translator.h"
#include "ui/billing/billing_header.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/language_follow.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_header_view.h"
#include "ui/theme/payment_order_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kInvoiceGap = 24;

// A missing amount stays missing, so the caller picks the substitute: buildOrderItem() shows "-",
// while the invoice heading shows an empty text.
std::optional<std::string> money(const std::optional<Money>& amount) {
    if (!amount) return std::nullopt;
    return amount->format();
}

// Turns an empty full name into a missing value, so a person without a name reads the same as no
// person at all.
std::optional<std::string> named(const std::string& fullName) {
    if (fullName.empty()) return std::nullopt;
    return fullName;
}

// Picks the ink for the order's status. A status that is read as neither Paid nor Unpaid leaves
// the switch and gets the neutral otherStatus colour.
theme::ThemedArgb statusColour(const std::optional<std::string>& status) {
    switch (fromWire<PaymentOrderStatus>(status)) {
    case PaymentOrderStatus::Paid: return theme::paymentOrder::paid;
    case PaymentOrderStatus::Unpaid: return theme::paymentOrder::unpaid;
    case PaymentOrderStatus::Unknown: break;
    }
    return theme::paymentOrder::otherStatus;
}

// A label over a value, both at the left.
QWidget* labelOverValue(const QString& label, const QString& value, QWidget* parent) {
    const auto& t = theme::current();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    auto* top = new QLabel(label, box);
    top->setFont(theme::fontFor(t, t.bodyMedium));
    column->addWidget(top);
    auto* bottom = new QLabel(value, box);
    bottom->setObjectName(QStringLiteral("paymentOrderDetailValue"));
    bottom->setFont(theme::fontFor(t, t.titleMedium));
    bottom->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(bottom);
    return box;
}

// A table over the rows it is given, as tall as they and a sideways scroll bar need.
AppTable* givenRowsTable(std::shared_ptr<AppTableMeta> meta, TableRows rows, const QString& name, QWidget* parent) {
    AppTable::Options options;
    // The count is taken before the rows are moved into the options, because a moved-from
    // container can no longer be relied on for its size.
    const int count = int(rows.size());
    options.rows = std::move(rows);
    // The table does not exist yet, so the scroll bar's thickness is asked of the parent's style.
    const int scrollBar = parent->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, parent);
    // Each row counts one pixel more than its height. With a rowHeight of 40, three rows take 3 *
    // 41 = 123 pixels, to which the header, the scroll bar and 4 more pixels are added. With no
    // rows the height is left unset and the table keeps its own default.
    if (count > 0) options.height = TableHeaderView::kHeight + count * (int(meta->rowHeight) + 1) + scrollBar + 4;
    auto* table = new AppTable(std::move(meta), std::move(options), parent);
    table->setObjectName(name);
    return table;
}

// The card is made without content because the content needs the card as its parent; the caller
// adds it with setChild().
AppCard* sectionCard(const char* titleKey, const QString& name, QWidget* parent) {
    auto* card = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), parent);
    card->setObjectName(name);
    return card;
}

} // namespace HIS_LOCAL
} // namespace

PaymentOrderDetailScreen::PaymentOrderDetailScreen(const QString& id, QWidget* parent)
    : QWidget(parent), holder_(id.toStdString()) {
    setObjectName(QStringLiteral("paymentOrderDetailScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder captures this and reads holder_, so it may run only while this screen's members
    // are alive. The destructor sees to that.
    host_ = new RebuildHost([this](QWidget* parent) { return buildBody(parent); }, revision_, this);
    host_->setObjectName(QStringLiteral("paymentOrderDetailHost"));
    layout->addWidget(host_);
    connect(&holder_, &PaymentOrderDetailProvider::changed, this, &PaymentOrderDetailScreen::render);
    // The labels are translated while the body is built, so a change of language needs a rebuild
    // to reach them.
    followLanguage(this, [this](const QString&, const QString&) { render(); });
}

PaymentOrderDetailScreen::~PaymentOrderDetailScreen() {
    // Left to QWidget, the host would be deleted as a child only after holder_ is destroyed,
    // although its builder reads holder_. Deleting it here keeps that order right.
    delete host_;
    host_ = nullptr;
}

void PaymentOrderDetailScreen::render() {
    // The number is raised before it is passed on, so each call gives the host a revision it has
    // not had before. The test covers a call that comes when the host is already gone.
    if (host_) host_->setRevision(++revision_);
}

// Collects the tables that buildOrderDetail() named in the current body. While the order loads the
// body holds no such table and the list is empty. The pointers must not be kept past a rebuild.
std::vector<AppTable*> PaymentOrderDetailScreen::invoiceTables() const {
    std::vector<AppTable*> tables;
    if (!host_ || !host_->child()) return tables;
    for (AppTable* table : host_->child()->findChildren<AppTable*>(QStringLiteral("paymentOrderServicesTable")))
        tables.push_back(table);
    return tables;
}

AppTable* PaymentOrderDetailScreen::paymentsTable() const {
    if (!host_ || !host_->child()) return nullptr;
    return host_->child()->findChild<AppTable*>(QStringLiteral("paymentOrderPaymentsTable"));
}

// Called by the host with the parent for the new body. While the holder loads, the animation is
// the whole body and the order is not looked at.
QWidget* PaymentOrderDetailScreen::buildBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("paymentOrderDetailBody"));
    if (holder_.loading()) {
        auto* centred = new QVBoxLayout(body);
        centred->addWidget(new AppLoadingAnimation(200, 200, body), 0, Qt::AlignCenter);
        return body;
    }
    const auto& t = theme::current();
    ScrollingColumn page(body, QStringLiteral("paymentOrderDetailScroll"), t.space.lg);
    buildPaymentOrder(page.content(), page.column());
    buildInvoices(page.content(), page.column());
    buildPayments(page.content(), page.column());
    // The stretch takes the height left over, so short sections stay at the top instead of
    // spreading out.
    page.column()->addStretch(1);
    page.finish();
    return body;
}

BillingListTile* PaymentOrderDetailScreen::buildOrderItem(const char* labelKey, const std::optional<std::string>& value,
                                                          QWidget* parent) {
    const auto& t = theme::current();
    auto* line = new BillingListTile(translate(labelKey), false, t.titleMedium, parent);
    // The object name uses the untranslated key, such as "paymentOrderItem:Total_amount", so it
    // stays the same in each language.
    line->setObjectName(QStringLiteral("paymentOrderItem:") + QString::fromUtf8(labelKey));
    // An empty string counts as missing here, so both show "-" and the line never has a blank
    // value.
    line->setValue(value && !value->empty() ? QString::fromStdString(*value) : QStringLiteral("-"));
    return line;
}

// Adds the summary card, or nothing when the holder has no order. The left side has the same eight
// lines for each order: without a patient or cashier their lines remain and show "-".
void PaymentOrderDetailScreen::buildPaymentOrder(QWidget* parent, QVBoxLayout* column) {
    const std::optional<PaymentOrder>& order = holder_.paymentOrder();
    if (!order) return;
    const auto& t = theme::current();
    auto* card = HIS_LOCAL::sectionCard("Payment_order_information", QStringLiteral("paymentOrderSummary"), parent);
    auto* sides = new QWidget(card);
    auto* row = new QHBoxLayout(sides);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.xxl);

    auto* left = new QWidget(sides);
    left->setObjectName(QStringLiteral("paymentOrderSummaryLeft"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    const std::optional<Patient>& patient = order->patient;
    const std::optional<Practitioner>& cashier = order->practitioner;
    leftColumn->addWidget(buildOrderItem("Total_amount", HIS_LOCAL::money(order->totalAmount), left));
    BillingListTile* status = buildOrderItem("Status", order->status, left);
    const theme::ThemedArgb colour = HIS_LOCAL::statusColour(order->status);
    QLabel* statusValue = status->value();
    // The callback captures the label pointer and the themed colour by value, as it can run again
    // after this method has returned. The QColor is made inside it, so each run works it out anew.
    theme::follow(statusValue, [statusValue, colour] { theme::setDataInk(statusValue, QColor::fromRgba(colour)); });
    leftColumn->addWidget(status);
    leftColumn->addWidget(buildOrderItem("Patient_code", patient ? patient->code : std::nullopt, left));
    leftColumn->addWidget(
        buildOrderItem("Patient_full_name", patient ? HIS_LOCAL::named(patient->fullName()) : std::nullopt, left));
    leftColumn->addWidget(buildOrderItem("Patient_class", patient ? patient->patientClass : std::nullopt, left));
    // The count is always present, so an order without invoices shows "0" here and not "-".
    leftColumn->addWidget(buildOrderItem("Invoices_count", std::to_string(order->invoices.size()), left));
    leftColumn->addWidget(buildOrderItem("Cashier_code", cashier ? cashier->code : std::nullopt, left));
    leftColumn->addWidget(
        buildOrderItem("Cashier_full_name", cashier ? HIS_LOCAL::named(cashier->fullName()) : std::nullopt, left));
    row->addWidget(left, 1, Qt::AlignTop);

    if (const std::optional<EBarimt>& receipt = order->ebarimt) {
        auto* right = new QWidget(sides);
        right->setObjectName(QStringLiteral("paymentOrderSummaryReceipt"));
        auto* rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(0, 0, 0, 0);
        rightColumn->setSpacing(0);
        rightColumn->addWidget(buildOrderItem("DDTD", receipt->ddtd, right));
        rightColumn->addWidget(buildOrderItem("Lottery", receipt->lottery, right));
        BillingListTile* receiptStatus = buildOrderItem("Status", receipt->status, right);
        // Both sides have a "Status" line, and buildOrderItem() names them alike. The receipt's
        // line is renamed so that a search by object name can tell the two apart.
        receiptStatus->setObjectName(QStringLiteral("paymentOrderItem:receiptStatus"));
        rightColumn->addWidget(receiptStatus);
        rightColumn->addWidget(buildOrderItem("Merchant_register_number", receipt->merchantRegno, right));
        rightColumn->addWidget(buildOrderItem("Merchant_name", receipt->merchantName, right));
        row->addWidget(right, 1, Qt::AlignTop);
    } else {
        // Without a receipt an empty stretch of the same weight takes the right half, so the left
        // side keeps the width it has beside a receipt.
        row->addStretch(1);
    }
    card->setChild(sides);
    column->addWidget(card);
}

void PaymentOrderDetailScreen::buildInvoices(QWidget* parent, QVBoxLayout* column) {
    const std::optional<PaymentOrder>& order = holder_.paymentOrder();
    // Without invoices the whole card is left out, unlike the payment history, which shows its
    // card even when it is empty.
    if (!order || order->invoices.empty()) return;
    auto* card = HIS_LOCAL::sectionCard("Invoices", QStringLiteral("paymentOrderInvoices"), parent);
    auto* list = new QWidget(card);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    for (const Invoice& invoice : order->invoices) buildOrderDetail(invoice, list, listColumn);
    card->setChild(list);
    column->addWidget(card);
}

// Adds a heading line, the services table and a gap for one invoice. The heading counts
// invoice.details, while the table rows come from the holder's orderDetailsOf(), so the two
// figures have separate sources.
void PaymentOrderDetailScreen::buildOrderDetail(const Invoice& invoice, QWidget* parent, QVBoxLayout* column) {
    const auto& t = theme::current();
    auto* heading = new QWidget(parent);
    heading->setObjectName(QStringLiteral("paymentOrderInvoiceHeading"));
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, t.space.sm);
    row->setSpacing(t.space.md);
    // The translation key starts with a space and nothing else separates it from the number, so a
    // translation has to bring its own space.
    const QString count = QString::number(invoice.details.size()) + translate(" services");
    // The weights 5, 1 and 1 give the invoice number most of the line: of 700 pixels to share,
    // about 500 go to it and 100 to each of the other two.
    row->addWidget(HIS_LOCAL::labelOverValue(QString::fromStdString(invoice.invoiceNumber.value_or("")), count, heading), 5);
    row->addWidget(HIS_LOCAL::labelOverValue(translate("Payment_status"),
                                             QString::fromStdString(invoice.paymentStatus.value_or("")), heading),
                   1);
    row->addWidget(HIS_LOCAL::labelOverValue(translate("Total_amount"),
                                             QString::fromStdString(HIS_LOCAL::money(invoice.totalAmount).value_or("")),
                                             heading),
                   1);
    column->addWidget(heading);
    column->addWidget(HIS_LOCAL::givenRowsTable(paymentOrderServicesTable(), orderDetailRows(holder_.orderDetailsOf(invoice)),
                                                QStringLiteral("paymentOrderServicesTable"), parent));
    column->addSpacing(HIS_LOCAL::kInvoiceGap);
}

void PaymentOrderDetailScreen::buildPayments(QWidget* parent, QVBoxLayout* column) {
    const std::optional<PaymentOrder>& order = holder_.paymentOrder();
    auto* card = HIS_LOCAL::sectionCard("Payment_history", QStringLiteral("paymentOrderPayments"), parent);
    // The payments are copied, and a missing order gives an empty list, so the card and its table
    // are made in either case and paymentsTable() finds one once loading is over.
    const std::vector<Payment> payments = order ? order->payments : std::vector<Payment>();
    card->setChild(HIS_LOCAL::givenRowsTable(paymentOrderPaymentsTable(), paymentRows(payments),
                                             QStringLiteral("paymentOrderPaymentsTable"), card));
    column->addWidget(card);
}

} // namespace his

#include "moc_payment_order_detail_screen.cpp"
