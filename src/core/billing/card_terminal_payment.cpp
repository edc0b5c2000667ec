/*
 * Finds out which card terminals the workstation can use and carries a card payment from the
 * charge to its two records. TerminalAvailability keeps what the probes found, while
 * terminalSettingsRefusal looks at the saved settings alone. CardPaymentExchange::start launches
 * run, which awaits charge; an approved charge goes on to record and registerPayment, and a failed
 * register waits for retryRegistration. Live exchanges sit in one registry, read by pending and,
 * through it, by the desk tab warning. Coroutines that touch members after a co_await first check
 * a QPointer to themselves, because the object may be gone by then.
 */
#include "core/billing/card_terminal_payment.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include "core/app/tab_controller.h"
#include "core/app/ui_ports.h"
#include "core/app/workstation_helpers.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/workstation_keys.h"
#include "core/billing/billing_records.h"
#include "core/billing/payment_form_controller.h"
#include "core/billing/terminal_pos_repo.h"
#include "core/billing/terminal_records.h"
#include "core/billing/terminal_wire.h"
#include "core/net/crud_error.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these.
namespace card_payment_detail {

// Pointers that own nothing: the constructor adds an exchange and the destructor takes it out. An
// exchange that has ended stays listed until its deferred deletion runs, which is why pending also
// looks at the phase.
std::vector<CardPaymentExchange*>& registry() {
    static std::vector<CardPaymentExchange*> open;
    return open;
}

// Whole milliseconds by integer division: 1700000000123456 microseconds give "1700000000123". The
// Golomt and Databank charges carry this value, while the TDB charge takes
// Helper::terminalPosRequestId.
std::string epochMillis() { return std::to_string(Clock::now().toEpochMicros() / 1000); }

// The desk tab of an invoice with a card payment under way warns before it closes.
void watchDeskTabs() {
    // The initialiser of a function static runs once, so the warning is added a single time
    // although every exchange's constructor calls this function.
    static const bool added = [] {
        TabController::addCloseWarning([](const TabModel& tab) -> std::optional<std::string> {
            if (tab.shortPath() != "/billing/billing_details") return std::nullopt;
            const QUrl address(QString::fromStdString(tab.path));
            // toLongLong gives 0 for a missing or non-numeric id, so such a tab is compared with
            // invoice 0.
            const std::int64_t id = QUrlQuery(address).queryItemValue(QStringLiteral("id")).toLongLong();
            if (CardPaymentExchange::pending(id).empty()) return std::nullopt;
            return std::string("Card_payment_pending_close");
        });
        return true;
    }();
    (void)added;
}

const char* const kGolomtSettings = "Please configure settings for Golomt POS";
const char* const kTdbSettings = "Please configure settings for TDB POS";
const char* const kDatabankSettings = "Databank URL not found";
// Not plain ASCII, so it has to reach the popup through QString::fromUtf8.
const char* const kSuccess = "Амжилттай.";

} // namespace card_payment_detail

const char* posTypeOf(CardTerminal terminal) {
    switch (terminal) {
    case CardTerminal::databank: return "KHAN";
    case CardTerminal::golomt: return "GOLOMT";
    case CardTerminal::tdb: return "TDB";
    }
    // Reached only by a value outside the enumeration. With no default case, the compiler can warn
    // when a new terminal is left out of the switch.
    return "";
}

TerminalAvailability::TerminalAvailability(QObject* parent) : QObject(parent) {}

// Uses filledText, the reader that charge uses too, so a setting that counts as filled here also
// yields a value there.
bool TerminalAvailability::checkKeyIsNull(const Json& localConfig, const workstation::TextSetting& setting) {
    return !workstation::filledText(localConfig, setting).has_value();
}

QCoro::Task<void> TerminalAvailability::checkPoses() {
    co_await checkPoses(sharedPref().getUserLocalConfig().value_or(Json::object()));
}

// Emits changed twice, after the Golomt answer and after the TDB answer, so a form can show the
// first result while the second is awaited. isChecked turns true with the second. A repeated call
// keeps the earlier Golomt and TDB results until their new answers arrive.
QCoro::Task<void> TerminalAvailability::checkPoses(Json localConfig) {
    QPointer<TerminalAvailability> self(this);
    localConfig_ = localConfig.is_object() ? std::move(localConfig) : Json::object();
    // A copy in the coroutine frame keeps both probes on the same settings even if another call
    // replaces localConfig_ during the first wait.
    const Json config = localConfig_;
    databank_ = !checkKeyIsNull(config, workstation::databankUrl);
    // The answer goes into a local first: the member may be written only once self is known to be
    // alive.
    const bool golomt = co_await golomtPosCheckConnection(config);
    if (!self) co_return;
    golomt_ = golomt;
    emit changed();
    const bool tdb = co_await tdbPosCheckConnection(config);
    if (!self) co_return;
    tdb_ = tdb;
    checked_ = true;
    emit changed();
}

