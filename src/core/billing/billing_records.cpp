/*
 * Binds the billing records to their JSON keys: each describe() pairs keys with members, and some
 * records add keys computed at writing. Most amounts go through real(), and the audit keys come
 * from audit::common where it is called. An invoice's "qpay" and "cash" are worked out through
 * paidAmount, which relies on Payment::isPaid, so they follow the payments held at that moment.
 * The local helpers cover the two special shapes, a map sent as text and a list left out when
 * empty.
 */
#include "core/billing/billing_records.h"

#include "core/base/audit_forms.h"
#include "core/base/json_parse.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A map given as JSON text.
void readMapText(PaymentAccountCreateResponse& r, const Json& value) {
    // Text, parsing and map shape are checked in turn, and each failure leaves as
    // JsonTypeMismatch. The record is assigned only after the last check, so a failed read leaves
    // `response` as it was.
    if (!value.is_string()) throw JsonTypeMismatch{"text"};
    Json map;
    try {
        map = parseJsonOrThrow(value.get_ref<const std::string&>());
    } catch (const std::exception&) {
        // The parser's own exception is replaced here, so a caller has one error type to handle
        // for a bad value.
        throw JsonTypeMismatch{"JSON text of a map"};
    }
    if (!map.is_object()) throw JsonTypeMismatch{"JSON text of a map"};
    r.response = std::move(map);
}

// A list that is empty when absent and written only when it holds something.
template <class R, class T> void listWhenAny(Schema<R>& s, const char* key, std::vector<T> R::*member) {
    // The writer's false leaves the key out; true writes what was put in `out`. Only the member
    // pointer is captured, so one schema serves every record of the type.
    s.custom(
        key, [member](R& r, const Json& value) { r.*member = JsonCodec<std::vector<T>>::read(value); },
        [member](const R& r, Json& out) {
            if ((r.*member).empty()) return false;
            out = JsonCodec<std::vector<T>>::write(r.*member);
            return true;
        });
}

// The paid amount of a method as its derived key: a real, null for none.
Json paidAmountJson(const Invoice& invoice, PaymentMethod method) {
    // Null keeps "nothing paid this way" apart from paid payments that add up to 0.
    const std::optional<Money> amount = invoice.paidAmount(method);
    return amount ? amount->realJson() : Json();
}

} // namespace HIS_LOCAL
} // namespace

void Payment::describe(Schema<Payment>& s) {
    using P = Payment;
    audit::common(s)
        .field("paymentNumber", &P::paymentNumber)
        .field("patientId", &P::patientId)
        .field("invoiceId", &P::invoiceId)
        .field("status", &P::status)
        .field("paymentMethod", &P::paymentMethod)
        .field("paid", &P::paid);
    // real() takes the schema itself and stands as its own statement, so the chain of fields
    // starts again from `s` after it.
    real(s, "amount", &P::amount);
    s.field("paidDate", &P::paidDate).field("cancelDate", &P::cancelDate).field("statusHistory", &P::statusHistory);
}
HIS_RECORD_DEFAULTS(Payment)

bool Payment::isPaid() const { return paid == true && fromWire<PaymentState>(status) == PaymentState::Paid; }

void InvoiceDetail::describe(Schema<InvoiceDetail>& s) {
    using D = InvoiceDetail;
    audit::common(s)
        .field("invoiceId", &D::invoiceId)
        .field("sourceId", &D::sourceId)
        .field("serviceId", &D::serviceId)
        .field("serviceName", &D::serviceName)
        .field("serviceCode", &D::serviceCode)
        .field("sourceType", &D::sourceType)
        .field("quantity", &D::quantity);
    real(s, "unitPrice", &D::unitPrice);
    real(s, "totalAmount", &D::totalAmount);
}
HIS_RECORD_DEFAULTS(InvoiceDetail)

void Invoice::describe(Schema<Invoice>& s) {
    using I = Invoice;
    s.field("invoiceDate", &I::invoiceDate)
        .field("invoiceNumber", &I::invoiceNumber)
        .field("expiredDate", &I::expiredDate)
        .field("dueDate", &I::dueDate)
        .field("status", &I::status)
        .field("paymentStatus", &I::paymentStatus)
        .field("rejectReason", &I::rejectReason)
        .field("notes", &I::notes);
    real(s, "totalAmount", &I::totalAmount);
    real(s, "vatAmount", &I::vatAmount);
    real(s, "dueAmount", &I::dueAmount);
    // "orderDetails", "qpay" and "cash" are derived: they are written from the record and no
    // reader fills a member from them. With paid payments of QPAY 100, QPAY 50 and CASH 20 and a
    // pending QPAY 30, "qpay" comes to 150 and "cash" to 20.
    s.field("sequenceNumber", &I::sequenceNumber)
        .field("patientId", &I::patientId)
        .field("patient", &I::patient)
        .field("details", &I::details)
        .derived("orderDetails", [](const I& i) { return JsonCodec<std::vector<OrderDetails>>::write(i.orderDetails); })
        .field("payments", &I::payments)
        .derived("qpay", [](const I& i) { return HIS_LOCAL::paidAmountJson(i, PaymentMethod::Qpay); })
        .derived("cash", [](const I& i) { return HIS_LOCAL::paidAmountJson(i, PaymentMethod::Cash); });
}
HIS_RECORD_DEFAULTS(Invoice)

