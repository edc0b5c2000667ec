/*
 * Lays down how five practitioner request bodies become JSON. Each describe function fills a
 * schema: field ties a key to a member, while derived computes the value from the whole body. The
 * transfer request uses derived throughout, so its unset members go out as empty text instead of
 * null.
 */
#include "core/directory/practitioner_bodies.h"

#include "core/base/schema.h"

namespace his {

namespace {
// Takes the body only to fit the signature that derived expects; the result is null whatever the
// body holds.
Json practitionerBodyNull(const UpdateBodyPractitioner&) { return Json(); }
} // namespace

void UpdateBodyPractitioner::describe(Schema<UpdateBodyPractitioner>& s) {
    using U = UpdateBodyPractitioner;
    s.field("practitionerId", &U::practitionerId)
        .field("practitionerRoleIds", &U::practitionerRoleIds)
        .field("serviceIds", &U::serviceIds);
    // These six keys have no member in the struct. They stay in the JSON with a null value, so
    // setting a member cannot change them.
    for (const char* key : {"identifier", "name", "address", "email", "contact", "emergencyContact"})
        s.derived(key, practitionerBodyNull);
    s.field("gender", &U::gender)
        .derived("birthdate", practitionerBodyNull)
        .field("imagePath", &U::imagePath)
        .field("signatureImage", &U::signatureImage);
}
HIS_RECORD_DEFAULTS(UpdateBodyPractitioner)

void CreateLoginBody::describe(Schema<CreateLoginBody>& s) {
    s.field("username", &CreateLoginBody::username).field("password", &CreateLoginBody::password);
}
HIS_RECORD_DEFAULTS(CreateLoginBody)

void CreateBodyTransferPractitionerRequest::describe(Schema<CreateBodyTransferPractitionerRequest>& s) {
    using T = CreateBodyTransferPractitionerRequest;
    // value_or turns an unset id into "" and the reason below is treated the same way. The
    // priority has no member and is a fixed "".
    s.derived("admissionId", [](const T& t) { return Json(t.admissionId.value_or("")); })
        .derived("transferDateTime",
                 [](const T& t) {
                     // A set time is written as its ISO text and an unset one as "". Both branches
                     // have to be std::string for the conditional to compile.
                     return Json(t.transferDateTime ? t.transferDateTime->toIsoString() : std::string());
                 })
        .derived("reason", [](const T& t) { return Json(t.reason.value_or("")); })
        .derived("priority", [](const T&) { return Json(""); });
}
HIS_RECORD_DEFAULTS(CreateBodyTransferPractitionerRequest)

void CreateBodyTransferPractitionerApprove::describe(Schema<CreateBodyTransferPractitionerApprove>& s) {
    using A = CreateBodyTransferPractitionerApprove;
    s.field("practitionerId", &A::practitionerId)
        .field("transferRequestId", &A::transferRequestId)
        .field("admissionId", &A::admissionId);
}
HIS_RECORD_DEFAULTS(CreateBodyTransferPractitionerApprove)

void CreateBodyPractitionerPackageService::describe(Schema<CreateBodyPractitionerPackageService>& s) {
    using P = CreateBodyPractitionerPackageService;
    s.field("name", &P::name).field("practitionerId", &P::practitionerId).field("serviceIds", &P::serviceIds);
}
HIS_RECORD_DEFAULTS(CreateBodyPractitionerPackageService)

} // namespace his
