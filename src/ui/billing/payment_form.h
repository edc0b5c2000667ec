#pragma once

// The payment form of the payment desk: one amount row per payable journal, the e-receipt panel,
// the action row ("Confirm", the e-receipt's "Create_ebarimt" and "Print_ebarimt", "Return" of a
// paid invoice, "Pay" and the place of the closing button), a busy layer that takes all input
// while the journals load or "Pay" runs, and the QR dialog of a QR payment.

#include <cstdint>
#include <functional>
#include <map>

#include <QPointer>
#include <QWidget>

#include "core/billing/payment_form_controller.h"
#include "ui/billing/billing_card.h"
#include "ui/common/pop_ups.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppFormField;
class AppSolidButton;
class CloseEmdService;
class CreateEbarimtPanel;
class IEReceiptIssuer;
class PaymentOrderProvider;
class TextController;

// One journal: its name, then its 200 px amount field.
class PaymentMethodListTile : public QWidget {
    Q_OBJECT
public:
    PaymentMethodListTile(PaymentFormController& form, const AccountJournal& journal, QWidget* parent = nullptr);
    std::int64_t journalId() const { return journalId_; }
    AppFormField* field() const { return field_; }
    QLabel* nameLabel() const { return name_; }
    // Shows the form's text and lock of the journal.
    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaymentFormController& form_;
    std::int64_t journalId_;
    TextController* controller_;
    QLabel* name_;
    AppFormField* field_;
};

// The QR of a QR payment with the countdown; it reads the payment every second until it is paid
// (closes with true) or the close cross or Escape closes it (no answer). A click outside leaves
// it open.
class QpayQrDialog : public AppAlertDialog {
    Q_OBJECT
public:
    QpayQrDialog(QWidget* parent, QrPayment payment);
    QrPaymentWatch& watch() const { return *watch_; }
    QLabel* picture() const { return picture_; }
    QLabel* countdown() const { return countdown_; }
    QLabel* status() const { return status_; }

private:
    void render();

    QrPayment payment_;
    QrPaymentWatch* watch_;
    QLabel* picture_ = nullptr;
    QLabel* countdown_ = nullptr;
    QLabel* status_ = nullptr;
};

// Which of the reachable card terminals takes the payment: one button per terminal, in the order
// given; the close cross answers nothing.
class TerminalChooserDialog : public AppAlertDialog {
    Q_OBJECT
public:
    TerminalChooserDialog(QWidget* parent, const std::vector<CardTerminal>& terminals);
    QAbstractButton* choice(CardTerminal terminal) const;

private:
    std::map<CardTerminal, QAbstractButton*> choices_;
};

class BuildPaymentForm : public BillingCard, public PaymentFormView {
    Q_OBJECT
public:
    explicit BuildPaymentForm(PaymentOrderProvider& desk, QWidget* parent = nullptr);

    PaymentFormController& controller() { return controller_; }
    std::vector<PaymentMethodListTile*> tiles() const;
    PaymentMethodListTile* tile(std::int64_t journalId) const;
    AppSolidButton* confirmButton() const { return confirm_; }
    AppSolidButton* payButton() const { return pay_; }
    AppSolidButton* createEbarimtButton() const { return createEbarimt_; }
    AppSolidButton* printEbarimtButton() const { return printEbarimt_; }
    // "Return", shown for a paid invoice that can be returned as a credit note.
    AppSolidButton* returnButton() const { return return_; }
    PaymentOrderProvider& desk() const { return desk_; }
    CreateEbarimtPanel* ebarimtPanel() const;
    // The e-receipt panel for the insurance closing; null once it has gone.
    IEReceiptIssuer* eReceiptIssuer() const;
    // The insurance closing and its button ("Битүүмж хаах"), whose place shows while the paid desk
    // holds a claim line not yet complete.
    CloseEmdService& closeEmdService() const { return *closeEmd_; }
    AppSolidButton* closeEmdButton() const { return closeEmdButton_; }
    QWidget* closeEmdPlace() const { return closeEmdPlace_; }
    // The receipt switch as the panel last reported it.
    bool isEBarimt() const { return isEBarimt_; }
    QWidget* busyLayer() const { return busy_; }
    // The QR dialog open now, if any.
    QpayQrDialog* qrDialog() const { return qrDialog_; }

    // The terminal chooser open now, if any.
    TerminalChooserDialog* terminalChooser() const { return chooser_; }
    // The error of approved card payments the ERP did not register, with "Retry registration".
    QWidget* registerFailure() const { return registerFailure_; }
    AppSolidButton* retryRegistrationButton() const { return retry_; }

    void showQrCode(QrPayment payment, std::function<void(bool paid)> settled) override;
    QCoro::Task<std::optional<CardTerminal>> chooseTerminal(std::vector<CardTerminal> terminals) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTiles();
    void render();

    PaymentOrderProvider& desk_;
    PaymentFormController controller_;
    QVBoxLayout* tilesLayout_;
    std::map<std::int64_t, PaymentMethodListTile*> tiles_;
    AppSolidButton* confirm_;
    AppSolidButton* pay_;
    AppSolidButton* createEbarimt_;
    AppSolidButton* printEbarimt_;
    QWidget* returnPlace_;
    AppSolidButton* return_;
    QPointer<CreateEbarimtPanel> ebarimtPanel_;
    CloseEmdService* closeEmd_;
    QWidget* closeEmdPlace_;
    AppSolidButton* closeEmdButton_;
    bool isEBarimt_ = false;
    QWidget* busy_;
    QPointer<QpayQrDialog> qrDialog_;
    QPointer<TerminalChooserDialog> chooser_;
    QWidget* registerFailure_;
    AppSolidButton* retry_;
};

} // namespace his
