/*
 * Cancels an e-receipt in two steps: removeRequest checks the id and asks the user, then
 * onRemoveAsync calls the server and reports the outcome. Both wait on popups or the network,
 * during which the provider may be destroyed, so each tests a QPointer before going on.
 */
#include "core/billing/ebarimt_provider.h"

#include <exception>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/billing/billing_records.h"
#include "core/billing/billing_repos.h"
#include "core/net/reply_message.h"

namespace his {

EbarimtProvider::EbarimtProvider(QObject* parent) : BillingPeriod(parent) {}

QCoro::Task<void> EbarimtProvider::removeRequest(std::optional<std::string> id) {
    if (!id || id->empty()) {
        const QString message = QStringLiteral("id хоосон байна.");
        co_await Ports::popup().error(message);
        co_return;
    }
    QPointer<EbarimtProvider> self(this);
    const QString title = QStringLiteral("Warning");
    const QString question = QStringLiteral("Are_you_sure");
    const std::optional<bool> answer = co_await Ports::popup().confirmation(title, question);
    // A popup closed without an answer gives no value, which differs from true and so counts as a
    // refusal.
    if (!self || answer != true) co_return;
    co_await self->onRemoveAsync(*id);
}

// Every cancellation's reply is shown, so a later one does not overtake an earlier one; only a
// holder that has gone is left alone.
QCoro::Task<void> EbarimtProvider::onRemoveAsync(std::string id) {
    QPointer<EbarimtProvider> self(this);
    ResponseHelper<EBarimt> reply;
    try {
        reply = co_await EBarimtRepo::remove(id);
    } catch (const std::exception& e) {
        // Turns the exception into a failed reply, so its text goes through the same error popup
        // as a server refusal.
        reply.fail(e.what());
    }
    if (!self) co_return;
    if (reply.isSuccess) {
        // Emitted before the popup is awaited, so the reload does not wait for the user to close
        // it.
        emit self->reloadRequested();
        const QString message = QStringLiteral("Амжилттай.");
        co_await Ports::popup().success(message);
    } else {
        const QString message = replyMessageOr(reply, QString());
        co_await Ports::popup().error(message);
    }
}

} // namespace his

#include "moc_ebarimt_provider.cpp"
