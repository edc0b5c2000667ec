#include "core/billing/billing_records.h"

#include "core/base/audit_forms.h"

namespace his {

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

} // namespace his