std::optional<Money> Invoice::paidAmount(PaymentMethod method) const {
    // Stays empty until the first payment counts; that one sets the sum and later ones add to it.
    std::optional<Money> sum;
    for (const Payment& payment : payments) {
        // A method outside the table, such as "CREDIT_CARD", or an absent one reads as Unknown, so
        // it enters neither the Qpay nor the Cash sum. Asking for Unknown would add all of those
        // together.
        if (!payment.isPaid() || fromWire<PaymentMethod>(payment.paymentMethod) != method || !payment.amount) continue;
        sum = sum ? *sum + *payment.amount : *payment.amount;
    }
    return sum;
}

void PaymentOrder::describe(Schema<PaymentOrder>& s) {
    using P = PaymentOrder;
    s.field("expiredDate", &P::expiredDate);
    real(s, "totalAmount", &P::totalAmount);
    s.field("patientId", &P::patientId)
        .field("status", &P::status)
        .field("patient", &P::patient)
        .field("practitioner", &P::practitioner)
        .field("ebarimt", &P::ebarimt);
    // An order without invoices or payments is written without these keys, not with empty lists.
    HIS_LOCAL::listWhenAny(s, "invoices", &P::invoices);
    HIS_LOCAL::listWhenAny(s, "payments", &P::payments);
}
HIS_RECORD_DEFAULTS(PaymentOrder)

void PatientPaymentDetailCreateBody::describe(Schema<PatientPaymentDetailCreateBody>& s) {
    using B = PatientPaymentDetailCreateBody;
    real(s, "amount", &B::amount);
    // "response" is plain text here and is passed on undecoded, unlike the key of that name in
    // PaymentAccountCreateResponse.
    s.field("paymentMethod", &B::paymentMethod)
        .field("posType", &B::posType)
        .field("traceNumber", &B::traceNumber)
        .field("response", &B::response)
        .field("invoiceId", &B::invoiceId)
        .field("patientId", &B::patientId);
}
HIS_BODY_DEFAULTS(PatientPaymentDetailCreateBody)

void PaymentAccountCreateResponse::describe(Schema<PaymentAccountCreateResponse>& s) {
    using R = PaymentAccountCreateResponse;
    // The two directions of "response" differ: reading takes JSON text and decodes it, while
    // writing gives the decoded map itself, or null when there is none. readMapText would
    // therefore refuse the written form.
    s.required("id", &R::id)
        .custom("response", &HIS_LOCAL::readMapText,
                FieldWriter<R>::computed([](const R& r) { return r.response ? *r.response : Json(); }))
        .require("response");
}
HIS_RECORD_DEFAULTS(PaymentAccountCreateResponse)

std::optional<std::string> PaymentAccountCreateResponse::responseText(const char* key) const {
    // An empty `response` is answered here, before the map is dereferenced.
    return response ? keptText(*response, key) : std::nullopt;
}

void EBarimt::describe(Schema<EBarimt>& s) {
    using E = EBarimt;
    audit::common(s)
        .field("ddtd", &E::ddtd)
        .field("lottery", &E::lottery)
        .field("qrData", &E::qrData)
        .field("patientId", &E::patientId)
        .field("invoiceId", &E::invoiceId);
    s.field("merchantRegno", &E::merchantRegno)
        .field("merchantName", &E::merchantName)
        .field("invoiceNumber", &E::invoiceNumber)
        .field("sequenceNumber", &E::sequenceNumber);
    real(s, "totalAmount", &E::totalAmount);
    real(s, "vatAmount", &E::vatAmount);
    // "type" is computed from the merchant fields at writing. A receipt with a register number but
    // no merchant name is still written as a person's, because isCompany() needs both.
    s.field("status", &E::status)
        .field("patient", &E::patient)
        .derived("type", [](const E& e) { return Json(e.type()); });
}
HIS_RECORD_DEFAULTS(EBarimt)

std::string EBarimt::type() const { return isCompany() ? "Байгууллага" : "Хувь хүн"; }

void CreateBodyEbarimt::describe(Schema<CreateBodyEbarimt>& s) {
    s.field("invoiceId", &CreateBodyEbarimt::invoiceId).field("merchantRegno", &CreateBodyEbarimt::merchantRegno);
}
HIS_BODY_DEFAULTS(CreateBodyEbarimt)

void EBarimtMerchantInfo::describe(Schema<EBarimtMerchantInfo>& s) { s.field("name", &EBarimtMerchantInfo::name); }
HIS_RECORD_DEFAULTS(EBarimtMerchantInfo)

void RefundItem::describe(Schema<RefundItem>& s) {
    using R = RefundItem;
    // refundUnitPrice is bound with field(), as is the refund's total below, so both take Money's
    // own JSON form and not the one real() gives the other amounts here.
    audit::common(s)
        .field("quantity", &R::quantity)
        .field("refundUnitPrice", &R::refundUnitPrice)
        .field("orderDetailId", &R::orderDetailId)
        .field("refundId", &R::refundId)
        .field("orderDetail", &R::orderDetail);
}
HIS_RECORD_DEFAULTS(RefundItem)

void Refund::describe(Schema<Refund>& s) {
    using R = Refund;
    audit::common(s)
        .field("refundDate", &R::refundDate)
        .field("refundTotalAmount", &R::refundTotalAmount)
        .field("status", &R::status)
        .field("reason", &R::reason)
        .field("patient", &R::patient)
        .field("refundItems", &R::refundItems);
    // Replaces only the writer of the field bound above and keeps its reader. It must come after
    // that binding and use the same key, since the field is looked up by name.
    s.fieldFor("refundItems")->write = [](const R& r, Json& out) {
        if (r.refundItems.empty()) return false;
        out = JsonCodec<std::vector<RefundItem>>::write(r.refundItems);
        return true;
    };
}
HIS_RECORD_DEFAULTS(Refund)

} // namespace his
