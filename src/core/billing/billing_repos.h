#pragma once

// The billing repositories of the hospital server: order details and payment orders of a visit
// with the patient's account payments, electronic tax receipts, and refund requests. They hold no
// state; each caller makes its own.

#include <cstdint>
#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct CreateBodyMultipleOrder;
struct CreateBodyCancelOrderDetail;
struct CreateBodyDeleteOrderDetails;
struct DeleteBody;
struct PaymentOrder;
struct PaymentAccountCreateResponse;
struct PatientPaymentDetailCreateBody;
struct EBarimt;
struct EBarimtMerchantInfo;
struct CreateBodyEbarimt;
struct Refund;

class BillingRepoBase : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;
};

class PaymentOrderRepo : public BillingRepoBase {
public:
    // Adds ordered services to a visit.
    One<NoResult> orderDetailMany(const CreateBodyMultipleOrder& body);
    One<PaymentAccountCreateResponse> createAccountPayment(const PatientPaymentDetailCreateBody& body);
    One<NoResult> cancelOrderDetail(const CreateBodyCancelOrderDetail& body);
    One<NoResult> deleteOrderDetailMany(const CreateBodyDeleteOrderDetails& body);
    One<PaymentOrder> findById(std::string id);
    Page<PaymentOrder> searchPaymentOrder(const BaseFilter& filter);
    One<NoResult> deleteOrderDetail(std::string id, const DeleteBody& body);
};

class EBarimtRepo : public BillingRepoBase {
public:
    // The receipt of an ERP invoice.
    One<EBarimt> findByIdEbarimt(std::int64_t invoiceId);
    // Full return: cancels the receipt.
    One<EBarimt> remove(std::string id);
    One<EBarimt> createEBarimt(const CreateBodyEbarimt& body);
    // The buyer organisation of a register number.
    One<EBarimtMerchantInfo> getMerchantInfo(std::string registerNo);
    // Partial return of an ERP invoice.
    One<EBarimt> update(std::int64_t invoiceId);
    Page<EBarimt> findAll(const BaseFilter& filter);
};

class RefundRepo : public BillingRepoBase {
public:
    One<Refund> findById(std::string id);
    Page<Refund> findAll(const BaseFilter& filter);
};

} // namespace his
