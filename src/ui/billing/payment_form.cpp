/*
 * Builds the widgets of the payment form and keeps them in step with two shared sources of state,
 * the desk and the form controller. Text typed in a tile goes to the controller, and a change
 * signalled by the controller, the desk or the e-receipt panel comes back through render(), which
 * sets visibility and enabling afresh from current state instead of tracking differences. Button
 * presses return coroutines that hold guarded pointers wherever a widget could be deleted while
 * they wait. The controller reaches the user through showQrCode(), which reports by callback, and
 * chooseTerminal(), which is awaited. The constructor must connect its signals and install the
 * body before it starts the controller.
 */
#include "ui/billing/payment_form.h"

#include <QBoxLayout>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

#include "core/base/notifier.h"
#include "core/billing/close_emd_service.h"
#include "core/billing/payment_order_provider.h"
#include "core/store/translator.h"
#include "ui/billing/create_ebarimt_panel.h"
#include "ui/billing/return_invoice_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kFieldWidth = 200;
constexpr int kQrWidth = 200;

// The whole name has to match, in any letter case: "POS" and "Pos" count, "POS 2" does not. A
// journal without a name is compared as an empty string and so is not one.
bool isPos(const AccountJournal& journal) {
    return QString::fromStdString(journal.name().value_or(std::string())).toLower() == QStringLiteral("pos");
}

// Covers the form while it is busy and takes every press, wheel turn and key meant for it.
class BusyLayer : public QWidget {
public:
    explicit BusyLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("paymentFormBusy"));
        // Key events go to the focused widget, so the layer must be able to hold focus to swallow
        // them.
        setFocusPolicy(Qt::StrongFocus);
        auto* centre = new QVBoxLayout(this);
        centre->addWidget(new AppLoadingAnimation(200, 200, this), 0, Qt::AlignCenter);
        hide();
    }

protected:
    // Accepting the event and returning true ends its delivery here; an ignored mouse or key event
    // would travel on to the parent form. Taking KeyPress before QWidget::event() also keeps Tab
    // from moving the focus back to a field below. Accepting ShortcutOverride makes Qt deliver the
    // key as a plain key press, which is then swallowed too, instead of firing a shortcut.
    // Painting, resizing and the rest go to QWidget as usual.
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

QString paidText(const QrPayment& payment) {
    return QStringLiteral("QPAY ашиглан ") + QString::fromStdString(payment.amountText) +
           QStringLiteral("₮ амжилттай төлөгдлөө.");
}

AppAlertDialog::Options qrFrame() {
    AppAlertDialog::Options o;
    o.title = QStringLiteral("QR image");
    o.width = 300;
    o.height = 300;
    return o;
}

// Indexed by the numeric value of CardTerminal, so the order must follow the enumerators, and a
// new terminal needs its key added here.
constexpr const char* kTerminalNameTextKeys[] = {"Khan_POS", "Golomt_POS", "Tdb_POS"};

QString terminalName(CardTerminal terminal) { return translate(kTerminalNameTextKeys[static_cast<int>(terminal)]); }

AppAlertDialog::Options chooserFrame(int count) {
    AppAlertDialog::Options o;
    o.title = translate("Choose_card_terminal");
    o.width = 300;
    // Gives each button 52 px of height, so three terminals make a content height of 156.
    o.height = 52 * count;
    o.cancelAction = [] {};
    return o;
}

// Retries the register of every approved card payment of the form that the ERP did not take.
QCoro::Task<void> retryRegistrations(QPointer<PaymentFormController> form) {
    if (!form) co_return;
    // The list is copied into guarded pointers first because every co_await lets other code run,
    // which may change the controller's list or delete an exchange. Exchanges are retried one
    // after another, and one that has gone by its turn is skipped.
    std::vector<QPointer<CardPaymentExchange>> failed;
    for (CardPaymentExchange* exchange : form->failedRegistrations()) failed.emplace_back(exchange);
    for (const QPointer<CardPaymentExchange>& exchange : failed)
        if (exchange) co_await exchange->retryRegistration();
}

