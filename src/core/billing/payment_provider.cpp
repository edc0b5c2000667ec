/*
 * Holds what is due on the current invoice beside a fixed list of payment methods, and shares the
 * one out over the other. The constructor fills the list and starts the read, so the amount due is
 * zero until the reply arrives. The balance is worked out from both on demand and stored nowhere.
 * A focused field receives amount and text together, while typing changes the text alone.
 */
#include "core/billing/payment_provider.h"

#include <algorithm>
#include <exception>

#include "core/app/app_providers.h"
#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/billing/desk_amounts.h"
#include "core/net/response_helper.h"

namespace his {

Json PaymentMethodItem::toJson() const { return Json{{"amount", amount.realJson()}, {"enable", enable}}; }

PaymentProvider::PaymentProvider(QObject* parent) : QObject(parent) {
    for (const char* key : kMethodKeys) methods_.emplace_back(key, PaymentMethodItem{});
    (void)newOnInit();
}

PaymentProvider& AppProviders::payment() { return holder<PaymentProvider>(); }

const PaymentMethodItem* PaymentProvider::method(const std::string& key) const {
    // The pointer returned leads into methods_, which grows only in the constructor, so it stays
    // valid as long as the provider does.
    const auto found = std::find_if(methods_.begin(), methods_.end(), [&](const auto& entry) { return entry.first == key; });
    return found == methods_.end() ? nullptr : &found->second;
}

PaymentMethodItem* PaymentProvider::find(const std::string& key) {
    return const_cast<PaymentMethodItem*>(std::as_const(*this).method(key));
}

QCoro::Task<void> PaymentProvider::newOnInit() {
    const LoadSlot::Ticket ticket = invoiceSlot_.begin();
    ResponseHelper<Invoice> reply;
    try {
        reply = co_await PmsApi::getInvoicePayment();
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // Tested before any member is touched, as a later read may have overtaken this one during the
    // wait.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        // An invoice without its total leaves everything as it was, unannounced.
        if (!reply.result->totalAmount) co_return;
        amountDue_ = *reply.result->totalAmount;
    }
    emit changed();
}

void PaymentProvider::onChangeMethods(const std::string& key, const Money& amount) {
    if (PaymentMethodItem* item = find(key)) item->amount = amount;
    emit changed();
}

Money PaymentProvider::calculateBalance() const {
    Money balance = amountDue_;
    // With 50000 due, 20000 under CASH and 10000 under QPAY, 20000 is left; amounts above the due
    // make it negative.
    for (const auto& [key, item] : methods_) balance -= item.amount;
    return balance;
}

void PaymentProvider::onFocusChange(const std::string& key, bool gained) {
    PaymentMethodItem* item = find(key);
    if (!gained || !item) return;
    const Money balance = calculateBalance();
    // At zero or below, the field keeps the amount and text it had.
    if (!(Money() < balance)) return;
    item->text = realText(balance);
    onChangeMethods(key, balance);
}

void PaymentProvider::onChangeText(const std::string& key, std::string text) {
    PaymentMethodItem* item = find(key);
    if (!item) return;
    item->text = std::move(text);
    emit changed();
}

} // namespace his

#include "moc_payment_provider.cpp"
