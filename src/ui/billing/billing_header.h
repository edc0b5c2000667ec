#pragma once

// The summary at the top of the payment desk: who pays (patient code and name, the invoice's
// payment state), what the invoice amounts to, the insurance's share, what is left to pay, the
// invoice number and, for an insured visit, the insurance service number. It has no controls and
// shows the desk state again at every change.

#include <optional>

#include <QWidget>

#include "ui/billing/billing_card.h"
#include "ui/theme/theme.h"

class QLabel;

namespace his {

class PaymentOrderProvider;
class StatusCard;

// One line of the header: the label at the left, the value at the right, 6 px above and below,
// and a thin divider under it when asked.
class BillingListTile : public QWidget {
    Q_OBJECT
public:
    BillingListTile(const QString& label, bool divider, std::optional<theme::TextStyle> valueStyle = {},
                    QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setValue(const QString& value);
    QLabel* label() const { return label_; }
    QLabel* value() const { return value_; }

private:
    QLabel* label_;
    QLabel* value_;
};

class BillingHeader : public BillingCard {
    Q_OBJECT
public:
    explicit BillingHeader(PaymentOrderProvider& desk, QWidget* parent = nullptr);

    StatusCard* statusChip() const { return status_; }
    BillingListTile* patientCode() const { return patientCode_; }
    BillingListTile* fullName() const { return fullName_; }
    BillingListTile* total() const { return total_; }
    BillingListTile* emdShare() const { return emdShare_; }
    BillingListTile* payAmount() const { return pay_; }
    BillingListTile* invoiceNumber() const { return invoiceNumber_; }
    // Hidden while the visit has no claim line.
    BillingListTile* emdServiceNumber() const { return emdServiceNumber_; }

private:
    void render();

    PaymentOrderProvider& desk_;
    StatusCard* status_;
    BillingListTile* patientCode_;
    BillingListTile* fullName_;
    BillingListTile* total_;
    BillingListTile* emdShare_;
    BillingListTile* pay_;
    BillingListTile* invoiceNumber_;
    BillingListTile* emdServiceNumber_;
};

} // namespace his
