/*
 * Turns the blood bank's request bodies, and the server's option lists, into JSON through one
 * schema per type: each describe ties a key to the member that is written or read under it. A
 * request body can also be built from a stored request (inStockFrom), and two static helpers work
 * out single values for callers before they fill a body: the ordering practitioner's id and a
 * form's number field. Both helpers read text through the same strict integer parser but treat its
 * refusal differently, one giving 0 and the other no value.
 */
#include "core/blood_bank/blood_bank_bodies.h"

#include <charconv>

#include "core/base/body_schema.h"
#include "core/blood_bank/blood_request.h"

namespace his {
namespace {

// Accepts the text only when all of it is one integer that fits 64 bits. std::from_chars takes a
// minus but no plus, so a leading plus is dropped first. "+12" gives 12, while "", "12a", " 12"
// and a number out of range give no value.
std::optional<std::int64_t> bloodBankParseInt(std::string_view t) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return out;
}

// Text written as null when it is empty.
template <class R> Schema<R>& bloodBankNonEmpty(Schema<R>& s, const char* key, std::optional<std::string> R::*member) {
    // The value is computed from the member at writing time, so a missing text and "" both come
    // out as null and the record itself stays unchanged. The lambda copies the member pointer
    // because it outlives this call.
    return s.derived(key, [member](const R& r) {
        const auto& v = r.*member;
        return v && !v->empty() ? Json(*v) : Json();
    });
}

} // namespace

void CreateBodyBloodRequest::describe(Schema<CreateBodyBloodRequest>& s) {
    using B = CreateBodyBloodRequest;
    // The keys set through nullKey have no member in the struct, so a caller cannot give them a
    // value.
    body::nullKey(s, "requestedDate");
    s.field("patientId", &B::patientId);
    body::nullKey(s, "requestTo");
    body::nullKey(s, "requestFrom");
    s.field("status", &B::status).field("orderedPractitionerId", &B::orderedPractitionerId).date("requiredDate", &B::requiredDate);
    s.field("emrNo", &B::emrNo);
    bloodBankNonEmpty(s, "diagnosisCode", &B::diagnosisCode);
    body::nullKey(s, "bloodProductId");
    bloodBankNonEmpty(s, "bloodGroup", &B::bloodGroup);
    s.field("orderedVolume", &B::orderedVolume).field("unit", &B::unit);
    body::nullKey(s, "shippingTemperature");
    s.field("bloodTransfusion", &B::bloodTransfusion)
        .field("reaction", &B::reaction)
        .field("antiBody", &B::antiBody)
        .field("undeliveredVolume", &B::undeliveredVolume);
    body::nullKey(s, "loadProduct");
    body::nullKey(s, "shippingDate");
    s.field("requestToOrganization", &B::requestToOrganization)
        .field("requestFromOrganization", &B::requestFromOrganization);
}
HIS_BODY_DEFAULTS(CreateBodyBloodRequest)

CreateBodyBloodRequest CreateBodyBloodRequest::inStockFrom(const BloodRequest& request) {
    // Gives no id both when the request has no organization and when its organization carries
    // none.
    const auto idOf = [](const std::optional<Organization>& organization) {
        return organization ? organization->id : std::nullopt;
    };
    // Every member is copied by hand, so a member added to the body later stays unset here until
    // it gets its own line. Only the status does not come from the request.
    CreateBodyBloodRequest b;
    b.patientId = request.patientId;
    b.status = "IN_STOCK";
    b.orderedPractitionerId = request.orderedPractitionerId;
    b.requiredDate = request.requiredDate;
    b.emrNo = request.emrNo;
    b.diagnosisCode = request.diagnosisCode;
    b.bloodGroup = request.bloodGroup;
    b.orderedVolume = request.orderedVolume;
    b.unit = request.unit;
    b.bloodTransfusion = request.bloodTransfusion;
    b.reaction = request.reaction;
    b.antiBody = request.antiBody;
    b.undeliveredVolume = request.undeliveredVolume;
    b.requestToOrganization = idOf(request.requestToOrganization);
    b.requestFromOrganization = idOf(request.requestFromOrganization);
    return b;
}

