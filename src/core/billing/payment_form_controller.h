#pragma once

// The payment form of the payment desk: the payable ERP journals with the payment method lines of
// the desk's direction, the amount entered per journal in the order the journals first got one,
// and "Pay", which takes each amount down its journal's road: a QR payment through the hospital
// server, the card terminal, or a payment registered directly in the ERP. Every road that
// completes reloads the desk's invoice.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/money.h"
#include "core/billing/card_terminal_payment.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"

namespace his {

class PaymentOrderProvider;
class DelayTimer;

// The road of a journal, by its name lower-cased: "qpay" the QR payment, "pos" the card
// terminal, anything else (the insurance journal included) the direct ERP register.
enum class PaymentRoad { qr, cardTerminal, erpRegister };
PaymentRoad paymentRoadOf(std::string_view journalName);

// The desk's direction: the route's when it names one, else the one the invoice's move type
// implies (out_invoice, in_refund, out_receipt "inbound"; out_refund, in_invoice, in_receipt
// "outbound"); none when neither tells.
std::optional<std::string> paymentDirection(const std::optional<std::string>& routed,
                                            const std::optional<std::string>& moveType);

// An amount field's text read as an amount; none when it is not a number (at most two decimals).
std::optional<Money> amountOfText(const QString& text);
// The translation key of the first check an amount field's text fails, or none (an empty text
// passes): not a number, above the residual, 99 or less on the "pos" journal.
std::optional<const char*> amountCheckKey(const QString& text, const Money& residual, bool posJournal);

// A money amount as the form writes it into a field and a toast: "70.0", "66.5".
std::string amountText(const Money& amount);

// A QR payment opened on the hospital server.
struct QrPayment {
    std::string qrImage;     // Base64
    std::string paymentId;
    std::string amountText;  // "15000.0"
};

struct PaymentAccountCreateResponse;

// The account payment of the desk's invoice (POST billing/payment/account-create); a refused
// call shows the server's message as an error toast and gives nothing.
QCoro::Task<std::optional<PaymentAccountCreateResponse>> createAccountPayment(
    std::int64_t invoiceId, std::optional<std::string> patientId, std::string paymentMethod, Money amount,
    std::optional<std::string> posType = std::nullopt, std::optional<std::string> response = std::nullopt);

// The QR road: the account payment of method "QPAY"; an answer without a QR picture shows an
// error toast and gives nothing.
class QrPaymentFlow {
public:
    static QCoro::Task<std::optional<QrPayment>> create(std::int64_t invoiceId, std::optional<std::string> patientId,
                                                        Money amount);
};

// The values of the payment-register wizard for one amount of one journal.
Json paymentRegisterValues(const std::optional<std::string>& direction, std::int64_t partnerId, Money amount,
                           std::int64_t journalId, std::int64_t methodLine,
                           const std::optional<std::string>& reference, std::int64_t invoiceId);

// The direct road: the payment-register wizard with the values, then its action.
class ErpPaymentRegister {
public:
    enum class Outcome {
        paid,
        notPaid,      // the ERP refused a step (its toast is shown), or the action's reply was unreadable
        undecodable,  // the wizard's reply could not be read: the run stops
    };
    static QCoro::Task<Outcome> pay(Json values);
};

// The wait for a QR payment: every second the countdown (from 180, staying at 0) falls by one and
// the payment is read again unless a read is still under way. A read that fails is counted and
// leaves the state unknown until the next one answers; "PAID" stops the wait.
class QrPaymentWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 180;
    explicit QrPaymentWatch(std::string paymentId, QObject* parent = nullptr);
    ~QrPaymentWatch() override;

    void start();
    // Stops the timer; a read under way changes nothing when it answers.
    void stop();
    bool isRunning() const;
    int countdown() const { return countdown_; }
    int failedPolls() const { return failedPolls_; }
    // The last read failed.
    bool statusUnknown() const { return statusUnknown_; }
    bool isPaid() const { return paid_; }

signals:
    void changed();
    void paid();

private:
    void tick();
    QCoro::Task<void> poll();

    std::string paymentId_;
    DelayTimer* timer_;
    LoadSlot pollSlot_{this};
    int countdown_ = kSeconds;
    int failedPolls_ = 0;
    bool inFlight_ = false;
    bool statusUnknown_ = false;
    bool paid_ = false;
};