// The guarded pointer is a by-value parameter, so it lives in the coroutine's frame; a panel
// already gone makes the press do nothing.
QCoro::Task<void> issueReceipt(QPointer<CreateEbarimtPanel> panel) {
    if (panel) (void)co_await panel->createEbarimt();
}

// Works on its own copy of the receipt, taken when the button was pressed, so a change of the
// desk's receipt during printing does not affect it. Without a receipt nothing is printed.
QCoro::Task<void> printReceipt(QPointer<CreateEbarimtPanel> panel, std::optional<EBarimt> receipt) {
    if (panel && receipt) co_await panel->printEbarimt(std::move(*receipt));
}

// The return dialog over the form; the button stays locked until it closes.
QCoro::Task<void> openReturn(QPointer<BuildPaymentForm> form) {
    if (form) co_await showReturnDialog(form, form->desk());
}

// Waits for the dialog to close and then reports once. Closing without an answer counts as not
// paid, so the callback gets false.
QCoro::Task<void> openQr(QpayQrDialog* dialog, std::function<void(bool)> settled) {
    const std::optional<bool> paid = co_await showModalBool(dialog);
    settled(paid.value_or(false));
}

} // namespace HIS_LOCAL
} // namespace

// The initialisers rely on the member order in the class: journalId_ must be set before
// controller_, which uses it to fetch the text already held by the form. A rebuilt tile therefore
// starts with the amount entered earlier.
PaymentMethodListTile::PaymentMethodListTile(PaymentFormController& form, const AccountJournal& journal, QWidget* parent)
    : QWidget(parent), form_(form), journalId_(PaymentFormController::journalId(journal)),
      controller_(new TextController(form.text(journalId_), this)) {
    setObjectName(QStringLiteral("paymentMethodListTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    name_ = new QLabel(QString::fromStdString(journal.name().value_or(std::string())), this);
    name_->setObjectName(QStringLiteral("journalName"));
    row->addWidget(name_, 1);
    row->addSpacing(20);

    AppFormField::Options o;
    o.hintText = QStringLiteral("0.0");
    o.controller = controller_;
    o.enabled = !journal.isEmd();
    o.maxLines = 1;
    const bool pos = HIS_LOCAL::isPos(journal);
    // The lambdas below capture the form controller and the id, not the tile.
    PaymentFormController* state = &form_;
    o.validators.push_back([state, pos](const std::optional<QString>& text) -> std::optional<QString> {
        // The outstanding amount is read at each check, not when the tile is built, so a changed
        // residual applies at once. No key means the text is valid; otherwise the key is
        // translated into the error shown.
        const auto key = amountCheckKey(text.value_or(QString()), state->amountResidual(), pos);
        if (!key) return std::nullopt;
        return translate(*key);
    });
    field_ = new AppFormField(std::move(o), nullptr, this);
    field_->setObjectName(QStringLiteral("journalAmount"));
    field_->setFixedWidth(HIS_LOCAL::kFieldWidth);
    row->addWidget(field_);
    // The focus lands on the inner input, not on the field around it, so the filter has to sit
    // there.
    field_->editor()->input()->installEventFilter(this);
    const std::int64_t id = journalId_;
    connect(controller_, &TextController::changed, this, [state, id](const QString& text) { state->setText(id, text); });
}

void PaymentMethodListTile::render() {
    const QString text = form_.text(journalId_);
    // After typing, the form already holds the same text and nothing is written, which leaves the
    // user's caret alone. Only text changed elsewhere is copied in, and it is validated at once so
    // that the error shown belongs to the new amount.
    if (controller_->text() != text) {
        controller_->setText(text);
        field_->validate();
    }
    field_->setEnabled(form_.isEditable(journalId_));
}

// Only tells the form which journal gained the focus. The event is not consumed, so the input
// still handles it itself.
bool PaymentMethodListTile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) form_.focusGained(journalId_);
    return QWidget::eventFilter(watched, event);
}

