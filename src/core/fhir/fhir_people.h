#pragma once

// The patient and practitioner resources of the record stores, widened with this system's own
// fields.

#include <optional>
#include <string>
#include <vector>

#include "core/fhir/fhir_types.h"

namespace his {

// A contact person of a patient; its telecom entries have the identifier's shape.
struct FhirContactPatient : BaseBody {
    HIS_RECORD(FhirContactPatient, BaseBody)
    std::vector<FhirCode> relationship;
    std::optional<FhirBaseName> name;
    std::vector<FhirBaseIdentifier> telecom;
    std::optional<FhirAddress> address;
    std::optional<std::string> gender;
    std::optional<FhirReference> organization;
    std::optional<FhirPeriod> period;
};

// A patient as a record store keeps it. Not a FhirBase: it reads its own id and never writes
// it; the patient's own "identifier" is not read. Its names and telephones are its own "name"
// and "telecom"; a contact person is only a contact.
struct FhirPatient : BaseBody {
    HIS_RECORD(FhirPatient, BaseBody)
    std::optional<std::string> id;
    std::optional<bool> active;
    std::vector<FhirBaseName> name;
    std::vector<FhirBaseTelecom> telecom;
    std::optional<std::string> gender;
    std::optional<DateTime> birthDate;
    std::vector<FhirAddress> address;
    std::vector<FhirAttachment> photo;
    std::vector<FhirCode> communication;
    std::optional<std::string> code, nationalityId, civilId;
    std::vector<FhirContactPatient> contact;
    std::optional<FhirReference> managingOrganization;
    std::vector<FhirReference> generalPractitioner;
    std::optional<bool> deceasedBoolean;
    std::optional<DateTime> deceasedDateTime;
    std::optional<FhirCode> maritalStatus;
    std::optional<std::string> causeOfDeath, patientClass, ethnicity, degree, occupation, work, job;
    std::optional<Json> numberOfFamilies;  // a number as sent
    std::optional<bool> isHur, isConsent;
    std::optional<std::string> ehrId;
    std::optional<bool> isEmergency, isForeign, verified;
    std::optional<DateTime> fetchDateXyp;
    std::optional<std::string> consentPdf, bloodGroup, status;
    std::optional<bool> multipleBirthBoolean;
    std::optional<Json> multipleBirthInteger;  // a number as sent
    std::optional<std::string> resourceType;

    // From the patient's own name: the entry in use "official", else "usual", else the first;
    // the empty text without name entries; nothing when that entry has no such part.
    std::optional<std::string> getFirstName() const;  // its first given name
    std::optional<std::string> getLastName() const;   // its family name
    // That entry's text, else its first given and family names joined by a blank; nothing
    // without name entries.
    std::optional<std::string> getNameText() const;
    // The patient's own telephone values ("phone", "sms" or no system) joined by ", ", entries
    // without a value left out; the empty text without any.
    std::string getPhoneNumber() const;
    // The first address's text; the empty text without addresses, nothing when it has none.
    std::optional<std::string> getAddress() const;
};

// A practitioner of another hospital.
struct FhirPractitioner : FhirBase {
    HIS_RECORD(FhirPractitioner, FhirBase)
    std::optional<bool> active;
    std::optional<std::string> code, nationalityId, civilId, gender;
    std::optional<DateTime> birthDate;
    std::vector<FhirBaseName> name;
    std::vector<FhirBaseTelecom> telecom;
    std::vector<FhirAddress> address;
    std::optional<std::string> resourceType, keycloakId;
    std::optional<bool> foreign;
    std::vector<FhirCode> communication, role, specialty;
};

} // namespace his
