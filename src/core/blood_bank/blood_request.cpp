/*
 * Maps the JSON of a blood request to the fields of the record. describe() registers each key with
 * the schema; plain texts, dates and nested records use the schema's own readers, while whole
 * numbers and yes/no values go through the local helpers. Both helpers end in wholeNumber(), so
 * they share its rules for texts and for wrong kinds.
 */
#include "core/blood_bank/blood_request.h"

#include <charconv>

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using Whole = std::optional<std::int64_t> BloodRequest::*;

// An integer, or a text of digits; another text gives none, another kind fails the record.
std::optional<std::int64_t> wholeNumber(const Json& v) {
    // A fraction such as 2.5 is neither an integer nor a text, so it reaches the throw below.
    if (v.is_number_integer()) return JsonCodec<std::int64_t>::read(v);
    if (!v.is_string()) throw JsonTypeMismatch{"integer"};
    const auto& t = v.get_ref<const std::string&>();
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text has to be consumed: "120" gives 120 and "-5" gives -5, but "120 ml", "+5", ""
    // and a number too large for 64 bits give none.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return out;
}

void integer(Schema<BloodRequest>& s, const char* key, Whole member) {
    s.custom(key, [member](BloodRequest& r, const Json& v) { r.*member = wholeNumber(v); }, nullptr);
}

// A yes/no value as 1 or 0: true/false, or an integer as sent.
void flag(Schema<BloodRequest>& s, const char* key, Whole member) {
    s.custom(
        key,
        [member](BloodRequest& r, const Json& v) {
            // The boolean is tested first because wholeNumber() would throw on it: true gives 1,
            // false gives 0, and an integer such as 2 stays 2.
            r.*member = v.is_boolean() ? std::optional<std::int64_t>(v.get<bool>() ? 1 : 0) : wholeNumber(v);
        },
        nullptr);
}

} // namespace HIS_LOCAL
} // namespace

void BloodRequest::describe(Schema<BloodRequest>& s) {
    using B = BloodRequest;
    // The typed members are a reading of the map; the map itself is held in raw.
    s.keepWhole(&B::raw);
    // Takes these keys out of the schema that the base has set up, so they are not read into
    // members.
    for (const char* key : {"dateChanged", "dateVoided", "invalidatorUserId", "creatorUser", "modifierUser"})
        s.remove(key);
    s.date("requestedDate", &B::requestedDate);
    HIS_LOCAL::integer(s, "patientId", &B::patientId);
    s.field("status", &B::status);
    HIS_LOCAL::integer(s, "practitionerId", &B::practitionerId);
    s.date("requiredDate", &B::requiredDate);
    HIS_LOCAL::integer(s, "emrNo", &B::emrNo);
    s.field("diagnosisCode", &B::diagnosisCode);
    HIS_LOCAL::integer(s, "orderedDoctorId", &B::orderedDoctorId);
    HIS_LOCAL::integer(s, "bloodProductId", &B::bloodProductId);
    s.field("bloodGroup", &B::bloodGroup);
    HIS_LOCAL::integer(s, "orderedVolume", &B::orderedVolume);
    s.field("unit", &B::unit);
    HIS_LOCAL::integer(s, "undeliveredVolume", &B::undeliveredVolume);
    s.field("undeliveredVolumeUnit", &B::undeliveredVolumeUnit);
    HIS_LOCAL::flag(s, "bloodTransfusion", &B::bloodTransfusion);
    HIS_LOCAL::flag(s, "reaction", &B::reaction);
    HIS_LOCAL::flag(s, "antiBody", &B::antiBody);
    s.field("patient", &B::patient);
    HIS_LOCAL::integer(s, "orderedPractitionerId", &B::orderedPractitionerId);
    s.field("orderedPractitioner", &B::orderedPractitioner)
        .field("requestToOrganization", &B::requestToOrganization)
        .field("requestFromOrganization", &B::requestFromOrganization);
}
HIS_RECORD_DEFAULTS(BloodRequest)

} // namespace his