// payment_ is declared before watch_, so the payment has been moved in by the time its id is read
// from the member; the parameter is empty of use after that.
QpayQrDialog::QpayQrDialog(QWidget* parent, QrPayment payment)
    : AppAlertDialog(parent, HIS_LOCAL::qrFrame()), payment_(std::move(payment)),
      watch_(new QrPaymentWatch(payment_.paymentId, this)) {
    setObjectName(QStringLiteral("qpayQrDialog"));
    setBarrierDismissible(false);
    QWidget* box = contentBox();
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The cast requires the content box to be laid out by a QVBoxLayout.
    if (box && box->layout()) static_cast<QVBoxLayout*>(box->layout())->addLayout(column);
    QWidget* host = box ? box : panel();

    picture_ = new QLabel(host);
    picture_->setObjectName(QStringLiteral("qrPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    QImage image;
    // The picture arrives as base64 text and its format is detected from the decoded bytes.
    // Scaling by width keeps the proportions, so a 400 x 400 image becomes 200 x 200. If the data
    // cannot be read, the label stays empty while the countdown and the watch carry on.
    if (image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(payment_.qrImage))))
        picture_->setPixmap(QPixmap::fromImage(image.scaledToWidth(HIS_LOCAL::kQrWidth, Qt::SmoothTransformation)));
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto* scan = new QLabel(QStringLiteral("Please scan the QR code to pay."), host);
    scan->setObjectName(QStringLiteral("qrScanText"));
    scan->setAlignment(Qt::AlignCenter);
    column->addWidget(scan);
    countdown_ = new QLabel(host);
    countdown_->setObjectName(QStringLiteral("qrCountdown"));
    countdown_->setAlignment(Qt::AlignCenter);
    countdown_->setProperty("role", QStringLiteral("dangerText"));
    column->addWidget(countdown_);
    status_ = new QLabel(translate("Payment_status_unknown"), host);
    status_->setObjectName(QStringLiteral("qrStatusUnknown"));
    status_->setAlignment(Qt::AlignCenter);
    column->addWidget(status_);
    column->addStretch(1);

    connect(watch_, &QrPaymentWatch::changed, this, &QpayQrDialog::render);
    // Leaving with true is what openQr() receives as the answer and passes on to the caller's
    // callback.
    connect(watch_, &QrPaymentWatch::paid, this, [this] {
        Notifier::success(HIS_LOCAL::paidText(payment_));
        leave(QVariant(true));
    });
    // Every way out stops the reads.
    connect(this, &ModalSurface::settled, watch_, &QrPaymentWatch::stop);
    // The signals are connected and the first countdown is drawn before the watch starts, so no
    // early change is missed and the label is not blank at first.
    render();
    watch_->start();
}

void QpayQrDialog::render() {
    countdown_->setText(translate("Time_remaining") + QStringLiteral(": ") + QString::number(watch_->countdown()) +
                        QStringLiteral("s"));
    status_->setVisible(watch_->statusUnknown());
}

// A choice leaves the dialog as the enumerator's integer value, since the answer travels in a
// QVariant; chooseTerminal() turns it back into a CardTerminal.
TerminalChooserDialog::TerminalChooserDialog(QWidget* parent, const std::vector<CardTerminal>& terminals)
    : AppAlertDialog(parent, HIS_LOCAL::chooserFrame(int(terminals.size()))) {
    setObjectName(QStringLiteral("terminalChooserDialog"));
    QWidget* box = contentBox();
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    column->setSpacing(theme::current().space.sm);
    for (CardTerminal terminal : terminals) {
        auto* button = new AppSolidButton(
            HIS_LOCAL::terminalName(terminal),
            [this, terminal]() -> QCoro::Task<void> {
                leave(QVariant(static_cast<int>(terminal)));
                co_return;
            },
            box);
        button->setObjectName(QStringLiteral("terminalChoice:") + QString::fromLatin1(posTypeOf(terminal)));
        column->addWidget(button);
        choices_[terminal] = button;
    }
    column->addStretch(1);
}

