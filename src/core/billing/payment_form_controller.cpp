/*
 * Takes the payments of one invoice, split over the ERP's journals. The form keeps a text and an
 * amount per journal; validate() checks them and pays the entries one after another, by QR code,
 * by card terminal or by registering the payment in the ERP directly, as the journal's name
 * decides. QR and card payments finish later, so their journal stays locked until a callback
 * reports the end. The desk owns the invoice and is asked to read it again after a payment; its
 * changed() then brings the new residual back. Since the form can close during a wait, the payment
 * coroutines check a QPointer before they touch members again.
 */
#include "core/billing/payment_form_controller.h"

#include <QPointer>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/string_extensions.h"
#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/billing/billing_repos.h"
#include "core/billing/desk_amounts.h"
#include "core/billing/payment_order_provider.h"
#include "core/app/ui_ports.h"
#include "core/erp/account_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString lower(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
}

// The same test as the one for the card terminal in paymentRoadOf, so the minimum amount applies
// to just the journals that are paid on a terminal.
bool isPosName(const std::optional<std::string>& name) { return name && lower(*name) == QStringLiteral("pos"); }

BaseOdooFilter activeJournals() {
    BaseOdooFilter filter;
    filter.setFilterAnd("active", "=", Json(true));
    return filter;
}

// A reply that came but could not be read, as opposed to one in which the ERP refused the call
// (an error status, or the error of a JSON-RPC envelope).
bool unreadable(const ResponseMeta& reply) {
    // Needs a 2xx status together with an error: any other status is a refusal by the server,
    // whatever its body holds.
    if (reply.isSuccess || reply.statusCode < 200 || reply.statusCode >= 300 || !reply.error) return false;
    const Json decoded = parseJsonOrDiscarded(reply.body.value_or(std::string()));
    if (!decoded.is_object() || !decoded.contains("jsonrpc")) return true;
    const auto error = decoded.find("error");
    // A JSON-RPC envelope with a non-null error is a refusal that was read well. Without one the
    // call itself went through, so the error must come from reading the result.
    return error == decoded.end() || error->is_null();
}

PatientPaymentDetailCreateBody accountPaymentBody(std::int64_t invoiceId, std::optional<std::string> patientId,
                                                  std::string method, Money amount, std::optional<std::string> posType,
                                                  std::optional<std::string> response) {
    PatientPaymentDetailCreateBody body;
    body.amount = amount;
    body.paymentMethod = std::move(method);
    body.posType = std::move(posType);
    body.response = std::move(response);
    body.invoiceId = invoiceId;
    body.patientId = std::move(patientId);
    return body;
}

std::optional<std::string> paymentReferenceOf(const AccountMove& invoice) {
    // The column's place is the same for every AccountMove, so it is looked up once; a record with
    // fewer values than that has no reference.
    static const std::size_t row = AccountMove::table().indexOf("payment_reference");
    if (row >= invoice.values().size()) return std::nullopt;
    const std::string* text = invoice.values()[row].get<std::string>();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::int64_t> partnerOf(const AccountMove& invoice) {
    // The ERP sends a linked record as an array of id and name, for example [42, "Name"], and
    // false when none is set, which gives no partner here.
    const Json& partner = invoice.partnerId();
    if (!partner.is_array() || partner.empty() || !partner.front().is_number_integer()) return std::nullopt;
    return partner.front().get<std::int64_t>();
}

QString journalName(const AccountJournal* journal) {
    return journal ? QString::fromStdString(journal->name().value_or(std::string())) : QString();
}

void cannotRegister(const AccountJournal* journal) {
    Notifier::error(translate("Payment_cannot_be_registered") + QStringLiteral(": ") + journalName(journal));
}

void logStatus(const std::optional<std::string>& status) {
    diag::print("QPAY response: " + status.value_or(std::string("null")));
}

} // namespace HIS_LOCAL
} // namespace

