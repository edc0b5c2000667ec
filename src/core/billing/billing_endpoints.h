/*
 * Describes the billing calls as compile-time constants, each typed with the record it concerns,
 * and wraps some of them as sending objects. RequestHelperFactory holds method, path and body
 * rule; PmsApi passes such a constant to Sending as a template argument, so a changed path reaches
 * the sender of the same name by itself.
 */
#pragma once

// The billing endpoints, one line each.

#include "core/net/pms_api.h"

namespace his {

// Forward declarations are enough while the records serve only as template arguments.
struct Payment;
struct Invoice;
struct PaymentOrder;
struct Refund;
struct EBarimt;

namespace RequestHelperFactory {

inline constexpr Call<Payment> findFirstByPaymentId{"GET", "BASE_URL/billing/payment/{}", {}, BodyRule::asGiven};
inline constexpr Call<Invoice> getInvoicePayment{"GET", "BASE_URL/billing/invoice/", {}, BodyRule::asGiven};
inline constexpr PageCall<Invoice> searchInvoice{"POST", "BASE_URL/billing/invoice/search"};
inline constexpr Call<PaymentOrder> findByPaymentOrderId{"GET", "BASE_URL/billing/payment-order/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<PaymentOrder> searchPaymentOrder{"POST", "BASE_URL/billing/payment-order/search"};
inline constexpr PageCall<Refund> searchRefund{"POST", "BASE_URL/billing/refund/search"};

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::findFirstByPaymentId> findFirstByPaymentId{};
inline constexpr Sending<RequestHelperFactory::getInvoicePayment> getInvoicePayment{};
inline constexpr Sending<RequestHelperFactory::searchInvoice> searchInvoice{};

} // namespace PmsApi

} // namespace his
