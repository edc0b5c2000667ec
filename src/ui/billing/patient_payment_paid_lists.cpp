/*
 * Shows paid invoices one server page at a time in a titled card. The grid sends page changes and
 * header searches to the provider, whose changed signal brings render() to push the new rows and
 * page counts into the same table. The table is built once and stays for the life of the screen,
 * and meta_ is kept beside it because each push needs it. The screen has to destroy the table
 * before the provider.
 */
#include "ui/billing/patient_payment_paid_lists.h"

#include <optional>
#include <string>

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/billing/billing_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/billing/server_paged_grid.h"
#include "ui/common/app_widgets.h"
#include "ui/common/language_follow.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/invoice_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using I = Invoice;

// Pending, Unpaid and Unknown share the pending colour. With the cases listed and no default
// label, a compiler can warn when a state is added to the enum.
theme::ThemedArgb stateColour(const std::string& state) {
    switch (fromWire<InvoiceState>(state)) {
    case InvoiceState::Paid: return theme::invoiceState::paid;
    case InvoiceState::Expired: return theme::invoiceState::expired;
    case InvoiceState::Pending:
    case InvoiceState::Unpaid:
    case InvoiceState::Unknown: break;
    }
    return theme::invoiceState::pending;
}

// The invoice's state as sent, in the body text style, coloured by value.
AppTableColumnMeta stateColumn(AppTableColumnMeta column) {
    // Copied out first because column is returned and gone by the time a cell is drawn; the lambda
    // needs a reader of its own.
    const TableCellReader read = column.read;
    column.cellBuilder = [read](const TableRow& row) -> QObject* {
        const Json value = read(row);
        // A value that is not a string, null included, becomes empty text; get() would throw on
        // it.
        const std::string state = value.is_string() ? value.get<std::string>() : std::string();
        auto* label = new QLabel(QString::fromStdString(state));
        label->setObjectName(QStringLiteral("invoiceStateCell"));
        const theme::ThemedArgb colour = stateColour(state);
        // Font and ink are set inside the callback so that they are worked out again when the
        // theme changes; the ink is fitted to the surface the text lies on.
        theme::follow(label, [label, colour] {
            const auto& t = theme::current();
            label->setFont(theme::fontFor(t, t.bodySmall));
            theme::setDataInk(label, theme::readableInk(t, QColor::fromRgba(colour), t.surface));
        });
        return label;
    };
    return column;
}

// Reads a field declared on Person through the patient record, and gives no value when the invoice
// has no patient.
std::optional<std::string> patientText(const I& i, std::optional<std::string> Person::* member) {
    return i.patient ? (*i.patient).*member : std::nullopt;
}

TableColumns invoiceColumns() {
    return {
        {1, readOnlyColumn("", "№", K::rowIndex, 50)},
        {2, recordColumn<I>("dateCreated", "Date_created", &I::dateCreated, K::datetime, 150)},
        {3, recordColumn<I>("patient/code", "Code", [](const I& i) { return nested(i.patient, &Patient::code); })},
        {4, recordColumn<I>("patient/firstName", "First_name", [](const I& i) { return patientText(i, &Person::firstName); })},
        {5, recordColumn<I>("patient/lastName", "Last_name", [](const I& i) { return patientText(i, &Person::lastName); })},
        {6, recordColumn<I>("invoiceNumber", "Invoice_number", &I::invoiceNumber)},
        {7, recordColumn<I>("sequenceNumber", "Sequence_number", &I::sequenceNumber, K::string, 80)},
        {8, stateColumn(recordColumn<I>("status", "Status", &I::status, K::string, 100))},
        {9, stateColumn(recordColumn<I>("paymentStatus", "Payment_status", &I::paymentStatus, K::string, 100))},
        {10, recordColumn<I>("totalAmount", "Total_amount", &I::totalAmount, K::string, 140)},
        {11, recordColumn<I>("qpay", "QPAY", [](const I& i) { return i.paidAmount(PaymentMethod::Qpay); })},
        {12, recordColumn<I>("cash", "CASH", [](const I& i) { return i.paidAmount(PaymentMethod::Cash); })},
    };
}

} // namespace HIS_LOCAL
} // namespace

PatientPaymentPaidLists::PatientPaymentPaidLists(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patientPaymentPaidLists"));
    ScrollingColumn page(this, QStringLiteral("patientPaymentPaidListsScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    card->setObjectName(QStringLiteral("patientPaymentPaidListsCard"));
    auto* body = new QWidget(card);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(t.space.sm);
    auto* title = new QLabel(translate("Paid_payment_list"), body);
    title->setObjectName(QStringLiteral("patientPaymentPaidListsTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    inner->addWidget(title);
    meta_ = tableMeta();
    AppTable::Options options;
    // There are no rows yet and the constructor does not call render(), so the grid opens as
    // loading until the provider signals a change.
    options.isLoading = true;
    table_ = new AppTable(meta_, std::move(options), body);
    table_->setObjectName(QStringLiteral("patientPaymentPaidListsGrid"));
    table_->setMinimumHeight(kGridMinimumHeight);
    inner->addWidget(table_);
    card->setChild(body);
    column->addWidget(card);
    followLanguage(title, [title](const QString&, const QString&) { title->setText(translate("Paid_payment_list")); });
    column->addStretch(1);
    page.finish();

    connect(&holder_, &InvoicePaidListProvider::changed, this, &PatientPaymentPaidLists::render);
}

// Left alone, the table would go in the QWidget destructor, after holder_. A child deleted here
// leaves its parent's list, so it is not deleted twice.
PatientPaymentPaidLists::~PatientPaymentPaidLists() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete table_;
    // render() tests this pointer, so a change signalled while the members are being destroyed
    // does not reach the deleted table.
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> PatientPaymentPaidLists::tableMeta() {
    // Neither callback touches the grid: they tell the provider, and the result comes back through
    // render().
    QPointer<InvoicePaidListProvider> holder(&holder_);
    auto meta = serverPagedMeta(
        holder_.filter(), InvoicePaidListProvider::kPageSize,
        [holder](int page) {
            if (holder) holder->onChangePage(page);
        },
        [holder](const BaseFilter& filter) {
            if (holder) holder->setSearchBody(filter);
        });
    meta->tableKey = kTableKey;
    meta->rowHeight = kRowHeight;
    meta->columns = HIS_LOCAL::invoiceColumns();
    return meta;
}

// The rows are one page while the totals span the pages: 45 invoices at 20 a page make three
// pages, the last with 5 rows.
void PatientPaymentPaidLists::render() {
    if (table_)
        showServerPage(*table_, *meta_, tableRowsOf(holder_.invoices()), holder_.page(), holder_.totalPages(),
                       holder_.totalCount());
}

} // namespace his

#include "moc_patient_payment_paid_lists.cpp"