// Gives null for a terminal that was not among those offered.
QAbstractButton* TerminalChooserDialog::choice(CardTerminal terminal) const {
    const auto it = choices_.find(terminal);
    return it == choices_.end() ? nullptr : it->second;
}

// The controller gets this form as its view while the form is still being built, so it may not
// call back before start() at the end. The closing service gets a lambda instead of a pointer
// because the e-receipt panel does not exist yet; the issuer is looked up when it is needed.
BuildPaymentForm::BuildPaymentForm(PaymentOrderProvider& desk, QWidget* parent)
    : BillingCard(parent), desk_(desk), controller_(desk, *this, this),
      closeEmd_(new CloseEmdService(desk, [this]() { return eReceiptIssuer(); }, nullptr, {}, this)) {
    setObjectName(QStringLiteral("buildPaymentForm"));
    const auto& t = theme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tilesLayout_ = new QVBoxLayout;
    tilesLayout_->setContentsMargins(0, 0, 0, 0);
    tilesLayout_->setSpacing(0);
    column->addLayout(tilesLayout_);
    column->addWidget(new AppDivider(1, body));
    // Approved card payments the ERP did not register.
    registerFailure_ = new QWidget(body);
    registerFailure_->setObjectName(QStringLiteral("cardRegisterFailure"));
    auto* failureRow = new QHBoxLayout(registerFailure_);
    failureRow->setContentsMargins(0, t.space.sm, 0, t.space.sm);
    auto* failureText = new QLabel(translate("Card_payment_not_registered"), registerFailure_);
    failureText->setObjectName(QStringLiteral("cardRegisterFailureText"));
    failureText->setWordWrap(true);
    failureText->setProperty("role", QStringLiteral("dangerText"));
    failureRow->addWidget(failureText, 1);
    // The retry may still be waiting when the form is destroyed, so it is handed a guarded pointer
    // to the controller.
    QPointer<PaymentFormController> formState(&controller_);
    retry_ = new AppSolidButton(translate("Retry_registration"),
                                [formState]() { return HIS_LOCAL::retryRegistrations(formState); }, registerFailure_);
    retry_->setObjectName(QStringLiteral("cardRetryRegistration"));
    failureRow->addWidget(retry_);
    registerFailure_->hide();
    column->addWidget(registerFailure_);
    auto* panel = new CreateEbarimtPanel(desk_, body);
    ebarimtPanel_ = panel;
    column->addWidget(panel);
    // The switch value is kept here because render() needs it to decide whether "Create_ebarimt"
    // shows.
    connect(panel, &CreateEbarimtPanel::switched, this, [this](bool value) {
        isEBarimt_ = value;
        render();
    });
    connect(&panel->state(), &CreateEbarimtState::changed, this, &BuildPaymentForm::render);
    column->addSpacing(t.space.md);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(t.space.sm);
    actions->addStretch(1);
    PaymentOrderProvider* deskState = &desk_;
    confirm_ = new AppSolidButton(translate("Confirm"), [deskState]() { return deskState->confirmInvoice(); }, body);
    confirm_->setObjectName(QStringLiteral("paymentConfirm"));
    actions->addWidget(confirm_);
    // The e-receipt's buttons, the place of the return button, then "Pay", then the insurance
    // closing.
    QPointer<CreateEbarimtPanel> issuer(panel);
    createEbarimt_ = new AppSolidButton(translate("Create_ebarimt"), [issuer]() { return HIS_LOCAL::issueReceipt(issuer); },
                                        body);
    createEbarimt_->setObjectName(QStringLiteral("createEbarimt"));
    actions->addWidget(createEbarimt_);
    printEbarimt_ = new AppSolidButton(translate("Print_ebarimt"),
                                       [issuer, deskState]() { return HIS_LOCAL::printReceipt(issuer, deskState->ebarimt()); },
                                       body);
    printEbarimt_->setObjectName(QStringLiteral("printEbarimt"));
    actions->addWidget(printEbarimt_);
    // render() shows and hides this wrapper, not the button inside it. The insurance closing
    // button below is arranged the same way.
    returnPlace_ = new QWidget(body);
    returnPlace_->setObjectName(QStringLiteral("returnButtonPlace"));
    auto* returnRow = new QHBoxLayout(returnPlace_);
    returnRow->setContentsMargins(0, 0, 0, 0);
    QPointer<BuildPaymentForm> self(this);
    return_ = new AppSolidButton(translate("Return"), [self]() { return HIS_LOCAL::openReturn(self); }, returnPlace_);
    return_->setObjectName(QStringLiteral("paymentReturn"));
    returnRow->addWidget(return_);
    returnPlace_->hide();
    actions->addWidget(returnPlace_);
    PaymentFormController* state = &controller_;
    pay_ = new AppSolidButton(translate("Pay"), [state]() { return state->validate(); }, body);
    pay_->setObjectName(QStringLiteral("paymentPay"));
    actions->addWidget(pay_);
    closeEmdPlace_ = new QWidget(body);
    closeEmdPlace_->setObjectName(QStringLiteral("closeEmdPlace"));
    auto* closingRow = new QHBoxLayout(closeEmdPlace_);
    closingRow->setContentsMargins(0, 0, 0, 0);
    CloseEmdService* closing = closeEmd_;
    closeEmdButton_ = new AppSolidButton(QStringLiteral("Битүүмж хаах"), [closing]() { return closing->sendEmdService(); },
                                         closeEmdPlace_);
    closeEmdButton_->setObjectName(QStringLiteral("closeEmdService"));
    closeEmdButton_->setColorRole(&theme::Tokens::primaryTone);
    closingRow->addWidget(closeEmdButton_);
    closeEmdPlace_->hide();
    actions->addWidget(closeEmdPlace_);
    column->addLayout(actions);
    // buildTiles() parents the tiles on child(), so the body must be installed before the
    // controller starts and announces journals.
    setChild(body);

    // A child of the card, not of the body, and outside any layout, so that it can lie over the
    // whole card. Its size is therefore set by hand in render() and resizeEvent().
    busy_ = new HIS_LOCAL::BusyLayer(this);
    connect(&controller_, &PaymentFormController::journalsChanged, this, &BuildPaymentForm::buildTiles);
    connect(&controller_, &PaymentFormController::changed, this, &BuildPaymentForm::render);
    connect(&desk_, &PaymentOrderProvider::changed, this, &BuildPaymentForm::render);
    // Starts only now that journalsChanged and changed are connected, so the tiles get built even
    // if the controller signals during the call. The render() after it sets the buttons even if
    // nothing was signalled.
    controller_.start();
    render();
}

