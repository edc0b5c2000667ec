#pragma once

// The e-receipt panel of the payment form: the receipt switch with "Yes" or "No", the person or
// organisation choice, and for an organisation its register number (Return looks the name up)
// and the name found. It shows while the desk has no receipt, and issues and prints the receipt
// for the form and the insurance closing.

#include <QCoroTask>
#include <QWidget>

#include "core/billing/create_ebarimt_state.h"

class QLabel;
class QRadioButton;

namespace his {

class AppFormField;
class AppSwitch;
class PaymentOrderProvider;
class TextController;

// A form row: the label and ": " right-aligned, 8 px, then the field twice the label's width,
// 6 px above the row.
class BuildFormItem : public QWidget {
    Q_OBJECT
public:
    BuildFormItem(const QString& label, QWidget* field, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};

class CreateEbarimtPanel : public QWidget, public IEReceiptIssuer {
    Q_OBJECT
public:
    explicit CreateEbarimtPanel(PaymentOrderProvider& desk, QWidget* parent = nullptr);

    CreateEbarimtState& state() { return state_; }
    QCoro::Task<bool> createEbarimt() override;
    QCoro::Task<void> printEbarimt(EBarimt receipt) override;

    AppSwitch* receiptSwitch() const { return switch_; }
    QLabel* switchText() const { return switchText_; }
    QRadioButton* personChoice() const { return person_; }
    QRadioButton* companyChoice() const { return company_; }
    BuildFormItem* typeRow() const { return typeRow_; }
    BuildFormItem* regNoRow() const { return regNoRow_; }
    BuildFormItem* nameRow() const { return nameRow_; }
    AppFormField* regNoField() const { return regNo_; }
    AppFormField* nameField() const { return name_; }

signals:
    // The cashier turned the switch.
    void switched(bool value);

private:
    void render();

    PaymentOrderProvider& desk_;
    CreateEbarimtState state_;
    TextController* regNoText_;
    TextController* nameText_;
    AppSwitch* switch_ = nullptr;
    QLabel* switchText_ = nullptr;
    QRadioButton* person_ = nullptr;
    QRadioButton* company_ = nullptr;
    BuildFormItem* typeRow_ = nullptr;
    BuildFormItem* regNoRow_ = nullptr;
    BuildFormItem* nameRow_ = nullptr;
    AppFormField* regNo_ = nullptr;
    AppFormField* name_ = nullptr;
};

} // namespace his