QCoro::Task<bool> TerminalAvailability::golomtPosCheckConnection(Json localConfig) {
    const auto base = workstation::filledText(localConfig, workstation::golomtPosUrl);
    if (!base) co_return false;
    const auto probe = terminal_wire::golomtProbe(Helper::terminalPosRequestId(), localConfig);
    auto answer = co_await TerminalPosRepoImpl::instance().requestGolomtPos(terminal_wire::golomtAddress(*base, probe));
    co_return terminal_wire::golomtReachable(answer.result);
}

QCoro::Task<bool> TerminalAvailability::tdbPosCheckConnection(Json localConfig) {
    const auto base = workstation::filledText(localConfig, workstation::tdbPosUrl);
    const auto serial = workstation::filledText(localConfig, workstation::tdbPosSerialNumber);
    // The serial number is part of the request, so an address without it counts as unreachable and
    // nothing is sent.
    if (!base || !serial) co_return false;
    auto answer = co_await TerminalPosRepoImpl::instance().getTdbPos(*base, *serial);
    co_return terminal_wire::tdbReachable(answer);
}

bool TerminalAvailability::isAvailable(CardTerminal terminal) const {
    switch (terminal) {
    case CardTerminal::databank: return databank_;
    case CardTerminal::golomt: return golomt_;
    case CardTerminal::tdb: return tdb_;
    }
    return false;
}

std::vector<CardTerminal> TerminalAvailability::available() const {
    std::vector<CardTerminal> out;
    for (CardTerminal t : {CardTerminal::databank, CardTerminal::golomt, CardTerminal::tdb})
        if (isAvailable(t)) out.push_back(t);
    return out;
}

// Returns at the first terminal setting found unset. Golomt needs three of them here, whereas
// golomtPosCheckConnection turns back only on an unset address, so passing the probe does not
// replace this check.
std::optional<QString> terminalSettingsRefusal(CardTerminal terminal, const Json& config) {
    using card_payment_detail::kDatabankSettings;
    using card_payment_detail::kGolomtSettings;
    using card_payment_detail::kTdbSettings;
    const auto unset = [&config](const workstation::TextSetting& setting) {
        return TerminalAvailability::checkKeyIsNull(config, setting);
    };
    switch (terminal) {
    case CardTerminal::golomt:
        if (unset(workstation::golomtPosUrl) || unset(workstation::golomtPosPort) ||
            unset(workstation::golomtPosTerminalId))
            return QString::fromUtf8(kGolomtSettings);
        break;
    case CardTerminal::tdb:
        if (unset(workstation::tdbPosUrl) || unset(workstation::tdbPosSerialNumber))
            return QString::fromUtf8(kTdbSettings);
        break;
    case CardTerminal::databank:
        if (unset(workstation::databankUrl)) return QString::fromUtf8(kDatabankSettings);
        break;
    }
    return std::nullopt;
}

std::string maskedPan(const std::string& pan) {
    // At ten characters the six and four shown would make up the whole number, and below ten the
    // unsigned size() - 10 would wrap around. "12345" becomes "*****".
    if (pan.size() <= 10) return std::string(pan.size(), '*');
    // The length is kept: a 16-digit number shows 6 digits, 6 stars and 4 digits.
    return pan.substr(0, 6) + std::string(pan.size() - 10, '*') + pan.substr(pan.size() - 4);
}

std::string recordedTdbResponse(const TdbPosResponse& answer) {
    // Changes are made on a copy, so the caller's answer keeps its full card number. An absent
    // number stays absent.
    TdbPosResponse kept = answer;
    if (kept.pan) kept.pan = maskedPan(*kept.pan);
    kept.cardOwner.reset();
    return kept.toJson().dump();
}

std::string recordedGolomtResponse(const GolomtPosResponse& answer) {
    GolomtPosResponse kept = answer;
    kept.data.reset();
    return kept.toJson().dump();
}

// Separates an open outcome from a refusal: charge turns a true into the unknown phase and leaves
// other replies to the terminal's verdict. Status 999 is not enough, since the error text must
// also equal the generalTimeout message.
bool timedOut(const ResponseMeta& reply) {
    if (reply.isSuccess || reply.statusCode != 999 || !reply.error) return false;
    return *reply.error == getCrudErrorMessage(CrudErrorType::generalTimeout);
}

