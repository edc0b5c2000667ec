#pragma once

// The choice of the invoice to create from a sale order: a regular invoice or a down payment of a
// percentage. Its answer is {"advance_payment_method", "amount"}; nothing when cancelled.

#include <optional>

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include "core/base/json.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppFormField;
class AppSolidButton;

class InvoiceTypeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr const char* kDelivered = "delivered";
    static constexpr const char* kPercentage = "percentage";

    explicit InvoiceTypeDialog(QWidget* parent);

    // The message of a percentage text: required, not a number, above 100; none when it passes.
    static std::optional<QString> percentageError(const QString& text);

    const QString& advancePaymentMethod() const { return method_; }
    double amount() const { return amount_; }
    Json result() const;

    AppDropdown* methodField() const { return method_field_; }
    AppFormField* percentageField() const { return percentage_; }
    AppSolidButton* saveButton() const { return save_; }
    // Chooses the method as the dropdown does.
    void chooseMethod(const std::optional<QString>& value);
    // "Save": with a percentage, only when its text passes.
    QCoro::Task<void> save();
    // {"advance_payment_method", "amount"} of a dialog's answer.
    static Json resultOf(const QVariant& answer);

private:
    void render();

    QString method_ = QString::fromLatin1(kDelivered);
    double amount_ = 0.0;
    AppDropdown* method_field_ = nullptr;
    AppFormField* percentage_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
