#include "core/billing/payment_provider.h"

#include "core/app/app_providers.h"

namespace his {

PaymentProvider::PaymentProvider(QObject* parent) : QObject(parent) {}

PaymentProvider& AppProviders::payment() { return holder<PaymentProvider>(); }

} // namespace his

#include "moc_payment_provider.cpp"
