/*
 * Defines how a blood order is read from and written to JSON. describe() registers the fields, and
 * the two reference ids are written through bloodBankReferenceJson() in place of their default
 * form. The patient's first and last name are computed from the nested patient on writing.
 */
#include "core/blood_bank/blood_order.h"

#include <charconv>
#include <cstdint>

#include "core/base/audit_forms.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The pointer leads into the patient passed in, so it must not outlive that object or a change to
// its name list.
const PersonName* firstNameEntry(const std::optional<Patient>& patient) {
    return patient && !patient->name.empty() ? &patient->name.front() : nullptr;
}

} // namespace HIS_LOCAL
} // namespace

Json bloodBankReferenceJson(const std::optional<std::string>& id) {
    if (!id) return Json();
    std::int64_t n = 0;
    const char* begin = id->data();
    const char* end = begin + id->size();
    const auto [stop, ec] = std::from_chars(begin, end, n);
    // The parse must consume the whole text: "42" becomes the number 42, while "12a", "-5", "" and
    // digits too large for 64 bits stay text.
    if (!id->empty() && (*id)[0] != '-' && ec == std::errc() && stop == end) return Json(n);
    return Json(*id);
}

std::string BloodOrder::patientFirstName() const {
    const PersonName* n = HIS_LOCAL::firstNameEntry(patient);
    return n ? n->firstName.value_or("") : std::string();
}

std::string BloodOrder::patientLastName() const {
    const PersonName* n = HIS_LOCAL::firstNameEntry(patient);
    return n ? n->lastName.value_or("") : std::string();
}

void BloodOrder::describe(Schema<BloodOrder>& s) {
    using O = BloodOrder;
    audit::common(s);
    s.date("orderDate", &O::orderDate, DateRead::LocalLenient);
    s.textOrNumber("patientId", &O::patientId);
    // Replaces only the write step; reading still accepts a text or a number. An absent id comes
    // out as null.
    s.fieldFor("patientId")->write = [](const O& o, Json& out) {
        out = bloodBankReferenceJson(o.patientId);
        return true;
    };
    s.field("department", &O::department)
        .field("hospital", &O::hospital)
        .textOrNumber("emrNo", &O::emrNo)
        .textOrNumber("weight", &O::weight)
        .field("diagnosisCode", &O::diagnosisCode)
        .date("requiredOn", &O::requiredOn, DateRead::LocalLenient)
        .textOrNumber("practitionerId", &O::practitionerId);
    s.fieldFor("practitionerId")->write = [](const O& o, Json& out) {
        out = bloodBankReferenceJson(o.practitionerId);
        return true;
    };
    s.field("status", &O::status)
        .field("cancelReason", &O::cancelReason)
        .field("practitioner", &O::practitioner)
        .field("patient", &O::patient)
        .derived("patientFirstName", [](const O& o) { return Json(o.patientFirstName()); })
        .derived("patientLastName", [](const O& o) { return Json(o.patientLastName()); });
}
HIS_RECORD_DEFAULTS(BloodOrder)

} // namespace his