// Builds the values of the ERP's payment wizard. A missing direction or reference is sent as JSON
// null and not left out, and the payment is dated today, not on the invoice's date.
Json paymentRegisterValues(const std::optional<std::string>& direction, std::int64_t partnerId, Money amount,
                           std::int64_t journalId, std::int64_t methodLine,
                           const std::optional<std::string>& reference, std::int64_t invoiceId) {
    Json values = Json::object();
    values["payment_type"] = direction ? Json(*direction) : Json();
    values["partner_type"] = "customer";
    values["partner_id"] = partnerId;
    values["amount"] = amount.realJson();
    values["journal_id"] = journalId;
    values["payment_method_line_id"] = methodLine;
    values["payment_date"] = DateTimeFormatting::formatPattern(Clock::today(), "yyyy-MM-dd");
    values["communication"] = reference ? Json(*reference) : Json();
    values["invoice_id"] = invoiceId;
    return values;
}

// The whole name has to match, in any case: "QPay" goes to the QR code and "Pos" to the terminal,
// while "POS 2" is registered in the ERP like any other journal.
PaymentRoad paymentRoadOf(std::string_view journalName) {
    const QString name = HIS_LOCAL::lower(journalName);
    if (name == QStringLiteral("qpay")) return PaymentRoad::qr;
    if (name == QStringLiteral("pos")) return PaymentRoad::cardTerminal;
    return PaymentRoad::erpRegister;
}

// The direction given by the route wins, and an empty one counts as none. Otherwise the move type
// decides: out_invoice gives inbound, out_refund outbound, and a type outside the table gives
// none.
std::optional<std::string> paymentDirection(const std::optional<std::string>& routed,
                                            const std::optional<std::string>& moveType) {
    if (routed && !routed->empty()) return routed;
    if (!moveType) return std::nullopt;
    static const std::map<std::string, std::string> kByMoveType = {
        {"out_invoice", "inbound"}, {"in_refund", "inbound"},   {"out_receipt", "inbound"},
        {"out_refund", "outbound"}, {"in_invoice", "outbound"}, {"in_receipt", "outbound"},
    };
    const auto it = kByMoveType.find(*moveType);
    if (it == kByMoveType.end()) return std::nullopt;
    return it->second;
}

// Gives nothing for blank text, for text that is no number and for an amount finer than the
// currency allows, so callers can't tell these apart.
std::optional<Money> amountOfText(const QString& text) {
    const std::string trimmed = text.trimmed().toStdString();
    if (trimmed.empty()) return std::nullopt;
    // A payment is made in the currency's hundredths.
    const std::optional<Money> amount = Money::tryParse(trimmed);
    if (!amount || !amount->fitsCurrency()) return std::nullopt;
    return amount;
}

// Returns the translation key of the first rule the text breaks, or nothing. Empty text passes, as
// the journal is then simply not used, but blanks alone do not read as a number. An amount equal
// to the residual passes; for a POS journal 99 is refused and 100 passes.
std::optional<const char*> amountCheckKey(const QString& text, const Money& residual, bool posJournal) {
    if (text.isEmpty()) return std::nullopt;
    const std::optional<Money> amount = amountOfText(text);
    if (!amount) return "Must_be_a_number";
    if (residual < *amount) return "Amount_exceeds_residual";
    if (posJournal && !(Money::whole(99) < *amount)) return "Amount_must_be_greater_than_100";
    return std::nullopt;
}

