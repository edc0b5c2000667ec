#include "core/billing/billing_records.h"

#include "core/base/audit_forms.h"
#include "core/base/json_parse.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A map given as JSON text.
void readMapText(PaymentAccountCreateResponse& r, const Json& value) {
    if (!value.is_string()) throw JsonTypeMismatch{"text"};
    Json map;
    try {
        map = parseJsonOrThrow(value.get_ref<const std::string&>());
    } catch (const std::exception&) {
        throw JsonTypeMismatch{"JSON text of a map"};
    }
    if (!map.is_object()) throw JsonTypeMismatch{"JSON text of a map"};
    r.response = std::move(map);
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
    real(s, "amount", &P::amount);
    s.field("paidDate", &P::paidDate).field("cancelDate", &P::cancelDate).field("statusHistory", &P::statusHistory);
}
HIS_RECORD_DEFAULTS(Payment)

void PatientPaymentDetailCreateBody::describe(Schema<PatientPaymentDetailCreateBody>& s) {
    using B = PatientPaymentDetailCreateBody;
    real(s, "amount", &B::amount);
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
    s.required("id", &R::id)
        .custom("response", &HIS_LOCAL::readMapText,
                FieldWriter<R>::computed([](const R& r) { return r.response ? *r.response : Json(); }))
        .require("response");
}
HIS_RECORD_DEFAULTS(PaymentAccountCreateResponse)

std::optional<std::string> PaymentAccountCreateResponse::responseText(const char* key) const {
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

} // namespace his
