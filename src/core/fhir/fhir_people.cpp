/*
 * Binds the JSON keys of patients, their contact persons and practitioners to record members, and
 * derives from a patient the texts shown for name, telephone and address. Each describe fills the
 * schema with one row per key, and the order of the rows places the keys when a record is written.
 * The name getters all go through one helper that picks a single name entry, so first name, last
 * name and full text come from the same entry. The getters only read the record and keep no state,
 * so they can be called in any order.
 */
#include "core/fhir/fhir_people.h"

#include "core/fhir/fhir_schema.h"

namespace his {

void FhirContactPatient::describe(Schema<FhirContactPatient>& s) {
    using T = FhirContactPatient;
    fhir::Table(s)
        .field("relationship", &T::relationship)
        .field("name", &T::name)
        .field("telecom", &T::telecom)
        .field("address", &T::address)
        .field("gender", &T::gender)
        .field("organization", &T::organization)
        .field("period", &T::period);
}
HIS_RECORD_DEFAULTS(FhirContactPatient)

void FhirPatient::describe(Schema<FhirPatient>& s) {
    using T = FhirPatient;
    // The two number rows bind Json members, so a count stays in the form it was sent in instead
    // of being forced into an integer type.
    fhir::Table(s)
        .idReadOnly(&T::id)
        .field("active", &T::active)
        .field("name", &T::name)
        .field("telecom", &T::telecom)
        .field("gender", &T::gender)
        .field("birthDate", &T::birthDate)
        .field("address", &T::address)
        .field("photo", &T::photo)
        .field("communication", &T::communication)
        .field("code", &T::code)
        .field("nationalityId", &T::nationalityId)
        .field("civilId", &T::civilId)
        .field("contact", &T::contact)
        .field("managingOrganization", &T::managingOrganization)
        .field("generalPractitioner", &T::generalPractitioner)
        .field("deceasedBoolean", &T::deceasedBoolean)
        .field("deceasedDateTime", &T::deceasedDateTime)
        .field("maritalStatus", &T::maritalStatus)
        .field("causeOfDeath", &T::causeOfDeath)
        .field("patientClass", &T::patientClass)
        .field("ethnicity", &T::ethnicity)
        .field("degree", &T::degree)
        .field("occupation", &T::occupation)
        .field("work", &T::work)
        .field("job", &T::job)
        .number("numberOfFamilies", &T::numberOfFamilies)
        .field("isHur", &T::isHur)
        .field("isConsent", &T::isConsent)
        .field("ehrId", &T::ehrId)
        .field("isEmergency", &T::isEmergency)
        .field("isForeign", &T::isForeign)
        .field("verified", &T::verified)
        .field("fetchDateXyp", &T::fetchDateXyp)
        .field("consentPdf", &T::consentPdf)
        .field("bloodGroup", &T::bloodGroup)
        .field("status", &T::status)
        .field("multipleBirthBoolean", &T::multipleBirthBoolean)
        .number("multipleBirthInteger", &T::multipleBirthInteger)
        .field("resourceType", &T::resourceType);
}
HIS_RECORD_DEFAULTS(FhirPatient)

namespace {
namespace HIS_LOCAL {

// The name entry the patient goes by: "official", else "usual", else the first one.
const FhirBaseName* ownName(const std::vector<FhirBaseName>& names) {
    // The whole list is searched for "official" before "usual" is tried, so an official entry in
    // last place still beats a usual one at the front.
    for (const char* use : {"official", "usual"})
        for (const auto& n : names)
            if (n.use == use) return &n;
    // The pointer refers into the caller's vector and holds only while that vector is unchanged;
    // it is null only for an empty list.
    return names.empty() ? nullptr : &names.front();
}

// An entry that names no system counts as a telephone, while one with any other system, such as
// "email", does not.
bool isTelephone(const FhirBaseTelecom& t) { return !t.system || *t.system == "phone" || *t.system == "sms"; }

} // namespace HIS_LOCAL
} // namespace

// An empty text means there are no name entries, nothing means the chosen entry has no given name.
// Other entries are not consulted then: an official entry without a given name is not completed
// from a usual one.
std::optional<std::string> FhirPatient::getFirstName() const {
    const FhirBaseName* own = HIS_LOCAL::ownName(name);
    if (!own) return std::string();
    if (own->given.empty()) return std::nullopt;
    return own->given.front();
}

std::optional<std::string> FhirPatient::getLastName() const {
    const FhirBaseName* own = HIS_LOCAL::ownName(name);
    if (!own) return std::string();
    // The family name is passed on as it is, so it may be absent even though an entry was found.
    return own->family;
}

std::optional<std::string> FhirPatient::getNameText() const {
    const FhirBaseName* own = HIS_LOCAL::ownName(name);
    if (!own) return std::nullopt;
    // An empty text counts as absent here, so the name is then put together from its parts.
    if (own->text && !own->text->empty()) return own->text;
    std::string out = own->given.empty() ? std::string() : own->given.front();
    // The blank is added only after a given name: given "Anna", "Maria" with family "Berg" gives
    // "Anna Berg", and the family name alone gives "Berg". An entry with neither part gives the
    // empty text, not nothing.
    if (own->family && !own->family->empty()) out += (out.empty() ? "" : " ") + *own->family;
    return out;
}

std::string FhirPatient::getPhoneNumber() const {
    std::string out;
    for (const auto& t : telecom) {
        // For a phone "111", an email and an sms "222" the result is "111, 222".
        if (!t.value || !HIS_LOCAL::isTelephone(t)) continue;
        if (!out.empty()) out += ", ";
        out += *t.value;
    }
    return out;
}

std::optional<std::string> FhirPatient::getAddress() const {
    if (address.empty()) return std::string();
    // Only the first address counts; a later one is not used when the first has no text.
    return address.front().text;
}

void FhirPractitioner::describe(Schema<FhirPractitioner>& s) {
    using T = FhirPractitioner;
    // The base's id and identifier get rows of their own to fix where they are written, the id
    // first and the identifier after birthDate; readBase at the end covers their reading.
    fhir::Table(s)
        .writeBase("id", &FhirBase::id)
        .field("active", &T::active)
        .field("code", &T::code)
        .field("nationalityId", &T::nationalityId)
        .field("civilId", &T::civilId)
        .field("gender", &T::gender)
        .field("birthDate", &T::birthDate)
        .writeBase("identifier", &FhirBase::identifier)
        .field("name", &T::name)
        .field("telecom", &T::telecom)
        .field("address", &T::address)
        .field("resourceType", &T::resourceType)
        .field("keycloakId", &T::keycloakId)
        .field("foreign", &T::foreign)
        .field("communication", &T::communication)
        .field("role", &T::role)
        .field("specialty", &T::specialty)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirPractitioner)

} // namespace his
