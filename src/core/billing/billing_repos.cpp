#include "core/billing/billing_repos.h"

#include "core/base/base_bodies.h"
#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/orders/order_bodies.h"

namespace his {

PaymentOrderRepo::One<NoResult> PaymentOrderRepo::orderDetailMany(const CreateBodyMultipleOrder& body) {
    return send(PaymentOrderEndpoints::orderDetailMany(body));
}
PaymentOrderRepo::One<PaymentAccountCreateResponse> PaymentOrderRepo::createAccountPayment(
    const PatientPaymentDetailCreateBody& body) {
    return send(PaymentOrderEndpoints::createAccountPayment(body));
}
PaymentOrderRepo::One<NoResult> PaymentOrderRepo::cancelOrderDetail(const CreateBodyCancelOrderDetail& body) {
    return send(PaymentOrderEndpoints::cancelOrderDetail(body));
}
PaymentOrderRepo::One<NoResult> PaymentOrderRepo::deleteOrderDetailMany(const CreateBodyDeleteOrderDetails& body) {
    return send(PaymentOrderEndpoints::deleteOrderDetailMany(body));
}
PaymentOrderRepo::One<PaymentOrder> PaymentOrderRepo::findById(std::string id) {
    return send(RequestHelperFactory::findByPaymentOrderId(id));
}
PaymentOrderRepo::Page<PaymentOrder> PaymentOrderRepo::searchPaymentOrder(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchPaymentOrder(filter));
}
PaymentOrderRepo::One<NoResult> PaymentOrderRepo::deleteOrderDetail(std::string id, const DeleteBody& body) {
    return send(PaymentOrderEndpoints::deleteOrderDetail(id, body));
}

EBarimtRepo::One<EBarimt> EBarimtRepo::findByIdEbarimt(std::int64_t invoiceId) {
    return send(EBarimtEndpoints::findByIdEbarimt(invoiceId));
}
EBarimtRepo::One<EBarimt> EBarimtRepo::remove(std::string id) { return send(EBarimtEndpoints::remove(id)); }
EBarimtRepo::One<EBarimt> EBarimtRepo::createEBarimt(const CreateBodyEbarimt& body) {
    return send(EBarimtEndpoints::createEBarimt(body));
}
EBarimtRepo::One<EBarimtMerchantInfo> EBarimtRepo::getMerchantInfo(std::string registerNo) {
    return send(EBarimtEndpoints::getMerchantInfo(registerNo));
}
EBarimtRepo::One<EBarimt> EBarimtRepo::update(std::int64_t invoiceId) { return send(EBarimtEndpoints::update(invoiceId)); }
EBarimtRepo::Page<EBarimt> EBarimtRepo::findAll(const BaseFilter& filter) { return send(EBarimtEndpoints::findAll(filter)); }

RefundRepo::One<Refund> RefundRepo::findById(std::string id) { return send(RefundEndpoints::findById(id)); }
RefundRepo::Page<Refund> RefundRepo::findAll(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchRefund(filter));
}

} // namespace his