QCoro::Task<std::optional<PaymentAccountCreateResponse>> createAccountPayment(
    std::int64_t invoiceId, std::optional<std::string> patientId, std::string paymentMethod, Money amount,
    std::optional<std::string> posType, std::optional<std::string> response) {
    const PatientPaymentDetailCreateBody body = HIS_LOCAL::accountPaymentBody(
        invoiceId, std::move(patientId), std::move(paymentMethod), amount, std::move(posType), std::move(response));
    auto reply = co_await PaymentOrderRepo::createAccountPayment(body);
    if (reply.isSuccess && reply.result) co_return std::move(reply.result);
    // The error is shown here, so a caller that gets nothing back has no need to report it again.
    Notifier::error(replyMessageOr(reply, QString()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QrPayment>> QrPaymentFlow::create(std::int64_t invoiceId, std::optional<std::string> patientId,
                                                            Money amount) {
    auto answer = co_await createAccountPayment(invoiceId, std::move(patientId), "QPAY", amount);
    if (!answer) co_return std::nullopt;
    const std::optional<std::string> image = answer->responseText("qr_image");
    // Both are needed: the image is what the payer scans, and the id is what QrPaymentWatch asks
    // the payment's status with.
    if (!image || image->empty() || !answer->id || answer->id->empty()) {
        Notifier::error(translate("QR_code_not_received"));
        co_return std::nullopt;
    }
    QrPayment payment;
    payment.qrImage = *image;
    payment.paymentId = *answer->id;
    payment.amountText = realText(amount);
    co_return payment;
}

// Paying takes two calls: the first creates the wizard record from the values, the second runs the
// payment action on it. Only an unreadable answer to the first gives undecodable; any failure of
// the second counts as notPaid.
QCoro::Task<ErpPaymentRegister::Outcome> ErpPaymentRegister::pay(Json values) {
    auto wizard = co_await AccountRepoImpl::instance().createPaymentRegister(values);
    if (HIS_LOCAL::unreadable(wizard)) co_return Outcome::undecodable;
    if (!wizard.isSuccess || !wizard.result) co_return Outcome::notPaid;
    auto created = co_await AccountRepoImpl::instance().actionCreatePayment(*wizard.result);
    co_return created.isSuccess ? Outcome::paid : Outcome::notPaid;
}

QrPaymentWatch::QrPaymentWatch(std::string paymentId, QObject* parent)
    : QObject(parent), paymentId_(std::move(paymentId)), timer_(new DelayTimer(this)) {
    timer_->setSingleShot(false);
    timer_->setInterval(std::chrono::seconds(1));
    connect(timer_, &DelayTimer::timeout, this, &QrPaymentWatch::tick);
}

QrPaymentWatch::~QrPaymentWatch() { timer_->stop(); }

void QrPaymentWatch::start() {
    // A payment seen as paid is final, so its watch can't be set going again.
    if (paid_) return;
    timer_->start();
}

void QrPaymentWatch::stop() {
    timer_->stop();
    // Cancelling voids the ticket of a poll still under way, and that poll then returns before it
    // clears inFlight_. The flag is therefore reset here; otherwise no poll would go out after a
    // new start().
    pollSlot_.cancel();
    inFlight_ = false;
}

bool QrPaymentWatch::isRunning() const { return timer_->isActive(); }

void QrPaymentWatch::tick() {
    if (countdown_ > 0) --countdown_;
    emit changed();
    // One poll at a time: while an answer takes three seconds, the ticks in between only count
    // down. Polling goes on after the countdown has reached 0.
    if (!inFlight_) (void)poll();
}

QCoro::Task<void> QrPaymentWatch::poll() {
    const LoadSlot::Ticket ticket = pollSlot_.begin();
    inFlight_ = true;
    auto reply = co_await PmsApi::findFirstByPaymentId(paymentId_);
    if (!ticket) co_return;
    inFlight_ = false;
    if (!reply.isSuccess || !reply.result) {
        // A failed poll does not stop the timer, so the next tick asks again. statusUnknown_ lasts
        // until an answer can be read, while failedPolls_ keeps adding up.
        ++failedPolls_;
        statusUnknown_ = true;
        emit changed();
        co_return;
    }
    HIS_LOCAL::logStatus(reply.result->status);
    statusUnknown_ = false;
    if (reply.result->status == "PAID") {
        // Set before the signals, so a receiver that calls start() finds the watch finished.
        // paid() comes last, and nothing of the watch is used after it.
        paid_ = true;
        timer_->stop();
        emit changed();
        emit paid();
        co_return;
    }
    emit changed();
}

// desk and view are held by reference and must outlive the controller. No request goes out before
// start().
PaymentFormController::PaymentFormController(PaymentOrderProvider& desk, PaymentFormView& view, QObject* parent)
    : QObject(parent), desk_(desk), view_(view), amountResidual_(desk.amountResidual()),
      availability_(new TerminalAvailability(this)) {}

void PaymentFormController::start() {
    // A card payment can outlive the form that began it. Its exchange reports to this controller
    // from now on, and its journal is locked before the journals are even loaded.
    for (CardPaymentExchange* exchange : CardPaymentExchange::pending(desk_.id())) {
        exchange->attach(this);
        pending_.insert(exchange->order().journalId);
    }
    (void)searchJournal();
    (void)availability_->checkPoses();
    amountResidual_ = desk_.amountResidual();
    connect(&desk_, &PaymentOrderProvider::changed, this, &PaymentFormController::updateAmountResidual);
}

std::int64_t PaymentFormController::journalId(const AccountJournal& journal) {
    return StringExtensions::toInt(journal.id.value_or(std::string()));
}

// The pointer leads into journals_, which searchJournal() clears and refills, so it must not be
// kept across a co_await.
const AccountJournal* PaymentFormController::journal(std::int64_t id) const {
    const auto it = journalById_.find(id);
    return it == journalById_.end() ? nullptr : &journals_[it->second];
}

QCoro::Task<void> PaymentFormController::searchJournal() {
    const LoadSlot::Ticket ticket = journalSlot_.begin();
    // The list and its index are emptied together, since journalById_ holds positions in
    // journals_.
    journals_.clear();
    journalById_.clear();
    journalsLoading_ = true;
    emit journalsChanged();
    emit changed();
    auto reply = co_await AccountRepoImpl::instance().searchJournal(HIS_LOCAL::activeJournals());
    if (!ticket) co_return;
    journalsLoading_ = false;
    if (reply.isSuccess && reply.result) {
        for (AccountJournal& journal : reply.result->data) {
            // A journal without a payment method can't take a payment, so it gets no field.
            if (journal.availablePaymentMethodIds().empty()) continue;
            const std::int64_t id = journalId(journal);
            if (journal.isEmd()) emdJournalId_ = id;
            // The size before the push_back is the position this journal gets. The id is read
            // first because the journal is moved from below.
            journalById_[id] = journals_.size();
            // Keeps a text already entered when the journals are loaded again.
            texts_.try_emplace(id);
            journals_.push_back(std::move(journal));
        }
    }
    // A desk that has already read its invoice may not notify again: its share goes in now.
    if (desk_.invoice()) updateEmdDiscountAmount();
    emit journalsChanged();
    emit changed();
}

std::optional<std::string> PaymentFormController::direction() const {
    const std::optional<std::string> moveType = desk_.invoice() ? desk_.invoice()->moveType() : std::nullopt;
    return paymentDirection(desk_.paymentType(), moveType);
}

std::vector<std::int64_t> PaymentFormController::methodLines(std::int64_t id) const {
    const AccountJournal* j = journal(id);
    if (!j) return {};
    // Anything but "inbound", an unknown direction included, takes the outbound lines. A journal
    // that is not loaded has none.
    return direction() == "inbound" ? j->inboundPaymentMethodLineIds() : j->outboundPaymentMethodLineIds();
}

Money PaymentFormController::amountOf(std::int64_t id) const {
    for (const auto& [journal, amount] : amounts_)
        if (journal == id) return amount;
    return {};
}

QString PaymentFormController::text(std::int64_t id) const {
    const auto it = texts_.find(id);
    return it == texts_.end() ? QString() : it->second;
}

// Keeps the text as typed and its amount side by side. Text that gives no amount is held as zero,
// so it adds nothing to the sum and validate() passes over it, while fieldMessage() still judges
// the text itself.
void PaymentFormController::setText(std::int64_t id, const QString& text) {
    QString& held = texts_[id];
    const Money amount = amountOfText(text).value_or(Money());
    // Has to be compared before the assignment, as held refers to the stored text.
    const bool same = held == text;
    held = text;
    bool found = false;
    for (auto& [journal, value] : amounts_) {
        if (journal != id) continue;
        found = true;
        value = amount;
    }
    // New journals go to the end, so amounts_ keeps the order in which they first got a text, and
    // validate() pays in that order.
    if (!found) amounts_.emplace_back(id, amount);
    if (!same) emit changed();
}

// The insurance journal's amount is the desk's, already taken from the Pay amount, so it counts
// in neither the remainder nor the check.
Money PaymentFormController::enteredSum() const {
    Money sum;
    for (const auto& [journal, amount] : amounts_)
        if (journal != emdJournalId_) sum += amount;
    return sum;
}

void PaymentFormController::focusGained(std::int64_t id) {
    if (!isEditable(id)) return;
    // With 100 to pay and 30 entered for another journal, an empty field is given 70. Once the
    // entries cover the residual, nothing is filled in.
    const Money remainder = amountResidual_ - enteredSum();
    if (!(Money() < remainder)) return;
    setText(id, QString::fromStdString(realText(remainder)));
}

std::optional<QString> PaymentFormController::fieldMessage(std::int64_t id) const {
    const AccountJournal* j = journal(id);
    if (!j || id == emdJournalId_) return std::nullopt;
    const auto key = amountCheckKey(text(id), amountResidual_, HIS_LOCAL::isPosName(j->name()));
    if (!key) return std::nullopt;
    return translate(*key);
}

bool PaymentFormController::isEditable(std::int64_t id) const { return id != emdJournalId_ && !isPending(id); }

// What the insurance still has to pay: a share of 50 with 20 already registered in the invoice's
// payments gives 30, and with 60 registered it gives 0, not -10.
Money PaymentFormController::emdOutstanding() const {
    const Json* widget = desk_.invoice() ? desk_.invoice()->invoicePaymentsWidget() : nullptr;
    const Money outstanding = desk_.emdDiscountAmount() - insuranceJournalPayments(widget);
    return outstanding < Money() ? Money() : outstanding;
}

void PaymentFormController::updateEmdDiscountAmount() {
    if (!emdJournalId_) return;
    const Money share = emdOutstanding();
    // Leaves the field alone when it already shows this share. The test for empty text is needed
    // because an empty field also has the amount 0 and would pass for a share of 0.
    if (texts_.count(*emdJournalId_) && !text(*emdJournalId_).isEmpty() && amountOf(*emdJournalId_) == share) return;
    setText(*emdJournalId_, QString::fromStdString(realText(share)));
}

// The last changed() follows the new residual, so listeners end up with both the share and the
// residual up to date.
void PaymentFormController::updateAmountResidual() {
    updateEmdDiscountAmount();
    amountResidual_ = desk_.amountResidual();
    emit changed();
}

std::optional<QString> PaymentFormController::payRefusal() const {
    for (const AccountJournal& j : journals_)
        if (auto message = fieldMessage(journalId(j))) return message;
    // Each field is checked against the whole residual on its own, so the sum needs a check too:
    // with 100 left, two entries of 60 pass singly but make 120.
    if (amountResidual_ < enteredSum()) return translate("Amount_exceeds_residual");
    return std::nullopt;
}

void PaymentFormController::lock(std::int64_t id) {
    pending_.insert(id);
    emit changed();
}

// Ends a locked payment. Clearing the text also sets the amount to zero, so the next validate()
// does not pay it again, and the desk reads the invoice anew to bring the real residual.
void PaymentFormController::settle(std::int64_t id) {
    pending_.erase(id);
    setText(id, QString());
    emit changed();
    (void)desk_.getInvoice();
}

QCoro::Task<void> PaymentFormController::validate() {
    // running_ covers the payments sent from this form, the second test card exchanges for the
    // same invoice that are still pending.
    if (running_ || cardPaymentUnderWay()) co_return;
    if (const auto refusal = payRefusal()) {
        Notifier::error(*refusal);
        co_return;
    }
    QPointer<PaymentFormController> self(this);
    running_ = true;
    emit changed();
    // A copy, because paying an entry clears its text and the cashier may type during a wait, both
    // of which change amounts_. The insurance journal's share is among the entries and is paid
    // like the rest.
    const std::vector<std::pair<std::int64_t, Money>> entries = amounts_;
    std::size_t next = 0;
    try {
        while (next < entries.size()) {
            const std::int64_t id = entries[next].first;
            const Money amount = entries[next].second;
            ++next;
            const AccountJournal* j = journal(id);
            // Looked up again for each entry, since a journal may have been locked or reloaded
            // while an earlier payment was waiting.
            if (!(Money() < amount) || isPending(id) || !j) continue;
            const PaymentRoad road = paymentRoadOf(j->name().value_or(std::string()));
            bool goOn = true;
            if (road == PaymentRoad::qr) {
                co_await sendQpayRequest(id, amount);
            } else if (road == PaymentRoad::cardTerminal) {
                co_await sendToPos(id, amount);
            } else {
                goOn = co_await createPayment(id, amount);
            }
            // Comes before any use of members: the form may have been closed during the payment.
            if (!self) co_return;
            if (!goOn) break;
        }
    } catch (const std::exception& error) {
        // An exception ends the loop with the remaining entries unpaid, but running_ is still
        // reset below, so the cashier can try again.
        if (self) Notifier::error(QString::fromUtf8(error.what()));
    }
    if (!self) co_return;
    running_ = false;
    emit changed();
}

// Returns whether validate() may go on with the next entry. A payment that was not made still
// gives true; false means that the form is gone or the ERP's answer could not be read.
QCoro::Task<bool> PaymentFormController::createPayment(std::int64_t id, Money amount) {
    QPointer<PaymentFormController> self(this);
    const AccountJournal* j = journal(id);
    const std::optional<std::int64_t> partner = desk_.invoice() ? HIS_LOCAL::partnerOf(*desk_.invoice()) : std::nullopt;
    const std::vector<std::int64_t> lines = methodLines(id);
    // A partner is found only on a loaded invoice, so past this test desk_.invoice() can be
    // dereferenced.
    if (!partner || lines.empty()) {
        HIS_LOCAL::cannotRegister(j);
        co_return true;
    }
    Json values = paymentRegisterValues(direction(), *partner, amount, id, lines.front(),
                                            HIS_LOCAL::paymentReferenceOf(*desk_.invoice()), desk_.id());
    const ErpPaymentRegister::Outcome outcome = co_await ErpPaymentRegister::pay(std::move(values));
    if (!self) co_return false;
    if (outcome == ErpPaymentRegister::Outcome::undecodable) co_return false;
    if (outcome != ErpPaymentRegister::Outcome::paid) co_return true;
    setText(id, QString());
    // Lowered at once so that the form is right before the desk's new reading arrives: 100 less a
    // payment of 40 shows 60.
    amountResidual_ -= amount;
    Notifier::success(translate("Paid"));
    emit changed();
    (void)desk_.getInvoice();
    co_return true;
}

// Returns once the code is on screen, not once it is paid. The journal is locked only after the
// code has arrived, so a failed request leaves the field editable.
QCoro::Task<void> PaymentFormController::sendQpayRequest(std::int64_t id, Money amount) {
    QPointer<PaymentFormController> self(this);
    std::optional<QrPayment> payment = co_await QrPaymentFlow::create(desk_.id(), desk_.patientId(), amount);
    if (!self || !payment) co_return;
    lock(id);
    // The result passed in is ignored: either way the journal is unlocked and the invoice read
    // again, which shows what was paid. The QPointer is captured because the view may call back
    // after the controller has gone.
    std::function<void(bool)> settled = [self, id](bool) {
        if (self) self->settle(id);
    };
    view_.showQrCode(std::move(*payment), std::move(settled));
}

QCoro::Task<void> PaymentFormController::sendToPos(std::int64_t id, Money amount) {
    QPointer<PaymentFormController> self(this);
    const std::vector<CardTerminal> reachable = availability_->available();
    if (reachable.empty()) {
        Notifier::info(translate("No_POS_systems_are_available") + QStringLiteral("."));
        co_return;
    }
    // One terminal per payment: the only one, or the cashier's choice.
    CardTerminal terminal = reachable.front();
    if (reachable.size() > 1) {
        const std::optional<CardTerminal> chosen = co_await view_.chooseTerminal(reachable);
        // The cashier closed the choice without a terminal; nothing is locked yet, so the entry
        // stays as it was.
        if (!self || !chosen) co_return;
        terminal = *chosen;
    }
    // The same settings are checked here and handed to the exchange below.
    const Json config = availability_->localConfig();
    if (const std::optional<QString> refusal = terminalSettingsRefusal(terminal, config)) {
        (void)Ports::popup().error(*refusal);
        co_return;
    }
    const AccountJournal* j = journal(id);
    const std::optional<std::int64_t> partner = desk_.invoice() ? HIS_LOCAL::partnerOf(*desk_.invoice()) : std::nullopt;
    const std::vector<std::int64_t> lines = methodLines(id);
    // The approval could not be registered: the card is not charged.
    if (!partner || lines.empty()) {
        HIS_LOCAL::cannotRegister(j);
        co_return;
    }
    CardPaymentOrder order;
    // The order carries all that is needed to register the payment later, so the exchange does not
    // depend on this form staying open.
    order.invoiceId = desk_.id();
    order.patientId = desk_.patientId();
    order.partnerId = *partner;
    order.paymentReference = HIS_LOCAL::paymentReferenceOf(*desk_.invoice());
    order.direction = direction();
    order.methodLine = lines.front();
    order.journalId = id;
    order.amount = amount;
    // Locked before the exchange starts, so that its first report finds the journal already
    // pending.
    lock(id);
    CardPaymentExchange::start(terminal, std::move(order), config, this);
}

// Asks the shared list of exchanges and not pending_, so a card payment begun by an earlier form
// on this invoice counts too, while a QR payment does not.
bool PaymentFormController::cardPaymentUnderWay() const { return !CardPaymentExchange::pending(desk_.id()).empty(); }

// Picked from the pending exchanges, so as long as one is listed here validate() starts no new
// payment.
std::vector<CardPaymentExchange*> PaymentFormController::failedRegistrations() const {
    std::vector<CardPaymentExchange*> out;
    for (CardPaymentExchange* exchange : CardPaymentExchange::pending(desk_.id()))
        if (exchange->phase() == CardPaymentExchange::Phase::registerFailed) out.push_back(exchange);
    return out;
}

void PaymentFormController::cardExchangeChanged(CardPaymentExchange& exchange) {
    const std::int64_t id = exchange.order().journalId;
    switch (exchange.phase()) {
    case CardPaymentExchange::Phase::paid:
        amountResidual_ -= exchange.order().amount;
        // settle() unlocks the journal, clears its text and emits changed(), hence the return
        // without the emit below.
        settle(id);
        return;
    case CardPaymentExchange::Phase::declined:
    case CardPaymentExchange::Phase::unknown:
        // Unlocks the journal but leaves the amount in its field. Other phases, registerFailed
        // among them, keep the lock.
        pending_.erase(id);
        break;
    default:
        break;
    }
    emit changed();
}

} // namespace his

#include "moc_payment_form_controller.cpp"
