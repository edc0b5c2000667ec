/*
 * Defines how the donor, examination, bag and donation records map to JSON, and which donor status
 * changes count as progress. Each describe first registers the shared audit keys and then adds its
 * own, pairing a key with a member. The donor departs from this by switching off reading for most
 * audit keys and writing its patient conditionally. Records nest, so a donation's map also draws
 * on the maps of the donor, bag and examination.
 */
#include "core/blood_bank/donor_records.h"

#include "core/base/audit_forms.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Gives each status a place on the forward path, with registered and unknown sharing 0. The
// negative rank sets cancelled apart from that path. A status added to the enum falls into the
// default and counts as registered until it gets its own case.
int forwardRank(BloodDonorStatus status) {
    switch (status) {
    case BloodDonorStatus::Examined: return 1;
    case BloodDonorStatus::Donated: return 2;
    case BloodDonorStatus::Cancelled: return -1;
    default: return 0;
    }
}

} // namespace HIS_LOCAL
} // namespace

bool donorStatusMovesForward(BloodDonorStatus from, BloodDonorStatus to) {
    const int a = HIS_LOCAL::forwardRank(from);
    const int b = HIS_LOCAL::forwardRank(to);
    // Registered to donated is 0 to 2 and passes, so a step may be skipped. Examined to examined
    // is 1 to 1 and fails. Cancelled fails on either side: as the start it is below 0, and as the
    // target -1 is never above a valid start.
    return a >= 0 && b > a;
}

std::string BloodDonor::firstContactNumber() const {
    // An empty contact list must be caught before front(), which is undefined on an empty vector.
    if (!patient || patient->contact.empty()) return {};
    return patient->contact.front().phone.value_or("");
}

void BloodDonor::describe(Schema<BloodDonor>& s) {
    using D = BloodDonor;
    audit::common(s);
    s.require("id");
    s.date("dateCreated", &D::dateCreated, DateRead::KeepZoneLenient);
    // Runs after audit::common, which brings in these keys. Clearing only the reader leaves their
    // writers in place, so the keys still appear in the map while incoming values are ignored.
    for (const char* key : {"creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                            "voidReason", "voided", "creatorUser", "modifierUser"})
        s.fieldFor(key)->read = nullptr;
    s.textOrNumber("patientId", &D::patientId);
    s.field("donorStatus", &D::donorStatus);
    // Computed from the patient on each write, so there is no member to keep in step.
    s.derived("firstContactNumber", [](const D& d) { return Json(d.firstContactNumber()); });
    s.field("patient", &D::patient);
    // Replaces the writer of the field just added, so it must follow that line. Returning false
    // leaves the key out when there is no patient.
    s.fieldFor("patient")->write = [](const D& d, Json& out) {
        if (!d.patient) return false;
        out = d.patient->toJson();
        return true;
    };
}
HIS_RECORD_DEFAULTS(BloodDonor)

void BloodDonorExamination::describe(Schema<BloodDonorExamination>& s) {
    using E = BloodDonorExamination;
    audit::strict(s);
    // These keys are also the body of the create and update calls, so renaming one changes what
    // the server receives as well as what is read.
    s.field("bloodDonorId", &E::bloodDonorId)
        .field("visitType", &E::visitType)
        .field("hemoglobin", &E::hemoglobin)
        .field("bodyTemperature", &E::bodyTemperature)
        .field("weight", &E::weight)
        .field("bpMax", &E::bpMax)
        .field("bpMin", &E::bpMin)
        .field("donationQty", &E::donationQty)
        .field("units", &E::units)
        .field("cancelReason", &E::cancelReason)
        .field("note", &E::note)
        .field("doctorSign", &E::doctorSign)
        .field("nurseSign", &E::nurseSign)
        .field("donor", &E::donor)
        .field("doctorId", &E::doctorId)
        .field("nurseId", &E::nurseId)
        .field("doctor", &E::doctor)
        .field("nurse", &E::nurse)
        .field("status", &E::status);
}
HIS_RECORD_DEFAULTS(BloodDonorExamination)

void BloodBag::describe(Schema<BloodBag>& s) {
    using B = BloodBag;
    audit::strict(s);
    s.field("code", &B::code)
        .textOrNumber("volume", &B::volume)
        .field("type", &B::type)
        .field("status", &B::status)
        .field("description", &B::description);
}
HIS_RECORD_DEFAULTS(BloodBag)

void BloodDonation::describe(Schema<BloodDonation>& s) {
    using D = BloodDonation;
    audit::strict(s);
    // A donor can appear twice in this map, directly under "bloodDonor" and again inside
    // "bloodDonorExamination", and nothing here compares the two.
    s.field("bloodDonorId", &D::bloodDonorId)
        .field("donationStatus", &D::donationStatus)
        .field("bagId", &D::bagId)
        .field("segmentNo", &D::segmentNo)
        .field("phlebotomy", &D::phlebotomy)
        .field("storage", &D::storage)
        .field("expiryDate", &D::expiryDate)
        .field("details", &D::details)
        .field("barCode", &D::barCode)
        .field("nurseId", &D::nurseId)
        .field("doctorId", &D::doctorId)
        .field("bloodDonor", &D::bloodDonor)
        .field("bloodBags", &D::bloodBags)
        .field("bloodDonorExamination", &D::bloodDonorExamination)
        .field("bloodExaminationId", &D::bloodExaminationId);
}
HIS_RECORD_DEFAULTS(BloodDonation)

} // namespace his
