/*
 * Keeps the receipt form's choices in step with the payment desk and issues the receipt. Changes
 * of the desk arrive through syncWithDesk, which decides whether the panel shows and forces the
 * switch on for an insured desk. Issuing sends the desk's invoice id with the organisation's
 * number, then hands the accepted receipt to the desk and to the print callback. The desk is held
 * by reference and must outlive this object.
 */
#include "core/billing/create_ebarimt_state.h"

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/notifier.h"
#include "core/billing/billing_repos.h"
#include "core/billing/payment_order_provider.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

CreateBodyEbarimt receiptBody(std::int64_t invoiceId, std::string regNo) {
    CreateBodyEbarimt body;
    body.invoiceId = invoiceId;
    body.merchantRegno = std::move(regNo);
    return body;
}

} // namespace HIS_LOCAL
} // namespace

CreateEbarimtState::CreateEbarimtState(PaymentOrderProvider& desk, std::function<void(EBarimt)> print, QObject* parent)
    : QObject(parent), desk_(desk), print_(std::move(print)) {
    // The desk may already hold a receipt or a claim line, and the signal reports later changes
    // only, so the first state is read here.
    syncWithDesk();
    connect(&desk_, &PaymentOrderProvider::changed, this, &CreateEbarimtState::syncWithDesk);
}

bool CreateEbarimtState::switchLocked() const { return desk_.emdDiagnosis().has_value(); }

void CreateEbarimtState::setRegNo(QString text) {
    if (regNo_ == text) return;
    regNo_ = std::move(text);
    emit changed();
}

void CreateEbarimtState::onChangedIsEBarimt(bool value) {
    if (switchLocked()) {
        // The switch shows the value it keeps.
        emit changed();
        return;
    }
    // Emitted before the member changes, so a directly connected slot that calls isEBarimt() still
    // reads the old value.
    emit switched(value);
    isEBarimt_ = value;
    emit changed();
}

void CreateEbarimtState::onChangedVatType(const std::string& value) {
    if (value.empty()) return;
    vatType_ = value;
    merchantName_ = std::string();
    regNo_.clear();
    // A lookup on its way belongs to the number just cleared.
    lookupSlot_.cancel();
    emit changed();
}

void CreateEbarimtState::syncWithDesk() {
    const bool visible = !desk_.ebarimt().has_value();
    // The switch is only ever turned on here; when the claim line goes, it keeps its position and
    // becomes free to move.
    const bool turnOn = switchLocked() && !isEBarimt_;
    if (visible == visible_ && !turnOn) return;
    visible_ = visible;
    if (turnOn) isEBarimt_ = true;
    emit changed();
}

// Outer spaces are ignored but inner ones are refused: " AB12 " passes, "AB 12" does not.
std::optional<const char*> CreateEbarimtState::regNoCheck(const QString& text) {
    for (const QChar c : text.trimmed())
        if (!c.isLetterOrNumber()) return "Register_number_letters_digits_only";
    return std::nullopt;
}

QCoro::Task<void> CreateEbarimtState::getMerchantInfo() {
    const QString number = typedRegNo();
    if (number.isEmpty()) {
        co_await Ports::popup().error(QStringLiteral("Байгууллагын РД хоосон байна."));
        co_return;
    }
    if (regNoCheck(number)) co_return;
    const LoadSlot::Ticket ticket = lookupSlot_.begin();
    const ResponseHelper<EBarimtMerchantInfo> reply = co_await EBarimtRepo::getMerchantInfo(number.toStdString());
    // A cancelled lookup stops here, so its name cannot appear beside a number it was not asked
    // for.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        merchantName_ = reply.result->name.value_or(std::string());
        emit changed();
        co_return;
    }
    // Clears the name of an earlier lookup, which would otherwise stay beside the number that
    // failed.
    merchantName_ = std::string();
    emit changed();
    const QString message = replyMessageOr(reply, QString());
    co_await Ports::popup().error(message);
}

QCoro::Task<bool> CreateEbarimtState::createEbarimt() {
    if (isLoading_) co_return false;
    QPointer<CreateEbarimtState> self(this);
    // A person's receipt carries an empty number even if text was typed; the empty number passes
    // the check below.
    const QString number = isCompany() ? typedRegNo() : QString();
    if (const auto refusal = regNoCheck(number)) {
        Notifier::error(translate(*refusal));
        co_return false;
    }
    isLoading_ = true;
    emit changed();
    bool accepted = false;
    try {
        const CreateBodyEbarimt body = HIS_LOCAL::receiptBody(desk_.id(), number.toStdString());
        ResponseHelper<EBarimt> reply = co_await EBarimtRepo::createEBarimt(body);
        // A panel that has gone leaves the desk alone.
        if (!self) co_return false;
        // Accepted only with the receipt in hand: the insurance closing goes on on true.
        accepted = reply.isSuccess && reply.result.has_value();
        if (!accepted) {
            Notifier::error(replyMessageOr(reply, QString()));
        } else {
            Notifier::success(translate("Success"));
            EBarimt receipt = std::move(*reply.result);
            // The desk is given the receipt before the print callback, because the next line moves
            // it away.
            desk_.setEBarimt(receipt);
            if (print_) print_(std::move(receipt));
        }
    } catch (const std::exception&) {
        if (!self) co_return false;
        // The exception may come from the desk or the print callback after acceptance was noted,
        // so the answer is set back to false.
        accepted = false;
    }
    isLoading_ = false;
    emit changed();
    co_return accepted;
}

} // namespace his

#include "moc_create_ebarimt_state.cpp"