// The application object is the parent, not the form, so closing the desk does not delete the
// exchange.
CardPaymentExchange::CardPaymentExchange(CardTerminal terminal, CardPaymentOrder order, Json localConfig,
                                         PaymentFormController* form)
    : QObject(QCoreApplication::instance()), terminal_(terminal), order_(std::move(order)),
      localConfig_(std::move(localConfig)), form_(form) {
    card_payment_detail::registry().push_back(this);
    card_payment_detail::watchDeskTabs();
}

CardPaymentExchange::~CardPaymentExchange() {
    auto& open = card_payment_detail::registry();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// run starts at once and goes on after its task is dropped, so the phase may already have moved
// when this returns. The exchange deletes itself later from the event loop; a caller that keeps
// the pointer should hold it in a QPointer.
CardPaymentExchange* CardPaymentExchange::start(CardTerminal terminal, CardPaymentOrder order, Json localConfig,
                                                PaymentFormController* form) {
    auto* exchange = new CardPaymentExchange(terminal, std::move(order), std::move(localConfig), form);
    (void)exchange->run();
    return exchange;
}

// Oldest first, as the registry appends. The phases paid, declined and unknown are left out even
// while the object still exists.
std::vector<CardPaymentExchange*> CardPaymentExchange::pending(std::optional<std::int64_t> invoiceId) {
    std::vector<CardPaymentExchange*> out;
    for (CardPaymentExchange* e : card_payment_detail::registry()) {
        const Phase p = e->phase_;
        const bool open = p == Phase::charging || p == Phase::recording || p == Phase::registerFailed;
        if (open && (!invoiceId || e->order_.invoiceId == *invoiceId)) out.push_back(e);
    }
    return out;
}

// Replaces the earlier form. The current phase is not reported again, so the new form reads
// phase() itself and hears of changes from the next setPhase on.
void CardPaymentExchange::attach(PaymentFormController* form) { form_ = form; }

// The phase is stored before anyone is told, so listeners read the new value. form_ is tested
// after the signal because a slot may have closed the form.
void CardPaymentExchange::setPhase(Phase phase) {
    phase_ = phase;
    emit phaseChanged();
    if (form_) form_->cardExchangeChanged(*this);
}

// Deferred deletion, because the callers and their coroutine frames are still running inside this
// object.
void CardPaymentExchange::finish() { deleteLater(); }

void CardPaymentExchange::fail(const QString& message) {
    setPhase(Phase::declined);
    (void)Ports::popup().error(message);
    finish();
}

// The outermost frame of the payment: nobody awaits its task, so exceptions have to end here. What
// an exception means depends on the phase it interrupted.
QCoro::Task<void> CardPaymentExchange::run() {
    QPointer<CardPaymentExchange> self(this);
    try {
        co_await charge();
    } catch (const std::exception& error) {
        if (!self) co_return;
        diag::printError(std::string("card payment: ") + error.what());
        if (phase_ == Phase::charging) {
            // The request may have reached the terminal: its outcome is not known.
            setPhase(Phase::unknown);
            (void)Ports::popup().error(QStringLiteral("Card_payment_result_unknown"));
            finish();
        } else if (phase_ == Phase::recording) {
            // By this phase the card has been charged, so the failure becomes one that
            // retryRegistration can take up without another charge.
            setPhase(Phase::registerFailed);
        }
    }
}

// The three branches share one course: build the request, send it, check self, then sort the
// reply. A timeout sets unknown, a refusal ends in fail, and an approval fills approved with the
// text to be stored.
QCoro::Task<void> CardPaymentExchange::charge() {
    QPointer<CardPaymentExchange> self(this);
    TerminalPosRepoImpl& repo = TerminalPosRepoImpl::instance();
    std::optional<std::pair<std::string, std::string>> approved;  // posType, response
    if (terminal_ == CardTerminal::golomt) {
        // Settings are not checked here: an unset address turns into an empty string.
        // terminalSettingsRefusal is the check to make before start.
        const std::string base = workstation::filledText(localConfig_, workstation::golomtPosUrl).value_or("");
        const auto request = terminal_wire::golomtPayment(card_payment_detail::epochMillis(), order_.amount, localConfig_);
        const std::string address = terminal_wire::golomtAddress(base, request);
        diag::print("Golomt POS address: " + address);
        auto answer = co_await repo.requestGolomtPos(address);
        if (!self) co_return;
        if (timedOut(answer)) {
            setPhase(Phase::unknown);
        } else {
            const auto verdict = terminal_wire::golomtPaymentVerdict(answer.result);
            if (!verdict.success) {
                fail(QString::fromStdString(verdict.message));
                co_return;
            }
            // Reading the result relies on a successful verdict implying that the result is
            // present.
            approved.emplace(posTypeOf(terminal_), recordedGolomtResponse(*answer.result));
        }
    } else if (terminal_ == CardTerminal::tdb) {
        const std::string base = workstation::filledText(localConfig_, workstation::tdbPosUrl).value_or("");
        const std::string serial = workstation::filledText(localConfig_, workstation::tdbPosSerialNumber).value_or("");
        const CreateBodyTdbPosRequest body(Helper::terminalPosRequestId(), order_.amount);
        auto answer = co_await repo.requestTdbPos(base, serial, body);
        if (!self) co_return;
        if (timedOut(answer)) {
            setPhase(Phase::unknown);
        } else {
            const auto verdict = terminal_wire::tdbPurchaseVerdict(answer.result);
            if (!verdict.success) {
                fail(QString::fromStdString(verdict.message));
                co_return;
            }
            approved.emplace(posTypeOf(terminal_), recordedTdbResponse(*answer.result));
        }
    } else {
        const std::string address = workstation::filledText(localConfig_, workstation::databankUrl).value_or("");
        const CreateBodyDatabank body(card_payment_detail::epochMillis(), order_.amount);
        auto answer = co_await repo.requestDatabank(address, body);
        if (!self) co_return;
        if (timedOut(answer)) {
            setPhase(Phase::unknown);
        } else {
            // This verdict takes the whole reply, while the Golomt and TDB ones take the result
            // alone.
            const auto verdict = terminal_wire::databankSaleVerdict(answer);
            if (!verdict.success) {
                fail(QString::fromStdString(verdict.message));
                co_return;
            }
            const auto& inner = answer.result->response;
            // An approval without an inner answer is stored as an empty JSON object.
            approved.emplace(posTypeOf(terminal_), inner ? inner->toString() : std::string("{}"));
        }
    }
    if (phase_ == Phase::unknown) {
        (void)Ports::popup().error(QStringLiteral("Card_payment_result_unknown"));
        finish();
        co_return;
    }
    // approved is filled here, since refusals returned inside their branch and a timeout returned
    // just above.
    co_await record(std::move(approved->first), std::move(approved->second));
}

QCoro::Task<void> CardPaymentExchange::record(std::string posType, std::string response) {
    QPointer<CardPaymentExchange> self(this);
    // Set before the first request, so an exception from here on is read by run as a failure after
    // approval, not as an unknown charge.
    setPhase(Phase::recording);
    // A refusal shows the server's message; the ERP payment stands all the same.
    (void)co_await createAccountPayment(order_.invoiceId, order_.patientId, "CREDIT_CARD", order_.amount,
                                        std::move(posType), std::move(response));
    if (!self) co_return;
    co_await registerPayment();
}

QCoro::Task<void> CardPaymentExchange::registerPayment() {
    QPointer<CardPaymentExchange> self(this);
    Json values = paymentRegisterValues(order_.direction, order_.partnerId, order_.amount, order_.journalId,
                                        order_.methodLine, order_.paymentReference, order_.invoiceId);
    // Starting from notPaid lets a caught exception take the same path as a refused register.
    ErpPaymentRegister::Outcome outcome = ErpPaymentRegister::Outcome::notPaid;
    try {
        outcome = co_await ErpPaymentRegister::pay(std::move(values));
    } catch (const std::exception& error) {
        if (!self) co_return;
        diag::printError(std::string("card payment register: ") + error.what());
    }
    if (!self) co_return;
    if (outcome != ErpPaymentRegister::Outcome::paid) {
        // No finish here: the exchange stays alive and in pending, holding the order that a retry
        // needs.
        setPhase(Phase::registerFailed);
        co_return;
    }
    Notifier::success(translate("Paid"));
    setPhase(Phase::paid);
    (void)Ports::popup().success(QString::fromUtf8(card_payment_detail::kSuccess));
    finish();
}

QCoro::Task<void> CardPaymentExchange::retryRegistration() {
    // The phase leaves registerFailed before the first wait, so a second call during a running
    // retry returns here and does not register twice.
    if (phase_ != Phase::registerFailed) co_return;
    setPhase(Phase::recording);
    co_await registerPayment();
}

} // namespace his

#include "moc_card_terminal_payment.cpp"