CreateEbarimtPanel* BuildPaymentForm::ebarimtPanel() const { return ebarimtPanel_.data(); }

IEReceiptIssuer* BuildPaymentForm::eReceiptIssuer() const { return ebarimtPanel_.data(); }

// Reads the tiles from the layout to return them in display order, which the map, sorted by
// journal id, would not give. Spacers have no widget and dividers fail the cast, so both drop out:
// three journals fill nine layout items and yield three tiles.
std::vector<PaymentMethodListTile*> BuildPaymentForm::tiles() const {
    std::vector<PaymentMethodListTile*> out;
    for (int i = 0; i < tilesLayout_->count(); ++i)
        if (auto* tile = qobject_cast<PaymentMethodListTile*>(tilesLayout_->itemAt(i)->widget())) out.push_back(tile);
    return out;
}

// Null when the journal has no row at present.
PaymentMethodListTile* BuildPaymentForm::tile(std::int64_t journalId) const {
    const auto it = tiles_.find(journalId);
    return it == tiles_.end() ? nullptr : it->second;
}

void BuildPaymentForm::buildTiles() {
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes through deleteLater() because the rebuild may be triggered from within one of
    // its own events.
    while (QLayoutItem* item = tilesLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Must be emptied along with the layout, or render() would call tiles that are about to be
    // deleted.
    tiles_.clear();
    QWidget* parent = child();
    const int gap = theme::current().space.xs;
    bool first = true;
    for (const AccountJournal& journal : controller_.journals()) {
        // Spacing and a divider go before each tile except the first, so lines appear only between
        // rows.
        if (!first) {
            tilesLayout_->addSpacing(gap);
            tilesLayout_->addWidget(new AppDivider(1, parent));
            tilesLayout_->addSpacing(gap);
        }
        first = false;
        auto* tile = new PaymentMethodListTile(controller_, journal, parent);
        tilesLayout_->addWidget(tile);
        tiles_[tile->journalId()] = tile;
    }
}

// Safe to run at any time after construction and as often as signals arrive, because it derives
// everything from current state. Without an invoice, "Confirm", "Return" and "Pay" are all hidden.
void BuildPaymentForm::render() {
    for (const auto& [id, tile] : tiles_) tile->render();
    const std::optional<AccountMove>& invoice = desk_.invoice();
    confirm_->setVisible(invoice && !invoice->hideConfirmBtn());
    // A receipt on the desk decides between the two buttons: with one, only "Print_ebarimt" shows,
    // whatever the switch says; without one, "Create_ebarimt" shows if the switch is on.
    const bool hasReceipt = desk_.ebarimt().has_value();
    createEbarimt_->setVisible(isEBarimt_ && !hasReceipt);
    // Disabled while the panel is loading, which prevents a second request for the same receipt,
    // and also once the panel has gone.
    createEbarimt_->setButtonEnabled(ebarimtPanel_ && !ebarimtPanel_->state().isLoading());
    printEbarimt_->setVisible(hasReceipt);
    returnPlace_->setVisible(invoice && invoice->canReturn());
    pay_->setVisible(invoice && invoice->visibleRegisterPaymentBtn());
    // No second payment while a card terminal has one.
    pay_->setButtonEnabled(!controller_.cardPaymentUnderWay());
    registerFailure_->setVisible(!controller_.failedRegistrations().empty());
    closeEmdPlace_->setVisible(CloseEmdService::isOffered(desk_));
    const bool busy = controller_.isLoading();
    if (busy != busy_->isVisible()) {
        busy_->setGeometry(rect());
        busy_->setVisible(busy);
        if (busy) {
            // Raising puts the layer above its siblings so it gets the mouse; taking the focus
            // moves the keys away from the amount field that had them.
            busy_->raise();
            busy_->setFocus(Qt::OtherFocusReason);
        }
    }
}

void BuildPaymentForm::resizeEvent(QResizeEvent* event) {
    BillingCard::resizeEvent(event);
    busy_->setGeometry(rect());
}

void BuildPaymentForm::showQrCode(QrPayment payment, std::function<void(bool paid)> settled) {
    auto* dialog = new QpayQrDialog(this, std::move(payment));
    // The guarded pointer turns null by itself when the dialog is deleted, so qrDialog() needs no
    // reset on closing.
    qrDialog_ = dialog;
    (void)HIS_LOCAL::openQr(dialog, std::move(settled));
}

// The list is taken by value so that it survives in the coroutine's frame while the dialog is
// open. Closing without a choice, or an answer that is not a number, gives no terminal.
QCoro::Task<std::optional<CardTerminal>> BuildPaymentForm::chooseTerminal(std::vector<CardTerminal> terminals) {
    auto* dialog = new TerminalChooserDialog(this, terminals);
    chooser_ = dialog;
    const std::optional<QVariant> answer = co_await showModal(dialog);
    if (!answer || !answer->canConvert<int>()) co_return std::nullopt;
    const int chosen = answer->toInt();
    // Matches the number against the terminals offered instead of casting it back, so the result
    // is always one of them.
    for (CardTerminal terminal : terminals)
        if (static_cast<int>(terminal) == chosen) co_return terminal;
    co_return std::nullopt;
}

} // namespace his

#include "moc_payment_form.cpp"