std::int64_t CreateBodyBloodRequest::orderingPractitionerId(std::optional<std::int64_t> reserveChoice,
                                                            const std::optional<Json>& loggedPractitioner) {
    // Any choice that is present wins, even a choice of 0; the logged-in record is then not looked
    // at.
    if (reserveChoice) return *reserveChoice;
    // The record must be a JSON object before find is used on it; anything else counts as no
    // practitioner.
    if (!loggedPractitioner || !loggedPractitioner->is_object()) return 0;
    const auto id = loggedPractitioner->find("id");
    if (id == loggedPractitioner->end()) return 0;
    // Only whole numbers are taken: an id stored as 42 gives 42, but 42.0 is a floating-point
    // value in JSON and falls through to 0.
    if (id->is_number_integer()) return id->get<std::int64_t>();
    // The text "42" gives 42; "42x" or "" gives 0.
    if (id->is_string()) return bloodBankParseInt(id->get_ref<const std::string&>()).value_or(0);
    return 0;
}

// A missing value and an empty text differ here: no value gives 0, but "" goes to the parser and
// gives nothing, as "4.5" does. The caller can thus tell an untouched field from one whose text is
// no integer.
std::optional<std::int64_t> CreateBodyBloodDonation::formNumber(const std::optional<std::string>& text) {
    if (!text) return 0;
    return bloodBankParseInt(*text);
}

void CreateBodyBloodDonation::describe(Schema<CreateBodyBloodDonation>& s) {
    using B = CreateBodyBloodDonation;
    // The expiry date is a plain field, since the member holds text; the volume is text too, while
    // the segment number and the bag id are integers.
    s.field("bloodDonorId", &B::bloodDonorId)
        .field("donationStatus", &B::donationStatus)
        .field("bagType", &B::bagType)
        .field("segmentNo", &B::segmentNo)
        .field("phlebotomy", &B::phlebotomy)
        .field("bagVolume", &B::bagVolume)
        .field("storage", &B::storage)
        .field("expiryDate", &B::expiryDate)
        .field("details", &B::details)
        .field("barCode", &B::barCode)
        .field("bloodExaminationId", &B::bloodExaminationId)
        .field("bagId", &B::bagId)
        .field("practitionerId", &B::practitionerId);
}
HIS_BODY_DEFAULTS(CreateBodyBloodDonation)

void CreateBodyDonor::describe(Schema<CreateBodyDonor>& s) {
    s.field("patientId", &CreateBodyDonor::patientId).field("donorStatus", &CreateBodyDonor::donorStatus);
}
HIS_BODY_DEFAULTS(CreateBodyDonor)

void BloodComponentSearchBody::describe(Schema<BloodComponentSearchBody>& s) {
    s.field("componentType", &BloodComponentSearchBody::componentType);
}
HIS_BODY_DEFAULTS(BloodComponentSearchBody)

void Enums::describe(Schema<Enums>& s) {
    s.field("bloodComponentType", &Enums::bloodComponentType)
        .field("bloodRequestStatus", &Enums::bloodRequestStatus)
        .field("bloodDonor", &Enums::bloodDonor)
        .field("bloodBag", &Enums::bloodBag)
        .field("bloodAdverse", &Enums::bloodAdverse)
        .field("appointmentStatus", &Enums::appointmentStatus)
        .field("locationType", &Enums::locationType)
        .field("genders", &Enums::genders)
        .field("bloodStockAddType", &Enums::bloodStockAddType)
        .field("bloodDonationStatus", &Enums::bloodDonationStatus)
        .field("bloodStockStatus", &Enums::bloodStockStatus)
        .field("bloodGroup", &Enums::bloodGroup)
        .field("locationPurpose", &Enums::locationPurpose)
        .field("bloodDonorExaminationVisitType", &Enums::bloodDonorExaminationVisitType)
        .field("bloodStockKellGroup", &Enums::bloodStockKellGroup)
        .field("paymentMethods", &Enums::paymentMethods)
        .field("bedStatus", &Enums::bedStatus)
        .field("EBloodAdverseObservationTime", &Enums::EBloodAdverseObservationTime)
        .field("patientStatus", &Enums::patientStatus)
        .field("paymentStatus", &Enums::paymentStatus)
        .field("bloodOrderStatus", &Enums::bloodOrderStatus);
    // For these two lists the callback puts an empty list in place, so code reading them finds a
    // list with no entries instead of no list. The other lists have no such step.
    body::whenMissing<Enums>(s, "bloodComponentType", [](Enums& e) { e.bloodComponentType.emplace(); });
    body::whenMissing<Enums>(s, "bloodRequestStatus", [](Enums& e) { e.bloodRequestStatus.emplace(); });
}
HIS_RECORD_DEFAULTS(Enums)

} // namespace his
