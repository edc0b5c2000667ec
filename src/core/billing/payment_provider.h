#pragma once

// The application-wide state of the billing service's own payment methods (cash, QR payment,
// card), apart from the ERP journals of the payment desk. Made at its first read through
// AppProviders::payment(): it reads the current invoice as it is made, so nothing reads it before
// sign-in.

#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/json.h"
#include "core/base/money.h"
#include "core/net/load_slot.h"

namespace his {

// One payment method: its amount, the text of its amount field, and whether it is offered.
struct PaymentMethodItem {
    Money amount;
    std::string text;
    bool enable = true;

    // {"amount": the amount as a real, "enable": the flag}.
    Json toJson() const;
};

class PaymentProvider : public QObject {
    Q_OBJECT
public:
    // The methods' keys, in their order.
    static constexpr const char* kMethodKeys[] = {"CASH", "QPAY", "CREDIT_CARD"};

    // Builds the methods and starts newOnInit.
    explicit PaymentProvider(QObject* parent = nullptr);

    const std::vector<std::pair<std::string, PaymentMethodItem>>& methods() const { return methods_; }
    // The method under `key`, or null.
    const PaymentMethodItem* method(const std::string& key) const;
    // The current invoice's totalAmount once read; 0 until then and after a failed read.
    const Money& amountDue() const { return amountDue_; }

    // Reads the current invoice and takes its totalAmount as the amount due.
    QCoro::Task<void> newOnInit();
    // Sets the method's amount when `key` is one of the methods; notifies in every case.
    void onChangeMethods(const std::string& key, const Money& amount);
    // The amount due less every method's amount.
    Money calculateBalance() const;
    // The method's field gained (or lost) the focus: a gained focus gives it what remains of the
    // amount due, as its amount and its text, when anything remains.
    void onFocusChange(const std::string& key, bool gained);
    // Typing into the method's field: only its text follows.
    void onChangeText(const std::string& key, std::string text);

signals:
    void changed();

private:
    PaymentMethodItem* find(const std::string& key);

    std::vector<std::pair<std::string, PaymentMethodItem>> methods_;
    Money amountDue_;
    LoadSlot invoiceSlot_{this};
};

} // namespace his
