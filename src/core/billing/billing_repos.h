#pragma once

// The billing repositories of the hospital server: order details and payment orders of a visit
// with the patient's account payments, electronic tax receipts, and refund requests. They hold no
// state; each caller makes its own.

#include <cstdint>
#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"
#include "core/billing/billing_endpoints.h"

namespace his {

struct CreateBodyMultipleOrder;
struct CreateBodyCancelOrderDetail;
struct CreateBodyDeleteOrderDetails;
struct DeleteBody;
struct PaymentAccountCreateResponse;
struct PatientPaymentDetailCreateBody;
struct EBarimtMerchantInfo;
struct CreateBodyEbarimt;

class BillingRepoBase : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;
};

class PaymentOrderRepo : public BillingRepoBase {
public:
    // Adds ordered services to a visit.
    static constexpr Sends<Call<NoResult>(const CreateBodyMultipleOrder&)> orderDetailMany{
        "POST", "BASE_URL/main/order-detail/many"};
    static constexpr Sends<Call<PaymentAccountCreateResponse>(const PatientPaymentDetailCreateBody&)> createAccountPayment{
        "POST", "BASE_URL/billing/payment/account-create"};
    static constexpr Sends<Call<NoResult>(const CreateBodyCancelOrderDetail&)> cancelOrderDetail{
        "POST", "BASE_URL/main/order-detail/cancel"};
    static constexpr Sends<Call<NoResult>(const CreateBodyDeleteOrderDetails&)> deleteOrderDetailMany{
        "DELETE", "BASE_URL/main/order-detail/many"};
    static constexpr Sends<Call<PaymentOrder>(std::string)> findById{RequestHelperFactory::findByPaymentOrderId};
    static constexpr Sends<PageCall<PaymentOrder>(const BaseFilter&)> searchPaymentOrder{
        RequestHelperFactory::searchPaymentOrder};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteOrderDetail{
        "DELETE", "BASE_URL/main/order-detail/{}"};
};

class EBarimtRepo : public BillingRepoBase {
public:
    // The receipt of an ERP invoice.
    static constexpr Sends<Call<EBarimt>(std::int64_t)> findByIdEbarimt{"GET", "BASE_URL/billing/ebarimt/{}/invoice"};
    // Full return: cancels the receipt.
    static constexpr Sends<Call<EBarimt>(std::string)> remove{"DELETE", "BASE_URL/billing/ebarimt/{}"};
    // A person's receipt sends its empty register number as it stands.
    static constexpr Sends<Call<EBarimt>(const CreateBodyEbarimt&)> createEBarimt{
        "POST", "BASE_URL/billing/ebarimt/create", {}, BodyRule::whole};
    // The buyer organisation of a register number.
    static constexpr Sends<Call<EBarimtMerchantInfo>(std::string)> getMerchantInfo{
        "GET", "BASE_URL/billing/ebarimt/info/{}"};
    // Partial return of an ERP invoice.
    static constexpr Sends<Call<EBarimt>(std::int64_t)> update{"PUT", "BASE_URL/billing/ebarimt/{}"};
    static constexpr Sends<PageCall<EBarimt>(const BaseFilter&)> findAll{"POST", "BASE_URL/billing/ebarimt/search"};
};

class RefundRepo : public BillingRepoBase {
public:
    static constexpr Sends<Call<Refund>(std::string)> findById{"GET", "BASE_URL/billing/refund/{}"};
    static constexpr Sends<PageCall<Refund>(const BaseFilter&)> findAll{RequestHelperFactory::searchRefund};
};

} // namespace his
