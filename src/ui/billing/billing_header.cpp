/*
 * Shows the patient, the invoice's payment state and the order's amounts as rows of label and
 * value. The constructor builds the rows once and fills them with a first render(); after that the
 * desk's changed signal runs render() again. The values are read from the desk each time and no
 * copy is kept here, so the card shows what the desk held at its last signal.
 */
#include "ui/billing/billing_header.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/app/table/table_meta.h"
#include "core/billing/payment_order_provider.h"
#include "core/store/color_tables.h"
#include "core/store/number_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/status_card.h"
#include "ui/common/table/table_cells.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Takes the style by value, so the theme's own style keeps its size.
theme::TextStyle sized(theme::TextStyle style, double size) {
    style.size = size;
    return style;
}

QLabel* title(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    const auto& t = theme::current();
    label->setFont(theme::fontFor(t, sized(t.titleLarge, 18)));
    return label;
}

QString money(const Money& amount) { return QString::fromStdString(CurrencyFormatting::toCurrency(amount, "₮")); }

// A missing value becomes an empty text, which leaves the row in place with nothing on its right.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

// The invoice's payment state as the status cells of the tables show it: the label of the
// upper-cased state, in its colour of invoicePaymentColorMap.
CellLook paymentStateLook(const std::optional<std::string>& state) {
    // A column description is built just to reuse the tables' cell rendering, so the badge here
    // and the status cells there agree on label and colour.
    AppTableColumnMeta column = readOnlyColumn("payment_state", "Status", EnumTableColumnType::status);
    column.colors = invoicePaymentColorMap();
    // Without a state the look is empty: no text and no colour, and render() then falls back to
    // the muted one.
    if (!state) return {};
    // Upper-cased before the lookup, so "paid" and "PAID" give the same look. The value is a named
    // local because cellLook() takes its address.
    const Json upper(QString::fromStdString(*state).toUpper().toStdString());
    return cellLook(column, &upper, 0);
}

} // namespace HIS_LOCAL
} // namespace

// One row: the stretch between the two labels pushes the value to the right edge. Without a value
// style, the value uses the same body style as the label.
BillingListTile::BillingListTile(const QString& label, bool divider, std::optional<theme::TextStyle> valueStyle,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("billingListTile"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, t.space.s, 0, t.space.s);
    column->addLayout(row);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("billingTileLabel"));
    label_->setFont(theme::fontFor(t, t.bodyMedium));
    row->addWidget(label_);
    row->addStretch(1);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("billingTileValue"));
    value_->setFont(theme::fontFor(t, valueStyle.value_or(t.bodyMedium)));
    // Lets the user mark and copy a code or number with the mouse.
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value_);
    if (divider) column->addWidget(new AppDivider(1, this));
}

void BillingListTile::setLabel(const QString& label) { label_->setText(label); }

void BillingListTile::setValue(const QString& value) { value_->setText(value); }

// The desk is held by reference and must outlive the card.
BillingHeader::BillingHeader(PaymentOrderProvider& desk, QWidget* parent) : BillingCard(parent), desk_(desk) {
    setObjectName(QStringLiteral("billingHeader"));
    const auto& t = theme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    column->addLayout(top);
    top->addWidget(HIS_LOCAL::title("Patient_information", body));
    top->addStretch(1);
    // Starts empty and muted; render() at the end of the constructor gives it its text and colour.
    status_ = new StatusCard(QString(), t.mutedText, {QMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs), {}}, body);
    status_->setObjectName(QStringLiteral("billingPaymentState"));
    top->addWidget(status_, 0, Qt::AlignVCenter);

    patientCode_ = new BillingListTile(translate("Patient_code"), true, {}, body);
    column->addWidget(patientCode_);
    fullName_ = new BillingListTile(translate("Full_name"), false, {}, body);
    column->addWidget(fullName_);
    column->addWidget(HIS_LOCAL::title("Payment_order_information", body));
    total_ = new BillingListTile(translate("Total_amount"), true, {}, body);
    column->addWidget(total_);
    emdShare_ = new BillingListTile(translate("EMD_discount_amount"), true, {}, body);
    column->addWidget(emdShare_);
    pay_ = new BillingListTile(translate("Pay_amount"), true, HIS_LOCAL::sized(t.titleLarge, 20), body);
    pay_->setObjectName(QStringLiteral("billingPayAmount"));
    // The colour is looked up inside the callback, not captured, so each run takes it from the
    // theme then current. Starting from the label's own palette leaves its other colour roles as
    // they were.
    theme::follow(pay_->value(), [value = pay_->value()] {
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, theme::current().payAmount);
        value->setPalette(palette);
    });
    column->addWidget(pay_);
    invoiceNumber_ = new BillingListTile(translate("Invoice_number"), true, {}, body);
    column->addWidget(invoiceNumber_);
    // The label stays empty here because it comes with the number from the claim in render().
    emdServiceNumber_ = new BillingListTile(QString(), false, {}, body);
    emdServiceNumber_->setObjectName(QStringLiteral("billingEmdServiceNumber"));
    column->addWidget(emdServiceNumber_);
    setChild(body);

    connect(&desk_, &PaymentOrderProvider::changed, this, &BillingHeader::render);
    // The signal reports later changes only, so the values already in the desk need this first
    // call.
    render();
}

// Rewrites each row on every run, including the empty cases: when the patient or invoice is gone,
// its texts are cleared instead of keeping those of the one before.
void BillingHeader::render() {
    const auto& invoice = desk_.invoice();
    const CellLook state = HIS_LOCAL::paymentStateLook(invoice ? invoice->paymentState() : std::nullopt);
    status_->setText(state.text);
    status_->setColor(state.color.value_or(theme::current().mutedText));

    const auto& patient = desk_.patient();
    patientCode_->setValue(patient ? HIS_LOCAL::text(patient->code) : QString());
    fullName_->setValue(patient ? QString::fromStdString(patient->fullName()) : QString());
    // The three amounts come from the desk itself and need neither a patient nor an invoice to be
    // shown.
    total_->setValue(HIS_LOCAL::money(desk_.amountTotal()));
    emdShare_->setValue(HIS_LOCAL::money(desk_.emdDiscountAmount()));
    // The amount to pay is the desk's residual, not its total, so the two rows can differ.
    pay_->setValue(HIS_LOCAL::money(desk_.amountResidual()));
    invoiceNumber_->setValue(invoice ? HIS_LOCAL::text(invoice->name()) : QString());

    const auto& claim = desk_.emdDiagnosis();
    // Visibility is set before the return below, so once the claim is gone the row is hidden and
    // its old number is not seen.
    emdServiceNumber_->setVisible(claim.has_value());
    if (!claim) return;
    // The claim supplies the label along with the number, since which label applies depends on the
    // claim; both are set together so they always belong to the same pair.
    for (const auto& [label, number] : claim->getServiceNumberWithStatus()) {
        emdServiceNumber_->setLabel(label);
        emdServiceNumber_->setValue(number);
    }
}

} // namespace his

#include "moc_billing_header.cpp"
