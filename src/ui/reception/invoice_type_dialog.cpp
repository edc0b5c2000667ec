/*
 * Asks whether an invoice is a regular one or a percentage down payment, and answers with the
 * method and the amount. The dropdown writes method_, from which render() decides whether the
 * percentage field shows; the field writes amount_. save() checks the field where it applies and
 * closes with a map, and resultOf() turns such a map into JSON.
 */
#include "ui/reception/invoice_type_dialog.h"

#include <QVariant>

#include "core/base/string_extensions.h"
#include "core/base/value_label_items.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"

namespace his {

InvoiceTypeDialog::InvoiceTypeDialog(QWidget* parent) : DivavEduvAlertDialog(parent, translate("Select_invoice_type")) {
    setObjectName(QStringLiteral("invoiceTypeDialog"));
    std::vector<DropdownItem> items{
        DropdownItem(translate("Regular_invoice"), QString::fromLatin1(kDelivered)),
        DropdownItem(translate("Down_payment") + QStringLiteral(" (percentage)"), QString::fromLatin1(kPercentage)),
    };
    AppDropdown::Options choice;
    choice.selectedValue = method_;
    choice.width = 320;
    method_field_ = new AppDropdown(
        std::move(items), [this](const std::optional<QString>& value) { chooseMethod(value); }, choice, nullptr, body());
    method_field_->setObjectName(QStringLiteral("invoiceTypeMethod"));
    addChild(method_field_);

    AppFormField::Options percent;
    percent.label = translate("Percentage");
    percent.maxLines = 1;
    percent.validators = {[](const std::optional<QString>& text) { return percentageError(text.value_or(QString())); }};
    // Text that does not read as a number leaves amount_ at the last number read.
    percent.onChanged = [this](const QString& text) {
        if (const auto value = StringExtensions::toDecimal(text.toStdString())) amount_ = *value;
    };
    percentage_ = new AppFormField(std::move(percent), nullptr, body());
    percentage_->setObjectName(QStringLiteral("invoiceTypePercentage"));
    addChild(percentage_);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("invoiceTypeCancel"));
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); }, this);
    save_->setObjectName(QStringLiteral("invoiceTypeSave"));
    setActions({cancel, save_});
    setBodyWidth(420);
    // Runs once percentage_ exists, so the field's visibility matches method_ from the start.
    render();
}

// Gives the message for the first check that fails, or no value when the text passes. The bound is
// inclusive: "100" passes, "100.5" does not.
std::optional<QString> InvoiceTypeDialog::percentageError(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("⚠️ Percentage is required");
    const auto value = StringExtensions::toDecimal(text.toStdString());
    if (!value) return QStringLiteral("⚠️ Percentage must be a number");
    if (*value > 100) return QStringLiteral("⚠️ Percentage must be less than 100");
    return std::nullopt;
}

// Reads the present choice without validating it, before or after a save.
Json InvoiceTypeDialog::result() const {
    Json out = Json::object();
    out["advance_payment_method"] = method_.toStdString();
    out["amount"] = amount_;
    return out;
}

// A cleared choice is kept as an empty string.
void InvoiceTypeDialog::chooseMethod(const std::optional<QString>& value) {
    method_ = value.value_or(QString());
    render();
}

QCoro::Task<void> InvoiceTypeDialog::save() {
    // Only the percentage method is validated, so the hidden field cannot hold up a regular
    // invoice. A failed check returns without leave(), and the dialog stays open.
    if (method_ == QLatin1String(kPercentage) && percentage_->validate()) co_return;
    QVariantMap answer;
    answer.insert(QStringLiteral("advance_payment_method"), method_);
    answer.insert(QStringLiteral("amount"), amount_);
    leave(answer);
}

// The keys must match those save() writes. An invalid QVariant reads as an empty map, giving an
// empty method and amount 0.
Json InvoiceTypeDialog::resultOf(const QVariant& answer) {
    const QVariantMap map = answer.toMap();
    Json out = Json::object();
    out["advance_payment_method"] = map.value(QStringLiteral("advance_payment_method")).toString().toStdString();
    out["amount"] = map.value(QStringLiteral("amount")).toDouble();
    return out;
}

void InvoiceTypeDialog::render() {
    percentage_->setVisible(method_ == QLatin1String(kPercentage));
}

} // namespace his

#include "moc_invoice_type_dialog.cpp"
