#pragma once

// The e-receipt panel of the payment form: whether the buyer wants a receipt, whether the buyer is
// a person or an organisation, the organisation's register number with the name found for it,
// and the issue of the receipt for the desk's invoice. A receipt issued is stored on the desk and
// printed at once.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/billing/billing_records.h"
#include "core/net/load_slot.h"

namespace his {

class PaymentOrderProvider;

// What the insurance closing and the form's buttons ask of the panel.
class IEReceiptIssuer {
public:
    virtual ~IEReceiptIssuer() = default;
    // Issues the receipt of the desk's invoice; true when the server accepted it.
    virtual QCoro::Task<bool> createEbarimt() = 0;
    // Completes once the receipt went to the printer or the print dialog (or could not be made).
    virtual QCoro::Task<void> printEbarimt(EBarimt receipt) = 0;
};

class CreateEbarimtState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPerson = "person";
    static constexpr const char* kCompany = "company";

    // `print` starts printing a receipt just issued; it is not awaited.
    CreateEbarimtState(PaymentOrderProvider& desk, std::function<void(EBarimt)> print, QObject* parent = nullptr);

    bool isLoading() const { return isLoading_; }
    bool isEBarimt() const { return isEBarimt_; }
    const std::string& vatType() const { return vatType_; }
    bool isCompany() const { return vatType_ == kCompany; }
    // The name found for the register number; "" when the lookup found none.
    const std::optional<std::string>& merchantName() const { return merchantName_; }
    // The panel shows while the desk has no receipt.
    bool visible() const { return visible_; }
    const QString& regNo() const { return regNo_; }
    // The switch cannot be turned off while the desk has an insurance claim line.
    bool switchLocked() const;

    // The register number as typed.
    void setRegNo(QString text);
    // The cashier's switch; reported through switched(). It does not move on an insured desk.
    void onChangedIsEBarimt(bool value);
    // Person or organisation: the number typed and the name found are cleared.
    void onChangedVatType(const std::string& value);
    // On every change of the desk: shown while it has no receipt, and the switch turned on (not
    // reported) when it has an insurance claim line.
    void syncWithDesk();

    // The translation key of the message for a register number that has other characters than
    // letters and digits; none for a number that may be one (an empty one included).
    static std::optional<const char*> regNoCheck(const QString& text);

    // Looks the organisation's name up. An empty number shows the error popup and sends nothing;
    // one that fails regNoCheck sends nothing (the field shows why).
    QCoro::Task<void> getMerchantInfo();
    // Asks the server for the receipt of the desk's invoice. While one is being issued another
    // press answers false and sends nothing.
    QCoro::Task<bool> createEbarimt();

signals:
    void changed();
    // The cashier turned the switch.
    void switched(bool value);

private:
    QString typedRegNo() const { return regNo_.trimmed(); }

    PaymentOrderProvider& desk_;
    std::function<void(EBarimt)> print_;
    QString regNo_;
    bool isLoading_ = false;
    bool isEBarimt_ = false;
    std::string vatType_ = kPerson;
    std::optional<std::string> merchantName_;
    bool visible_ = true;
    LoadSlot lookupSlot_{this};
};

} // namespace his