// What the form needs of its screen.
class PaymentFormView {
public:
    virtual ~PaymentFormView() = default;
    // Opens the QR dialog of the payment and returns once it is open; `settled` runs once when
    // it closes, with true when the payment was made.
    virtual void showQrCode(QrPayment payment, std::function<void(bool paid)> settled) = 0;
    // Asks which of the reachable terminals takes the payment; nothing when the cashier declines.
    virtual QCoro::Task<std::optional<CardTerminal>> chooseTerminal(std::vector<CardTerminal> terminals) = 0;
};

class PaymentFormController : public QObject {
    Q_OBJECT
public:
    PaymentFormController(PaymentOrderProvider& desk, PaymentFormView& view, QObject* parent = nullptr);

    // Reads the journals and the workstation settings, probes the card terminals and follows the
    // desk from now on; takes over the card payments of the invoice still under way.
    void start();
    QCoro::Task<void> searchJournal();

    // The payable journals in the ERP's order, and their ids.
    const std::vector<AccountJournal>& journals() const { return journals_; }
    static std::int64_t journalId(const AccountJournal& journal);
    const AccountJournal* journal(std::int64_t id) const;
    std::optional<std::int64_t> emdJournalId() const { return emdJournalId_; }
    // The method lines of the journal for the desk's direction.
    std::vector<std::int64_t> methodLines(std::int64_t journalId) const;
    std::optional<std::string> direction() const;

    bool isLoading() const { return journalsLoading_ || running_; }
    bool isPayRunning() const { return running_; }
    const Money& amountResidual() const { return amountResidual_; }
    // Entered amounts in the order the journals first got one.
    const std::vector<std::pair<std::int64_t, Money>>& journalAmounts() const { return amounts_; }
    Money amountOf(std::int64_t journalId) const;

    QString text(std::int64_t journalId) const;
    // The field's text changed (typed or set): the amount follows, 0 when not a number.
    void setText(std::int64_t journalId, const QString& text);
    // The field gained the focus: it takes what remains of the residual, when anything does.
    void focusGained(std::int64_t journalId);
    // The translated message the field shows, or none.
    std::optional<QString> fieldMessage(std::int64_t journalId) const;
    // The insurance journal's field, and one with a QR or terminal exchange under way, take no
    // input.
    bool isEditable(std::int64_t journalId) const;
    bool isPending(std::int64_t journalId) const { return pending_.count(journalId) > 0; }

    // "Pay": refused while a field shows a message or the amounts exceed the residual; a press
    // while a run is under way does nothing.
    QCoro::Task<void> validate();
    // Registers one amount in the ERP; false when the run must stop.
    QCoro::Task<bool> createPayment(std::int64_t journalId, Money amount);
    // A journal with an exchange under way until `settle`.
    void lock(std::int64_t journalId);
    // The exchange ended: the journal takes input again, its amount is cleared and the invoice
    // read again.
    void settle(std::int64_t journalId);

    // The card terminals that answered when the form started.
    const TerminalAvailability& terminals() const { return *availability_; }
    TerminalAvailability& terminals() { return *availability_; }
    // A card payment of the invoice has not ended: "Pay" takes no press.
    bool cardPaymentUnderWay() const;
    // The approved card payments whose ERP register failed, waiting for "Retry registration".
    std::vector<CardPaymentExchange*> failedRegistrations() const;
    // A card payment of this form moved on.
    void cardExchangeChanged(CardPaymentExchange& exchange);

signals:
    void changed();
    // The journal list was replaced.
    void journalsChanged();

private:
    void updateAmountResidual();
    void updateEmdDiscountAmount();
    Money emdOutstanding() const;
    Money enteredSum() const;
    std::optional<QString> payRefusal() const;
    QCoro::Task<void> sendQpayRequest(std::int64_t journalId, Money amount);
    QCoro::Task<void> sendToPos(std::int64_t journalId, Money amount);

    PaymentOrderProvider& desk_;
    PaymentFormView& view_;
    std::vector<AccountJournal> journals_;
    std::map<std::int64_t, std::size_t> journalById_;
    std::map<std::int64_t, QString> texts_;
    std::vector<std::pair<std::int64_t, Money>> amounts_;
    std::optional<std::int64_t> emdJournalId_;
    std::set<std::int64_t> pending_;
    Money amountResidual_;
    bool journalsLoading_ = false;
    bool running_ = false;
    TerminalAvailability* availability_;
    LoadSlot journalSlot_{this};
};

} // namespace his
