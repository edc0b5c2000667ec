#pragma once

// The billing endpoints, one line each.

#include "core/net/pms_api.h"

namespace his {

struct Payment;
struct Invoice;
struct PaymentOrder;
struct Refund;
struct PaymentAccountCreateResponse;
struct EBarimt;
struct EBarimtMerchantInfo;

namespace RequestHelperFactory {

inline constexpr Call<Payment> findFirstByPaymentId{"GET", "BASE_URL/billing/payment/{}", {}, BodyRule::asGiven};
inline constexpr Call<Invoice> getInvoicePayment{"GET", "BASE_URL/billing/invoice/", {}, BodyRule::asGiven};
inline constexpr PageCall<Invoice> searchInvoice{"POST", "BASE_URL/billing/invoice/search"};
inline constexpr Call<PaymentOrder> findByPaymentOrderId{"GET", "BASE_URL/billing/payment-order/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<PaymentOrder> searchPaymentOrder{"POST", "BASE_URL/billing/payment-order/search"};
inline constexpr PageCall<Refund> searchRefund{"POST", "BASE_URL/billing/refund/search"};

} // namespace RequestHelperFactory

// The payment-order repository's own endpoints.
namespace PaymentOrderEndpoints {
inline constexpr Call<NoResult> orderDetailMany{"POST", "BASE_URL/main/order-detail/many"};
inline constexpr Call<PaymentAccountCreateResponse> createAccountPayment{"POST", "BASE_URL/billing/payment/account-create"};
inline constexpr Call<NoResult> cancelOrderDetail{"POST", "BASE_URL/main/order-detail/cancel"};
inline constexpr Call<NoResult> deleteOrderDetailMany{"DELETE", "BASE_URL/main/order-detail/many"};
inline constexpr Call<NoResult> deleteOrderDetail{"DELETE", "BASE_URL/main/order-detail/{}"};
} // namespace PaymentOrderEndpoints

// The electronic tax receipts.
namespace EBarimtEndpoints {
inline constexpr Call<EBarimt> findByIdEbarimt{"GET", "BASE_URL/billing/ebarimt/{}/invoice"};
inline constexpr Call<EBarimt> remove{"DELETE", "BASE_URL/billing/ebarimt/{}"};
inline constexpr Call<EBarimt> createEBarimt{"POST", "BASE_URL/billing/ebarimt/create"};
inline constexpr Call<EBarimtMerchantInfo> getMerchantInfo{"GET", "BASE_URL/billing/ebarimt/info/{}"};
inline constexpr Call<EBarimt> update{"PUT", "BASE_URL/billing/ebarimt/{}"};
inline constexpr PageCall<EBarimt> findAll{"POST", "BASE_URL/billing/ebarimt/search"};
} // namespace EBarimtEndpoints

namespace RefundEndpoints {
inline constexpr Call<Refund> findById{"GET", "BASE_URL/billing/refund/{}"};
} // namespace RefundEndpoints

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::findFirstByPaymentId> findFirstByPaymentId{};
inline constexpr Sending<RequestHelperFactory::getInvoicePayment> getInvoicePayment{};
inline constexpr Sending<RequestHelperFactory::searchInvoice> searchInvoice{};

} // namespace PmsApi

} // namespace his
